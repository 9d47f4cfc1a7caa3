/*
 * Sorts command selectors with two fixed tables and carries them out on a layout. Every public
 * method first puts the selector through layoutSelector, so asking about a command, validating it
 * and running it agree on its name. A command then takes one of two ways: a branch of its own in
 * perform, or the layout's performAction. Nothing is kept between calls. perform does not check
 * the selector against the tables, so a caller that also handles other selectors asks
 * isLayoutCommand first.
 */
#include "cd/ui/XAudioCDLayoutCommands.h"

#include <initializer_list>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutBurning.h"

namespace {

// Commands the layout carries out itself, sent with the controller.
constexpr std::string_view kPassedToLayout[] = {"remAudioRegionButton:",
                                                "removeAudioRegionAtPlayback:",
                                                "replaceAudioRegionButton:",
                                                "audioCDImportAudioRegion:",
                                                "removeAllAudioRegions:",
                                                "splitAudioRegionAtPlayback:",
                                                "audioRegionNormalizeCurrent:",
                                                "audioRegionNormalizeAll:",
                                                "audioRegionNormalizeAudioCD:",
                                                "cdTrackRemove:",
                                                "cdTrackRemoveAll:",
                                                "cdTrackSplitAtPlayback:",
                                                "setAllCdTracksPauseLength:",
                                                "playbackToNextAudioRegion:",
                                                "playbackToPrevAudioRegion:",
                                                "cursorToRegionShifter:",
                                                "cursorToRegionCutter:",
                                                "cursorToCDTrack:",
                                                "editModeToEasy:",
                                                "editModeToAdvanced:",
                                                "audioCDExportAsAudioFile:",
                                                "audioCDExportAs44kHzAudioFile:",
                                                "audioCDExportAsMp3:",
                                                "audioCDExportAsDDP:",
                                                "audioCDExportAllCDTracks:",
                                                "audioCDExportAllCDTracksMp3:",
                                                "audioCDExportAllCDTracksITunesPlus:",
                                                "audioCDExportCurrCDTracks:",
                                                "audioCDExportCurrCDTracksMp3:",
                                                "audioCDExportCurrCDTracksITunesPlus:",
                                                "audioCDExportCueList:",
                                                "importDDP"};

// Each name here needs its own branch in perform. Without one, isLayoutCommand would still accept
// it and perform would hand it on to the layout's performAction.
constexpr std::string_view kHandledHere[] = {
    "playbackToNextCDTrack:", "playbackToPrevCDTrack:", "importBREVv4AudioCDImageFile:", "burnCDROM:", "burnDDPImage:"};

// The button's selector and the layout's command of another name. The
// menu's DDP import has no folder yet: the layout's command without argument
// asks for one and imports it.
std::string_view layoutSelector(std::string_view s) {
  // Both tables are searched with the name returned here: "importDDP:" becomes "importDDP", which
  // the first table holds, so isLayoutCommand answers true for it. A selector without another name
  // comes back as the caller's own view, valid no longer than the caller's text.
  if (s == "importAudioRegion:") return "audioCDImportAudioRegion:";
  if (s == "importDDP:") return "importDDP";
  return s;
}

bool contains(const std::string_view* first, const std::string_view* last, std::string_view s) {
  for (; first != last; ++first)
    if (*first == s) return true;
  return false;
}

}  // namespace

bool XAudioCDLayoutCommands::isLayoutCommand(std::string_view s) {
  s = layoutSelector(s);
  return contains(std::begin(kPassedToLayout), std::end(kPassedToLayout), s) ||
         contains(std::begin(kHandledHere), std::end(kHandledHere), s);
}

// The selector is translated here too, so a menu item is enabled by the same name that perform
// will run.
bool XAudioCDLayoutCommands::validate(const XAudioCDLayout& layout, std::string_view s) {
  return layout.validateAction(layoutSelector(s));
}

void XAudioCDLayoutCommands::perform(XAudioCDLayout& layout, std::string_view s, QWidget* window) {
  // The comparisons below expect the translated name, so this comes before them.
  s = layoutSelector(s);
  if (s == "playbackToNextCDTrack:") return layout.goToNextCDTrack(layout.currentPosition());
  if (s == "playbackToPrevCDTrack:") return layout.goToPrevCDTrack(layout.currentPosition(), true);
  if (s == "burnCDROM:") return XAudioCDLayoutBurning::burnCDROMCommand(layout, window);
  if (s == "burnDDPImage:") return XAudioCDLayoutBurning::burnDDPImageCommand(window);
  if (s == "importBREVv4AudioCDImageFile:") {
    layout.importBREVv4CDROMImageFile(nullptr);
    return;
  }
  // What has no branch above goes to the layout under its translated name, with the layout itself
  // as the sender. The window is used by the two burn commands alone.
  layout.performAction(s, CfRef::retain(&layout));
}

#include "cd/ui/XAudioCDLayoutCommands.h"

#include <initializer_list>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutBurning.h"
#include "core/XAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

// Commands the layout carries out itself, sent with the controller.
constexpr std::string_view kPassedToLayout[] = {
    "remAudioRegionButton:", "removeAudioRegionAtPlayback:", "replaceAudioRegionButton:",
    "audioCDImportAudioRegion:", "removeAllAudioRegions:", "splitAudioRegionAtPlayback:",
    "audioRegionNormalizeCurrent:", "audioRegionNormalizeAll:", "audioRegionNormalizeAudioCD:",
    "cdTrackRemove:", "cdTrackRemoveAll:", "cdTrackSplitAtPlayback:", "setAllCdTracksPauseLength:",
    "playbackToNextAudioRegion:", "playbackToPrevAudioRegion:", "cursorToRegionShifter:",
    "cursorToRegionCutter:", "cursorToCDTrack:", "editModeToEasy:", "editModeToAdvanced:",
    "audioCDExportAsAudioFile:", "audioCDExportAs44kHzAudioFile:", "audioCDExportAsMp3:", "audioCDExportAsDDP:",
    "audioCDExportAllCDTracks:", "audioCDExportAllCDTracksMp3:", "audioCDExportAllCDTracksITunesPlus:",
    "audioCDExportCurrCDTracks:", "audioCDExportCurrCDTracksMp3:", "audioCDExportCurrCDTracksITunesPlus:",
    "audioCDExportCueList:", "importDDP:"};

constexpr std::string_view kHandledHere[] = {"playbackToNextCDTrack:", "playbackToPrevCDTrack:",
                                             "importBREVv4AudioCDImageFile:", "burnCDROM:", "burnDDPImage:"};

// The button's selector and the layout's command of another name.
std::string_view layoutSelector(std::string_view s) {
  if (s == "importAudioRegion:") return "audioCDImportAudioRegion:";
  return s;
}

bool contains(const std::string_view* first, const std::string_view* last, std::string_view s) {
  for (; first != last; ++first)
    if (*first == s) return true;
  return false;
}

void notAvailable(const char* what) {
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(LocalizedString({}, "Sorry, this command is not available in this version.", ""), what, 0, "");
}

}  // namespace

bool XAudioCDLayoutCommands::isLayoutCommand(std::string_view s) {
  s = layoutSelector(s);
  return contains(std::begin(kPassedToLayout), std::end(kPassedToLayout), s) ||
         contains(std::begin(kHandledHere), std::end(kHandledHere), s);
}

bool XAudioCDLayoutCommands::validate(const XAudioCDLayout& layout, std::string_view s) {
  return layout.validateAction(layoutSelector(s));
}

void XAudioCDLayoutCommands::perform(XAudioCDLayout& layout, std::string_view s, QWidget* window) {
  s = layoutSelector(s);
  if (s == "playbackToNextCDTrack:") return goToNextCDTrack(layout, layout.currentPosition());
  if (s == "playbackToPrevCDTrack:") return goToPrevCDTrack(layout, layout.currentPosition(), true);
  if (s == "burnCDROM:") return XAudioCDLayoutBurning::burnCDROMCommand(layout, window);
  if (s == "burnDDPImage:") return XAudioCDLayoutBurning::burnDDPImageCommand(window);
  // The older image files' import is the layout's, not built yet.
  if (s == "importBREVv4AudioCDImageFile:") return notAvailable("importBREVv4CDROMImageFile");
  layout.performAction(s, CfRef::retain(&layout));
}

void XAudioCDLayoutCommands::goToRelativeTo(XAudioCDLayout& layout, uint64_t offset, int32_t kind) {
  const uint64_t p = layout.currentPosition();
  uint64_t target = offset;
  if (kind == 2) {
    const int64_t i = layout.cdTrackIndexAtFrame(p);
    target = i >= 0 && i < layout.numOfCDTracks() ? layout.cdTrackStart(i) + offset : p;
  } else if (kind == 1) {
    const auto under = layout.audioCDRegionsListAt(p);
    target = under.empty() ? p : under.front()->offset() + offset;
  }
  if (target != p) layout.doGoTo(target);
}

void XAudioCDLayoutCommands::goToCurrentAudioCDRegion(XAudioCDLayout& layout) {
  if (Ref<XAudioCDAudioRegion> r = layout.currentAudioCDRegion()) layout.doGoTo(r->offset());
}

void XAudioCDLayoutCommands::goToCDTrackByIndex(XAudioCDLayout& layout, uint64_t index) {
  if (index < uint64_t(layout.numOfCDTracks())) layout.doGoTo(layout.cdTrackStart(int64_t(index)));
}

void XAudioCDLayoutCommands::goToNextCDTrack(XAudioCDLayout& layout, uint64_t frame) {
  const int64_t i = layout.cdTrackIndexAtFrame(frame);
  if (i < 0 || i >= layout.numOfCDTracks()) return;
  if (i + 1 < layout.numOfCDTracks()) layout.doGoTo(layout.cdTrackStart(i + 1));
  else layout.doGoTo(layout.audioCDLength());
}

void XAudioCDLayoutCommands::goToPrevCDTrack(XAudioCDLayout& layout, uint64_t frame, bool allowDoubleClick) {
  const int64_t i = layout.cdTrackIndexAtFrame(frame);
  if (i < 0 || i >= layout.numOfCDTracks()) return layout.doGoTo(0);
  const uint64_t start = layout.cdTrackStart(i);
  const uint64_t half = uint64_t(0.5 * layout.audioCDSampleRate());
  if (allowDoubleClick && i > 0 && frame < start + half) return layout.doGoTo(layout.cdTrackStart(i - 1));
  layout.doGoTo(start);
}

// The editing, processing, export and transfer commands of the editor's
// menus: each picks the player operation and its range or argument; the
// player does the work, records the undo step or opens the sheet. Menu
// validation asks the player first, then this GUI's own rules.
#include <QAction>
#include <QMenu>
#include <functional>
#include <map>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

namespace {

using Command = std::function<void(XAudioFilePlayer&, XAudioFilePlayerGUI&, const CfRef&)>;

const std::map<std::string_view, int32_t>& effectTags() {
  static const std::map<std::string_view, int32_t> tags = {
      {"parametricEQ:", 1}, {"graphicalEQ:", 2}, {"resonatFilter:", 3}, {"gainerPhaseInverter:", 4},
      {"chorus:", 5},       {"stereoizer:", 6},  {"delay:", 7},         {"dualDelay:", 8},
      {"multiTapDelay:", 9}, {"reverb1:", 10},   {"reverb2:", 11}};
  return tags;
}

Ref<XAudioSelection> selectionCopy(XAudioFilePlayer& p) {
  return p.isThereAudioSelection() ? p.audioSelection()->copy() : Ref<XAudioSelection>();
}

const std::map<std::string_view, Command>& commands() {
  using P = XAudioFilePlayer;
  using G = XAudioFilePlayerGUI;
  static const std::map<std::string_view, Command> table = {
      // Editing
      {"cutSelection:", [](P& p, G&, const CfRef&) { if (p.isThereAudioSelection()) p.cut(selectionCopy(p).get()); }},
      {"cutBeforePlaybackCursor:", [](P& p, G&, const CfRef& s) { p.cutBeforePlaybackCursor(s); }},
      {"cutAfterPlaybackCursor:", [](P& p, G&, const CfRef& s) { p.cutAfterPlaybackCursor(s); }},
      {"cutBeforeSelectionStart:", [](P& p, G&, const CfRef& s) { p.cutBeforeSelectionStart(s); }},
      {"cutAfterSelectionEnd:", [](P& p, G&, const CfRef& s) { p.cutAfterSelectionEnd(s); }},
      {"cutBeforeLoopStart:", [](P& p, G&, const CfRef& s) { p.cutBeforeLoopStart(s); }},
      {"cutAfterLoopEnd:", [](P& p, G&, const CfRef& s) { p.cutAfterLoopEnd(s); }},
      {"copyIntoClipboard:", [](P& p, G&, const CfRef& s) { p.copyIntoClipboard(s); }},
      {"pasteClipboard:", [](P& p, G&, const CfRef& s) { p.paste(s); }},
      {"replace:", [](P& p, G&, const CfRef& s) { p.replace(s); }},
      {"appendClipboard:", [](P& p, G&, const CfRef& s) { p.appendClipboard(s); }},
      {"mixClipboard:", [](P& p, G&, const CfRef& s) { p.mixClipboard(s); }},
      {"insertSilence:", [](P& p, G&, const CfRef&) { p.insertSilence(p.playbackPosition()); }},
      {"silenceSelection:", [](P& p, G&, const CfRef&) { p.silence(p.audioSelectionToProcess().get()); }},
      {"repeatSelection:", [](P& p, G&, const CfRef&) { p.repeat(p.audioSelectionToProcess().get()); }},
      {"trimSelection:", [](P&, G& g, const CfRef&) { g.trimSelection(nullptr); }},
      {"trimLoop:", [](P&, G& g, const CfRef&) { g.trimLoop(nullptr); }},
      {"copyLeftToRightChannel:", [](P& p, G&, const CfRef& s) { p.copyLeftToRightChannel(s); }},
      {"copyRightToLeftChannel:", [](P& p, G&, const CfRef& s) { p.copyRightToLeftChannel(s); }},
      {"cutEditorCut:", [](P& p, G&, const CfRef&) { p.cutEditor(0); }},
      {"cutEditorInsert:", [](P& p, G&, const CfRef&) { p.cutEditor(1); }},
      {"cutEditorReplace:", [](P& p, G&, const CfRef&) { p.cutEditor(2); }},
      // Processing
      {"normalize:", [](P& p, G& g, const CfRef&) { p.normalizeTo(g.audioSelectionToProcess().get(), 1.0); }},
      {"normalizeTo:", [](P& p, G&, const CfRef&) { p.normalizeTo(); }},
      {"findPeakAndRMS:", [](P& p, G&, const CfRef&) { p.findPeakAndRMS(); }},
      {"applyGain:", [](P& p, G&, const CfRef&) { p.changeGainEditor(); }},
      {"fadeIn:", [](P& p, G&, const CfRef& s) { p.fadeIn(s); }},
      {"fadeOut:", [](P& p, G&, const CfRef& s) { p.fadeOut(s); }},
      {"fadeInOutEditor:", [](P& p, G&, const CfRef&) { p.fadeInOutEditor(); }},
      {"fadeOutInEditor:", [](P& p, G&, const CfRef&) { p.silenceEditor(); }},
      {"swapLRChannels:", [](P& p, G& g, const CfRef&) { p.swapLRChannels(g.audioSelectionToProcess().get()); }},
      {"removeDC:", [](P& p, G& g, const CfRef&) { p.removeDC(g.audioSelectionToProcess().get()); }},
      {"invert:", [](P& p, G& g, const CfRef&) { p.invert(g.audioSelectionToProcess().get()); }},
      {"reverse:", [](P& p, G& g, const CfRef&) { p.reverse(g.audioSelectionToProcess().get()); }},
      {"stereoToMono:", [](P& p, G&, const CfRef& s) { p.stereoToMono(s); }},
      {"monoToStereo:", [](P& p, G&, const CfRef& s) { p.monoToStereo(s); }},
      {"speedPitchChange:", [](P& p, G&, const CfRef&) { p.speedPitchChange(); }},
      {"pitchShifting:", [](P& p, G&, const CfRef&) { p.pitchShifting(); }},
      {"timeStretching:", [](P& p, G&, const CfRef&) { p.timeStretching(); }},
      {"resample:", [](P& p, G&, const CfRef&) { p.resample(); }},
      {"adjustSpeedByRPM:", [](P& p, G&, const CfRef&) { p.adjustSpeedByRPM(); }},
      {"xFadeLoop:", [](P& p, G&, const CfRef&) { p.xFadeLoopEditor(); }},
      {"loopByBPM:", [](P& p, G&, const CfRef&) { p.loopByBPM(); }},
      {"detectBPMUseAll:", [](P& p, G&, const CfRef&) { p.detectBPM(nullptr); }},
      {"detectBPMUseSelection:",
       [](P& p, G&, const CfRef&) { if (p.isThereAudioSelection()) p.detectBPM(selectionCopy(p).get()); }},
      {"detectBPMUseLoop:",
       [](P& p, G&, const CfRef&) {
         if (p.isAudioLoopOn())
           p.detectBPM(makeRef<XAudioSelection>(-1, p.audioLoopStart(), p.audioLoopLength()).get());
       }},
      {"analizeAndRepair:", [](P& p, G&, const CfRef&) { p.analizeAndRepair(); }},
      {"repairSelection:", [](P& p, G&, const CfRef&) { p.repair(); }},
      {"renderInsertFx:", [](P& p, G& g, const CfRef&) { p.renderInsertFx(g.audioSelectionToProcess().get()); }},
      // Files and documents
      {"openAudioFileIntoEditor:", [](P& p, G&, const CfRef& s) { p.openAudioFileIntoEditor(s); }},
      {"newAudioFileIntoEditor:", [](P& p, G&, const CfRef& s) { p.newAudioFileIntoEditor(s); }},
      {"duplicateAudioFile:", [](P& p, G&, const CfRef&) { p.duplicateAudioFile(); }},
      {"audioFileFromSelection:", [](P& p, G&, const CfRef& s) { p.audioFileFromSelection(s); }},
      {"audioFileFromLoop:", [](P& p, G&, const CfRef& s) { p.audioFileFromLoop(s); }},
      {"revert:", [](P& p, G&, const CfRef&) { p.revert(); }},
      {"saveEdits:", [](P& p, G&, const CfRef&) { p.saveChanges(nullptr); }},
      {"revertToSourceAudioFile:", [](P& p, G&, const CfRef& s) { p.revertToSourceAudioFile(s); }},
      {"showOnTheFinder:", [](P& p, G&, const CfRef& s) { p.showOnTheFinder(s); }},
      {"rebuildGraphicOverview:", [](P& p, G&, const CfRef&) { p.rebuildGraphicOverview(); }},
      {"regionFromFile:", [](P& p, G&, const CfRef& s) { p.regionFromFile(s); }},
      // Export
      {"exportAudioFile:", [](P& p, G&, const CfRef& s) { p.exportProcessFxSends(s, false, 0); }},
      {"exportAudioFileAsMp3:", [](P& p, G&, const CfRef& s) { p.exportAudioFileAsMp3(s); }},
      {"exportAudioFileAsAIFF:", [](P& p, G&, const CfRef& s) { p.exportProcessFxSends(s, false, 0x41494646u); }},
      {"exportAudioFileAsWAVE:", [](P& p, G&, const CfRef& s) { p.exportProcessFxSends(s, false, 0x57415645u); }},
      {"exportAudioFileAsFLAC:", [](P& p, G&, const CfRef& s) { p.exportAudioFileAsFLAC(s); }},
      {"exportAudioFileForITunesPlus:", [](P& p, G&, const CfRef& s) { p.exportForITunesPlus(s); }},
      {"exportAudioFileAsLR:", [](P& p, G&, const CfRef&) { p.exportAsLR(true, 0); }},
      {"exportSelectionAs:", [](P& p, G&, const CfRef& s) { p.exportSelectionAs(s); }},
      {"exportSelectionAsITunesPlus:", [](P& p, G&, const CfRef& s) { p.exportForITunesPlus(s); }},
      {"exportLoopAs:", [](P& p, G&, const CfRef& s) { p.exportLoopAs(s); }},
      {"exportMarkersListToAudioFiles:", [](P& p, G&, const CfRef&) { p.exportMarkersListToAudioFiles(); }},
      {"exportRegionsListToAudioFiles:", [](P& p, G&, const CfRef&) { p.exportRegionsListToAudioFiles(); }},
      {"exportAndReplaceSourceAudioFile:", [](P& p, G&, const CfRef&) { p.exportAndReplaceSourceAudioFile(); }},
      {"exportAndReplaceAudioFile:", [](P& p, G&, const CfRef&) { p.exportAndReplaceAudioFile(); }},
      // Transfers
      {"audioFileToAudioCD:", [](P& p, G&, const CfRef&) { p.audioFileToAudioCDLayout(nullptr); }},
      {"selectionToAudioCD:",
       [](P& p, G&, const CfRef&) { if (p.isThereAudioSelection()) p.audioFileToAudioCDLayout(selectionCopy(p).get()); }},
      {"audioFileToBProcessor:", [](P& p, G&, const CfRef&) { p.audioFileToBatchProcessor(nullptr); }},
      {"selectionToBProcessor:",
       [](P& p, G&, const CfRef&) { if (p.isThereAudioSelection()) p.audioFileToBatchProcessor(selectionCopy(p).get()); }},
      {"genericMarkersListToAudioCD:", [](P& p, G&, const CfRef&) { p.audioFileMarkersToAudioCDLayout(); }},
      {"genericMarkersListToBatchProcessor:", [](P& p, G&, const CfRef&) { p.audioFileMarkersToBatchProcessor(); }},
      {"regionsListToAudioCD:", [](P& p, G&, const CfRef&) { p.audioFileRegionsToAudioCDLayout(); }},
      {"regionsListToBatchProcessor:", [](P& p, G&, const CfRef&) { p.audioFileRegionsToBatchProcessor(); }},
      {"markersToAudioFiles:", [](P& p, G&, const CfRef& s) { p.markersToAudioFiles(s); }},
      {"regionsToAudioFiles:", [](P& p, G&, const CfRef& s) { p.regionsToAudioFiles(s); }},
      {"stereoChannelsToDualMonoAudioFiles:", [](P& p, G&, const CfRef& s) { p.stereoChannelsToDualMonoAudioFiles(s); }},
      {"midiSDSTransmitAll:", [](P& p, G&, const CfRef&) { p.midiSDSTransmitAll(); }},
      {"midiSDSTransmitSelection:", [](P& p, G&, const CfRef&) { p.midiSDSTransmitSelection(); }},
  };
  return table;
}

using RowCommand = void (XAudioFilePlayerGUI::*)(QObject*);

const std::map<std::string_view, RowCommand>& rowCommands() {
  using G = XAudioFilePlayerGUI;
  static const std::map<std::string_view, RowCommand> table = {
      {"playbackToGenericMarkerByTableRowIndex:", &G::playbackToGenericMarkerByTableRowIndex},
      {"copyGenericMarkerByTableRowIndex:", &G::copyGenericMarkerByTableRowIndex},
      {"duplicateGenericMarkerByTableRowIndex:", &G::duplicateGenericMarkerByTableRowIndex},
      {"deleteGenericMarkerByTableRowIndex:", &G::deleteGenericMarkerByTableRowIndex},
      {"lockGenericMarkerByTableRowIndex:", &G::lockGenericMarkerByTableRowIndex},
      {"unlockGenericMarkerByTableRowIndex:", &G::unlockGenericMarkerByTableRowIndex},
      {"selectGenericMarkerByTableRowIndex:", &G::selectGenericMarkerByTableRowIndex},
      {"unselectGenericMarkerByTableRowIndex:", &G::unselectGenericMarkerByTableRowIndex},
  };
  return table;
}

uint64_t cutMargin(bool before) {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const int64_t v = !m ? 0 : before ? m->editorCutBefore() : m->editorCutAfter();
  return v > 0 ? uint64_t(v) : 0;
}

}  // namespace

int32_t XAudioFilePlayerGUI::builtInEffectTag(std::string_view selector) {
  auto it = effectTags().find(selector);
  return it == effectTags().end() ? 0 : it->second;
}

Ref<XAudioSelection> XAudioFilePlayerGUI::audioSelectionToProcess() const {
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p) return {};
  if (p->isThereAudioSelection()) return p->audioSelection()->copy();
  return makeRef<XAudioSelection>(-1, 0, p->numOfFrames());
}

void XAudioFilePlayerGUI::trimSelection(QObject*) {
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!p) return;
  Ref<XAudioSelection> range = p->audioSelectionToProcess();
  const uint64_t before = cutMargin(true), after = cutMargin(false), n = p->numOfFrames();
  const uint64_t start = range->start() > before ? range->start() - before : 0;
  const uint64_t end = range->end() + after < n && range->end() + after >= range->end() ? range->end() + after : n;
  p->trim(makeRef<XAudioSelection>(range->channelCode(), start, end - start).get());
}

void XAudioFilePlayerGUI::trimLoop(QObject*) {
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!p || !p->isAudioLoopOn()) return;
  const uint64_t before = cutMargin(true), after = cutMargin(false), n = p->numOfFrames();
  const uint64_t loopEnd = p->audioLoopEnd(), loopStart = p->audioLoopStart();
  const uint64_t end = loopEnd + after < n && loopEnd + after >= loopEnd ? loopEnd + after : n;
  const uint64_t start = loopStart > before ? loopStart - before : 0;
  if (end <= start) return;
  p->trim(makeRef<XAudioSelection>(-1, start, end - start).get());
}

void XAudioFilePlayerGUI::editAUEffect(QObject* sender) {
  auto* item = dynamic_cast<QAction*>(sender);
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!item || !p) return;
  auto* menu = dynamic_cast<QMenu*>(item->parent());
  const std::string maker = menu ? menu->title().toStdString() : std::string();
  p->auFxEditor(maker, item->text().toStdString());
}

bool XAudioFilePlayerGUI::performAction(std::string_view selector, QObject* sender) {
  try {
    if (auto it = rowCommands().find(selector); it != rowCommands().end()) {
      (this->*(it->second))(sender);
      return true;
    }
    if (selector == "editAUEffect:") {
      editAUEffect(sender);
      return true;
    }
    auto it = commands().find(selector);
    const int32_t effect = builtInEffectTag(selector);
    if (it == commands().end() && effect == 0) return XAudioTransportUserGUI::performAction(selector, sender);
    Ref<XAudioFilePlayer> p = audioFilePlayerRef();
    if (!p) return true;
    if (effect != 0) p->fxEditor(effect);
    else it->second(*p, *this, CfRef::retain(this));
  } catch (const CXException& e) {
    ReportError(std::string("XAudioFilePlayerGUI ") + std::string(selector), e.GetCode());
  }
  return true;
}

bool XAudioFilePlayerGUI::validateMenuItem(QAction* item) {
  if (!item) return false;
  const std::string a = item->objectName().toStdString();
  XAudioFilePlayer* p = audioFilePlayer();
  auto answer = [item](bool ok) {
    item->setEnabled(ok);
    return ok;
  };
  if (!p || !p->validateAction(a)) return answer(false);
  if (a == "loopTurnOnOff:") {
    item->setText(QString::fromStdString(
        LocalizedString({}, p->isAudioLoopOn() ? "    Turn Loop OFF" : "    Turn Loop ON", "")));
    return XAudioTransportUserGUI::validateMenuItem(item);
  }
  if (a == "playbackToGenericMarkerByTableRowIndex:" || a == "copyGenericMarkerByTableRowIndex:" ||
      a == "duplicateGenericMarkerByTableRowIndex:" || a == "deleteGenericMarkerByTableRowIndex:")
    return answer(true);
  const bool lock = a == "lockGenericMarkerByTableRowIndex:", unlock = a == "unlockGenericMarkerByTableRowIndex:";
  const bool select = a == "selectGenericMarkerByTableRowIndex:", unselect = a == "unselectGenericMarkerByTableRowIndex:";
  if (lock || unlock || select || unselect) {
    Ref<XAudioMarker> m = clickedRow_ >= 0 ? p->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
    if (!m) return XAudioTransportUserGUI::validateMenuItem(item);
    if (lock || unlock) return answer(p->isGenericMarkerLocked(m->markerID()) == unlock);
    return answer(p->isGenericMarkerSelected(clickedRow_) == unselect);
  }
  return XAudioTransportUserGUI::validateMenuItem(item);
}

QAction* XAudioFilePlayerGUI::addMenuCommand(QMenu* menu, const char* title, const char* selector) {
  if (!menu) return nullptr;
  QAction* item = menu->addAction(QString::fromStdString(LocalizedString({}, title, "")));
  item->setObjectName(QString::fromLatin1(selector));
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  QObject::connect(item, &QAction::triggered, item, [weak, item] {
    if (Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock()))
      me->performAction(item->objectName().toStdString(), item);
  });
  if (!menu->property("validatesCommands").toBool()) {
    menu->setProperty("validatesCommands", true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak, menu] {
      Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock());
      for (QAction* a : menu->actions())
        if (!a->objectName().isEmpty()) me ? me->validateMenuItem(a) : (a->setEnabled(false), false);
    });
  }
  return item;
}

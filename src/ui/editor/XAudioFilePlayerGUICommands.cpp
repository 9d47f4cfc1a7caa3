// The editing, processing, export and transfer commands of the editor's
// menus: the player's own actions go to the player; the few this GUI shapes
// itself (the trims with the cut margins, the commands only its menus
// offer) pick the player operation and its range. The player does the work,
// records the undo step or opens the sheet. Menu validation asks the player
// first, then this GUI's own rules.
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
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

namespace {

using Command = std::function<void(XAudioFilePlayer&, XAudioFilePlayerGUI&, const CfRef&)>;

// The tags run from 1 to 11, which leaves 0 free as the "no such effect" answer of
// builtInEffectTag. The string_view keys stay valid because they point at string literals.
const std::map<std::string_view, int32_t>& effectTags() {
  static const std::map<std::string_view, int32_t> tags = {
      {"parametricEQ:", 1},  {"graphicalEQ:", 2}, {"resonatFilter:", 3}, {"gainerPhaseInverter:", 4},
      {"chorus:", 5},        {"stereoizer:", 6},  {"delay:", 7},         {"dualDelay:", 8},
      {"multiTapDelay:", 9}, {"reverb1:", 10},    {"reverb2:", 11}};
  return tags;
}

// Commands that performAction looks up here before it turns to the player's own actions, so an
// entry wins when the player knows the same selector. The processing entries pass a raw pointer
// from a temporary Ref, which lives until the end of the full expression and so covers the player
// call.
const std::map<std::string_view, Command>& commands() {
  using P = XAudioFilePlayer;
  using G = XAudioFilePlayerGUI;
  static const std::map<std::string_view, Command> table = {
      {"pasteClipboard:", [](P& p, G&, const CfRef& s) { p.paste(s); }},
      {"insertSilence:", [](P& p, G&, const CfRef&) { p.insertSilence(p.playbackPosition()); }},
      {"trimSelection:", [](P&, G& g, const CfRef&) { g.trimSelection(nullptr); }},
      {"trimLoop:", [](P&, G& g, const CfRef&) { g.trimLoop(nullptr); }},
      {"removeDC:", [](P& p, G& g, const CfRef&) { p.removeDC(g.audioSelectionToProcess().get()); }},
      {"invert:", [](P& p, G& g, const CfRef&) { p.invert(g.audioSelectionToProcess().get()); }},
      {"reverse:", [](P& p, G& g, const CfRef&) { p.reverse(g.audioSelectionToProcess().get()); }},
      {"renderInsertFx:", [](P& p, G& g, const CfRef&) { p.renderInsertFx(g.audioSelectionToProcess().get()); }},
  };
  return table;
}

using RowCommand = void (XAudioFilePlayerGUI::*)(QObject*);

// Handlers of the marker table's context menu, held as member pointers so that performAction can
// call them on itself. They take their row from clickedRow_, not from the sender.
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

// Returns the margin in frames to keep before or after a cut, or 0 without a framework manager.
// Negative settings also become 0 before the cast; as an unsigned value, -1 would turn into a huge
// margin.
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

// Hands out a copy of the player's selection, so a change to the result leaves the player's own
// selection alone. With nothing selected it covers the whole file: channel code -1, start 0,
// length numOfFrames. The result is empty only when there is no player.
Ref<XAudioSelection> XAudioFilePlayerGUI::audioSelectionToProcess() const {
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p) return {};
  if (p->isThereAudioSelection()) return p->audioSelection()->copy();
  return makeRef<XAudioSelection>(-1, 0, p->numOfFrames());
}

// Widens the range by the cut margins and clamps it to the file before trimming. For a range of
// 1000 to 5000, margins of 200 and 300 and a file of 5200 frames, start becomes 800; 5300 lies
// past the file, so end becomes 5200 and the trim gets a length of 4400.
void XAudioFilePlayerGUI::trimSelection(QObject*) {
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!p) return;
  Ref<XAudioSelection> range = p->audioSelectionToProcess();
  const uint64_t before = cutMargin(true), after = cutMargin(false), n = p->numOfFrames();
  // Comparing before subtracting keeps the unsigned start from wrapping below zero when the margin
  // reaches past the beginning of the file.
  const uint64_t start = range->start() > before ? range->start() - before : 0;
  // The second test catches a sum that wraps around: it would come out smaller than range->end()
  // and pass the first test. In that case the end falls back to the file length.
  const uint64_t end = range->end() + after < n && range->end() + after >= range->end() ? range->end() + after : n;
  p->trim(makeRef<XAudioSelection>(range->channelCode(), start, end - start).get());
}

// Works like trimSelection but on the loop bounds, with channel code -1, and does nothing while
// the loop is off.
void XAudioFilePlayerGUI::trimLoop(QObject*) {
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!p || !p->isAudioLoopOn()) return;
  const uint64_t before = cutMargin(true), after = cutMargin(false), n = p->numOfFrames();
  const uint64_t loopEnd = p->audioLoopEnd(), loopStart = p->audioLoopStart();
  const uint64_t end = loopEnd + after < n && loopEnd + after >= loopEnd ? loopEnd + after : n;
  const uint64_t start = loopStart > before ? loopStart - before : 0;
  // A loop that starts past the file's end would make end - start wrap. With a loop start of 6000,
  // a margin of 200 and 5000 frames, start is 5800 and end at most 5000, so nothing is trimmed.
  if (end <= start) return;
  p->trim(makeRef<XAudioSelection>(-1, start, end - start).get());
}

void XAudioFilePlayerGUI::editAUEffect(QObject* sender) {
  auto* item = dynamic_cast<QAction*>(sender);
  Ref<XAudioFilePlayer> p = audioFilePlayerRef();
  if (!item || !p) return;
  // The effect is identified by menu texts alone: the title of the menu that owns the action is
  // the maker, the action's text is the effect. An action whose parent is not a QMenu yields an
  // empty maker.
  auto* menu = dynamic_cast<QMenu*>(item->parent());
  const std::string maker = menu ? menu->title().toStdString() : std::string();
  p->auFxEditor(maker, item->text().toStdString());
}

// Tries the row commands, then the effect editor, the command table, the player's actions and last
// the base class. Only the base class can make this return false, which addMenuCommand logs as an
// unknown command. A CXException from any of these paths is reported here and still counts as
// handled.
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
    const bool playerAction = XAudioFilePlayer::isPlayerAction(selector);
    if (it == commands().end() && !playerAction) return XAudioTransportUserGUI::performAction(selector, sender);
    Ref<XAudioFilePlayer> p = audioFilePlayerRef();
    // The selector is known at this point, so a missing player means there is nothing to do, not
    // that the command is unknown.
    if (!p) return true;
    // The player's own actions pick their range as its key commands do.
    if (it == commands().end())
      p->performAction(selector, CfRef::retain(this));
    else
      it->second(*p, *this, CfRef::retain(this));
  } catch (const CXException& e) {
    ReportError(std::string("XAudioFilePlayerGUI ") + std::string(selector), e.GetCode());
  }
  return true;
}

bool XAudioFilePlayerGUI::validateMenuItem(QAction* item) {
  if (!item) return false;
  const std::string a = item->objectName().toStdString();
  XAudioFilePlayer* p = audioFilePlayer();
  // Sets the item's enabled state and returns the same value, so the two cannot differ on the
  // paths that use it.
  auto answer = [item](bool ok) {
    item->setEnabled(ok);
    return ok;
  };
  if (!p || !p->validateAction(a)) return answer(false);
  // The title names what the click will do, so a running loop shows the OFF text. The enabled
  // state is left to the base class.
  if (a == "loopTurnOnOff:") {
    item->setText(
        QString::fromStdString(LocalizedString({}, p->isAudioLoopOn() ? "    Turn Loop OFF" : "    Turn Loop ON", "")));
    return XAudioTransportUserGUI::validateMenuItem(item);
  }
  // These need only the player's consent. The clicked row is not checked here because the commands
  // themselves do nothing while clickedRow_ is negative.
  if (a == "playbackToGenericMarkerByTableRowIndex:" || a == "copyGenericMarkerByTableRowIndex:" ||
      a == "duplicateGenericMarkerByTableRowIndex:" || a == "deleteGenericMarkerByTableRowIndex:")
    return answer(true);
  const bool lock = a == "lockGenericMarkerByTableRowIndex:", unlock = a == "unlockGenericMarkerByTableRowIndex:";
  const bool select = a == "selectGenericMarkerByTableRowIndex:",
             unselect = a == "unselectGenericMarkerByTableRowIndex:";
  if (lock || unlock || select || unselect) {
    Ref<XAudioMarker> m = clickedRow_ >= 0 ? p->genericMarkerBySortedIndex(clickedRow_) : Ref<XAudioMarker>();
    if (!m) return XAudioTransportUserGUI::validateMenuItem(item);
    // One comparison serves both items. For the lock item unlock is false, so it is enabled when
    // the marker is not locked; for the unlock item unlock is true, so it is enabled when the
    // marker is locked. The select pair below works the same way.
    if (lock || unlock) return answer(p->isGenericMarkerLocked(m->markerID()) == unlock);
    return answer(p->isGenericMarkerSelected(clickedRow_) == unselect);
  }
  return XAudioTransportUserGUI::validateMenuItem(item);
}

// The selector is stored as the item's object name, which both the trigger and validateMenuItem
// read back, so renaming the item changes its command. The handlers hold the GUI weakly: a menu
// that outlives it does not keep it alive, and its items then do nothing.
QAction* XAudioFilePlayerGUI::addMenuCommand(QMenu* menu, const char* title, const char* selector) {
  if (!menu) return nullptr;
  QAction* item = menu->addAction(QString::fromStdString(LocalizedString({}, title, "")));
  item->setObjectName(QString::fromLatin1(selector));
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  QObject::connect(item, &QAction::triggered, item, [weak, item] {
    const std::string selector = item->objectName().toStdString();
    Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock());
    if (me && !me->performAction(selector, item)) SystemLog("No command for the menu item " + selector);
  });
  // The property marks a menu that already has its validation handler. Without it each added
  // command would connect another one, and every opening would validate all items once per
  // command.
  if (!menu->property("validatesCommands").toBool()) {
    menu->setProperty("validatesCommands", true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak, menu] {
      Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock());
      // Items without an object name, such as separators, are left as they are. Named items are
      // disabled once the GUI is gone.
      for (QAction* a : menu->actions())
        if (!a->objectName().isEmpty()) me ? me->validateMenuItem(a) : (a->setEnabled(false), false);
    });
  }
  return item;
}

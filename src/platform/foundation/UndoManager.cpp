/*
 * Keeps finished groups on an undo and a redo stack, newest last, and groups still being built on
 * open_. A registration goes to the innermost open group, or to the inverse group while an undo or
 * redo runs. Closing the outermost group moves it to the undo stack. Undo and redo share
 * performFrom(), which runs one group backwards and puts the inverse it collected on the other
 * stack.
 */
#include "platform/foundation/UndoManager.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

void UndoManager::changed(const char* name) {
  // The reference keeps the manager alive while observers run, even if one of them drops its own.
  CfRef self = CfRef::retain(this);
  NotificationCenter::defaultCenter().post(name, self);
}

void UndoManager::beginUndoGrouping() {
  open_.emplace_back();
  changed(kUndoManagerDidOpenUndoGroup);
}

// Needs an open group; callers check. An outermost group without actions leaves no undo step.
void UndoManager::closeTopGroup() {
  Group g = std::move(open_.back());
  open_.pop_back();
  if (open_.empty()) {
    eventGroupOpen_ = false;
    if (!g.actions.empty()) {
      undo_.push_back(std::move(g));
      trim();
    }
  } else {
    // A nested group becomes part of the group around it.
    Group& outer = open_.back();
    for (auto& a : g.actions) outer.actions.push_back(std::move(a));
    // The inner name is used only where the outer group has none.
    if (outer.name.empty()) outer.name = std::move(g.name);
  }
  changed(kUndoManagerDidCloseUndoGroup);
  changed(kUndoManagerDidChange);
}

bool UndoManager::endUndoGrouping() {
  if (open_.empty()) {
    SystemLog("UndoManager: endUndoGrouping without an open group");
    return false;
  }
  closeTopGroup();
  return true;
}

// Does nothing when undo() or redo() has already closed the event group before the timer fires.
void UndoManager::endEventGroup() {
  if (eventGroupOpen_ && open_.size() == 1) closeTopGroup();
}

namespace {

// The event group ends once control is back in the event loop: each event
// (a key, a click, a menu command) is one step.
void closeEventGroupLater(UndoManager* manager) {
  if (!QCoreApplication::instance()) return;
  // Weak, so a waiting timer does not keep the manager alive.
  WeakRef<UndoManager> weak(manager);
  QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
    if (Ref<UndoManager> m = weak.lock()) m->endEventGroup();
  });
}

}  // namespace

bool UndoManager::registerUndo(const void* target, std::function<void()> action) {
  if (!action || disabled_ > 0) return false;
  // An inverse action needs no open group and must not clear the redo stack, so it is taken before
  // both steps below.
  if (collecting_) {
    collecting_->actions.push_back({target, std::move(action)});
    return true;
  }
  if (open_.empty()) {
    if (!groupsByEvent_) {
      SystemLog("UndoManager: registerUndo outside an undo group");
      return false;
    }
    beginUndoGrouping();
    eventGroupOpen_ = true;
    closeEventGroupLater(this);
  }
  open_.back().actions.push_back({target, std::move(action)});
  if (!redo_.empty()) {
    redo_.clear();
    changed(kUndoManagerDidChange);
  }
  return true;
}

// The name goes to the inverse group during undo or redo, else to the outermost open group, else
// to the last finished one.
void UndoManager::setActionName(std::string_view name) {
  if (collecting_)
    collecting_->name = std::string(name);
  else if (!open_.empty())
    open_.front().name = std::string(name);
  else if (!undo_.empty())
    undo_.back().name = std::string(name);
  else
    return;
  changed(kUndoManagerDidChange);
}

std::string UndoManager::undoActionName() const {
  if (!open_.empty() && open_.size() == 1 && eventGroupOpen_ && !open_.front().actions.empty())
    return open_.front().name;
  return undo_.empty() ? std::string() : undo_.back().name;
}

std::string UndoManager::redoActionName() const { return redo_.empty() ? std::string() : redo_.back().name; }

bool UndoManager::canUndo() const {
  if (!undo_.empty()) return true;
  // An open event group with actions counts already, since undo() closes it first.
  return eventGroupOpen_ && open_.size() == 1 && !open_.front().actions.empty();
}

bool UndoManager::performFrom(std::vector<Group>& from, bool undoing) {
  if (undoing_ || redoing_) return false;
  // The event group still open is what the user did last.
  if (eventGroupOpen_ && open_.size() == 1) closeTopGroup();
  if (!open_.empty()) {
    SystemLog(undoing ? "UndoManager: undo inside an open group" : "UndoManager: redo inside an open group");
    return false;
  }
  // Checked only now: closing the event group above may have put the first group on undo_, which
  // from can refer to.
  if (from.empty()) return false;

  changed(undoing ? kUndoManagerWillUndoChange : kUndoManagerWillRedoChange);
  Group g = std::move(from.back());
  from.pop_back();
  Group inverse;
  // The inverse keeps the name, so redo shows what undo showed, unless an action sets another.
  inverse.name = g.name;
  collecting_ = &inverse;
  (undoing ? undoing_ : redoing_) = true;
  // Also runs when an action throws; otherwise collecting_ would point at a local that is gone.
  struct Reset {
    UndoManager* m;
    ~Reset() {
      m->collecting_ = nullptr;
      m->undoing_ = false;
      m->redoing_ = false;
    }
  } reset{this};
  // Newest first: actions A, B run as B, A. Their inverses are collected in that order, so the
  // next pass runs A's inverse before B's.
  for (auto it = g.actions.rbegin(); it != g.actions.rend(); ++it) it->fn();
  // Cleared before the notifications below, so observers can register or undo again.
  collecting_ = nullptr;
  undoing_ = redoing_ = false;
  if (!inverse.actions.empty()) {
    (undoing ? redo_ : undo_).push_back(std::move(inverse));
    trim();
  }
  changed(undoing ? kUndoManagerDidUndoChange : kUndoManagerDidRedoChange);
  changed(kUndoManagerDidChange);
  return true;
}

bool UndoManager::undo() { return performFrom(undo_, true); }
bool UndoManager::redo() { return performFrom(redo_, false); }

void UndoManager::removeAllActions() {
  undo_.clear();
  redo_.clear();
  // Open groups are emptied but stay open, so their endUndoGrouping() still finds them.
  for (auto& g : open_) g.actions.clear();
  changed(kUndoManagerDidChange);
}

void UndoManager::removeAllActionsWithTarget(const void* target) {
  auto strip = [target](std::vector<Group>& stack) {
    for (auto& g : stack) std::erase_if(g.actions, [target](const Action& a) { return a.target == target; });
  };
  strip(undo_);
  strip(redo_);
  strip(open_);
  auto empty = [](const Group& g) { return g.actions.empty(); };
  // Groups left empty would be undo steps that do nothing. Those in open_ stay, as they are still
  // to be closed.
  std::erase_if(undo_, empty);
  std::erase_if(redo_, empty);
  changed(kUndoManagerDidChange);
}

void UndoManager::setLevelsOfUndo(size_t levels) {
  levels_ = levels;
  trim();
}

// The oldest groups are at the front: with 5 groups and 3 levels the first 2 go.
void UndoManager::trim() {
  if (levels_ == 0) return;
  if (undo_.size() > levels_)
    undo_.erase(undo_.begin(), undo_.begin() + static_cast<ptrdiff_t>(undo_.size() - levels_));
  if (redo_.size() > levels_)
    redo_.erase(redo_.begin(), redo_.begin() + static_cast<ptrdiff_t>(redo_.size() - levels_));
}

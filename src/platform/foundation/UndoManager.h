#pragma once
// Undo groups of registered inverse actions. Actions registered while
// undoing are recorded for redo, those registered while redoing for undo;
// a registration outside undo and redo forgets what could be redone.
// Changes are announced through the default notification centre with the
// manager as the object. Used on the GUI thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"

inline constexpr const char kUndoManagerDidChange[] = "UndoManagerDidChange";
inline constexpr const char kUndoManagerWillUndoChange[] = "UndoManagerWillUndoChange";
inline constexpr const char kUndoManagerDidUndoChange[] = "UndoManagerDidUndoChange";
inline constexpr const char kUndoManagerWillRedoChange[] = "UndoManagerWillRedoChange";
inline constexpr const char kUndoManagerDidRedoChange[] = "UndoManagerDidRedoChange";
inline constexpr const char kUndoManagerDidOpenUndoGroup[] = "UndoManagerDidOpenUndoGroup";
inline constexpr const char kUndoManagerDidCloseUndoGroup[] = "UndoManagerDidCloseUndoGroup";

class UndoManager : public CfObject {
public:
  UndoManager() = default;

  void beginUndoGrouping();
  // Answers false when no group is open.
  bool endUndoGrouping();
  int groupingLevel() const { return static_cast<int>(open_.size()); }

  // With groupsByEvent (the default) a registration outside any group opens
  // the event group; it closes when the event loop next runs (so each event
  // is one step), or with endEventGroup().
  bool groupsByEvent() const { return groupsByEvent_; }
  void setGroupsByEvent(bool v) { groupsByEvent_ = v; }
  void endEventGroup();

  // Answers false when the action was not recorded (registration disabled,
  // or no open group without groupsByEvent).
  bool registerUndo(const void* target, std::function<void()> action);
  void setActionName(std::string_view name);
  std::string undoActionName() const;
  std::string redoActionName() const;

  // Answer false when there is nothing to undo or redo, or when called
  // inside a nested group or during another undo or redo.
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const { return !redo_.empty(); }
  bool isUndoing() const { return undoing_; }
  bool isRedoing() const { return redoing_; }

  void removeAllActions();
  void removeAllActionsWithTarget(const void* target);

  // 0 means unlimited. Lowering it drops the oldest groups.
  size_t levelsOfUndo() const { return levels_; }
  void setLevelsOfUndo(size_t levels);

  void disableUndoRegistration() { ++disabled_; }
  void enableUndoRegistration() {
    if (disabled_ > 0) --disabled_;
  }
  bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

  size_t undoCount() const { return undo_.size(); }
  size_t redoCount() const { return redo_.size(); }

private:
  struct Action {
    const void* target;
    std::function<void()> fn;
  };
  struct Group {
    std::vector<Action> actions;
    std::string name;
  };

  void closeTopGroup();
  bool performFrom(std::vector<Group>& from, bool undoing);
  void trim();
  void changed(const char* name);

  std::vector<Group> undo_;
  std::vector<Group> redo_;
  std::vector<Group> open_;      // groups being built, outermost first
  Group* collecting_ = nullptr;  // the inverse group while undoing or redoing
  bool eventGroupOpen_ = false;
  bool groupsByEvent_ = true;
  bool undoing_ = false;
  bool redoing_ = false;
  int disabled_ = 0;
  size_t levels_ = 0;
};

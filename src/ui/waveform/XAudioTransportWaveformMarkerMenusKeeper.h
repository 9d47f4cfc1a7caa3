#pragma once
// The context menus of one waveform display's marker views and their
// commands on a source with a transport: the playback cursor's menu and a
// generic marker's (delete, lock or unlock, move the playback position
// there), each with one undo step. Menu copies carry the marker's ID in each
// action's data (the tag); the commands find the marker again by it.

#include <QMenu>
#include <memory>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class QAction;
class XAudioMarker;
class XAudioTransportUser;
class XAudioTransportWaveformMarkerMenusKeeper;

class XAudioTransportWaveformMarkerMenusKeeperDelegate {
public:
  virtual ~XAudioTransportWaveformMarkerMenusKeeperDelegate() = default;
  virtual Ref<XAudioMarker> menusKeeperMarkerByMarkerID(XAudioTransportWaveformMarkerMenusKeeper* keeper,
                                                        int64_t markerID) = 0;
};

class XAudioTransportWaveformMarkerMenusKeeper : public CfObject {
public:
  // Loads the menus of the interface file.
  XAudioTransportWaveformMarkerMenusKeeper();

  void viewDidLoad();

  Ref<XAudioTransportUser> audioTransportUser() const;
  virtual void setAudioTransportUser(const Ref<XAudioTransportUser>& source);
  XAudioTransportWaveformMarkerMenusKeeperDelegate* menusKeeperDelegate() const { return delegate_; }
  void setMenusKeeperDelegate(XAudioTransportWaveformMarkerMenusKeeperDelegate* d) { delegate_ = d; }

  QMenu* playbackMarkerMenu() const { return playbackMarkerMenu_.get(); }
  QMenu* genericMarkerMenu() const { return genericMarkerMenu_.get(); }
  // Type 1: the playback menu; 0: the generic one; other types none.
  virtual QMenu* markerMenuByMarkerType(int32_t type) const;
  // A copy of a menu whose actions carry the marker's ID; validated each
  // time it opens.
  std::unique_ptr<QMenu> copyMenuForMarker(const QMenu* menu, int64_t markerID);

  // Enables the action and sets the lock item's title.
  virtual bool validateMenuItem(QAction* item);
  // Runs the action named by the item's object name ("deleteGenericMarker:").
  virtual void performMenuAction(QAction* item);
  // The action an item runs ("deleteGenericMarker:").
  static QString actionName(const QAction* item);

  void deleteGenericMarker(QAction* sender);
  void lockGenericMarker(QAction* sender);
  void movePlaybackToGenericMarker(QAction* sender);
  virtual void deleteAllGenericMarkers(QAction*) {}
  virtual void cutBeforePlaybackMarker(QAction*) {}
  virtual void cutAfterPlaybackMarker(QAction*) {}

protected:
  ~XAudioTransportWaveformMarkerMenusKeeper() override;
  Ref<XAudioMarker> markerOfSender(const QAction* sender) const;
  static QAction* addItem(QMenu* menu, const char* title, const char* action);

private:
  Ref<XAudioTransportUser> audioTransportUser_;
  XAudioTransportWaveformMarkerMenusKeeperDelegate* delegate_ = nullptr;
  std::unique_ptr<QMenu> playbackMarkerMenu_;
  std::unique_ptr<QMenu> genericMarkerMenu_;
};

#pragma once
// Owns the waveform view of one region of the CD layout and its context
// menu, whose two items switch the region's fade-in and fade-out modes
// between MAN and AUTO. The envelope controls are kept hidden here.

#include <QPointer>
#include <memory>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "platform/corefoundation/CfRef.h"

class QAction;
class QMenu;
class XAudioFileRegionWAHDEnvPlayer;

class XAudioCDRegionViewController : public CfObject {
public:
  XAudioCDRegionViewController();

  XAudioCDRegionWaveformView* audioCDRegionWaveformView() const { return view_; }
  XAudioFileRegionWAHDEnvPlayer* audioFileRegionPlayer() const;
  // The menu shown on a right click over the view; null for none.
  QMenu* audioCDRegionViewMenu() const { return menu_.get(); }
  void setAudioCDRegionViewMenu(std::unique_ptr<QMenu> menu);

  XAudioCDLayout* audioCDLayout() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout) { layout_ = layout; }
  uint64_t audioRegionID() const { return regionID_; }
  void setAudioRegionID(uint64_t id) { regionID_ = id; }
  bool envelopeCntrlsHidden() const { return true; }

  void fadeInModeToAUTO(QAction* sender);
  void fadeOutModeToAUTO(QAction* sender);
  // Titles the two fade items by the region's modes.
  bool validateMenuItem(QAction* item);
  // The view leaves the pane.
  void removeView();

protected:
  ~XAudioCDRegionViewController() override;

private:
  QPointer<XAudioCDRegionWaveformView> view_;
  std::unique_ptr<QMenu> menu_;
  WeakRef<XAudioCDLayout> layout_;
  uint64_t regionID_ = 0;
};

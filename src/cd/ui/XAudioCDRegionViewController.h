#pragma once
// Owns the waveform view of one region of the CD layout, the region's
// envelope handles laid over it and its context menu: the two fade-mode
// switches (MAN and AUTO) and the region commands of the envelope GUI.

#include <QPointer>
#include <memory>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDAudioRegionGUI.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "platform/corefoundation/CfRef.h"

class QAction;
class QString;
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

  XAudioCDAudioRegionGUI* audioCDAudioRegionGUI() const { return envelopeGUI_.get(); }
  XAudioCDLayout* audioCDLayout() const;
  // Binds the envelope GUI as well: hidden handles first, then the layout
  // and the region's ID.
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  uint64_t audioRegionID() const { return envelopeGUI_->audioRegionID(); }
  void setAudioRegionID(uint64_t id);
  bool envelopeCntrlsHidden() const { return envelopeGUI_->envelopeCntrlsHidden(); }
  void setEnvelopeCntrlsHidden(bool hidden);
  // The handles follow the region's rectangle inside the view.
  void frameChanged();

  // Runs the menu item's action (its selector).
  void performRegionViewAction(const QString& selector, QAction* sender);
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
  class FrameWatcher;
  Ref<XAudioCDAudioRegionGUI> envelopeGUI_;
  WeakRef<XAudioCDLayout> layout_;
  QPointer<QObject> frameWatcher_;
};

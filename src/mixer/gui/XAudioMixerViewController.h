#pragma once
// The mixer's main view in the project window: the common frame with the
// row of strips above and the mixer's transport bar below, bound to the
// project's mixer so that play and stop drive the master transport. It
// takes no part in the project restore.
//
// Main thread only.

#include <QPointer>

#include "ui/editor/XAudioProjectCommonViewController.h"
#include "ui/controls/XToggleButton.h"

class XAudioDocsListController;
class XAudioMixerUpperViewController;

class XAudioMixerViewController : public XAudioProjectCommonViewController {
public:
  static constexpr const char kNibName[] = "XAudioMixerViewController";
  static constexpr const char kTransportBarNibName[] = "XAudioMixerTransportBarViewController";

  XAudioMixerViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XOutlineViewListController>& list) override;

  XAudioMixerUpperViewController* upperViewController() const { return upper_.get(); }
  XButton* swapViewsBtn() const { return swapViewsBtn_; }
  XToggleButton* toggleRecordersBtn() const { return toggleRecordersBtn_; }
  XToggleButton* toggleOutRecorderBtn() const { return toggleOutRecorderBtn_; }

  // The transport toggle shows 1 while the bar is shown, 0 once collapsed.
  void updateTransportBarToggleButton();
  void updateToggleButtons() { updateTransportBarToggleButton(); }
  using XAudioProjectCommonViewController::transportHideShowBtn;
  void transportHideShowBtn(QObject* sender) override;

protected:
  ~XAudioMixerViewController() override;

private:
  void bindToList(const Ref<XAudioDocsListController>& list);

  Ref<XAudioMixerUpperViewController> upper_;
  QPointer<XButton> swapViewsBtn_;
  QPointer<XToggleButton> toggleRecordersBtn_, toggleOutRecorderBtn_;
};

#pragma once
// The mixer's main view in the project window. As yet it holds only the
// common main view's frame: header, the mixer's transport bar and an empty
// strip area. It takes no part in the project restore.
//
// Main thread only.

#include "project/gui/XAudioProjectCommonViewController.h"

class XAudioMixerViewController : public XAudioProjectCommonViewController {
public:
  static constexpr const char kNibName[] = "XAudioMixerViewController";
  static constexpr const char kTransportBarNibName[] = "XAudioMixerTransportBarViewController";

  XAudioMixerViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;

protected:
  ~XAudioMixerViewController() override;
};

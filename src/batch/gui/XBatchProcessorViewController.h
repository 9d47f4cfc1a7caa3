#pragma once
// The batch processor's page in the project window: the common main view
// with the batch main view in its content area and no transport bar (its
// bar answers a largest height of 0). Its restore entry is empty; an entry
// of an older project still restores.
//
// Main thread only.

#include "core/XAudioProjectClient.h"
#include "ui/editor/XAudioProjectCommonViewController.h"
#include "ui/editor/XAudioTransportBarViewController.h"

class XBatchProcessorMainViewController;

class XBatchProcessorTransportBar : public XAudioTransportBarViewController {
public:
  static constexpr const char kNibName[] = "XBatchProcessorTransportBar";
  XBatchProcessorTransportBar() : XAudioTransportBarViewController(kNibName) {}
  double audioTransportBarViewMaxHeight() const override { return 0; }
};

class XBatchProcessorViewController : public XAudioProjectCommonViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XBatchProcessorViewController";

  XBatchProcessorViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XOutlineViewListController>& list) override;
  XBatchProcessorMainViewController* batchMainViewController() const { return batchMainViewController_.get(); }

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XBatchProcessorViewController() override;

private:
  Ref<XBatchProcessorMainViewController> batchMainViewController_;
};

#pragma once
// The batch processor's main view in the project window. As yet it holds
// only the common main view's frame: header, the batch processor's transport
// bar and an empty table area. Its restore entry keeps whether the transport
// area is hidden.
//
// Main thread only.

#include "core/XAudioProjectClient.h"
#include "project/gui/XAudioProjectCommonViewController.h"

class XBatchProcessorViewController : public XAudioProjectCommonViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XBatchProcessorViewController";
  static constexpr const char kTransportBarNibName[] = "XBatchProcessorTransportBarViewController";

  XBatchProcessorViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XBatchProcessorViewController() override;
};

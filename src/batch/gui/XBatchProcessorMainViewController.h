#pragma once
// The batch processor's page content: the documents-list controls, the file
// table with its header and commands, the function-chain table, the
// destination format selector and the step editor area, each handed the
// project's batch processor.
//
// Main thread only; the batch processor is held weakly.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/corefoundation/CfRef.h"

class XAudioDocsListControllerGUI;
class XBatchProcessor;
class XBatchProcessorAudioFileFormatGUI;
class XBatchProcessorFxViewsTableViewController;
class XBatchProcessorGUI;
class XTableHeader;

class XBatchProcessorMainViewController : public CfObject {
public:
  static constexpr const char kNibName[] = "XBatchProcessorMainViewController";
  XBatchProcessorMainViewController();

  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();
  Ref<XBatchProcessor> batchProcessor() const;
  void setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor);

  XBatchProcessorGUI* batchProcessorGUI() const { return batchProcessorGUI_.get(); }
  XBatchProcessorFxViewsTableViewController* batchProcessorFxViewsTableViewController() const { return fxTable_.get(); }
  XBatchProcessorAudioFileFormatGUI* audioSettingsViewController() const { return audioSettings_; }
  XAudioDocsListControllerGUI* audioDocsListControllerGUI() const { return docsListGUI_.get(); }

protected:
  ~XBatchProcessorMainViewController() override;

private:
  void bind();

  WeakRef<XBatchProcessor> batchProcessor_;
  QPointer<QWidget> view_, funcListViewContainer_;
  std::unique_ptr<XAudioDocsListControllerGUI> docsListGUI_;
  Ref<XBatchProcessorGUI> batchProcessorGUI_;
  Ref<XBatchProcessorFxViewsTableViewController> fxTable_;
  XBatchProcessorAudioFileFormatGUI* audioSettings_ = nullptr;
  std::unique_ptr<XTableHeader> header_, header2_;
};

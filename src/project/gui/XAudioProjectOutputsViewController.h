#pragma once
// The right pane of the project window: one mixer strip per output bus of
// the project, side by side in a horizontally scrolling area, the main
// output at the left. It tells the project view how narrow (the main strip
// alone) and how wide (every strip) the pane may be. The strips are built
// once, when both the view and the documents list are there.
//
// Main thread only. The documents list is held weakly.

#include <QPointer>
#include <QScrollArea>
#include <QSizeF>
#include <memory>
#include <vector>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"

class QScrollArea;
class QWidget;
class XAudioDocsListController;
class XAudioOutputManagerStripViewController;
class XTableHeader;

class XAudioProjectOutputsViewController : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioProjectOutputsViewController";
  // The strips' gain scale in dB, lowest first.
  static constexpr double kGainTable[7] = {-96.0, -48.0, -24.0, -12.0, -6.0, 0.0, 6.0};

  XAudioProjectOutputsViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  void viewDidLoad();

  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  void buildOutputManagerStrips();
  // Null until the strips are built.
  const std::vector<Ref<XAudioOutputManagerStripViewController>>* strips() const { return strips_.get(); }

  QSizeF smallSize() const noexcept { return smallSize_; }
  QSizeF fullSize() const noexcept { return fullSize_; }
  QWidget* outputStripsContainer() const { return outputStripsContainer_; }
  QWidget* header2Container() const { return header2Container_; }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QScrollArea* outputStripsScroller() const { return outputStripsScroller_; }

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioProjectOutputsViewController() override;

private:
  WeakRef<XAudioDocsListController> docsListController_;
  std::unique_ptr<std::vector<Ref<XAudioOutputManagerStripViewController>>> strips_;
  std::unique_ptr<XTableHeader> header_;
  QPointer<QWidget> view_, outputStripsContainer_, header2Container_, fullViewContainer_, stripsContainer_;
  QPointer<QScrollArea> outputStripsScroller_;
  QSizeF smallSize_{0, 0}, fullSize_{0, 0};
};

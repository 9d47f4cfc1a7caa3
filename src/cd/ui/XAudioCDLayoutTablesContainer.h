#pragma once
// The lower pane of the CD layout view: the region table's container beside
// the CD-track table's, each with its header bar of buttons and its own
// XAudioCDLayoutGUI, in a split view.
//
// Main thread only.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "cd/ui/XAudioCDLayoutSplitViewController.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTableView.h"

class XAudioCDLayout;
class XAudioCDLayoutGUI;
class XAudioCDRegionInfoGUI;
class XAudioDocsListControllerGUI;
class XTableHeader;

// What the two table containers share: the background, the header bar with
// the buttons, the table with its header cells.
class XAudioCDLayoutTableViewContainerBase : public CfObject {
public:
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return fullViewContainer_ != nullptr; }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* headerViewContainer() const { return headerViewContainer_; }
  XTableView* table() const { return table_; }
  XAudioCDLayoutGUI* audioCDLayoutGUI() const { return audioCDLayoutGUI_.get(); }
  // The least height that shows the button bar, the column titles and
  // `kLeastRows` rows above the bar that scrolls the columns.
  static constexpr int kLeastRows = 3;
  int leastHeight() const;

protected:
  explicit XAudioCDLayoutTableViewContainerBase(const char* objectName);
  ~XAudioCDLayoutTableViewContainerBase() override;
  virtual void viewDidLoad();
  // The header's buttons and the table, built into the containers.
  virtual void buildControls() = 0;
  // The buttons whose titles take the header's colour.
  virtual std::vector<QWidget*> headerButtons() const = 0;

  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
  QPointer<XTableView> table_;

private:
  const char* objectName_;
  QPointer<QWidget> fullViewContainer_, headerViewContainer_;
  std::unique_ptr<XTableHeader> header_;
};

class XaudioCDLayoutRegionTableViewContainer : public XAudioCDLayoutTableViewContainerBase {
public:
  static constexpr const char kNibName[] = "XaudioCDLayoutRegionTableViewContainer";
  // The file chooser of files added to the CD layout.
  static constexpr int64_t kOpenAudioFileSelectorID = 6;
  XaudioCDLayoutRegionTableViewContainer();
  XAudioDocsListControllerGUI* audioDocsListControllerGUI() const { return audioDocsListControllerGUI_.get(); }
  XAudioCDRegionInfoGUI* audioCDRegionInfoGUI() const { return audioCDRegionInfoGUI_.get(); }

protected:
  ~XaudioCDLayoutRegionTableViewContainer() override;
  void viewDidLoad() override;
  void buildControls() override;
  std::vector<QWidget*> headerButtons() const override;

private:
  std::unique_ptr<XAudioDocsListControllerGUI> audioDocsListControllerGUI_;
  Ref<XAudioCDRegionInfoGUI> audioCDRegionInfoGUI_;
};

class XAudioCDLayoutCDTrackTableViewContainer : public XAudioCDLayoutTableViewContainerBase {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutCDTrackTableViewContainer";
  XAudioCDLayoutCDTrackTableViewContainer();

protected:
  ~XAudioCDLayoutCDTrackTableViewContainer() override;
  void buildControls() override;
  std::vector<QWidget*> headerButtons() const override;
};

class XAudioCDLayoutTablesContainer : public XAudioCDLayoutSplitViewController {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutTablesContainer";
  static constexpr int kTableMinThickness = 105;

  XAudioCDLayoutTablesContainer();

  XaudioCDLayoutRegionTableViewContainer* leftViewController() const { return left_.get(); }
  XAudioCDLayoutCDTrackTableViewContainer* rightViewController() const { return right_.get(); }

  // Both tables' GUIs, the region container's documents-list buttons (the
  // layout's documents list) get the layout; their time polling follows it.
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  // The least height of the taller of the two tables' panes.
  int leastHeight() const;

protected:
  ~XAudioCDLayoutTablesContainer() override;
  void viewDidLoad() override;

private:
  Ref<XaudioCDLayoutRegionTableViewContainer> left_;
  Ref<XAudioCDLayoutCDTrackTableViewContainer> right_;
};

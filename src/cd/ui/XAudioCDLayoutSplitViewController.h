#pragma once
// The base of the CD layout view's split controllers: a split view of two
// panes with their thickness limits and holding (a pane that holds keeps its
// size while the view is resized, its neighbour takes the change), and the
// animated collapse and expansion of a pane that can collapse.
//
// Main thread only.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSplitView.h"

class XAudioCDLayoutSplitViewController : public CfObject {
public:
  struct Pane {
    bool canCollapse = false;
    int minThickness = 0;
    int maxThickness = QWIDGETSIZE_MAX;
    bool holds = false;
    // The thickness the pane gets when it is first shown; 0: its minimum.
    int thickness = 0;
  };

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  QWidget* fullViewContainer() const { return view_; }
  XSplitView* splitView() const { return splitView_; }

  // YES also for a pane that does not exist.
  bool isPaneCollapsed(int index) const;
  // Animated while the split view is on screen.
  void setPaneCollapsed(int index, bool collapsed);

protected:
  // Horizontal: panes side by side; vertical: one above the other.
  XAudioCDLayoutSplitViewController(Qt::Orientation orientation, const char* objectName);
  ~XAudioCDLayoutSplitViewController() override;
  virtual void viewDidLoad() = 0;
  void addPane(QWidget* pane, const Pane& behaviour);

private:
  void paneMovedByUser();

  Qt::Orientation orientation_;
  const char* objectName_;
  QPointer<QWidget> view_;
  QPointer<XSplitView> splitView_;
  std::vector<Pane> panes_;
  std::vector<bool> collapsed_;
  std::vector<int> expandedThickness_;
};

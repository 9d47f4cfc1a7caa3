/*
 * Stacks the upper pane over the tables and forwards calls to them. Both children are created in
 * viewDidLoad, so the methods that need them call view() first, and saving or restoring a project
 * therefore loads the view even if it was never shown. Only the query for the hidden state leaves
 * it unloaded.
 */
#include "cd/ui/XAudioCDLayoutMainViewController.h"

#include <algorithm>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutMainSubViewController.h"
#include "cd/ui/XAudioCDLayoutTablesContainer.h"

XAudioCDLayoutMainViewController::XAudioCDLayoutMainViewController()
    : XAudioCDLayoutSplitViewController(Qt::Vertical, kNibName) {}

XAudioCDLayoutMainViewController::~XAudioCDLayoutMainViewController() = default;

void XAudioCDLayoutMainViewController::viewDidLoad() {
  sub_ = makeRef<XAudioCDLayoutMainSubViewController>();
  tables_ = makeRef<XAudioCDLayoutTablesContainer>();
  Pane upper;
  upper.minThickness = kUpperMinThickness;
  addPane(sub_->view(splitView()), upper);
  // The tables' view is built before leastHeight() is asked for below.
  QWidget* tablesView = tables_->view(splitView());
  // A least height of 130 gives a minimum of 130, one of 60 gives 100. With 130, a splitter 600
  // high is divided into 470 and 130. One 250 high asks for 200 and 130, which QSplitter scales to
  // fit.
  Pane tables;
  // At least the tables' button bars, column titles and a few rows.
  tables.minThickness = std::max(kTablesMinThickness, tables_->leastHeight());
  tables.holds = true;
  addPane(tablesView, tables);
  // The tables start at their least height; the waveforms take the rest and give it up first.
  splitView()->setSizes(
      {std::max(kUpperMinThickness, splitView()->height() - tables.minThickness), tables.minThickness});
}

void XAudioCDLayoutMainViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  view();
  tables_->setAudioCDLayout(layout);
  sub_->setAudioCDLayout(layout);
}

// Before loading there is no upper pane, so the information counts as hidden.
bool XAudioCDLayoutMainViewController::audioCDInfoViewHidden() const { return !sub_ || sub_->audioCDInfoViewHidden(); }

void XAudioCDLayoutMainViewController::setAudioCDInfoViewHidden(bool hidden) {
  view();
  sub_->setAudioCDInfoViewHidden(hidden);
}

bool XAudioCDLayoutMainViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  view();
  return sub_->prepareProjectRestore(dict, error);
}

bool XAudioCDLayoutMainViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  view();
  return sub_->projectRestore(dict, error);
}

#include "cd/ui/XAudioCDLayoutMainViewController.h"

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
  Pane tables;
  tables.minThickness = kTablesMinThickness;
  tables.holds = true;
  addPane(tables_->view(splitView()), tables);
}

void XAudioCDLayoutMainViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  view();
  tables_->setAudioCDLayout(layout);
  sub_->setAudioCDLayout(layout);
}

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

/*
 * Sets the layout's mixer strip and the main pane side by side and points both at the first CD
 * layout in the documents list. List and panes may arrive in either order: viewDidLoad and
 * setDocsListController both try attachAudioCDLayout, which does nothing until all of them exist.
 * Saving nests this view's state under its class name, with the main pane adding its own part, and
 * restoring hands the same entry back down.
 */
#include "cd/ui/XAudioCDLayoutUpperViewController.h"

#include <QLabel>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutMainViewController.h"
#include "core/CXException.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/model/XOutlineViewListItem.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

// The CD-layout items of the documents list, in list order.
std::vector<XAudioDocsListAudioCDLayoutItem*> upperViewAudioCDLayoutItems(const XAudioDocsListController& list) {
  // The pointers are borrowed from the tree, so use them only while the list keeps those items. No
  // root gives an empty result, and children of other kinds are skipped.
  std::vector<XAudioDocsListAudioCDLayoutItem*> items;
  if (Ref<XOutlineViewRootItem> root = list.rootItemByType(5))
    for (const auto& child : root->children())
      if (auto* item = dynamic_cast<XAudioDocsListAudioCDLayoutItem*>(child.get())) items.push_back(item);
  return items;
}

}  // namespace

XAudioCDLayoutUpperViewController::XAudioCDLayoutUpperViewController()
    : XAudioCDLayoutSplitViewController(Qt::Horizontal, kClassName) {}

XAudioCDLayoutUpperViewController::~XAudioCDLayoutUpperViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioCDLayoutUpperViewController::viewDidLoad() {
  strip_ = makeRef<XAudioMixerAudioCDStripViewController>();
  strip_->setShowCustomSettings(false);
  QWidget* stripView = strip_->view(splitView());
  if (XStereoVMetersGUI* meters = strip_->stereoVMetersGUI()) {
    // The count passed below must match these entries; static storage keeps the pointer valid
    // after this function returns.
    static const double kGainTable[] = {-96, -48, -24, -12, -6, 0, 6};
    meters->setTable(kGainTable, 7, 0);
    meters->reset();
  }
  if (QLabel* label = strip_->stripLabel()) label->setText(QStringLiteral("AudioCD Layout"));
  Pane strip;
  strip.canCollapse = true;
  // Equal limits pin the strip to its view's width: at 120 it can collapse but not be dragged to
  // 121. It must be added first, because the strip's hide calls address pane 0.
  strip.minThickness = strip.maxThickness = stripView->width();
  addPane(stripView, strip);
  main_ = makeRef<XAudioCDLayoutMainViewController>();
  Pane main;
  main.minThickness = kMainMinThickness;
  addPane(main_->view(splitView()), main);
  attachAudioCDLayout();
}

Ref<XAudioDocsListController> XAudioCDLayoutUpperViewController::docsListController() const { return docsList_.lock(); }

void XAudioCDLayoutUpperViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  docsList_ = list;
  if (list && upperViewAudioCDLayoutItems(*list).size() > 1)
    ReportError("ONLY one AudioCD Layout object, please!", -50);
  if (isViewLoaded()) attachAudioCDLayout();
}

// When the list, a layout item or its layout is missing, both panes keep what they had before.
void XAudioCDLayoutUpperViewController::attachAudioCDLayout() {
  Ref<XAudioDocsListController> list = docsList_.lock();
  if (!list || !strip_ || !main_) return;
  const auto items = upperViewAudioCDLayoutItems(*list);
  if (items.empty()) return;
  Ref<XAudioCDLayout> layout = items.front()->audioCDLayout();
  if (!layout) return;
  strip_->setAudioGenerator(layout);
  main_->setAudioCDLayout(layout);
}

bool XAudioCDLayoutUpperViewController::audioCDInfoViewHidden() const {
  return !main_ || main_->audioCDInfoViewHidden();
}

void XAudioCDLayoutUpperViewController::setAudioCDInfoViewHidden(bool hidden) {
  // Loading the view makes main_, which the next line uses unchecked.
  view();
  main_->setAudioCDInfoViewHidden(hidden);
}

bool XAudioCDLayoutUpperViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    view();
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject(kStripViewHiddenKey, CfBoolean::from(editorStripViewHidden()));
    // The main pane writes into the same dictionary, and dict receives it only after that
    // succeeds, so a failure adds no half-filled entry.
    if (!main_->prepareProjectRestore(*mine, error)) return false;
    dict.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutUpperViewController prepareProjectRestore - 1", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

bool XAudioCDLayoutUpperViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  try {
    const CfDictionary* mine = restoreEntry(dict, kClassName, error);
    if (!mine) return false;
    view();
    return main_->projectRestore(*mine, error);
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    setRestoreError(error, e.GetCode());
    return false;
  }
}

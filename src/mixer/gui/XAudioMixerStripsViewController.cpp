/*
 * Keeps a horizontal row of strips in step with the mixer of a document list and slides neighbours
 * aside when a strip comes or goes. Notifications lead to insertStrip, removeStrip or rebuildAll,
 * which update sections_ and stripsContainerWidth_ together; placeStrips then derives the
 * positions from the order and widths. A strip put between others waits hidden in pendingShow_,
 * and one that leaves a gap is kept in pendingRemoval_, until slideEnded settles both. The upper
 * controller at the end owns one such row and hands it the list.
 */
#include "mixer/gui/XAudioMixerStripsViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "mixer/XAudioMixer.h"
#include "mixer/XAudioMixerArrayItem.h"
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "ui/controls/XAlert.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

QString localized(const char* text) { return QCoreApplication::translate("XAudioMixerStripsViewController", text); }

// Keeps the strips as high as the visible area.
class HeightFollower : public QObject {
public:
  explicit HeightFollower(std::function<void()> f) : f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) f_();
    return false;
  }

private:
  std::function<void()> f_;
};

}  // namespace

XAudioMixerStripsViewController::XAudioMixerStripsViewController() = default;

XAudioMixerStripsViewController::~XAudioMixerStripsViewController() {
  // Observers, slide and delegates go first, so that nothing calls back into this object while the
  // strips are being taken down. The strips go before view_, while the widget that contains their
  // views still exists.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (slide_) slide_->stop();
  for (auto& section : sections_)
    for (auto& s : section) s->stripViewController()->setStripViewControllerDelegate(nullptr);
  if (scrollView_ && resizeFilter_) scrollView_->viewport()->removeEventFilter(resizeFilter_.get());
  // The strips delete their own views.
  for (auto& section : sections_) section.clear();
  pendingRemoval_.clear();
  delete view_.data();
}

QWidget* XAudioMixerStripsViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  } else if (parent && view_->parentWidget() != parent) {
    // A null parent leaves the view where it is, so view() without an argument can be used as a
    // plain accessor.
    view_->setParent(parent);
  }
  return view_;
}

void XAudioMixerStripsViewController::viewDidLoad() {
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);
  fullViewContainer_ = new QWidget(view_);
  fullViewContainer_->setObjectName(QStringLiteral("fullViewContainer"));
  outer->addWidget(fullViewContainer_);
  auto* inner = new QVBoxLayout(fullViewContainer_);
  inner->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(fullViewContainer_);
  scrollView_->setObjectName(QStringLiteral("scrollView"));
  scrollView_->setFrameShape(QFrame::NoFrame);
  // The document's size is set by hand, its width from the strips and its height from the
  // viewport, so the scroll area must not resize it.
  scrollView_->setWidgetResizable(false);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Where the strips end, the container's own background shows through.
  scrollView_->viewport()->setAutoFillBackground(false);
  documentView_ = new QWidget();
  documentView_->setObjectName(QStringLiteral("documentView"));
  documentView_->resize(0, 0);
  // The scroll area takes ownership of the document, which is why it was made without a parent.
  scrollView_->setWidget(documentView_);
  inner->addWidget(scrollView_);
  XBackSquareView::installBackSquareView(fullViewContainer_);
  resizeFilter_ = std::make_unique<HeightFollower>([this] { fitStripHeights(); });
  // The viewport is watched and not the scroll area, because its height also changes when the
  // horizontal scroll bar comes or goes.
  scrollView_->viewport()->installEventFilter(resizeFilter_.get());
  stripsContainerWidth_ = 0;
}

void XAudioMixerStripsViewController::fitStripHeights() {
  if (!documentView_ || !scrollView_) return;
  const int h = scrollView_->viewport()->height();
  documentView_->resize(documentView_->width(), h);
  // Strips are one pixel shorter than the document: a viewport of 400 gives 399. At 0 or 1 the
  // height is kept, so it cannot become negative or shrink to nothing. insertStrip uses the same
  // rule for a new strip.
  const int stripH = h <= 1 ? h : h - 1;
  for (const auto& section : sections_)
    for (const auto& s : section)
      if (QWidget* v = s->stripViewController()->view()) v->resize(v->width(), stripH);
}

void XAudioMixerStripsViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  // The strips are children of documentView_, so the view has to exist before a strip is made.
  view();
  docsListController_ = list;
  removeAllStrips();
  if (!list) return;
  // The observers are added once and serve later lists too, because the handlers compare the
  // sender with the current list or its mixer.
  if (!observing_) {
    observing_ = true;
    // The stored callbacks hold this object weakly and so do not keep it alive; locking keeps it
    // alive while a handler runs.
    WeakRef<XAudioMixerStripsViewController> self(this);
    auto on = [&](const char* name, void (XAudioMixerStripsViewController::*handler)(const Notification&)) {
      NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [self, handler](const Notification& n) {
        if (Ref<XAudioMixerStripsViewController> s = self.lock()) ((*s).*handler)(n);
      });
    };
    on(kXAudioMixerItemAdded, &XAudioMixerStripsViewController::audioMixerAddItem);
    on(kXAudioMixerItemRemoved, &XAudioMixerStripsViewController::audioMixerRemoveItem);
    on(kXAudioMixerRebuildAll, &XAudioMixerStripsViewController::audioMixerRebuildAll);
    on(kXAudioDocsListControllerRenameItem, &XAudioMixerStripsViewController::docsListControllerRenameItem);
  }
  rebuildAll();
}

Ref<XAudioDocsListController> XAudioMixerStripsViewController::docsListController() const {
  return docsListController_.lock();
}

// The list is held weakly. Once it is gone this returns an empty reference, which makes rebuildAll
// stop after clearing and fromOwnMixer answer false.
Ref<XAudioMixer> XAudioMixerStripsViewController::audioMixer() const {
  Ref<XAudioDocsListController> list = docsListController();
  return list ? list->audioMixer() : Ref<XAudioMixer>();
}

// The order of the arrays does not decide where a strip stands: appendStrip picks the section from
// the item's type. Within a section the array order is kept, as each strip is added at the end.
void XAudioMixerStripsViewController::rebuildAll() {
  removeAllStrips();
  Ref<XAudioMixer> mixer = audioMixer();
  if (!mixer) return;
  for (const Ref<CfArray>& strips :
       {mixer->audioMixerAudioEditorItems(), mixer->audioMixerAudioCDLayoutItems(), mixer->audioMixerAudioInputItems(),
        mixer->audioMixerVirtualInstrumentItems(), mixer->audioMixerAudioInputRecorderItems()})
    for (size_t i = 0; strips && i < strips->count(); ++i)
      if (auto* entry = dynamic_cast<XAudioMixerArrayItem*>(strips->objectAt(i)))
        appendStrip(entry->audioDocsListItem());
}

int64_t XAudioMixerStripsViewController::typeOf(const XAudioDocsListItem* item) const {
  Ref<XAudioDocsListController> list = docsListController();
  return (list && item) ? list->itemType(item) : -1;
}

Ref<XAudioMixerStripsSubArrayItem> XAudioMixerStripsViewController::appendStrip(const Ref<XAudioDocsListItem>& item) {
  const int64_t type = typeOf(item.get());
  // -1 stands for no list or no item. It is turned away here because stripTypeToStripsIndex would
  // report it as an error.
  if (type < 0) return {};
  const int64_t section = stripTypeToStripsIndex(type);
  if (section == kNotFound) return {};
  return insertStrip(item, int64_t(sections_[size_t(section)].size()));
}

Ref<XAudioMixerStereoStripViewController> XAudioMixerStripsViewController::allocStrip(int64_t type) const {
  Ref<XAudioMixerStereoStripViewController> strip;
  switch (type) {
    case 1: strip = makeRef<XAudioMixeInputStripViewController>(); break;
    case 2: strip = makeRef<XAudioMixeVirtualInstStripViewController>(); break;
    case 3: strip = makeRef<XAudioMixeInputRecorderStripViewController>(); break;
    case 5: strip = makeRef<XAudioMixerAudioCDStripViewController>(); break;
    case 6: strip = makeRef<XAudioMixerAudioEditorStripViewController>(); break;
    // Type 4 has a section but no strip class, so it ends here and insertStrip returns empty
    // without reporting an error.
    default: return {};
  }
  if (type <= 3) strip->setCanRenameStripName(true);
  return strip;
}

Ref<XAudioMixerStripsSubArrayItem> XAudioMixerStripsViewController::insertStrip(const Ref<XAudioDocsListItem>& item,
                                                                                int64_t index) {
  try {
    view();
    const int64_t type = typeOf(item.get());
    if (type < 0) {
      ReportError("[XAudioMixerStripsViewController insertStrip]", kCXErrParam);
      return {};
    }
    Ref<XAudioMixerStereoStripViewController> strip = allocStrip(type);
    if (!strip) return {};
    const int64_t section = stripTypeToStripsIndex(type);
    if (section == kNotFound) return {};
    auto& list = sections_[size_t(section)];
    // The index counts within the section, not along the whole row. In a section of three strips,
    // 9 becomes 3 and -2 becomes 0.
    index = std::clamp<int64_t>(index, 0, int64_t(list.size()));

    QWidget* v = strip->view(documentView_);
    // The strip has no position yet, so it stays hidden until it has been placed or its gap has
    // opened.
    v->hide();
    if (XStereoVMetersGUI* meters = strip->stereoVMetersGUI()) {
      meters->setTable(XAudioGeneratorStripView::kGainTable, XAudioGeneratorStripView::kGainTableLength,
                       XAudioGeneratorStripView::kDefaultGain);
      meters->reset();
    }
    if (strip->stripLabel()) strip->stripLabel()->setText(QString::fromStdString(item->name()));
    strip->setAudioGenerator(item->audioGenerator());
    if (type == 6)
      if (auto* editorStrip = dynamic_cast<XAudioMixerAudioEditorStripViewController*>(strip.get()))
        if (Ref<XAudioDocsListController> docs = docsListController())
          editorStrip->setAudioFileEditor(docs->audioFileEditor());
    // The height has to be set here because fitStripHeights runs on a resize of the viewport and
    // not on an insert.
    const int h = documentView_->height();
    v->resize(v->width(), h <= 1 ? h : h - 1);
    strip->setStripViewControllerDelegate(this);

    // Measured before the strip joins the list, as the sum of the widths to its left.
    const double x = stripXOffset(type, index);
    auto placed = makeRef<XAudioMixerStripsSubArrayItem>(strip);
    placed->setAudioDocsListItem(item);
    placed->markItemSet();
    list.insert(list.begin() + index, placed);
    stripsContainerWidth_ += v->width();
    // A strip at the end joins at once; one between others once they have
    // slid aside.
    const bool atEnd = x >= stripsContainerWidth_ - v->width();
    // The hidden strip takes its final position now. placeStrips computes the same x for it and
    // therefore gives it no animation; just its neighbours move.
    v->move(int(x), 0);
    placeStrips(atEnd ? nullptr : strip.get());
    if (atEnd) v->show();
    return placed;
  } catch (const CXException& e) {
    ReportError("XAudioMixerStripsViewController insertStrip", e.GetCode());
    return {};
  }
}

// Joins the sections in index order, which is the order from left to right. placeStrips and
// nextStrip rely on this.
std::vector<Ref<XAudioMixerStripsSubArrayItem>> XAudioMixerStripsViewController::placedStrips() const {
  std::vector<Ref<XAudioMixerStripsSubArrayItem>> all;
  for (const auto& section : sections_) all.insert(all.end(), section.begin(), section.end());
  return all;
}

// A finished slide object stays until the next placement or clearing deletes it, so its mere
// existence says nothing and the state has to be asked.
bool XAudioMixerStripsViewController::isSliding() const {
  return slide_ && slide_->state() == QAbstractAnimation::Running;
}

void XAudioMixerStripsViewController::placeStrips(XAudioMixerStereoStripViewController* shown) {
  if (!documentView_) return;
  // The row grows at once and shrinks once the strips have arrived.
  const int width = int(stripsContainerWidth_);
  // False also while an ancestor is hidden. The strips then jump to their places, since nobody
  // would see the slide.
  const bool animate = documentView_->isVisible();
  if (slide_) {
    // Stopped, the strips stay where they stand and the next slide goes on from there.
    slide_->stop();
    delete slide_.data();
  }
  if (shown) pendingShow_.push_back(shown->view());
  if (!animate) {
    int x = 0;
    for (const auto& p : placedStrips()) {
      QWidget* v = p->stripViewController()->view();
      v->move(x, 0);
      x += v->width();
    }
    documentView_->resize(width, documentView_->height());
    slideEnded();
    return;
  }
  // When a strip of 100 leaves a row of 400, the document stays 400 wide during the slide, so
  // strips still on their way are not cut off. slideEnded then sets it to 300.
  documentView_->resize(std::max(width, documentView_->width()), documentView_->height());
  auto* group = new QParallelAnimationGroup(documentView_);
  slide_ = group;
  int x = 0;
  for (const auto& p : placedStrips()) {
    QWidget* v = p->stripViewController()->view();
    // The target comes from the widths added up so far and not from current positions, so it is
    // right even when an earlier slide was broken off. Strips already in place get no animation.
    if (v->x() != x) {
      auto* a = new QPropertyAnimation(v, "pos", group);
      a->setDuration(kSlideMs);
      a->setStartValue(v->pos());
      a->setEndValue(QPoint(x, 0));
      group->addAnimation(a);
    }
    x += v->width();
  }
  if (group->animationCount() == 0) {
    // Nothing moves (a strip at the end): done at once.
    delete group;
    slideEnded();
    return;
  }
  // documentView_ is the context object, so the connection ends when that widget is deleted.
  QObject::connect(group, &QAbstractAnimation::finished, documentView_, [this] { slideEnded(); });
  group->start();
}

// Common end of an animated and an immediate placement. A waiting view that was deleted meanwhile
// reads as null and is skipped. Clearing pendingRemoval_ drops the references that kept the
// removed strips in sight while their neighbours closed the gap.
void XAudioMixerStripsViewController::slideEnded() {
  for (auto& v : pendingShow_)
    if (v) v->show();
  pendingShow_.clear();
  pendingRemoval_.clear();
  if (documentView_) documentView_->resize(int(stripsContainerWidth_), documentView_->height());
}

void XAudioMixerStripsViewController::removeStrip(const XAudioDocsListItem* item) {
  for (auto& section : sections_)
    for (auto it = section.begin(); it != section.end(); ++it) {
      Ref<XAudioDocsListItem> held = (*it)->audioDocsListItem();
      // An item already gone matches the strip that lost it.
      if (item ? held.get() != item : !(*it)->lostItem()) continue;
      // Erasing the entry drops its hold on the strip, so this reference keeps the strip and its
      // view usable for the rest of the function.
      Ref<XAudioMixerStereoStripViewController> strip = (*it)->stripViewController();
      section.erase(it);
      strip->setStripViewControllerDelegate(nullptr);
      QWidget* v = strip->view();
      // Has to be worked out before the total shrinks. A strip of 100 at x = 300 in a row of 400
      // reaches 400 and counts as last.
      const bool last = v->x() + v->width() >= stripsContainerWidth_;
      stripsContainerWidth_ -= v->width();
      // During a slide the views stand between their old and new places, so the position proves
      // little and the removal takes the longer path through placeStrips.
      if (last && !isSliding()) {
        // The last strip: the row shrinks at once.
        documentView_->resize(int(stripsContainerWidth_), documentView_->height());
        return;
      }
      // A strip removed before its gap had opened must not be shown when the slide ends.
      std::erase_if(pendingShow_, [v](const QPointer<QWidget>& p) { return p == v; });
      // Puts the leaving strip under its neighbours, which slide over it.
      v->lower();
      pendingRemoval_.push_back(strip);
      placeStrips(nullptr);
      // The erase has made the iterator invalid, so the search must end here; one call removes one
      // strip.
      return;
    }
}

void XAudioMixerStripsViewController::removeAllStrips() {
  // The animations act on the strips' views, so they are deleted before the strips are released.
  if (slide_) {
    slide_->stop();
    delete slide_.data();
  }
  pendingShow_.clear();
  pendingRemoval_.clear();
  for (auto& section : sections_) {
    // A strip may be kept alive elsewhere, as closeXAudioMixerStereoStripView does during its
    // alert, and must not call back into this row. Strips in pendingRemoval_ lost their delegate
    // in removeStrip.
    for (auto& s : section) s->stripViewController()->setStripViewControllerDelegate(nullptr);
    section.clear();
  }
  stripsContainerWidth_ = 0;
  if (documentView_) documentView_->resize(0, documentView_->height());
}

// Adds up widths instead of reading view positions, so the result is the final place even during a
// slide. Type 1 is section 2: with one strip of 100 in section 0, none in section 1 and index 1
// behind a strip of 80, x is 100 + 0 + 80 = 180. An index past the end counts as the end.
double XAudioMixerStripsViewController::stripXOffset(int64_t type, int64_t index) const {
  const int64_t section = stripTypeToStripsIndex(type);
  if (section == kNotFound) return 0;
  double x = 0;
  for (size_t s = 0; s < size_t(section); ++s) x += stripsSectionWidthByStripsIndex(s);
  const auto& list = sections_[size_t(section)];
  const int64_t n = std::min<int64_t>(index, int64_t(list.size()));
  for (int64_t i = 0; i < n; ++i) x += list[size_t(i)]->stripViewController()->view()->width();
  return x;
}

double XAudioMixerStripsViewController::stripsSectionWidthByStripsIndex(size_t section) const {
  if (section >= kNumOfSections) return 0;
  double w = 0;
  for (const auto& s : sections_[section]) w += s->stripViewController()->view()->width();
  return w;
}

double XAudioMixerStripsViewController::stripsSectionWidthByStripsType(int64_t type) const {
  const int64_t section = stripTypeToStripsIndex(type);
  return section == kNotFound ? 0 : stripsSectionWidthByStripsIndex(size_t(section));
}

// The section numbers fix the order from left to right: type 6 first, then 5, then 1 to 4. The
// result is used as an index into sections_, so callers test for kNotFound before using it.
int64_t XAudioMixerStripsViewController::stripTypeToStripsIndex(int64_t type) const {
  switch (type) {
    case 6: return 0;
    case 5: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: ReportError("[XAudioMixerStripsViewController stripTypeToStripsIndex]", kCXErrParam); return kNotFound;
  }
}

// Uses the views' present geometry, so during a slide it finds the strip where it stands at that
// moment. The right edge is excluded: with two strips of 100, x = 100 belongs to the second.
Ref<XAudioMixerStripsSubArrayItem> XAudioMixerStripsViewController::stripAtXOffset(double x) const {
  for (const auto& p : placedStrips()) {
    const QRect f = p->stripViewController()->view()->geometry();
    if (f.x() <= x && x < f.x() + f.width()) return p;
  }
  return {};
}

Ref<XAudioMixerStripsSubArrayItem> XAudioMixerStripsViewController::nextStrip(
    const XAudioMixerStripsSubArrayItem* strip) const {
  const auto all = placedStrips();
  if (!strip) return sections_[0].empty() ? Ref<XAudioMixerStripsSubArrayItem>() : sections_[0].front();
  // The search runs over the joined list, so the strip after the last one of a section is the
  // first of the next section that has any. The last strip and an unknown one both give an empty
  // result.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == strip) return i + 1 < all.size() ? all[i + 1] : Ref<XAudioMixerStripsSubArrayItem>();
  return {};
}

// Looks in the one section that fits the item's type and so finds nothing once the list is gone.
// removeStrip goes through the sections without asking for a type.
Ref<XAudioMixerStripsSubArrayItem> XAudioMixerStripsViewController::stripByAudioDocsListItem(
    const XAudioDocsListItem* item) const {
  const int64_t type = typeOf(item);
  if (type < 0) return {};
  const int64_t section = stripTypeToStripsIndex(type);
  if (section == kNotFound) return {};
  for (const auto& s : sections_[size_t(section)])
    if (s->audioDocsListItem().get() == item) return s;
  return {};
}

void XAudioMixerStripsViewController::closeXAudioMixerStereoStripView(XAudioMixerStereoStripViewController* strip) {
  bool found = false;
  // The pointer is just compared until it is found in the row; a strip that has already left is
  // ignored.
  for (const auto& p : placedStrips()) found = found || p->stripViewController().get() == strip;
  if (!found) return;
  // A notification may remove the strip while the modal alert waits for an answer. This reference
  // keeps it alive until its source has been read.
  Ref<XAudioMixerStereoStripViewController> keep = Ref<XAudioMixerStereoStripViewController>::retain(strip);
  std::unique_ptr<XAlertBox> alert = XAlert::setupAlert(
      localized("Do you really want to remove this item from the project?"),
      localized("It won't be possibile to Undo this command"), 0, localized("Remove"), localized("Cancel"), QString());
  // Any answer but the first button leaves the project as it is.
  if (alert->runModal() != XAlertBox::kFirstButtonResponse) return;
  alert->hide();
  // Fetched after the alert and not before it, because the weakly held list may have gone in the
  // meantime.
  Ref<XAudioDocsListController> list = docsListController();
  Ref<XAudioGenerator> source = keep->audioGenerator();
  // The strip itself is not touched here. The list drops the item, and the row reacts to the
  // mixer's removal notification.
  if (list && source) list->removeItemByAudioGenerator(source.get());
}

// The observers are not tied to one mixer, so each notification is checked against the mixer of
// the current list. A true result also proves that the object is a dictionary, which the static
// casts in the handlers depend on.
bool XAudioMixerStripsViewController::fromOwnMixer(const Notification& n) const {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioMixer> mixer = audioMixer();
  return d && mixer && d->objectForKey("sender") == static_cast<CfObject*>(mixer.get());
}

void XAudioMixerStripsViewController::audioMixerAddItem(const Notification& n) {
  if (!fromOwnMixer(n)) return;
  auto* d = static_cast<const CfDictionary*>(n.object.get());
  auto* entry = dynamic_cast<XAudioMixerArrayItem*>(d->objectForKey("item"));
  auto* index = dynamic_cast<CfNumber*>(d->objectForKey("index"));
  if (!entry || !index) return;
  insertStrip(entry->audioDocsListItem(), index->int64Value());
}

void XAudioMixerStripsViewController::audioMixerRemoveItem(const Notification& n) {
  if (!fromOwnMixer(n)) return;
  auto* d = static_cast<const CfDictionary*>(n.object.get());
  auto* entry = dynamic_cast<XAudioMixerArrayItem*>(d->objectForKey("item"));
  if (!entry) return;
  Ref<XAudioDocsListItem> item = entry->audioDocsListItem();
  // If the entry no longer has its item, null is passed on and removeStrip looks for the strip
  // that lost its item.
  removeStrip(item.get());
}

void XAudioMixerStripsViewController::audioMixerRebuildAll(const Notification& n) {
  if (fromOwnMixer(n)) rebuildAll();
}

void XAudioMixerStripsViewController::docsListControllerRenameItem(const Notification& n) {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioDocsListController> list = docsListController();
  // Renames are sent by the list and not by the mixer, so fromOwnMixer cannot be used and the
  // sender is compared with the list itself.
  if (!d || !list || d->objectForKey("sender") != static_cast<CfObject*>(list.get())) return;
  auto* item = dynamic_cast<XAudioDocsListItem*>(d->objectForKey("item"));
  if (!item) return;
  Ref<XAudioMixerStripsSubArrayItem> placed = stripByAudioDocsListItem(item);
  if (placed && placed->stripViewController()->stripLabel())
    placed->stripViewController()->stripLabel()->setText(QString::fromStdString(item->name()));
}

// ---------------------------------------------------------------------------

XAudioMixerUpperViewController::~XAudioMixerUpperViewController() {
  // The strips controller deletes its own view, so it is released before the parent widget goes.
  strips_.reset();
  delete view_.data();
}

QWidget* XAudioMixerUpperViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QStringLiteral("XAudioMixerUpperViewController"));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    strips_ = makeRef<XAudioMixerStripsViewController>();
    layout->addWidget(strips_->view(view_));
    // A list set before the view existed was merely stored, as there was no row to take it; it is
    // handed over now.
    if (Ref<XAudioDocsListController> list = docsListController()) strips_->setDocsListController(list);
  } else if (parent && view_->parentWidget() != parent) {
    view_->setParent(parent);
  }
  return view_;
}

Ref<XAudioDocsListController> XAudioMixerUpperViewController::docsListController() const {
  return docsListController_.lock();
}

void XAudioMixerUpperViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  // Kept as a weak reference for a view that is made later; a row that already exists gets the
  // list at once.
  docsListController_ = list;
  if (strips_) strips_->setDocsListController(list);
}

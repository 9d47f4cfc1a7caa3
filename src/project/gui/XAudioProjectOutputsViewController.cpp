/*
 * Builds the output strips from the documents list and works out the pane's narrow and wide sizes
 * from their width. Building can start from view(), through viewDidLoad(), or from
 * setDocsListController() when the view came first; without a live list strips_ stays null, which
 * leaves the build open for a later call. The restore methods use that same pointer to tell
 * whether the pane is ready.
 */
#include "project/gui/XAudioProjectOutputsViewController.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioOutputManagerStripViewController.h"
#include "platform/corefoundation/CfString.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTableHeader.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

// Added once to the width of the main strip, not once per strip.
constexpr double kSideMargin = 6.0;

}  // namespace

XAudioProjectOutputsViewController::XAudioProjectOutputsViewController() = default;

XAudioProjectOutputsViewController::~XAudioProjectOutputsViewController() {
  // Each strip's meters are given an empty generator while the strips still exist, before the
  // members are destroyed.
  if (strips_)
    for (const auto& s : *strips_)
      if (XStereoVMetersGUI* m = s->stereoVMetersGUI()) m->setAudioGenerator({});
  // A parented view belongs to its Qt parent, which deletes it; only a view left without one is
  // deleted here. The QPointer reads null if the parent has already done so.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioProjectOutputsViewController::view(QWidget* parent) {
  // The parent counts only on the call that creates the view; later calls return the same widget
  // wherever it is.
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kClassName));
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header2Container_ = new QWidget(view_);
    header2Container_->setObjectName(QStringLiteral("header2Container"));
    header2Container_->setFixedHeight(20);
    column->addWidget(header2Container_);
    fullViewContainer_ = new QWidget(view_);
    fullViewContainer_->setObjectName(QStringLiteral("fullViewContainer"));
    auto* full = new QVBoxLayout(fullViewContainer_);
    full->setContentsMargins(0, 0, 0, 0);
    outputStripsContainer_ = new QWidget(fullViewContainer_);
    outputStripsContainer_->setObjectName(QStringLiteral("outputStripsContainer"));
    auto* strips = new QVBoxLayout(outputStripsContainer_);
    strips->setContentsMargins(3, 0, 3, 0);
    outputStripsScroller_ = new QScrollArea(outputStripsContainer_);
    outputStripsScroller_->setObjectName(QStringLiteral("outputStripsScroller"));
    outputStripsScroller_->setFrameShape(QFrame::NoFrame);
    outputStripsScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strips follow the pane's height; only their row scrolls sideways.
    outputStripsScroller_->setWidgetResizable(true);
    strips->addWidget(outputStripsScroller_);
    full->addWidget(outputStripsContainer_);
    column->addWidget(fullViewContainer_, 1);
    view_->setMinimumWidth(0);
    viewDidLoad();
  }
  return view_;
}

void XAudioProjectOutputsViewController::viewDidLoad() { buildOutputManagerStrips(); }

Ref<XAudioDocsListController> XAudioProjectOutputsViewController::docsListController() const {
  return docsListController_.lock();
}

void XAudioProjectOutputsViewController::setDocsListController(const Ref<XAudioDocsListController>& list) {
  docsListController_ = list;
  // Read before view(), because a first view() call builds the strips itself, with the list stored
  // just above. Only a view loaded earlier, while there was no list, still needs the build here.
  const bool loaded = isViewLoaded();
  view();
  if (loaded && !strips_) buildOutputManagerStrips();
}

void XAudioProjectOutputsViewController::buildOutputManagerStrips() {
  try {
    Ref<XAudioDocsListController> list = docsListController_.lock();
    if (list) {
      // Set before the outputs are counted, so a list with no outputs leaves an empty vector
      // rather than null. The pane then counts as built, and setDocsListController() does not
      // build it again.
      strips_ = std::make_unique<std::vector<Ref<XAudioOutputManagerStripViewController>>>();
      const uint64_t n = list->numOfAudioOutputManagers();
      if (n > 0) {
        XStripArtwork::install();
        const double h = std::max(0, outputStripsScroller_->viewport()->height()) - 2.0;
        // Made without a parent because setWidget() below hands it to the scroll area, which then
        // owns it and the strip views inside.
        stripsContainer_ = new QWidget();
        stripsContainer_->setObjectName(QStringLiteral("outputStripsRow"));
        auto* row = new QHBoxLayout(stripsContainer_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        double w = 0;
        for (uint64_t i = 0; i < n; ++i) {
          auto strip = makeRef<XAudioOutputManagerStripViewController>();
          QWidget* v = strip->view(stripsContainer_);
          w = v->width();
          row->addWidget(v);
          if (XStereoVMetersGUI* meters = strip->stereoVMetersGUI()) {
            meters->setTable(kGainTable, 7, 0.0);
            meters->reset();
            // Only the main output's faders are red.
            if (i == 0) {
              const QImage red = XStripArtwork::image(QStringLiteral("Fader-Red"));
              if (XSlider* s = meters->gainSlider()) s->setThumbImage(red);
              for (const auto& c : meters->channelGUI())
                if (XSlider* s = c->gainSlider()) s->setThumbImage(red);
            }
          }
          // The loop index serves as bus ID, output index and name index alike, so the strips
          // stand in the list's own order.
          strip->setBusID(static_cast<int32_t>(i), list->audioOutputManagerByIndex(i));
          if (QLabel* label = strip->stripLabel())
            label->setText(QString::fromStdString(list->audioOutputManagerNameByIndex(i)));
          if (XButton* close = strip->closeButton()) close->setHidden(true);
          if (Ref<XAudioGenerator> source = strip->audioGenerator()) source->setDocsListController(list);
          if (i == 0) smallSize_ = QSizeF(w + kSideMargin, h);
          strips_->push_back(strip);
        }
        // Takes up the spare width when the pane is wider than the strips, which keeps them
        // together at the left.
        row->addStretch(1);
        // The small size already holds the main strip and the margin, so only the other strips are
        // added. With four strips 80 wide, the small width is 86 and the full width 3 * 80 + 86 =
        // 326. The last strip's width stands for all of them.
        fullSize_ = QSizeF(double(n - 1) * w + smallSize_.width(), smallSize_.height());
        // The scroll area resizes the row to its viewport but not below this minimum, so a
        // narrower pane scrolls instead of squeezing the strips.
        stripsContainer_->setMinimumWidth(int(double(n) * w));
        outputStripsScroller_->setWidget(stripsContainer_);
      }
    }
  } catch (const CXException& e) {
    ReportError("XAudioProjectOutputsViewController buildOutputManagerStrips", e.GetCode());
  }
  // Reached also without a list and after a reported CXException, so the pane has its background
  // and header even when it has no strips.
  XBackSquareView::installBackSquareView(view_);
  header_ = XTableHeader::installTableHeaderView(QStringLiteral("XTableHeader2"), header2Container_);
}

bool XAudioProjectOutputsViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  if (!strips_) {
    ReportError("XAudioProjectOutputsViewController prepareProjectRestore", kCXErrNilP);
    setRestoreError(error, kCXErrNilP);
    return false;
  }
  // An empty entry under the class name is all that is stored; projectRestore() looks only for its
  // presence.
  dict.setObject(kClassName, CfDictionary::make(true));
  return true;
}

bool XAudioProjectOutputsViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  // Without the entry there is nothing to restore, which counts as success. With it, the strips
  // must already be built, or the restore fails with kCXErrNilP.
  if (!dict.objectForKey(kClassName) || strips_) return true;
  ReportError("projectRestore", kCXErrNilP);
  setRestoreError(error, kCXErrNilP);
  return false;
}

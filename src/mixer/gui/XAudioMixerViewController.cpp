/*
 * Puts the row of strips in the main area of the common project frame and points both the strips
 * and the transport bar at one documents list. The list may come before or after the view:
 * setDocsListController binds at once only when the view is loaded, and viewDidLoad ends by
 * binding the list docsListController() then returns. Both ways meet in bindToList. The transport
 * toggle keeps no state of its own here; after loading, a click or a splitter drag it is set again
 * from transportBarViewHidden().
 */
#include "mixer/gui/XAudioMixerViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "mixer/XAudioMixer.h"
#include "mixer/gui/XAudioMixerStripsViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListController.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XStripArtwork.h"

XAudioMixerViewController::XAudioMixerViewController() = default;

XAudioMixerViewController::~XAudioMixerViewController() {
  SystemLog("deallocating XAudioMixerViewController");
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Without a main container it stops before upper_ or the buttons are made, so the later uses of
// upper_ test it for null.
void XAudioMixerViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  try {
    if (QWidget* v = view()) v->setObjectName(QString::fromLatin1(kNibName));
    QWidget* area = mainViewContainer();
    if (!area) return;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    upper_ = makeRef<XAudioMixerUpperViewController>();
    column->addWidget(upper_->view(area));

    // The buttons need a horizontal box layout for the inserts below; with another header their
    // pointers stay null.
    if (QWidget* header = headerViewContainer())
      if (auto* row = dynamic_cast<QHBoxLayout*>(header->layout())) {
        const QColor white = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
        swapViewsBtn_ = new XButton(QStringLiteral("Swap"), header);
        swapViewsBtn_->setObjectName(QStringLiteral("swapViewsBtn"));
        swapViewsBtn_->setTitleTextColor(white);
        toggleRecordersBtn_ = new XToggleButton(header);
        toggleRecordersBtn_->setTitle(QStringLiteral("Recorders"));
        toggleRecordersBtn_->setObjectName(QStringLiteral("toggleRecordersBtn"));
        toggleOutRecorderBtn_ = new XToggleButton(header);
        toggleOutRecorderBtn_->setTitle(QStringLiteral("Out Recorder"));
        toggleOutRecorderBtn_->setObjectName(QStringLiteral("toggleOutRecorderBtn"));
        // The buttons keep their actions, so an action holding a strong Ref would keep this
        // controller alive as long as its button.
        WeakRef<XAudioMixerViewController> self(this);
        for (XToggleButton* b : {toggleRecordersBtn_.data(), toggleOutRecorderBtn_.data()}) {
          b->setTitleTextColor(white);
          b->setImage2(XStripArtwork::pixmap(QStringLiteral("tastoBluDark01 70x20")));
          b->setAction([self](XButton*) {
            if (Ref<XAudioMixerViewController> c = self.lock()) c->updateToggleButtons();
          });
        }
        // The swap and recorder buttons carry no behaviour of their own yet.
        for (XButton* b : {swapViewsBtn_.data(), static_cast<XButton*>(toggleRecordersBtn_.data()),
                           static_cast<XButton*>(toggleOutRecorderBtn_.data())})
          b->hide();
        // Rising positions keep the order: a row of A, B becomes A, swap, recorders, out recorder,
        // B. Hidden widgets take no room in a Qt layout.
        row->insertWidget(1, swapViewsBtn_);
        row->insertWidget(2, toggleRecordersBtn_);
        row->insertWidget(3, toggleOutRecorderBtn_);
      }
    if (XSplitView* split = transportBarSplitView()) {
      WeakRef<XAudioMixerViewController> self(this);
      // Qt sends splitterMoved for a dragged handle, not for sizes set by code, so code that hides
      // the bar updates the toggle itself.
      QObject::connect(split, &QSplitter::splitterMoved, split, [self](int, int) {
        if (Ref<XAudioMixerViewController> c = self.lock()) c->updateTransportBarToggleButton();
      });
    }
    updateToggleButtons();
    // Comes last because bindToList hands the list to upper_, which has to exist by now.
    if (Ref<XAudioDocsListController> list = refCast<XAudioDocsListController>(docsListController())) bindToList(list);
  } catch (const CXException& e) {
    ReportError("XAudioMixerViewController viewDidLoad", e.GetCode());
  }
}

Ref<XAudioTransportBarViewController> XAudioMixerViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(kTransportBarNibName);
  bar->view();
  return bar;
}

void XAudioMixerViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
  if (isViewLoaded()) bindToList(refCast<XAudioDocsListController>(list));
}

// A null list takes the same path as a real one: the strips receive null and the transport an
// empty generator, so neither keeps the former project's mixer.
void XAudioMixerViewController::bindToList(const Ref<XAudioDocsListController>& list) {
  if (upper_) upper_->setDocsListController(list);
  if (XAudioTransportBarViewController* bar = transportBar())
    if (XAudioTransportUserGUI* gui = bar->filePlayerGUI())
      gui->setAudioGenerator(list ? Ref<XAudioGenerator>(list->audioMixer()) : Ref<XAudioGenerator>());
}

void XAudioMixerViewController::updateTransportBarToggleButton() {
  if (XButton* b = XAudioProjectCommonViewController::transportHideShowBtn()) {
    // A Qt button ignores setChecked until it is checkable, so this has to come first.
    b->setCheckable(true);
    b->setChecked(!transportBarViewHidden());
  }
}

void XAudioMixerViewController::transportHideShowBtn(QObject*) {
  // With the bar shown, hidden goes from false to true and the toggle is then unchecked. Reading
  // the state back also overrides whatever the click did to the button.
  setTransportBarViewHidden(!transportBarViewHidden());
  updateTransportBarToggleButton();
}

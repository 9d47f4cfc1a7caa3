/*
 * Builds one marker's view tree, a pane with a flag above a line, and keeps both child views in
 * step with the marker's type, selection and visibility. State set here is pushed down to the flag
 * and the line; their move reports come back up and go on to the delegate in this controller's
 * name. Binding a marker also takes over its type and subscribes to its name changes, so a new
 * binding first drops the previous subscription. On destruction the links back to the controller
 * are cut at once, while the widgets are deleted later by the event loop.
 */
#include "ui/waveform/XAudioMarkerViewController.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

#include "audiofile/XAudioMarker.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/waveform/XMarkerBodyView.h"
#include "ui/waveform/XMarkerHeaderView.h"

namespace {
// The marker's view: lays the flag over the line and opens the context menu.
class MarkerPane : public QWidget {
public:
  MarkerPane(XAudioMarkerViewController* owner, XMarkerHeaderView* header, XMarkerBodyView* body)
      : owner_(owner), header_(header), body_(body) {
    header_->setParent(this);
    body_->setParent(this);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
  }
  XAudioMarkerViewController* owner_;

protected:
  // In a pane 100 pixels high the flag takes the top 12 and the line the other 88; the max keeps a
  // pane lower than the flag from giving a negative height.
  void resizeEvent(QResizeEvent*) override {
    const int h = XAudioMarkerViewController::kHeaderHeight;
    header_->setGeometry(0, 0, width(), h);
    body_->setGeometry(0, h, width(), std::max(0, height() - h));
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // The owner is null once the controller has gone, as the pane can outlive it for a while.
    // popup() returns at once, so the menu has to live on after this handler.
    if (QMenu* m = owner_ ? owner_->contextMenu() : nullptr) {
      m->popup(e->globalPos());
      e->accept();
    }
  }

private:
  XMarkerHeaderView* header_;
  XMarkerBodyView* body_;
};
}  // namespace

XAudioMarkerViewController::XAudioMarkerViewController(const std::string& interfaceFile)
    : interfaceFile_(interfaceFile) {
  header_ = new XMarkerHeaderView;
  body_ = new XMarkerBodyView;
  auto* pane = new MarkerPane(this, header_, body_);
  pane->resize(kViewWidth, 100);
  view_ = pane;
  // The line of a new view is its middle.
  header_->setImageOrigin(float(kViewWidth) / 2);
  body_->setImageOrigin(float(kViewWidth) / 2);
  viewDidLoad();
}

XAudioMarkerViewController::~XAudioMarkerViewController() {
  // The name observer captures a bare this, so it must not outlast the controller.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // A command of the marker's own menu may be what removes it: the menu and
  // the view go once that command has returned.
  if (menu_) menu_.release()->deleteLater();
  // A null view_ means Qt has already deleted the pane and its two children with it, so header_
  // and body_ are touched only inside this test.
  if (view_) {
    static_cast<MarkerPane*>(view_.data())->owner_ = nullptr;
    header_->setController(nullptr);
    body_->setController(nullptr);
    view_->hide();
    view_->deleteLater();
  }
}

Ref<XAudioMarker> XAudioMarkerViewController::audioMarker() const { return audioMarker_.lock(); }

void XAudioMarkerViewController::viewDidLoad() {
  header_->setController(this);
  body_->setController(this);
  setHidden(hidden_);
}

void XAudioMarkerViewController::setAudioMarker(const Ref<XAudioMarker>& marker) {
  // Done before the null test, so that unbinding also stops the old marker's name changes from
  // reaching this view.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  audioMarker_ = marker;
  if (!marker) {
    if (view_) view_->setToolTip(QString());
    return;
  }
  if (view_) view_->setToolTip(QString::fromStdString(marker->markerName() ? marker->markerName()->toUTF8() : ""));
  setMarkerType(marker->markerType());
  NotificationCenter::defaultCenter().addObserver(this, kXAudioMarkerNameChanged, marker.get(),
                                                  [this](const Notification&) { markerNameChanged(); });
}

void XAudioMarkerViewController::markerNameChanged() {
  Ref<XAudioMarker> m = audioMarker();
  if (m && view_) view_->setToolTip(QString::fromStdString(m->markerName() ? m->markerName()->toUTF8() : ""));
}

void XAudioMarkerViewController::setMarkerType(int32_t type) {
  markerType_ = type;
  header_->setMarkerType(type);
  body_->setMarkerType(type);
}

void XAudioMarkerViewController::setHidden(bool v) {
  hidden_ = v;
  // A view not placed yet stays hidden: shown alone it would be a window.
  if (view_ && view_->parentWidget()) view_->setVisible(!v);
  header_->setVisible(!v);
  body_->setVisible(!v);
}

void XAudioMarkerViewController::setSelected(bool v) {
  selected_ = v;
  header_->setSelected(v);
  body_->setSelected(v);
  if (view_) view_->update();
}

void XAudioMarkerViewController::setHeaderAndBodyImageOrigin(float v) {
  header_->setImageOrigin(v);
  body_->setImageOrigin(v);
}

void XAudioMarkerViewController::setHeaderImageOrigin(float v) { header_->setImageOrigin(v); }
float XAudioMarkerViewController::headerImageOrigin() const { return header_->imageOrigin(); }

void XAudioMarkerViewController::setMenu(std::unique_ptr<QMenu> menu) {
  if (menu_) menu_.release()->deleteLater();
  menu_ = std::move(menu);
  sharedMenu_ = nullptr;
}

void XAudioMarkerViewController::setSharedMenu(QMenu* menu) {
  if (menu_) menu_.release()->deleteLater();
  sharedMenu_ = menu;
}

// An owned menu wins over a shared one. The shared pointer turns null by itself when its menu is
// deleted, so the result may be null.
QMenu* XAudioMarkerViewController::contextMenu() const { return menu_ ? menu_.get() : sharedMenu_.data(); }

void XAudioMarkerViewController::setScrollView(XWaveformScrollView* s) {
  header_->setScrollView(s);
  body_->setScrollView(s);
}

bool XAudioMarkerViewController::isMine(const XMarkerView* v) const { return v == header_ || v == body_; }

void XAudioMarkerViewController::markerViewStartMoveMarker(XMarkerView* v) {
  if (isMine(v) && delegate_) delegate_->markerViewControllerStartMoveMarker(this);
}

void XAudioMarkerViewController::markerViewMoveTo(XMarkerView* v, float x) {
  if (isMine(v) && delegate_) delegate_->markerViewControllerMoveTo(this, x - header_->imageOrigin());
}

void XAudioMarkerViewController::markerViewMoveBy(XMarkerView* v, float dx) {
  if (isMine(v) && delegate_) delegate_->markerViewControllerMoveBy(this, dx);
}

void XAudioMarkerViewController::markerViewEndMoveMarker(XMarkerView* v) {
  if (isMine(v) && delegate_) delegate_->markerViewControllerEndMoveMarker(this);
}

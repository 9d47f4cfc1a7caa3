/*
 * Runs one popup editing session at a time over an anchor widget. showWindow gives the window a
 * delegate, which supplies the starting text and later takes the number; the window's end handler
 * then leads to ended, which hides the window and tells the closed handler. The open_ flag marks a
 * running session and makes a repeated end harmless. The window belongs to the anchor's top-level
 * window and may be destroyed with it, so it is held weakly and made again when needed.
 */
#include "ui/controls/XSliderTextEditor.h"

#include <QWidget>

#include "ui/controls/XSliderControl.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextField.h"

namespace {

class FieldDelegate : public XSliderTextEditorWindowProtocol {
public:
  explicit FieldDelegate(XSliderTextField* field) : field_(field) {}
  QString getSliderTextValue() const override { return field_ ? field_->getSliderTextValue() : QString(); }
  // The field sets its slider and refreshes its own text first, so the owner is told the value the
  // slider really took, not the number typed. Without a slider nothing is announced.
  void sliderTextValue(double value) override {
    if (!field_) return;
    XSliderControl* slider = field_->slider();
    field_->sliderTextValue(value);
    if (!slider) return;
    if (XTextControlDelegate* owner = field_->textControlDelegate())
      owner->textControlDone(field_, slider->getSliderTextValue());
  }

private:
  QPointer<XSliderTextField> field_;
};

class ControlDelegate : public XSliderTextEditorWindowProtocol {
public:
  // Both arguments point to the same control. The raw pointer cannot tell when the control is
  // destroyed, so object_ is tested before control_ is used.
  ControlDelegate(XSliderControl* control, QObject* object) : control_(control), object_(object) {}
  QString getSliderTextValue() const override { return object_ ? control_->getSliderTextValue() : QString(); }
  void sliderTextValue(double value) override {
    if (!object_) return;
    control_->setTableValue(value);
    // A control that is its own text delegate gets the notice, with null because no value field
    // took part.
    if (auto* owner = dynamic_cast<XTextControlDelegate*>(control_))
      owner->textControlDone(nullptr, control_->getSliderTextValue());
  }

private:
  XSliderControl* control_;
  QPointer<QObject> object_;
};

}  // namespace

XSliderTextEditor::XSliderTextEditor(QWidget* parentWindow) { makeWindow(parentWindow); }

void XSliderTextEditor::makeWindow(QWidget* parentWindow) {
  textWindow_ = new XSliderTextEditorWindow(parentWindow);
  textWindow_->setEndHandler([this](bool committed) { ended(committed); });
}

XSliderTextEditor::~XSliderTextEditor() {
  if (textWindow_) {
    // The handler captures this editor, and hiding the window can raise a deactivation, so the
    // handler is removed first.
    textWindow_->setEndHandler({});
    textWindow_->hide();
    // Later: the window may be inside its own key handler right now.
    textWindow_->deleteLater();
  }
}

QString XSliderTextEditor::text() const {
  return textWindow_ && textWindow_->sliderTextValue() ? textWindow_->sliderTextValue()->text() : QString();
}

void XSliderTextEditor::setText(const QString& text) {
  if (textWindow_ && textWindow_->sliderTextValue()) textWindow_->sliderTextValue()->setText(text);
}

std::shared_ptr<XSliderTextEditorWindowProtocol> XSliderTextEditor::delegateFor(XSliderTextField* field) {
  return field ? std::make_shared<FieldDelegate>(field) : nullptr;
}

std::shared_ptr<XSliderTextEditorWindowProtocol> XSliderTextEditor::delegateFor(XSliderControl* control) {
  // Only a control that is an object can be watched for its end.
  auto* object = dynamic_cast<QObject*>(control);
  return object ? std::make_shared<ControlDelegate>(control, object) : nullptr;
}

void XSliderTextEditor::showWindow(XSliderTextField* field) { showWindow(delegateFor(field), field); }

void XSliderTextEditor::showWindow(XSliderControl* control) {
  showWindow(delegateFor(control), dynamic_cast<QWidget*>(control));
}

void XSliderTextEditor::showWindow(std::shared_ptr<XSliderTextEditorWindowProtocol> delegate, QWidget* anchor) {
  // A session still open ends as not committed, and its closed handler runs before the new
  // delegate is installed. This happens even when the new delegate or anchor is null.
  if (open_) close();
  if (!delegate || !anchor) return;
  // The window goes with the window it was shown over; a new one takes its place.
  if (!textWindow_) makeWindow(anchor->window());
  XSliderTextEditorWindow* w = textWindow_;
  // setParent without the flags would turn the tool window into an embedded child.
  if (w->parentWidget() != anchor->window()) w->setParent(anchor->window(), w->windowFlags());
  anchor_ = anchor;
  w->setSliderTextDelegate(std::move(delegate));

  const QSize size = w->sizeHint().expandedTo(w->size());
  w->resize(size);
  const QPoint centre = anchor->rect().center();
  // The window may be larger than the anchor: an anchor centre at x 29 and a window 100 wide give
  // a left edge 21 pixels left of the anchor.
  w->move(anchor->mapToGlobal(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2)));
  open_ = true;
  w->show();
  w->raise();
  w->activateWindow();
  if (XTextField* f = w->sliderTextValue()) {
    f->setFocus(Qt::OtherFocusReason);
    f->selectAll();
  }
}

void XSliderTextEditor::close() { ended(false); }

void XSliderTextEditor::hideWindow() {
  // Cleared before hide(), because the deactivation that hiding causes comes back to ended, which
  // must then find no open session.
  open_ = false;
  if (textWindow_) {
    textWindow_->hide();
    textWindow_->setSliderTextDelegate(nullptr);
  }
  if (anchor_) {
    if (QWidget* win = anchor_->window()) {
      win->raise();
      win->activateWindow();
    }
  }
  anchor_ = nullptr;
}

void XSliderTextEditor::ended(bool committed) {
  if (!open_) return;
  hideWindow();
  if (closed_) {
    // The handler runs from a copy, so it may install another handler. Hiding comes first, so it
    // may also open a new session.
    auto h = closed_;
    h(committed);
  }
}

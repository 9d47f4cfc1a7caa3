/*
 * Builds a frameless one-field window and turns its events into a single outcome. Return passes
 * the entry to the delegate and then calls the end handler with true; Escape or loss of activation
 * calls it with false and leaves the entry untaken. The window does not hide itself: that is left
 * to the end handler.
 */
#include "ui/controls/XSliderTextEditorWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextField.h"

XSliderTextEditorWindow::XSliderTextEditorWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("XSliderTextEditorWindow"));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor::fromRgbF(0.3f, 0.3f, 0.3f));
  setPalette(p);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  auto* field = new XTextField(this);
  field->setObjectName(QStringLiteral("sliderTextValue"));
  field->setAlignment(Qt::AlignCenter);
  // Room for ten digits plus 12 pixels: a digit 8 pixels wide gives 92.
  field->setFixedWidth(10 * field->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 12);
  field->setSelectedTextBackgroundColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
  field->setCursorColor(QColor(Qt::white));
  QPalette fp = field->palette();
  fp.setColor(QPalette::Base, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  fp.setColor(QPalette::Text, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  field->setPalette(fp);
  row->addWidget(field);
  field_ = field;
  setFixedSize(sizeHint());
  // Return and Escape are taken before the line edit sees them.
  field->installEventFilter(this);
}

XSliderTextEditorWindow::~XSliderTextEditorWindow() {
  // Events raised while the window is torn down must not reach the owner's handler.
  end_ = nullptr;
  if (field_) field_->removeEventFilter(this);
}

void XSliderTextEditorWindow::setSliderTextDelegate(std::shared_ptr<XSliderTextEditorWindowProtocol> delegate) {
  delegate_ = std::move(delegate);
  // A null delegate leaves the text alone, so the last entry can still be read after the session
  // has closed.
  if (delegate_ && field_) field_->setText(delegate_->getSliderTextValue());
}

void XSliderTextEditorWindow::sliderTextValue(QObject* /*sender*/) {
  try {
    if (!field_) return;
    QString text = field_->text();
    // The text is written back so that the field shows what is parsed: "-3,5" becomes "-3.5". A
    // comma does not group thousands: "1,234.5" becomes "1.234.5" and is read as 1.234.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    field_->setText(text);
    if (delegate_) delegate_->sliderTextValue(textDoubleValue());
  } catch (const CXException& e) {
    // A CXException from the delegate stops here instead of passing through Qt's event delivery.
    // The window still closes as committed.
    ReportError("[XSliderTextEditorWindow sliderTextValue]", e.status());
  }
}

double XSliderTextEditorWindow::textDoubleValue() const {
  return field_ ? XSliderTextField::leadingDoubleValue(field_->text()) : 0.0;
}

void XSliderTextEditorWindow::end(bool committed) {
  if (end_) {
    // The handler may hide this window, which comes back here as a deactivation.
    auto h = end_;
    h(committed);
  }
}

bool XSliderTextEditorWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == field_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The entry must be handed over before end, since the end handler may drop the delegate.
      sliderTextValue(field_);
      end(true);
      return true;
    }
    if (key == Qt::Key_Escape) {
      end(false);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

bool XSliderTextEditorWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    wasActive_ = true;
  } else if (e->type() == QEvent::WindowDeactivate && wasActive_) {
    // Only a window that was active can be left; a deactivation while it is
    // being shown is not the user going elsewhere.
    wasActive_ = false;
    // With the flag already cleared, a second deactivation during the handler does not end the
    // window again.
    end(false);
  } else if (e->type() == QEvent::Hide) {
    // The next showing must be activated afresh before a deactivation counts.
    wasActive_ = false;
  }
  return QWidget::event(e);
}

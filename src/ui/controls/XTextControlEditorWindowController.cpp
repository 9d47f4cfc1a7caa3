/*
 * Turns a definition name into a working pop-up editor. layoutFor reads the kind and size from the
 * name, the constructor builds four text fields, the separators and a close button from that
 * layout, and windowDidLoad colours them. The close button and the window's resign handler both
 * end in the same delegate call, so the delegate can be asked more than once to close one editor.
 * That handler captures the controller, which is why the destructor clears it before hiding the
 * window.
 */
#include "ui/controls/XTextControlEditorWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "ui/controls/XButton.h"
#include "ui/controls/XTextControlEditorWindow.h"
#include "ui/controls/XTextField.h"

namespace {

struct EditorLayout {
  bool big = false;
  // Which of text1..text4 the definition shows, their widths in characters,
  // the separator after each and the value the definition starts it with.
  bool shown[4] = {true, false, false, false};
  int chars[4] = {14, 0, 0, 0};
  const char* separator[4] = {"", "", "", ""};
  const char* initial[4] = {"", "", "", ""};
};

EditorLayout layoutFor(const QString& name) {
  EditorLayout l;
  l.big = name.startsWith(QLatin1String("XTextControlBig"));
  // A name that matches no suffix keeps the defaults, a single field 14 characters wide.
  // "XTextControlBigTimeEditorWindowController" sets big and reads 00:00:00:000 at the start.
  if (name.endsWith(QLatin1String("FloatEditorWindowController"))) {
    l.shown[1] = true;
    l.chars[0] = 6;
    l.chars[1] = 3;
    l.separator[0] = ".";
    l.initial[0] = "0";
    l.initial[1] = "00";
  } else if (name.endsWith(QLatin1String("TimeEditorWindowController"))) {
    for (int i = 0; i < 4; ++i) l.shown[i] = true;
    l.chars[0] = l.chars[1] = l.chars[2] = 3;
    l.chars[3] = 4;
    l.separator[0] = l.separator[1] = l.separator[2] = ":";
    l.initial[0] = l.initial[1] = l.initial[2] = "00";
    l.initial[3] = "000";
  } else if (name.endsWith(QLatin1String("CDFrameEditorWindowController"))) {
    // text1 stays hidden for this kind, so its three values sit in text2 to text4.
    l.shown[0] = false;
    l.shown[1] = l.shown[2] = l.shown[3] = true;
    l.chars[1] = l.chars[2] = l.chars[3] = 3;
    l.separator[1] = l.separator[2] = ":";
    l.initial[1] = l.initial[2] = l.initial[3] = "00";
  } else if (name.endsWith(QLatin1String("IntegerEditorWindowController"))) {
    l.chars[0] = 10;
  }
  return l;
}

}  // namespace

XTextControlEditorWindowController::XTextControlEditorWindowController(const QString& nibName, QWidget* parentWindow)
    : nibName_(nibName) {
  const EditorLayout l = layoutFor(nibName);
  window_ = new XTextControlEditorWindow(parentWindow);
  window_->setObjectName(nibName);
  auto* row = new QHBoxLayout(window_);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  QFont f = window_->font();
  f.setPointSize(l.big ? 18 : 11);
  window_->setFont(f);
  const int fieldHeight = l.big ? 32 : 20;
  // Hidden fields are created as well, so that text1() to text4() all have a widget to answer and
  // windowDidLoad can colour the four without checks.
  for (int i = 0; i < 4; ++i) {
    auto* t = new XTextField(window_);
    t->setObjectName(QStringLiteral("text%1").arg(i + 1));
    t->setText(QString::fromLatin1(l.initial[i]));
    t->setAlignment(Qt::AlignCenter);
    t->setFixedHeight(fieldHeight);
    // Room for the digits plus 12 pixels: with a "0" 7 pixels wide, 3 characters give 3 * 7 + 12 =
    // 33. The max gives a hidden field of 0 characters the width of one digit.
    t->setFixedWidth(std::max(1, l.chars[i]) * t->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 12);
    t->setVisible(l.shown[i]);
    text_[i] = t;
    if (l.shown[i]) {
      row->addWidget(t);
      if (*l.separator[i]) {
        auto* sep = new QLabel(QString::fromLatin1(l.separator[i]), window_);
        row->addWidget(sep);
      }
    }
  }
  closeButton_ = new XButton(QStringLiteral("\u00d7"), window_);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setFlat(true);
  closeButton_->setFixedSize(fieldHeight, fieldHeight);
  row->addWidget(closeButton_);
  window_->setCloseButton(closeButton_);
  closeButton_->setAction([this](XButton*) { closeButtonAction(); });
  window_->setResignKeyHandler([this] { windowDidResignKey(); });
  window_->adjustSize();
  // Comes last because it dereferences the fields and the close button.
  windowDidLoad();
}

XTextControlEditorWindowController::~XTextControlEditorWindowController() {
  // The window may already have been destroyed by its Qt parent; the QPointer is null then.
  if (window_) {
    // Hiding can make the window lose its active state, which would call back into a controller
    // that is being destroyed.
    window_->setResignKeyHandler({});
    window_->hide();
    // Later: the window may be inside its own event handler right now.
    window_->deleteLater();
  }
}

void XTextControlEditorWindowController::windowDidLoad() {
  QPalette p = window_->palette();
  p.setColor(QPalette::Window, QColor::fromRgbF(0.3f, 0.3f, 0.3f));
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  window_->setPalette(p);
  closeButton_->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  for (auto& t : text_) {
    t->setSelectedTextBackgroundColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    t->setCursorColor(QColor(Qt::white));
    QPalette tp = t->palette();
    tp.setColor(QPalette::Base, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    t->setPalette(tp);
  }
}

void XTextControlEditorWindowController::closeButtonAction() {
  if (delegate_) delegate_->closeTextControlEditorWindow(this);
}

void XTextControlEditorWindowController::windowDidResignKey() {
  if (delegate_) delegate_->closeTextControlEditorWindow(this);
}

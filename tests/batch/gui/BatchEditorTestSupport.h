#pragma once
// Driving the batch editors as a person does: slider drags from the handle,
// clicks on the track, wheel turns, value fields opened with a click and
// typed into, and a stand-in for the batch window that refreshes the shown
// editor on every change message of the batch processor.

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "BatchTestSupport.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindow.h"
#include "ui/controls/XTextField.h"

namespace batchtest {

inline QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "brev_batch_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

// Refreshes through `refresh` on every message, as the batch window does.
class WindowStandIn : public Messages {
public:
  std::function<void()> refresh;
  OSStatus listenToMessageFromController(const CfRef& c, std::string_view m, const CfRef& p) override {
    Messages::listenToMessageFromController(c, m, p);
    if (refresh) refresh();
    return 0;
  }
};

inline int handleLength(XSlider* s) { return s->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, s); }
inline int span(XSlider* s) { return s->width() - handleLength(s); }
// The x of the handle's centre at the slider's position now.
inline int handleX(XSlider* s) {
  return QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), s->value(), span(s)) + handleLength(s) / 2;
}
// Presses on the handle, moves to the travel's fraction and, unless asked
// not to, releases there.
inline void drag(XSlider* s, double toFraction, bool release = true) {
  const int y = s->height() / 2;
  const QPoint from(handleX(s), y);
  const QPoint to(handleLength(s) / 2 + static_cast<int>(toFraction * span(s)), y);
  QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(s, (from + to) / 2);
  QTest::mouseMove(s, to);
  if (release) QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, to);
}
inline void wheel(XSlider* s, int steps) {
  const QPointF at(s->width() / 2.0, s->height() / 2.0);
  for (int i = 0; i < std::abs(steps); ++i) {
    QWheelEvent e(at, s->mapToGlobal(at), {}, QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(s, &e);
  }
}

// Opens the field's pop-up editor with a double click.
inline XTextControlEditorWindowController* open(XTextControl* field) {
  QTest::mouseDClick(field, Qt::LeftButton);
  if (!field->isEditorOpen()) QTest::mouseClick(field, Qt::LeftButton);
  return field->editor();
}
inline void retype(QLineEdit* f, const QString& text) {
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Backspace);
  QTest::keyClicks(f, text);
}
// Types an integer, or a float as its whole and fraction parts, and confirms.
inline void typeInto(XTextControl* field, const QString& whole, const QString& fraction = {}) {
  XTextControlEditorWindowController* e = open(field);
  ASSERT_TRUE(e) << field->objectName().toStdString();
  retype(e->text1(), whole);
  if (!fraction.isNull()) retype(e->text2(), fraction);
  QTest::keyClick(e->text1(), Qt::Key_Return);
  ASSERT_FALSE(field->isEditorOpen());
}
// The text the pop-up editor opens with, closed again without a change.
inline QString prefilled(XTextControl* field) {
  XTextControlEditorWindowController* e = open(field);
  if (!e) return "(no editor)";
  QString t = e->text1()->text();
  if (field->textControlType() == XTextControl::kFloatType) t += "." + e->text2()->text();
  QTest::keyClick(e->text1(), Qt::Key_Escape);
  return t;
}

// A click on a check box's or radio button's indicator.
inline void tick(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

inline void shoot(QWidget* w, const char* name) { w->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/" + name + ".png"); }

}  // namespace batchtest

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TempDir.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextEditor.h"
#include "ui/controls/XSliderTextEditorWindow.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextField.h"

namespace {

const double kGainTable[] = {-60, -20, 0, 6};

// A gain strip as the editors build it: slider, value field beside it, the
// slider as the field's delegate, and the editor that opens over the field.
struct Strip {
  struct AppFirst {
    AppFirst() { brevtest::app(); }
  } appFirst;
  QWidget window;
  XSlider* slider;
  XSliderTextField* field;
  XSliderTextEditor editor;
  std::vector<std::string> events;  // actions and notifications, in order
  std::vector<bool> closes;

  Strip() {
    slider = new XSlider(Qt::Horizontal, &window);
    slider->setGeometry(10, 10, 200, 24);
    slider->setTable(kGainTable, 4);
    field = new XSliderTextField(&window);
    field->setGeometry(220, 10, 90, 24);
    field->setMinText("-INF");
    field->setTextControlDelegate(slider);
    field->takeDBValueFrom(slider);
    window.resize(330, 44);
    window.show();
    QApplication::processEvents();

    slider->setAction([this](XSlider*) { events.push_back("action"); });
    for (const char* name : {XSliderMouseDown, XSliderMouseUp})
      NotificationCenter::defaultCenter().addObserver(this, name, slider->notificationObject(),
                                                      [this](const Notification& n) { events.push_back(n.name); });
    editor.setClosedHandler([this](bool committed) { closes.push_back(committed); });
  }
  ~Strip() { NotificationCenter::defaultCenter().removeObserversOf(this); }

  XTextField* entry() { return editor.textWindow()->sliderTextValue(); }
  // Opens the editor over the field and types over the value it shows.
  void type(const QString& text) {
    editor.showWindow(field);
    QApplication::processEvents();
    QTest::keyClicks(entry(), text);
  }
};

}  // namespace

TEST(XSliderTextEditor, DecimalCommaOnReturnSetsTheSliderThroughItsTable) {
  Strip s;
  EXPECT_EQ(s.field->stringValue(), "-INF");

  s.editor.showWindow(s.field);
  QApplication::processEvents();
  ASSERT_TRUE(s.editor.isOpen());
  XSliderTextEditorWindow* w = s.editor.textWindow();
  EXPECT_TRUE(w->isVisible());
  // The number to edit, not the minimum text, all selected so typing replaces it.
  EXPECT_EQ(s.editor.text(), "-60.00");
  EXPECT_EQ(s.entry()->selectedText(), "-60.00");
  // Centred over the field.
  const QPoint fieldCentre = s.field->mapToGlobal(s.field->rect().center());
  EXPECT_LE((w->geometry().center() - fieldCentre).manhattanLength(), 2);

  QTest::keyClicks(s.entry(), "1,5");
  QTest::keyClick(s.entry(), Qt::Key_Return);
  EXPECT_FALSE(s.editor.isOpen());
  EXPECT_FALSE(w->isVisible());
  EXPECT_NEAR(s.slider->tableValue(), 1.5, 1e-9);
  // Between 0 and 6 dB, a quarter of the way along the last of three segments.
  EXPECT_NEAR(s.slider->normalizedValue(), 0.75, 1e-9);
  EXPECT_EQ(s.field->stringValue(), "+1.50");
  // Announced as a value-field edit, once.
  EXPECT_EQ(s.events, (std::vector<std::string>{XSliderMouseDown, "action"}));
  EXPECT_EQ(s.closes, std::vector<bool>{true});
}

TEST(XSliderTextEditor, EntriesAreLimitedByTheTableAndShownInTheFieldsFormat) {
  struct Case {
    const char* typed;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"-20", -20, "-20.00"}, {"-7,25", -7.25, "-7.25"}, {" 2,5 dB", 2.5, "+2.50"}, {"20", 6, "+6.00"},
      {"-100", -60, "-INF"},  {"-60", -60, "-INF"},      {"1,5,7", 1.5, "+1.50"},   {"3.", 3, "+3.00"},
      {"abc", 0, "+0.00"},    {"0,25", 0.25, "+0.25"},   {",5", 0.5, "+0.50"},
  };
  Strip s;
  for (const Case& c : cases) {
    s.slider->setTableValue(-20.0 + 1.0);  // somewhere else first
    s.type(c.typed);
    QTest::keyClick(s.entry(), Qt::Key_Return);
    EXPECT_NEAR(s.slider->tableValue(), c.value, 1e-9) << c.typed;
    EXPECT_EQ(s.field->stringValue(), c.shown) << c.typed;
    EXPECT_FALSE(s.editor.isOpen()) << c.typed;
    QApplication::processEvents();  // the strip's window is active again
  }
}

TEST(XSliderTextEditor, EscapeAndLeavingTheWindowKeepTheValue) {
  Strip s;
  s.slider->setTableValue(-20);
  s.field->syncValueToSlider();

  s.type("3");
  QTest::keyClick(s.entry(), Qt::Key_Escape);
  EXPECT_FALSE(s.editor.isOpen());
  EXPECT_FALSE(s.editor.textWindow()->isVisible());
  EXPECT_NEAR(s.slider->tableValue(), -20, 1e-9);
  EXPECT_EQ(s.field->stringValue(), "-20.00");

  // Opening again while open drops the first entry.
  s.type("4");
  s.editor.showWindow(s.field);
  QApplication::processEvents();
  EXPECT_TRUE(s.editor.isOpen());
  EXPECT_EQ(s.editor.text(), "-20.00");
  s.editor.close();
  QApplication::processEvents();

  // The window goes away when the user turns to another window.
  s.type("5");
  ASSERT_TRUE(QTest::qWaitForWindowActive(s.editor.textWindow(), 1000));
  QWidget other;
  other.resize(50, 50);
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  EXPECT_FALSE(s.editor.isOpen());
  EXPECT_FALSE(s.editor.textWindow()->isVisible());

  EXPECT_NEAR(s.slider->tableValue(), -20, 1e-9);
  EXPECT_TRUE(s.events.empty());
  // None of the closes took the entry. How many close reports the reopening
  // and the window switch produce depends on the platform's focus events.
  EXPECT_GE(s.closes.size(), 2u);
  EXPECT_EQ(std::count(s.closes.begin(), s.closes.end(), true), 0);
}

TEST(XSliderTextEditor, DrivesAKnobAndItsLabel) {
  brevtest::app();
  const double table[] = {-70, -20, 0, 12};
  QWidget window;
  auto* knob = new XCircularSlider(&window);
  knob->setGeometry(10, 10, 48, 48);
  auto* label = new QLabel(&window);
  label->setGeometry(10, 60, 60, 20);
  knob->setSliderValueLabel(label);
  knob->setMinText("-INF");
  knob->setTable(table, 4);
  int actions = 0;
  knob->setAction([&](XCircularSlider*) { ++actions; });
  window.resize(100, 90);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(label->text(), "-INF");

  XSliderTextEditor editor;
  editor.showWindow(static_cast<XSliderControl*>(knob));
  QApplication::processEvents();
  EXPECT_EQ(editor.text(), "-70.00");
  QTest::keyClicks(editor.textWindow()->sliderTextValue(), "-3,5");
  QTest::keyClick(editor.textWindow()->sliderTextValue(), Qt::Key_Return);
  EXPECT_NEAR(knob->tableValue(), -3.5, 1e-9);
  EXPECT_EQ(label->text(), "-3.50");
  EXPECT_EQ(actions, 1);
}

TEST(XSliderTextEditor, OwnersThatGoAwayAreNotCalled) {
  Strip s;
  s.type("2");
  delete s.field;  // the strip is torn down while the editor is up
  s.field = nullptr;
  QTest::keyClick(s.entry(), Qt::Key_Return);
  EXPECT_FALSE(s.editor.isOpen());
  EXPECT_NEAR(s.slider->tableValue(), -60, 1e-9);
  EXPECT_TRUE(s.events.empty());

  // A window of its own again after the window it sat in has gone.
  auto* host = new QWidget;
  auto* field = new XSliderTextField(host);
  field->setSlider(s.slider);
  host->show();
  s.editor.showWindow(field);
  QApplication::processEvents();
  delete host;
  EXPECT_FALSE(s.editor.isOpen());
  s.editor.showWindow(XSliderTextEditor::delegateFor(static_cast<XSliderControl*>(s.slider)), s.slider);
  ASSERT_TRUE(s.editor.isOpen());
  QTest::keyClicks(s.entry(), "-20");
  QTest::keyClick(s.entry(), Qt::Key_Return);
  EXPECT_NEAR(s.slider->tableValue(), -20, 1e-9);
}

TEST(XSliderTextEditor, GalleryPicture) {
  Strip s;
  brevtest::TempDir dir;
  s.slider->setTableValue(-20);
  s.field->syncValueToSlider();
  s.editor.showWindow(s.field);
  QApplication::processEvents();
  QTest::keyClicks(s.entry(), "1,5");

  // The editor is a window of its own: paint it where it sits over the strip.
  QPixmap pm = s.window.grab();
  XSliderTextEditorWindow* w = s.editor.textWindow();
  const QPoint at = s.window.mapFromGlobal(w->pos());
  {
    QPainter p(&pm);
    p.drawPixmap(at, w->grab());
  }
  const QString path = QString::fromStdString(dir.file("slider-text-editor.png"));
  ASSERT_TRUE(pm.save(path));
  const QImage img(path);
  ASSERT_FALSE(img.isNull());
  // The editor's dark margin lies over the field.
  ASSERT_TRUE(img.rect().contains(at + QPoint(1, 1)));
  EXPECT_LT(qGray(img.pixel(at + QPoint(1, 1))), 100);
  EXPECT_TRUE(s.field->geometry().contains(w->geometry().center() - s.window.mapToGlobal(QPoint(0, 0))));
  if (const char* keep = std::getenv("BREV_FIELDS_GALLERY")) pm.save(QDir(keep).filePath("slider-text-editor.png"));
}

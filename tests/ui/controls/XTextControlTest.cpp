/*
 * Exercises a value field that opens a small editor window when clicked and hands the entered text
 * to its delegate on commit. Window sets up a field with an Owner as delegate; a test opens the
 * editor, types into its one to four parts with real key events, and ends the entry by a key, the
 * close button, the timer or loss of focus. Owner collects the committed strings, so a test sees
 * both their form and how often a commit happened. Later tests set values directly and check the
 * shown text and the editor names.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "ControlsTestSupport.h"
#include "ui/controls/XNumericTextControl.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindow.h"
#include "ui/controls/XTextField.h"

namespace {

// The two optionals left empty give no answer, which leaves the field to its own behaviour. Each
// commit appends to done, so a double commit shows in its size.
struct Owner : XTextControlDelegate {
  int64_t type = 0;
  std::vector<QString> done;
  std::optional<QString> shown;
  std::optional<bool> useTitle;
  int64_t textControlType(XTextControl*) override { return type; }
  void textControlDone(XTextControl*, const QString& s) override { done.push_back(s); }
  std::optional<QString> textControlStringValue(XTextControl*) override { return shown; }
  std::optional<bool> textControlUseTitle(XTextControl*) override { return useTitle; }
};

// A window with one value field, as a person would find it.
struct Window {
  // Members are built before the constructor's body runs, and a QWidget needs the application to
  // exist. This member comes first so that its constructor calls app() before window is created.
  struct AppFirst {
    AppFirst() { brevtest::app(); }
  } appFirst;
  QWidget window;
  XTextControl* field;
  Owner owner;
  explicit Window(int64_t type, const QString& title) {
    brevtest::app();
    field = new XTextControl(&window);
    field->setGeometry(20, 20, 120, 22);
    // Set before the field receives its delegate, so a question about the type already finds the
    // right answer.
    owner.type = type;
    field->setTextControlDelegate(&owner);
    field->setTitle(title);
    window.resize(200, 80);
    window.show();
    QApplication::processEvents();
  }
  // Clicking while an editor is open first commits that one. Fetch the pointer again after
  // reopening rather than keeping the old one.
  XTextControlEditorWindowController* open() {
    QTest::mouseClick(field, Qt::LeftButton);
    return field->editor();
  }
  // Types through key events because setText does not emit QLineEdit's textEdited signal, so it
  // would not pass for a person's typing.
  static void retype(QLineEdit* f, const QString& text) {
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
    QTest::keyClicks(f, text);
  }
};

QStringList fields(XTextControlEditorWindowController* e) {
  return {e->text1()->text(), e->text2()->text(), e->text3()->text(), e->text4()->text()};
}

}  // namespace

// Integers are committed with an explicit sign, so 7 becomes +7, and the field's title takes the
// same text. Closing by Return must not add a second commit through the other ways an editor
// commits when it is left.
TEST(XTextControl, IntegerEntryCommitsSignedOnReturnOnce) {
  Window w(XTextControl::kIntegerType, "12");
  auto* e = w.open();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->windowNibName(), "XTextControlEditorWindowController");
  EXPECT_EQ(e->text1()->text(), "12");
  Window::retype(e->text1(), "7");
  QTest::keyClick(e->text1(), Qt::Key_Return);
  EXPECT_FALSE(w.field->isEditorOpen());
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "+7");
  EXPECT_EQ(w.field->title(), "+7");
}

// Escape drops the entry: neither the delegate nor the title sees 99. With single clicks refused,
// a double click still opens the editor.
TEST(XTextControl, EscapeClosesWithoutCommittingAndSingleClicksCanBeRefused) {
  Window w(XTextControl::kIntegerType, "12");
  auto* e = w.open();
  Window::retype(e->text1(), "99");
  QTest::keyClick(e->text1(), Qt::Key_Escape);
  EXPECT_FALSE(w.field->isEditorOpen());
  EXPECT_TRUE(w.owner.done.empty());
  EXPECT_EQ(w.field->title(), "12");

  w.field->setAcceptSingleMouseClick(false);
  QTest::mouseClick(w.field, Qt::LeftButton);
  EXPECT_FALSE(w.field->isEditorOpen());
  QTest::mouseDClick(w.field, Qt::LeftButton);
  EXPECT_TRUE(w.field->isEditorOpen());
}

TEST(XTextControl, FloatEntriesOpenAndCommitAsTyped) {
  struct Case {
    const char* title;
    const char* opens1;
    const char* opens2;
    const char* typed1;  // null: keep what the editor shows
    const char* typed2;
    const char* committed;
  };
  // The title splits at the point into a whole and a fractional part, and 3 opens with a fraction
  // of 0. A fraction typed into the whole part wins over the second part: -0.05 commits -00.05
  // although the second part still shows 50. The minus sign stays with the whole part, so -0.25
  // opens as -0 and 25 and keeps its sign. Results have two decimals, and a negative value above
  // -1 gets two zeros before the point.
  const Case cases[] = {
      {"12.50", "12", "50", "1,5", nullptr, "+1.50"},  // a decimal comma in the whole part
      {"12.50", "12", "50", "-0.05", nullptr, "-00.05"},
      {"12.50", "12", "50", nullptr, "5", "+12.50"},   // one digit is tenths
      {"12.50", "12", "50", nullptr, "05", "+12.05"},  // two digits are hundredths
      {"12.50", "12", "50", nullptr, "50", "+12.50"},
      {"-0.25", "-0", "25", nullptr, nullptr, "-00.25"},
      {"3", "3", "0", nullptr, nullptr, "+3.00"},
      {"-4.75", "-4", "75", nullptr, nullptr, "-4.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new window for each case keeps the list of commits empty at the start, so the size check
    // below counts this entry alone.
    Window w(XTextControl::kFloatType, c.title);
    auto* e = w.open();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowNibName(), "XTextControlFloatEditorWindowController");
    EXPECT_EQ(e->text1()->text(), c.opens1);
    EXPECT_EQ(e->text2()->text(), c.opens2);
    if (c.typed1) Window::retype(e->text1(), c.typed1);
    if (c.typed2) Window::retype(e->text2(), c.typed2);
    // Return is pressed in the second part even where only the first was edited; it commits both
    // parts together.
    QTest::keyClick(e->text2(), Qt::Key_Return);
    ASSERT_EQ(w.owner.done.size(), 1u);
    EXPECT_EQ(w.owner.done[0], c.committed);
  }
}

// Tab pads and limits the parts in place: 5 becomes 05, 75 minutes become 59 and 1500 milliseconds
// become 999. Nothing is committed until Return, which limits again, so 120 hours become 99.
TEST(XTextControl, TimeEntryIsLimitedOnTabAndOnCommit) {
  Window w(XTextControl::kTimeType, "00:01:02:003");
  auto* e = w.open();
  ASSERT_TRUE(e);
  EXPECT_EQ(fields(e), QStringList({"00", "01", "02", "003"}));
  Window::retype(e->text1(), "5");
  Window::retype(e->text2(), "75");
  Window::retype(e->text4(), "1500");
  QTest::keyClick(e->text1(), Qt::Key_Tab);  // limits, keeps the editor open
  ASSERT_TRUE(w.field->isEditorOpen());
  EXPECT_EQ(fields(e), QStringList({"05", "59", "02", "999"}));
  EXPECT_TRUE(w.owner.done.empty());
  Window::retype(e->text1(), "120");
  QTest::keyClick(e->text1(), Qt::Key_Return);
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "99:59:02:999");

  // An owner may hold hours lower; negatives become the lower bound.
  w.field->setMaxTimeHours(2);
  e = w.open();
  Window::retype(e->text1(), "7");
  Window::retype(e->text3(), "-4");
  QTest::keyClick(e->text1(), Qt::Key_Return);
  EXPECT_EQ(w.owner.done.back(), "02:59:00:999");
}

TEST(XTextControl, AWholeTimeTypedIntoOnePartFillsTheParts) {
  struct Case {
    int64_t type;
    const char* typed;
    const char* committed;
  };
  // Parts are matched from the right, so 2:30:250 means 2 minutes, 30 seconds and 250 milliseconds
  // with the hours at zero. A part that is too large is cut and not carried over: 75 seconds
  // become 59, not 1 minute 15. The CD type commits its last part with three digits, so 74 turns
  // into 074.
  const Case cases[] = {
      {XTextControl::kTimeType, "00:00:03:000", "00:00:03:000"},
      {XTextControl::kTimeType, "01:02:03:004", "01:02:03:004"},
      {XTextControl::kTimeType, "2:30:250", "00:02:30:250"},  // the last part is the milliseconds
      {XTextControl::kTimeType, "00:00:75:000", "00:00:59:000"},
      {XTextControl::kCDTimeType, "03:10:74", "03:10:074"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The starting title has four parts for a time and three for a CD time, as the editor expects
    // of each type.
    Window w(c.type, c.type == XTextControl::kTimeType ? "00:00:02:000" : "00:02:00");
    auto* e = w.open();
    ASSERT_TRUE(e);
    // The CD editor hides its first field, so its first usable part is the second one.
    QLineEdit* first = c.type == XTextControl::kTimeType ? e->text1() : e->text2();
    Window::retype(first, c.typed);
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_EQ(w.owner.done.size(), 1u);
    EXPECT_EQ(w.owner.done[0], c.committed);
  }
}

// A time needs four parts. This title has three, so none of its numbers reach the fields.
TEST(XTextControl, TimeTitleOfThreePartsLeavesTheEditorAsDefined) {
  Window w(XTextControl::kTimeType, "01:02:03");
  auto* e = w.open();
  EXPECT_EQ(fields(e), QStringList({"00", "00", "00", "000"}));
}

// Limits apply on commit, not on opening: 74 is shown as it stands and committed as 59. The last
// part stops at 74, so 80 is committed as 074.
TEST(XTextControl, CDTimeEntryUsesTheLastThreeFields) {
  Window w(XTextControl::kCDTimeType, "74:10:05");
  auto* e = w.open();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->windowNibName(), "XTextControlCDFrameEditorWindowController");
  EXPECT_FALSE(e->text1()->isVisible());
  EXPECT_EQ(fields(e).mid(1), QStringList({"74", "10", "05"}));
  Window::retype(e->text4(), "80");
  QTest::keyClick(e->text4(), Qt::Key_Return);
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "59:10:074");
}

// Unlike in a time editor, where Tab just limits the parts, here it commits and the text goes out
// unchanged.
TEST(XTextControl, TabCommitsSimpleTypes) {
  Window w(XTextControl::kTextType, "Intro");
  auto* e = w.open();
  Window::retype(e->text1(), "Verse 1");
  QTest::keyClick(e->text1(), Qt::Key_Tab);
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "Verse 1");
}

TEST(XTextControl, IdleTimerCommitsAndTypingRestartsIt) {
  Window w(XTextControl::kIntegerType, "1");
  EXPECT_EQ(w.field->idleTimeoutMs(), 10000);
  // Set before opening, since the timer is already running once the editor is open.
  w.field->setIdleTimeoutMs(300);
  auto* e = w.open();
  ASSERT_TRUE(w.field->idleTimer()->isActive());
  QTest::qWait(200);
  Window::retype(e->text1(), "42");  // restarts the count
  // Without a restart, at most 100 of the 300 milliseconds would be left after the wait of 200.
  EXPECT_GT(w.field->idleTimer()->remainingTime(), 200);
  QTest::qWait(150);
  // At least 350 milliseconds have passed since opening, more than the timeout, so the editor is
  // still open only because typing restarted the count.
  EXPECT_TRUE(w.field->isEditorOpen());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.field->isEditorOpen(); }, 2000));
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "+42");
}

TEST(XTextControl, CloseButtonCommitsAndANewPressKeepsWhatWasTyped) {
  Window w(XTextControl::kIntegerType, "1");
  auto* e = w.open();
  Window::retype(e->text1(), "5");
  QTest::mouseClick(e->closeButton(), Qt::LeftButton);
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "+5");

  // The second press must commit 6 before a new editor opens; otherwise the typed text would be
  // lost without a report.
  e = w.open();
  Window::retype(e->text1(), "6");
  w.open();  // a second press on the field while the editor is still open
  ASSERT_EQ(w.owner.done.size(), 2u);
  EXPECT_EQ(w.owner.done[1], "+6");
  EXPECT_TRUE(w.field->isEditorOpen());
}

TEST(XTextControl, EditorSitsCentredOverTheField) {
  Window w(XTextControl::kFloatType, "1.00");
  auto* e = w.open();
  const QRect editor = e->textControlEditorWindow()->frameGeometry();
  const QPoint fieldCentre = w.field->mapToGlobal(w.field->rect().center());
  // One pixel of tolerance, because the centre of a QRect is a whole pixel and an even width or
  // height has no exact middle.
  EXPECT_LE(std::abs(editor.center().x() - fieldCentre.x()), 1);
  EXPECT_LE(std::abs(editor.center().y() - fieldCentre.y()), 1);
}

// When not editable, a click runs the action and opens no editor. Making the field editable again
// also lifts an earlier disabling.
TEST(XTextControl, UneditableOrDisabledFieldsActAsButtons) {
  Window w(XTextControl::kIntegerType, "3");
  int clicks = 0;
  w.field->setAction([&](XButton*) { ++clicks; });
  w.field->setEditable(false);
  QTest::mouseClick(w.field, Qt::LeftButton);
  EXPECT_FALSE(w.field->isEditorOpen());
  EXPECT_EQ(clicks, 1);
  w.field->setEnabled(false);
  w.field->setEditable(true);  // also enables
  EXPECT_TRUE(w.field->isEnabled());
}

TEST(XTextControl, DelegateThatDoesNotUseTheTitleFillsTheTextField) {
  Window w(XTextControl::kIntegerType, "title");
  // Declared after w, so it is destroyed first and leaves its parent's list of children before the
  // window deletes what remains there.
  QLineEdit shown(&w.window);
  w.field->setTextControlTextField(&shown);
  // The value now goes to the separate text field and the control's own text stays. A string
  // supplied by the owner replaces the value, so +8 appears as 8 dB.
  w.owner.useTitle = false;
  w.field->setStringValue("+8");
  EXPECT_EQ(w.field->text(), "title");
  EXPECT_EQ(shown.text(), "+8");
  w.owner.shown = QStringLiteral("8 dB");
  w.field->setStringValue("+8");
  EXPECT_EQ(shown.text(), "8 dB");
}

TEST(XTextControl, ValuesAreShownInTheTypesTextForm) {
  brevtest::app();
  struct Case {
    int64_t type;
    double value;
    const char* text;
  };
  // Integers are cut toward zero, so -12.9 gives -12, not -13. Times are given in milliseconds:
  // 3723004 is 3600000 + 120000 + 3000 + 4, hence 01:02:03:004. Shown text differs from committed
  // text: 3.14 has no plus sign, and the last part of a CD time has two digits.
  const Case cases[] = {
      {XTextControl::kIntegerType, -12.9, "-12"},     {XTextControl::kFloatType, 3.14159, "3.14"},
      {XTextControl::kTextType, 0.5, "0.50"},         {XTextControl::kTimeType, 3723004, "01:02:03:004"},
      {XTextControl::kCDTimeType, 61000, "01:01:00"},
  };
  for (const Case& c : cases) {
    XTextControl f;
    f.setTextControlType(c.type);
    f.setDoubleValue(c.value);
    EXPECT_EQ(f.title(), c.text) << c.type;
  }
  XTextControl f;
  f.setTextControlType(XTextControl::kTimeType);
  f.setStringValue("00:00:01:500");
  EXPECT_EQ(f.msecsValue(), 1500);
}

// The names depend on both type and size. Size 1 selects the Big names, an unknown size leaves the
// current names alone, and an unknown type falls back to the text editor's name.
TEST(XTextControl, EditorSizePicksTheDefinitions) {
  brevtest::app();
  XNumericTextControl f;
  EXPECT_EQ(f.textControlType(), XTextControl::kFloatType);
  EXPECT_EQ(f.editorNibName(), "XTextControlFloatEditorWindowController");
  f.setTextControlEditorSize(1);
  EXPECT_EQ(f.editorNibName(), "XTextControlBigFloatEditorWindowController");
  EXPECT_EQ(f.intTypeEditorNibName(), "XTextControlBigIntegerEditorWindowController");
  f.setTextControlEditorSize(7);  // unknown sizes keep the names
  EXPECT_EQ(f.textTypeEditorNibName(), "XTextControlBigEditorWindowController");
  f.setTextControlType(42);
  EXPECT_EQ(f.editorNibName(), "XTextControlBigEditorWindowController");
}

TEST(XTextControl, LeavingTheEditorCommitsIt) {
  Window w(XTextControl::kIntegerType, "1");
  auto* e = w.open();
  // A window must be active before it can lose activation, so the test waits for that before it
  // types and moves on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(e->textControlEditorWindow()));
  Window::retype(e->text1(), "33");
  QWidget elsewhere;
  elsewhere.resize(50, 50);
  elsewhere.show();
  elsewhere.activateWindow();
  // Activation is only a request to the window system and takes effect later, hence the wait
  // instead of an immediate check.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.field->isEditorOpen(); }, 2000));
  ASSERT_EQ(w.owner.done.size(), 1u);
  EXPECT_EQ(w.owner.done[0], "+33");
}

/*
 * Runs real modal message boxes unattended: a callback queued before the alert opens finds the
 * box, reads its texts and clicks a button, which ends the run and yields the answer to check. The
 * order matters, because running an alert blocks the test until a button is pressed. Alerts that
 * are only built are checked through their accessors instead. The last test goes through the
 * installed presenter and then puts the former one back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

#include "ControlsTestSupport.h"
#include "core/XAlertPresenter.h"
#include "ui/controls/XAlert.h"

namespace {

// Clicks the alert's button with that title once it is on screen.
void clickWhenShown(const QString& title, QString* informative = nullptr, int* buttons = nullptr) {
  // The lambda copies the title and both pointers, because it runs after this function has
  // returned. The variables behind the pointers must outlive the alert's run.
  brevtest::whenModal([=](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    if (informative) *informative = box->informativeText();
    if (buttons) *buttons = static_cast<int>(box->buttons().size());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == title) QTest::mouseClick(b, Qt::LeftButton);
  });
}

}  // namespace

TEST(XAlert, BuilderTextsAndButtons) {
  brevtest::app();
  struct Case {
    QString explanation;
    OSStatus err;
    // A zero error adds nothing. Any other code follows a blank line, even when the explanation is
    // empty: 1852402768 is 0x6E696C50, the characters n, i, l, P, while -50 is written as a number
    // both times.
    QString info;
  } cases[] = {
      {QString(), 0, ""},
      {"Disk full.", 0, "Disk full."},
      {"Bad.", -50, "Bad.\n\n[ErrorID = -50 '-50' ]"},
      {QString(), kCXErrNilP, "\n\n[ErrorID = 1852402768 ''nilP'' ]"},
  };
  for (const Case& c : cases) {
    auto alert = XAlert::setupAlert("Message", c.explanation, c.err, QString(), QString(), QString());
    EXPECT_EQ(alert->informativeText(), c.info);
    EXPECT_EQ(alert->text(), "Message");
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    ASSERT_EQ(alert->alertButtons().size(), 1u);
    EXPECT_EQ(alert->alertButtons()[0]->text(), "OK");
  }
  auto two = XAlert::setupAlert("m", 0, "Save", "Discard");
  ASSERT_EQ(two->alertButtons().size(), 2u);
  EXPECT_EQ(two->alertButtons()[1]->text(), "Discard");
}

TEST(XAlert, RunningAnswersThePressedButton) {
  brevtest::app();
  struct Case {
    QString press;
    int answer;
  } cases[] = {{"Yes", 1000}, {"No", 1001}, {"Later", 1002}};
  // Answers count up from 1000 in the order the titles are passed, so "No", the second, gives
  // 1001.
  for (const Case& c : cases) {
    clickWhenShown(c.press);
    EXPECT_EQ(XAlert::runAlert("Save?", "It changed.", 0, "Yes", "No", "Later"), c.answer);
  }
  int buttons = 0;
  clickWhenShown("OK", nullptr, &buttons);
  EXPECT_EQ(XAlert::runAlert("Only OK", 0, QString(), QString()), 1000);
  EXPECT_EQ(buttons, 1);
}

TEST(XAlert, OneButtonAlertHasItsOwnErrorSuffix) {
  brevtest::app();
  QString info;
  clickWhenShown("OK", &info);
  XAlert::runAlert("Failed", "Could not read.", -50, QString());
  // This path writes the code once and spaces the brackets differently from the builder's
  // "[ErrorID = -50 '-50' ]", so the two formats can't share one expected string.
  EXPECT_EQ(info, "Could not read.\n\n[ ErrorID= -50 ]");
}

TEST(XAlert, SimpleAlertDoesNotNest) {
  brevtest::app();
  int nestedShown = 0;
  brevtest::whenModal([&](QWidget* w) {
    EXPECT_TRUE(XAlert::isRunningSimpleAlert());
    QWidget* before = QApplication::activeModalWidget();
    XAlert::runAlert("second");  // must return at once, showing nothing
    if (QApplication::activeModalWidget() != before) ++nestedShown;
    auto* box = qobject_cast<QMessageBox*>(w);
    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
  });
  XAlert::runAlert("first");
  EXPECT_EQ(nestedShown, 0);
  EXPECT_FALSE(XAlert::isRunningSimpleAlert());
}

TEST(XAlert, SuppressionBoxIsReadAfterTheRun) {
  brevtest::app();
  auto alert = XAlert::setupAlert("Warn", 0);
  alert->setShowsSuppressionButton(true);
  brevtest::whenModal([](QWidget* w) {
    auto* box = dynamic_cast<XAlertBox*>(w);
    // The box is ticked first, since the click on the alert button ends the run.
    QTest::mouseClick(box->suppressionButton(), Qt::LeftButton);
    QTest::mouseClick(box->alertButtons()[0], Qt::LeftButton);
  });
  EXPECT_EQ(alert->runModal(), 1000);
  EXPECT_TRUE(alert->suppressionButton()->isChecked());
}

TEST(XAlert, ModelAlertsGoThroughTheInstalledPresenter) {
  brevtest::app();
  XAlertPresenter* previous = XAlert::installPresenter();
  ASSERT_EQ(XAlertPresenter::Installed(), XAlert::presenter());
  QString info;
  clickWhenShown("Retry", &info);
  EXPECT_EQ(XAlertPresenter::Installed()->runAlert("Lost", "explained", {"OK", "Retry"}), 1001);
  EXPECT_EQ(info, "explained");
  // The installed presenter is shared by the whole process, so the previous one goes back for
  // later tests.
  XAlertPresenter::Install(previous);
}

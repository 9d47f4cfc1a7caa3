// The replace dialogs offscreen: the options start from the settings and
// then from the last confirmed choice, the project-file choice greys the
// others, the open panel hands the chosen file and options on once its
// accept has returned, the sheet's OK and Cancel answer 1000 and 1001, and
// a cancel confirms nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CDUITestSupport.h"
#include "cd/ui/XAudioCDReplaceByURLCustomGUI.h"
#include "cd/ui/XAudioCDReplaceByURLDialogs.h"
#include "core/XFrameworkManager.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

using cduitest::app;

// The response starts at -1, a value no dialog in these tests answers with (0, 1, 1000 and 1001 do
// occur), so -1 still means the completion has not run.
struct Answer {
  int64_t response = -1;
  std::string path;
  XAudioCDReplaceOptions options;
};

// The completion keeps a reference to the caller's Answer, so that object must outlive the dialog.
// A null URL is recorded as an empty path instead of being dereferenced.
XAudioCDLayoutDialogs::ReplaceCompletion recordInto(Answer& a) {
  return [&a](int64_t response, const Ref<CfURL>& url, const XAudioCDReplaceOptions& o) {
    a.response = response;
    a.path = url ? url->path() : "";
    a.options = o;
  };
}

class ReplaceDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    // The three settings are deliberately not all alike: a view that ignored them and used one
    // default for every box would fail the first checks.
    manager->setAudioCDReplaceKeepLength(false);
    manager->setAudioCDReplaceKeepCDTexts(false);
    manager->setAudioCDReplaceKeepInsertFXs(true);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // The last confirmed choice outlives a single view, so a choice confirmed by one test would
    // otherwise override the settings in the next.
    XAudioCDReplaceByURLCustomGUI::resetLastValues();
    XAudioCDReplaceByURLDialogs::install();
  }
  void TearDown() override {
    // Empties the shared dialog hooks that install() filled, so nothing run after this test
    // reaches these dialogs through them.
    XAudioCDLayoutDialogs::shared() = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XFrameworkManager> manager;
};

TEST_F(ReplaceDialogs, OptionsStartFromTheSettingsThenTheLastConfirmedChoice) {
  {
    XAudioCDReplaceByURLCustomGUI view;
    EXPECT_FALSE(view.keepLength()->isChecked());
    EXPECT_FALSE(view.keepCDTexts()->isChecked());
    EXPECT_TRUE(view.keepInsertFXs()->isChecked());
    EXPECT_TRUE(view.loadAsNewAudioFile()->isChecked());
    view.show();
    QTest::mouseClick(view.replaceProjectAudioFile(), Qt::LeftButton);
    for (QWidget* w : std::initializer_list<QWidget*>{view.keepLength(), view.keepCDTexts(), view.keepInsertFXs(),
                                                      view.bottomBoxText()})
      EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    QTest::mouseClick(view.loadAsNewAudioFile(), Qt::LeftButton);
    EXPECT_TRUE(view.keepLength()->isEnabled());
    EXPECT_TRUE(view.bottomBoxText()->isEnabled());
  }
  // A sheet cancelled with other choices confirms nothing; OK does.
  Answer a;
  auto url = CfURL::fromFilePath("/tmp/some.wav");
  // The first pass cancels and the second confirms, with the same clicks in both. The unchecked
  // keepLength at the start of the second pass is therefore what proves the cancel stored nothing.
  for (int ok = 0; ok < 2; ++ok) {
    XAudioCDLayoutDialogs::shared().replaceByURLSheet(url, recordInto(a));
    XAudioCDReplaceByURLDLG* sheet = XAudioCDReplaceByURLDialogs::sheet();
    ASSERT_TRUE(sheet);
    XAudioCDReplaceByURLCustomGUI* view = sheet->audioCDReplaceGUI();
    EXPECT_FALSE(view->keepLength()->isChecked()) << "started from the settings";
    // These clicks flip both boxes away from the settings: keepLength goes from false to true,
    // keepInsertFXs from true to false.
    QTest::mouseClick(view->keepLength(), Qt::LeftButton);
    QTest::mouseClick(view->keepInsertFXs(), Qt::LeftButton);
    if (ok == 1) {
      sheet->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/replace-sheet.png");
    }
    auto* buttons = sheet->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    // A cancel also calls the completion and still passes the URL on, so a receiver has to go by
    // the response and not by whether a path came.
    EXPECT_EQ(a.response, ok ? 1000 : 1001);
    EXPECT_EQ(a.path, "/tmp/some.wav");
    // Gives events posted while the sheet closed a turn before the next pass asks for a sheet
    // again.
    QApplication::processEvents();
  }
  // The Answer is overwritten in each pass, so it now holds what OK handed over.
  EXPECT_TRUE(a.options.keepLength);
  EXPECT_FALSE(a.options.keepInsertFXs);
  XAudioCDReplaceByURLCustomGUI next;
  EXPECT_TRUE(next.keepLength()->isChecked()) << "the confirmed choice";
  EXPECT_FALSE(next.keepInsertFXs()->isChecked());
}

TEST_F(ReplaceDialogs, ThePanelHandsTheChosenFileAndOptionsOn) {
  brevtest::TempDir dir;
  const std::string file = dir.file("new.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 '" + file + "' synth 0.2 sine 440 2>/dev/null"));
  Answer a;
  XAudioCDLayoutDialogs::shared().replaceByFilePanel("Choose the Audio File:", recordInto(a));
  QFileDialog* panel = XAudioCDReplaceByURLDialogs::openPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->windowTitle(), "Choose the Audio File:");
  XAudioCDReplaceByURLCustomGUI* view = XAudioCDReplaceByURLDialogs::audioCDReplaceByURLCustomGUI();
  ASSERT_TRUE(view);
  EXPECT_TRUE(panel->isAncestorOf(view)) << "the options view sits in the panel";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  QTest::mouseClick(view->replaceProjectAudioFile(), Qt::LeftButton);
  panel->setDirectory(QString::fromStdString(dir.path()));
  panel->selectFile(QString::fromStdString(file));
  panel->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/replace-panel.png");
  QPushButton* open = nullptr;
  // The button is looked up by its role, which keeps the test independent of its caption.
  for (QAbstractButton* b : panel->findChild<QDialogButtonBox*>()->buttons())
    if (panel->findChild<QDialogButtonBox*>()->buttonRole(b) == QDialogButtonBox::AcceptRole)
      open = qobject_cast<QPushButton*>(b);
  ASSERT_TRUE(open);
  // The answer comes once the panel's accept has returned (what it starts may
  // turn the event loop); the panel goes after it.
  auto untilGone = [](QFileDialog* d) {
    // The QPointer turns null when the panel is destroyed. Up to 500 waits of 10 ms give it about
    // five seconds, and each wait runs the event loop that the late answer needs.
    QPointer<QFileDialog> p(d);
    for (int i = 0; i < 500 && p; ++i) QTest::qWait(10);
    return !p;
  };
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_EQ(a.response, -1) << "not inside the accept";
  EXPECT_TRUE(untilGone(panel));
  // The panel answers 1 for a chosen file and 0 for a cancel, unlike the sheet's 1000 and 1001.
  EXPECT_EQ(a.response, 1);
  EXPECT_EQ(a.path, file);
  EXPECT_TRUE(a.options.replaceProjectAudioFile);

  // A fresh Answer is needed here: its path is empty from the start, so only the change from -1 to
  // 0 shows that the cancel reached the completion.
  Answer cancelled;
  XAudioCDLayoutDialogs::shared().replaceByFilePanel("Choose the Audio File:", recordInto(cancelled));
  panel = XAudioCDReplaceByURLDialogs::openPanel();
  ASSERT_TRUE(panel);
  QTest::mouseClick(panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_TRUE(untilGone(panel));
  EXPECT_EQ(cancelled.response, 0);
  EXPECT_TRUE(cancelled.path.empty());
}

}  // namespace

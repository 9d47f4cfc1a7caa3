// The burn dialog as a person uses it, run modally by the burner's burn
// entry over the scripted disc recording service.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/ScriptedDiscRecording.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/gui/XAudioCDBurnerDLG.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

using brevtest::ScriptedDiscRecording;

namespace {

QApplication& app() { return brevtest::testApplication("burn-dialog-test"); }

// Reads the entries in the order shown, so a comparison checks order as well as content.
QStringList items(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Wires the real dialog to the burner while the disc service and the alerts are scripted. Both
// scripted members install themselves before SetUp and step back after TearDown, so the whole test
// runs over them.
struct BurnDialog : ::testing::Test {
  void SetUp() override {
    app();
    // Makes the burner build this dialog class; the cast in run() relies on it.
    XAudioCDBurnerDLG::install();
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDWriteCDTexts(true);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    const std::string path = dir.file("disc.raw");
    { std::ofstream create(path); }
    // Stretches the empty file to 12,000,000 bytes that read as zeros, without writing them out.
    std::filesystem::resize_file(path, 3000000 * 4);
    url = CfURL::fromFilePath(path);
    record = makeRef<XAudioCDTextRecord>();
    tracks = {makeRef<XAudioCDTrack>(88200, 88200), makeRef<XAudioCDTrack>(1000000, 44100),
              makeRef<XAudioCDTrack>(2000000, 0)};
  }
  void TearDown() override {
    XAudioCDBurnerDialog::setFactory(nullptr);
    // The default manager and the dialog factory are global, so both are cleared lest the next
    // test inherit them.
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Runs the burn entry; `person` acts once the dialog is up.
  bool run(std::function<void(XAudioCDBurnerDLG&)> person) {
    auto burner = makeRef<XAudioCDBurner>();
    // burn() blocks in the dialog's own event loop, so the person has to be queued beforehand; the
    // timer fires once that loop runs. Capturing locals by reference works because they outlive
    // the blocking call. A failed ASSERT leaves just this lambda, and the guard then has to end
    // the dialog.
    QTimer::singleShot(0, [&] {
      auto* dlg = static_cast<XAudioCDBurnerDLG*>(burner->audioCDBurnerDLG());
      ASSERT_TRUE(dlg && dlg->window()->isVisible());
      person(*dlg);
    });
    // Whatever happens above, the run ends.
    QTimer guard;
    // After 20 seconds the dialog is stopped from outside, so a script that never closes it cannot
    // hang the test run.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (auto* dlg = burner->audioCDBurnerDLG()) dlg->stopModal();
    });
    guard.start(20000);
    return burner->burn(url.get(), record.get(), &tracks, nullptr, nullptr);
  }
  // The name carries the extension, which picks the image format. A picture that cannot be saved
  // fails the test.
  void shot(QWidget* w, const char* name) {
    EXPECT_TRUE(w->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/") + name));
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<CfURL> url;
  Ref<XAudioCDTextRecord> record;
  std::vector<Ref<XAudioCDTrack>> tracks;
  ScriptedDiscRecording service;
  brevtest::RecordedAlerts alerts;
};

}  // namespace

TEST_F(BurnDialog, NoWriterShowsOnlyCancel) {
  const bool answer = run([&](XAudioCDBurnerDLG& d) {
    EXPECT_EQ(d.deviceCntrlPopUp()->count(), 0);
    // With no writer there are no speeds to offer, and the list holds a dash as its one entry.
    EXPECT_EQ(items(d.speedCntrlPopUp()), QStringList{"-"});
    EXPECT_EQ(d.mainText()->text(), "No CD-Writer devices found.");
    EXPECT_EQ(d.progressText()->text(), "");
    // What a screen reader reads of the status line is its text.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(d.mainText());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), "No CD-Writer devices found.");
    EXPECT_EQ(status->text(QAccessible::Description), "Status");
    EXPECT_FALSE(d.burnButton()->isEnabled());
    EXPECT_FALSE(d.ejectButton()->isEnabled());
    EXPECT_TRUE(d.cancelButton()->isEnabled());
    shot(d.window(), "burn-dialog-no-writer.png");
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
  });
  // Closing without having burned anything still counts as success.
  EXPECT_TRUE(answer);
}

// Writer and speed picked, a blank disc enables Burn, the progress follows,
// Abort asks and the dialog stays, Done ejects, a second disc is burned,
// Cancel ends the entry.
TEST_F(BurnDialog, PersonBurnsTwoDiscs) {
  service.attach("Writer A");
  auto b = service.attach("Writer B");
  const bool answer = run([&](XAudioCDBurnerDLG& d) {
    EXPECT_EQ(items(d.deviceCntrlPopUp()), (QStringList{"Writer A", "Writer B"}));
    EXPECT_EQ(d.deviceCntrlPopUp()->currentIndex(), 0);
    EXPECT_EQ(d.mainText()->text(), "Please insert a blank disc.");
    EXPECT_FALSE(d.burnButton()->isEnabled());
    d.deviceCntrlPopUp()->setFocus();
    // The arrow key picks the next entry without opening the list, and the burner must follow to
    // the same writer.
    QTest::keyClick(d.deviceCntrlPopUp(), Qt::Key_Down);
    EXPECT_EQ(d.audioCDBurner()->currentDevice(), b);
    EXPECT_EQ(d.deviceCntrlPopUp()->currentIndex(), 1);

    // This changes just the scripted state; the dialog learns of the disc at the poll that
    // follows.
    service.insert(b, true);
    ScriptedDiscRecording::poll();
    EXPECT_EQ(d.mainText()->text(), "Ready.");
    EXPECT_TRUE(d.burnButton()->isEnabled());
    EXPECT_EQ(items(d.speedCntrlPopUp()), (QStringList{"8x", "16x", "32x"}));
    EXPECT_EQ(d.speedCntrlPopUp()->currentText(), "8x");
    d.speedCntrlPopUp()->setFocus();
    QTest::keyClick(d.speedCntrlPopUp(), Qt::Key_Down);
    // The first speed, 8x, was preselected, so one step down gives 16.
    EXPECT_EQ(d.audioCDBurner()->currentBurningSpeedCDXValue(), 16);

    for (int disc = 1; disc <= 2; ++disc) {
      SCOPED_TRACE(disc);
      // The first disc was ejected when it was done, so the second round needs a new blank one.
      // The speed picked earlier must survive the change of disc.
      if (disc == 2) {
        service.insert(b, true);
        ScriptedDiscRecording::poll();
        EXPECT_EQ(d.speedCntrlPopUp()->currentText(), "16x");
      }
      QTest::mouseClick(d.burnButton(), Qt::LeftButton);
      EXPECT_EQ(d.mainText()->text(), "Burning...");
      EXPECT_EQ(d.cancelButton()->text(), "Abort");
      EXPECT_FALSE(d.burnButton()->isEnabled());
      EXPECT_FALSE(d.deviceCntrlPopUp()->isEnabled());
      // Half way through track 1 of 3. The poll inside setBurnStatus updates the dialog before the
      // checks below.
      service.setBurnStatus({DRStatusState::TrackWrite, 0.5f, 1, 3, {}});
      EXPECT_EQ(d.progressText()->text(), "Writing Track 01 of 03");
      EXPECT_EQ(d.progressBar()->value(), d.progressBar()->maximum() / 2);
      if (disc == 1) {
        shot(d.window(), "burn-dialog-burning.png");
        // The second button declines the abort, so the burn goes on and the button keeps its Abort
        // label. The answer has to be queued before the click, because the alert is answered
        // during it.
        alerts.answers = {kAlertSecondButtonReturn};
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(alerts.saw("Do you really want to abort CD-ROM burning?"));
        EXPECT_TRUE(d.window()->isVisible());
        EXPECT_EQ(d.cancelButton()->text(), "Abort");
      }
      // Done ejects the disc, which empties the scripted writer; that is why the dialog asks for a
      // blank disc again instead of showing Ready.
      service.setBurnStatus({DRStatusState::Done, 1, 3, 3, {}});
      EXPECT_EQ(d.mainText()->text(), "Please insert a blank disc.");
      EXPECT_EQ(d.cancelButton()->text(), "Cancel");
      EXPECT_TRUE(d.window()->isVisible());
    }
    EXPECT_EQ(service.plans.size(), 2u);
    EXPECT_GE(service.count("eject Writer B"), 2u);
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(answer);
  // Exclusive access is given up last, after any eject.
  EXPECT_EQ(service.calls.back(), "release Writer B");
}

TEST_F(BurnDialog, AbortEndsTheBurnButNotTheDialog) {
  auto a = service.attach("Writer A");
  const bool answer = run([&](XAudioCDBurnerDLG& d) {
    service.insert(a, true);
    ScriptedDiscRecording::poll();
    QTest::mouseClick(d.burnButton(), Qt::LeftButton);
    // The first button confirms the abort. It reaches the service once, and the dialog falls back
    // to its idle state with a Cancel button.
    alerts.answers = {kAlertFirstButtonReturn};
    QTest::keyClick(d.window(), Qt::Key_Escape);  // as the Abort button
    EXPECT_EQ(service.count("abort"), 1u);
    EXPECT_TRUE(d.window()->isVisible());
    EXPECT_EQ(d.cancelButton()->text(), "Cancel");
    // The same button now closes the dialog, since no burn is running.
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
  });
  // An entry whose one burn was aborted answers false, where cancelling without a burn answers
  // true.
  EXPECT_FALSE(answer);
}

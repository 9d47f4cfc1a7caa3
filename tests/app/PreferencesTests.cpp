// The preferences window driven as a person would: pages, OK and cancel,
// MP3 defaults, colours and the audio-CD checks.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "app/XKeyboardManager.h"
#include "app/XPreferencesDLG.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XColor.h"
#include "core/XForwardedSettings.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Each test begins with the registered defaults, no settings file and a new manager, so a value
// one test stores cannot reach the next. The tests act through run, which ends in a real button
// click.
struct PreferencesTest : ::testing::Test {
  Ref<XFrameworkManager> manager;
  // The pages' alerts collect here and the list grows over a whole test, so checks compare its
  // size before and after an action or read the last entry.
  brevtest::RecordingAlertPresenter alerts;

  void SetUp() override {
    // Qt widgets can exist only once there is an application object, so this comes before
    // everything else.
    brevtest::shellApp();
    XForwardedSettings::resetForTesting();
    Ref<CfDictionary> registered = CfDictionary::make(true);
    XFrameworkManager::registerDefaultSettings(*registered);
    UserDefaults& ud = UserDefaults::standard();
    ud.registerDefaults(*registered);
    std::error_code ec;
    // The error_code overload does not throw, so a removal that fails cannot abort the set-up, and
    // a file that is not there is no error at all.
    std::filesystem::remove(ud.filePath(), ec);
    ud.reloadForTesting();
    // Made after the file is gone and the store reloaded, because a new manager takes its settings
    // from the store.
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // The last page is static and outlives each window; without this reset the first test could
    // open on a page left by another.
    XPreferencesDLG::setLastTabIndex(0);
  }
  void TearDown() override {
    // The default manager is global, so it is cleared here and not left set to this test's
    // manager.
    XFrameworkManager::setDefaultXFrameworkManager(nullptr);
    std::error_code ec;
    std::filesystem::remove(UserDefaults::standard().filePath(), ec);
    UserDefaults::standard().reloadForTesting();
  }

  // Opens the window on that page, lets the person act, then presses the button.
  static void run(int64_t viewID, const std::function<void(XPreferencesDLG&)>& act, const char* button) {
    // runXPreferencesDLG blocks until a button closes the window, so the action is queued
    // beforehand. The zero timer fires inside the modal loop, and the captured references hold
    // because run stays on the stack meanwhile.
    QTimer::singleShot(0, [&] {
      auto* dlg = dynamic_cast<XPreferencesDLG*>(QApplication::activeModalWidget());
      // ASSERT_TRUE returns from the lambda only, so without the dialog neither act nor the click
      // is carried out.
      ASSERT_TRUE(dlg);
      act(*dlg);
      QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    // OK and cancel both return 0, so a test tells them apart by what the manager holds
    // afterwards.
    EXPECT_EQ(XPreferencesDLG::runXPreferencesDLG(viewID), 0);
  }
};

TEST_F(PreferencesTest, TheWindowOpensOnTheAskedOrTheLastShownPage) {
  int shown = -1;
  auto seeAndChoose = [&](int choose) {
    return [&shown, choose](XPreferencesDLG& d) {
      // Read before any page change, so this is the page the window opened on; a negative choose
      // leaves that page alone.
      shown = d.subViewTabController()->currentIndex();
      if (choose >= 0) d.subViewTabController()->setCurrentIndex(choose);
    };
  };
  // -1 asks for the last shown page. Page 2 is chosen and then cancelled, yet the next window
  // opens on 2: cancel does not undo the remembered page.
  run(-1, seeAndChoose(2), "cancelButton");
  EXPECT_EQ(shown, 0);  // the first time: General
  run(-1, seeAndChoose(-1), "okButton");
  EXPECT_EQ(shown, 2);
  run(XPreferencesDLG::audioOptionsViewID, seeAndChoose(-1), "cancelButton");
  EXPECT_EQ(shown, 3);
  // Page 3 was shown last, so the 0 expected here means that an ID without a page opens the first
  // page and not the remembered one.
  run(9, seeAndChoose(-1), "cancelButton");
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(XKeyboardManager::trasportBarKeysDisabled());
}

TEST_F(PreferencesTest, CancelRestoresTheStoredSettingsAndOKStoresThem) {
  // Read and not assumed, so the test holds whichever way the default is set.
  bool before = manager->restoreLastProject();
  int announced = 0;
  uint64_t obs = NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerDefaultRestoreLastProject,
                                                                 nullptr, [&](const Notification&) { ++announced; });
  bool liveInside = before;
  run(
      -1,
      [&](XPreferencesDLG& d) {
        d.findChild<QCheckBox*>("restoreLastProject")->click();
        // The manager already shows the new value while the window is open, so cancel has
        // something to undo.
        liveInside = manager->restoreLastProject();
      },
      "cancelButton");
  EXPECT_EQ(liveInside, !before);
  EXPECT_EQ(manager->restoreLastProject(), before);
  EXPECT_GE(announced, 2);  // changed, then restored

  run(
      -1, [&](XPreferencesDLG& d) { d.findChild<QCheckBox*>("restoreLastProject")->click(); }, "okButton");
  EXPECT_EQ(manager->restoreLastProject(), !before);
  // A second manager reads the settings afresh, which separates a value that was stored from one
  // merely held in memory.
  Ref<XFrameworkManager> reread = makeRef<XFrameworkManager>();
  EXPECT_EQ(reread->restoreLastProject(), !before);
  // The observer writes to a local counter, so it has to go before the test returns.
  NotificationCenter::defaultCenter().removeObserver(obs);
}

TEST_F(PreferencesTest, TheMp3PopupsMapTheEncoderDefaults) {
  manager->setLameDefaultVBRType(4);
  manager->setLameDefaultVBRQuality(6);
  manager->setLameDefaultMPEGMode(3);
  manager->setLameDefaultBitRate(192);
  manager->setLameDefaultEngineQuality(5);
  int type = -1, quality = -1, mode = -1, rate = -1, engine = -1;
  run(
      XPreferencesDLG::audioEditorViewID,
      [&](XPreferencesDLG& d) {
        type = d.findChild<QComboBox*>("mp3TypeCntrl")->currentIndex();
        quality = d.findChild<QComboBox*>("mp3VBRQuality")->currentIndex();
        mode = d.findChild<QComboBox*>("mp3MonoStereo")->currentIndex();
        rate = d.findChild<QComboBox*>("mp3BitRate")->currentIndex();
        engine = d.findChild<QComboBox*>("mp3EngineQuality")->currentIndex();
        d.findChild<QComboBox*>("mp3MonoStereo")->setCurrentIndex(0);
      },
      "okButton");
  // Type 4 shows as row 1, mode 3 as row 1 and rate 192 as row 12, so these pop-ups translate
  // between value and row. The two qualities, 6 and 5, are their own row numbers.
  EXPECT_EQ(std::vector<int>({type, quality, mode, rate, engine}), std::vector<int>({1, 6, 1, 12, 5}));
  EXPECT_EQ(manager->lameDefaultMPEGMode(), 4);  // stereo stores "chosen by the encoder"
  // The rate pop-up was not touched, so OK has to write back the value it was opened with.
  EXPECT_EQ(manager->lameDefaultBitRate(), 192);

  // A rate the list lacks keeps the pop-up's own selection, and OK stores that.
  manager->setLameDefaultBitRate(100);
  run(
      XPreferencesDLG::audioEditorViewID, [](XPreferencesDLG&) {}, "okButton");
  EXPECT_EQ(manager->lameDefaultBitRate(), 128);

  run(
      XPreferencesDLG::audioEditorViewID,
      [](XPreferencesDLG& d) { d.findChild<QPushButton*>("mp3SetDefaults")->click(); }, "okButton");
  // Mode 4 and rate 128 were already in place from the steps above. The button's effect shows in
  // the type (4 to 0), the VBR quality (6 to 4) and the engine quality (5 to 2).
  EXPECT_EQ(
      std::vector<int>({manager->lameDefaultVBRType(), manager->lameDefaultVBRQuality(), manager->lameDefaultMPEGMode(),
                        manager->lameDefaultBitRate(), manager->lameDefaultEngineQuality()}),
      std::vector<int>({0, 4, 4, 128, 2}));
}

TEST_F(PreferencesTest, AColourChangeIsSavedAtOnceAndSurvivesACancel) {
  run(
      XPreferencesDLG::audioEditorViewID, [](XPreferencesDLG& d) { d.changeWaveformColor(QColor(255, 0, 0)); },
      "cancelButton");
  // Unlike the check box in the cancel test, a colour is not rolled back. Components run from 0 to
  // 1, so 255 reads as 1.0.
  EXPECT_DOUBLE_EQ(manager->waveformColor()->red(), 1.0);
  EXPECT_DOUBLE_EQ(manager->waveformColor()->green(), 0.0);
  run(
      XPreferencesDLG::audioEditorViewID,
      [](XPreferencesDLG& d) { d.findChild<QPushButton*>("setDefaultColors")->click(); }, "cancelButton");
  EXPECT_DOUBLE_EQ(manager->waveformColor()->red(), XFrameworkManager::factoryWaveformColor()->red());
  EXPECT_DOUBLE_EQ(manager->waveformColor()->green(), XFrameworkManager::factoryWaveformColor()->green());
}

TEST_F(PreferencesTest, TheAudioCDPageChecksCodesAndLengths) {
  run(
      XPreferencesDLG::audioCDViewID,
      [&](XPreferencesDLG& d) {
        auto* ean = d.findChild<QLineEdit*>("audioCDEanUpcCode");
        auto* eanWarning = d.findChild<QLabel*>("audioCDEanUpcCodeWarning");
        // The lengths bracket the accepted range on both sides: 11 fails, 12 and 13 pass, 14
        // fails. A letter fails even at length 12, and empty text counts as valid.
        const std::pair<const char*, bool> eans[] = {{"123456789012", true},  {"1234567890123", true},
                                                     {"12345678901", false},  {"12345678901234", false},
                                                     {"12345678901a", false}, {"", true}};
        for (auto [text, valid] : eans) {
          size_t before = alerts.alerts.size();
          ean->clear();
          QTest::keyClicks(ean, text);
          // keyClicks sends neither Enter nor a focus change, so the field's action is called
          // directly.
          d.audioCDEanUpcCode();
          EXPECT_EQ(eanWarning->isVisibleTo(&d), !valid) << text;
          EXPECT_EQ(alerts.alerts.size(), before + (valid ? 0 : 1)) << text;
        }
        // The last table entry is valid and adds no alert, so the last one here belongs to the
        // code ending in a letter.
        EXPECT_EQ(alerts.alerts.back().message, "WARNING: invalid EAN/UPC code format.");
        {
          // Twelve Arabic-Indic digits are digits, but not ones a disc can hold.
          ean->setText(
              QString::fromUtf8("\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8"
                                "\xD9\xA9\xD9\xA0\xD9\xA1\xD9\xA2"));
          const size_t shown = alerts.alerts.size();
          d.audioCDEanUpcCode();
          // The length of 12 would pass, so it is the kind of digit that gets the text refused.
          EXPECT_TRUE(eanWarning->isVisibleTo(&d));
          EXPECT_EQ(alerts.alerts.size(), shown + 1);
        }
        // One space: valid in the page's check, malformed in the field's own action.
        ean->setText(" ");
        d.checkWarnings();
        // The block above left the warning showing, so a hidden label means that checkWarnings
        // took it down.
        EXPECT_FALSE(eanWarning->isVisibleTo(&d));
        EXPECT_FALSE(d.checkCDEanUpcCode(" ", false));
        auto* isrc = d.findChild<QLineEdit*>("cdTrackIsrcCode");
        isrc->setText(" ");
        size_t before = alerts.alerts.size();
        d.cdTrackIsrcCode();
        // A single space raises no alert as an ISRC, though the check above refuses it as an
        // EAN/UPC code.
        EXPECT_EQ(alerts.alerts.size(), before);
        // Without its hyphens this code has twelve characters; the hyphenated form is refused.
        isrc->setText("US-RC1-76-07839");
        d.cdTrackIsrcCode();
        EXPECT_EQ(alerts.alerts.back().message, "WARNING: invalid ISRC code format.");

        auto* performer = d.findChild<QLineEdit*>("cdTextPerformer");
        auto* composer = d.findChild<QLineEdit*>("cdTextComposer");
        auto* message = d.findChild<QLabel*>("cdTextLengthWarningMessage");
        // 32 characters are still accepted and the 33rd brings up both the field's own mark and
        // the shared message.
        QTest::keyClicks(performer, QString(32, 'p'));
        EXPECT_FALSE(message->isVisibleTo(&d));
        QTest::keyClicks(performer, "p");
        EXPECT_TRUE(d.findChild<QLabel*>("cdTextPerformerWarning")->isVisibleTo(&d));
        EXPECT_TRUE(message->isVisibleTo(&d));
        // Two fields are now too long. Backspace brings the performer from 33 to 32, which clears
        // its mark, but the shared message has to stay while the other field exceeds the limit.
        QTest::keyClicks(composer, QString(40, 'c'));
        QTest::keyClick(performer, Qt::Key_Backspace);
        EXPECT_FALSE(d.findChild<QLabel*>("cdTextPerformerWarning")->isVisibleTo(&d));
        EXPECT_TRUE(message->isVisibleTo(&d));  // the composer is still too long
        // The ID3 fields have a lower limit and a message of their own: 31 characters are too many
        // here, while the performer may have 32.
        QTest::keyClicks(d.findChild<QLineEdit*>("id3Album"), QString(31, 'a'));
        EXPECT_TRUE(d.findChild<QLabel*>("id3LengthWarningMessage")->isVisibleTo(&d));
      },
      "cancelButton");
}

TEST_F(PreferencesTest, GenreYearAndThePauseOptions) {
  manager->setAudioCDGenre(0);
  manager->setAudioCDPauseModeToAUTO(true);
  // Stored as well as set, so the live and the stored settings agree when the window opens.
  manager->saveDefaultSettings();
  QString genreShown;
  run(
      XPreferencesDLG::audioCDViewID,
      [&](XPreferencesDLG& d) {
        auto* genre = d.findChild<QComboBox*>("cdTextGenrePopup");
        genreShown = genre->currentText();
        genre->setCurrentIndex(27);
        // setCurrentIndex does not emit activated as a person's choice does, so the action is
        // called directly.
        d.cdTextGenrePopup(27);
        auto* year = d.findChild<QLineEdit*>("id3Year");
        year->setText("-5");
        d.id3Year();
        // A negative year must read back as 0, not as -5.
        EXPECT_EQ(manager->audioCDID3Year(), 0);
        year->setText("2024");
        d.id3Year();

        auto* lock = d.findChild<QCheckBox*>("cdTrackPauseLengthLocked");
        auto* autoMode = d.findChild<QCheckBox*>("cdTrackPauseModeToAUTO");
        // In AUTO mode the lock is refused: the click ticks the box, and the page has to untick
        // it, leave the setting off and raise the alert.
        lock->click();
        EXPECT_FALSE(lock->isChecked());
        EXPECT_FALSE(manager->audioCDPauseLengthLocked());
        EXPECT_EQ(alerts.alerts.back().informativeText,
                  "Turn OFF the CD-Track Pause to AUTO mode option before to turn ON the Pause Length LOCK.");
        // With AUTO off first, the same click on the lock is accepted.
        autoMode->click();
        lock->click();
        EXPECT_TRUE(manager->audioCDPauseLengthLocked());
        EXPECT_FALSE(manager->audioCDPauseModeToAUTO());
      },
      "okButton");
  EXPECT_EQ(genreShown, "Other");
  // Row 27 is stored as code 28, so row and code are different numbers.
  EXPECT_EQ(manager->audioCDGenre(), 28);
  EXPECT_EQ(manager->audioCDID3Year(), 2024);
  // The refused lock is the one alert of the whole test; the negative year and the accepted lock
  // raise none.
  EXPECT_EQ(alerts.alerts.size(), 1u);
}

}  // namespace

// The DDP export options view driven offscreen as a person would: the first
// states from the settings, the encoding pair, the title typed or set
// before the view is shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestApplication.h"

namespace {

using View = XAudioCD_DDPExportCustomSettings;

QApplication& app() { return brevtest::testApplication("brev_ddp_gui_tests"); }

// Gives each test a fresh settings object over the registered defaults, so a setting switched off
// in one test does not reach the next.
struct DDPExportSettingsView : ::testing::Test {
  void SetUp() override {
    app();
    // The registered defaults, as the program registers them at start.
    Ref<CfDictionary> defaults = CfDictionary::make(true);
    // Registered before the manager is made, so that it finds them in place. The views take their
    // first state from the default manager, which must therefore be set before a view is built.
    XFrameworkManager::registerDefaultSettings(*defaults);
    UserDefaults::standard().registerDefaults(*defaults);
    settings = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(settings);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  // Where a person clicks a check box: on its box, not in the empty width
  // the layout gives it.
  static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
  // Waits until the window is really on screen, as clicks and key presses need. A failed ASSERT
  // here ends this helper, not the calling test.
  static void show(View& v) {
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  }
  Ref<XFrameworkManager> settings;
};

}  // namespace

TEST_F(DDPExportSettingsView, DefaultsThenTheSecondEncodingAndANewViewStartingAgain) {
  {
    View v;
    show(v);
    EXPECT_TRUE(v.ISOLatinEncoder()->isChecked());
    EXPECT_FALSE(v.MacRomanEncoder()->isChecked());
    EXPECT_TRUE(v.applyDitherButton()->isChecked());
    EXPECT_TRUE(v.writeCDTextsButton()->isChecked());
    EXPECT_EQ(v.folderTitleField()->text(), "Untitled DDP");
    EXPECT_EQ(v.folderTitleString(), "Untitled DDP");
    EXPECT_EQ(v.stringEncoderID(), 5);
    // Gives pending layout and paint events time to run before the picture is taken.
    QTest::qWait(50);
    EXPECT_TRUE(v.grab().save(BREV_TEST_OUTPUT_DIR "/ddp-export-settings.png"));

    // The two encodings exclude each other: checking one clears the other, and the ID moves from 5
    // to 30.
    click(v.MacRomanEncoder());
    EXPECT_TRUE(v.MacRomanEncoder()->isChecked());
    EXPECT_FALSE(v.ISOLatinEncoder()->isChecked());
    EXPECT_EQ(v.stringEncoderID(), 30);
    // Both boxes start out checked, so a single click turns each off.
    click(v.applyDitherButton());
    click(v.createFolderButton());
    EXPECT_FALSE(v.applyDither());
    EXPECT_FALSE(v.createFolder());
    EXPECT_TRUE(v.writeCDTexts());
  }
  // The first view is gone by now, and a new one starts from the settings again, not from what was
  // clicked.
  View next;
  show(next);
  EXPECT_EQ(next.stringEncoderID(), 5);
  EXPECT_TRUE(next.ISOLatinEncoder()->isChecked());
  EXPECT_TRUE(next.applyDither()) << "the view writes nothing back to the settings";
  EXPECT_TRUE(settings->audioCDApplyDither());
}

TEST_F(DDPExportSettingsView, CheckBoxesFollowTheirSettingsOff) {
  // Changed before the view is built, because they supply its first state.
  settings->setAudioCDWriteCDTexts(false);
  settings->setAudioCDApplyDither(false);
  View v;
  show(v);
  EXPECT_FALSE(v.writeCDTextsButton()->isChecked());
  EXPECT_FALSE(v.writeCDTexts());
  EXPECT_FALSE(v.applyDither());
  // The setting decides just the starting state; the box can still be turned on.
  click(v.writeCDTextsButton());
  EXPECT_TRUE(v.writeCDTexts());
}

TEST_F(DDPExportSettingsView, TitleTypedOrSetBeforeShowing) {
  View typed;
  show(typed);
  QLineEdit* field = typed.folderTitleField();
  QTest::mouseDClick(field, Qt::LeftButton);
  // Selecting the whole text makes the typing replace the old title instead of adding to it.
  field->selectAll();
  QTest::keyClicks(field, "Master 2026");
  EXPECT_EQ(typed.folderTitleString(), "Untitled DDP") << "taken when the edit ends";
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(typed.folderTitleString(), "Master 2026");

  View preset;
  // Set before the view is shown; showing must not put the default title back over it.
  preset.setFolderTitleString("Pressing Run");
  show(preset);
  EXPECT_EQ(preset.folderTitleField()->text(), "Pressing Run");
  EXPECT_EQ(preset.folderTitleString(), "Pressing Run");
}

// The new-file settings sheet offscreen: a person types a name, picks a bit
// depth and clicks OK; the documents list makes the file in the project's
// "AudioFiles" folder with the source's audio. Cancel makes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "../DocsListTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XFrameworkManager.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XNewAudioFileSettingsSheet.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-project-gui-tests"); }

// Gives a raw pointer into the dialog the list holds, or null when it is not this sheet class, so
// callers assert on it first. It keeps no reference: once the list lets the dialog go, the pointer
// must not be used.
XNewAudioFileSettingsSheet* openSheet(XAudioDocsListController& list) {
  return dynamic_cast<XNewAudioFileSettingsSheet*>(list.xNewAudioFileSettingsDLG().get());
}

// Finds the item by its data, not by its text or row. A tag the box lacks ends the loop after
// count() steps and fails the assertion, which leaves only this helper; the calling test goes on.
void chooseTag(QComboBox* box, int tag) {
  box->setFocus();
  // Down only moves forward, so the search has to start at the first row or it would miss tags
  // above the current one.
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; box->currentData().toInt() != tag && i < box->count(); ++i) QTest::keyClick(box, Qt::Key_Down);
  ASSERT_EQ(box->currentData().toInt(), tag);
}

// The old text is selected so that the typed keys replace it instead of adding to it. Leaving the
// field matters too: the sheet clamps a typed rate only then.
void typeInto(QLineEdit* field, const char* text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  // Tab leaves the field (Return would press the sheet's default button).
  QTest::keyClick(field, Qt::Key_Tab);
}

}  // namespace

TEST(NewAudioFileSettingsSheet, ValuesSetByTheOwnerShowByTagAndReadBackThroughTheTables) {
  // Widgets can't be built before a QApplication exists, so this comes first.
  app();
  Ref<XNewAudioFileSettingsSheet> sheet = makeRef<XNewAudioFileSettingsSheet>(nullptr);
  sheet->window()->show();
  sheet->window()->activateWindow();
  // Key events and focus changes below depend on the window being active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet->window()));
  EXPECT_EQ(sheet->srcPresetValue()->currentData().toInt(), 0) << "the first item after loading";
  EXPECT_TRUE(sheet->srcUsesPresetValue()->isChecked());
  // Rates: (set, preset tag shown, free text, value read with the preset radio).
  const struct {
    int32_t set;
    int tag;
    const char* text;
    // Differs from the value set where no preset matches: 11025 shows in the free field, but the
    // combo goes to tag 6, and with the preset radio checked 44100 is read. 500 reads the same,
    // its text raised to 8000.
    int32_t read;
  } rates[] = {{8000, 2, "8000", 8000},       {16000, 3, "16000", 16000},  {22050, 4, "22050", 22050},
               {32000, 5, "32000", 32000},    {48000, 7, "48000", 48000},  {96000, 8, "96000", 96000},
               {192000, 9, "192000", 192000}, {-1, 0, "44100", -1},        {11025, 6, "11025", 44100},
               {500, 6, "8000", 44100},       {400000, 6, "192000", 44100}};
  // One sheet takes all the rows in turn, so a row must also overwrite what the last one left: -1
  // comes right after 192000 and still has to show 44100.
  for (const auto& r : rates) {
    sheet->setSampleRateValue(r.set);
    EXPECT_EQ(sheet->srcPresetValue()->currentData().toInt(), r.tag) << r.set;
    EXPECT_EQ(sheet->sampleRate()->text(), r.text) << r.set;
    EXPECT_EQ(sheet->sampleRateValue(), r.read) << r.set;
  }
  // -1 stands for the source's own depth, tag 0. -32 and -64 are values in their own right, with
  // tags apart from 32 and 64, so the sign must survive the round trip. 20 has no item and lands
  // on tag 4, which reads back as 24.
  const std::pair<int32_t, int> depths[] = {{8, 2},  {16, 3},  {24, 4}, {32, 5}, {-32, 6},
                                            {64, 7}, {-64, 8}, {-1, 0}, {20, 4}};
  for (const auto& [bits, tag] : depths) {
    sheet->setBitDepthValue(bits);
    EXPECT_EQ(sheet->bitDepth()->currentData().toInt(), tag) << bits;
    EXPECT_EQ(sheet->bitDepthValue(), bits == 20 ? 24 : bits);
  }
  // Here a tag is one more than its channel count, except tag 0 for -1. Six channels have no item
  // and fall to tag 3, read back as 2.
  const std::pair<int32_t, int> channels[] = {{1, 2}, {2, 3}, {-1, 0}, {6, 3}};
  for (const auto& [n, tag] : channels) {
    sheet->setNumOfChannelsValue(n);
    EXPECT_EQ(sheet->numOfChannels()->currentData().toInt(), tag) << n;
    EXPECT_EQ(sheet->numOfChannelsValue(), n == 6 ? 2 : n);
  }
  // The free rate typed is clamped when the field is left.
  QTest::mouseClick(sheet->srcSRUsesFreeValue(), Qt::LeftButton, {},
                    QPoint(6, sheet->srcSRUsesFreeValue()->height() / 2));
  // Checking the free radio unchecks the preset one, and from here sampleRateValue() gives the
  // typed rate and not the combo's.
  EXPECT_FALSE(sheet->srcUsesPresetValue()->isChecked());
  typeInto(sheet->sampleRate(), "500");
  EXPECT_EQ(sheet->sampleRate()->text(), "8000");
  typeInto(sheet->sampleRate(), "250000");
  EXPECT_EQ(sheet->sampleRateValue(), 192000);

  // The form without the as-the-source option has no such items.
  Ref<XNewAudioFileSettingsDLG> plain = makeRef<XNewAudioFileSettingsSheet>(nullptr);
  // Takes away the items with tag 0, so a later -1 has nothing to select and falls back to 44100
  // and two channels.
  plain->setWithAsSourceOption(false);
  auto* form = dynamic_cast<XNewAudioFileSettingsSheet*>(plain.get());
  // findData gives -1 for data no item has, hence the test for less than zero.
  for (QComboBox* box : {form->srcPresetValue(), form->bitDepth(), form->numOfChannels()})
    EXPECT_LT(box->findData(0), 0) << box->objectName().toStdString();
  plain->setSampleRateValue(-1);
  plain->setNumOfChannelsValue(-1);
  EXPECT_EQ(plain->sampleRateValue(), 44100);
  EXPECT_EQ(plain->numOfChannelsValue(), 2);
}

TEST(NewAudioFileSettingsSheet, AFileWithoutASourceHasTheRateDepthAndChannelsChosen) {
  app();
  auto manager = makeRef<XFrameworkManager>();
  // Set before the project is built and cleared after the inner block has destroyed it, so the
  // project has this manager for its whole life and later tests don't inherit it.
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  brevtest::TempDir dir;
  {
    brevtest::DocsListProject project(dir.path().string());
    QWidget window;
    window.show();
    XNewAudioFileSettingsSheet::registerSheet(&window);
    // With no source and a false last argument the sheet opens without the as-the-source items, so
    // rate, depth and channels all have to come from the person.
    project.list->newAudioFileByPrms(nullptr, false, "Empty", false);
    XNewAudioFileSettingsSheet* sheet = openSheet(*project.list);
    ASSERT_TRUE(sheet);
    EXPECT_LT(sheet->bitDepth()->findData(0), 0) << "no source: no as-the-source items";
    QTest::mouseClick(sheet->srcSRUsesFreeValue(), Qt::LeftButton, {},
                      QPoint(6, sheet->srcSRUsesFreeValue()->height() / 2));
    typeInto(sheet->sampleRate(), "32000");
    chooseTag(sheet->bitDepth(), 3);       // 16 bits
    chooseTag(sheet->numOfChannels(), 2);  // mono
    sheet->window()->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/new-file-sheet.png"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    const std::string made = project.audioFiles + "/Empty.caf";
    // Checked without waiting: the file has to be made while the click on OK is handled.
    ASSERT_TRUE(std::filesystem::exists(made));
    const std::string info = brevtest::outputOf("sndfile-info '" + made + "'");
    // The strings carry the tool's column spacing, so they match its printed layout exactly.
    EXPECT_NE(info.find("Sample Rate : 32000"), std::string::npos) << info;
    EXPECT_NE(info.find("Channels    : 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits / channel   : 16"), std::string::npos) << info;
    // Cleared while the window given to registerSheet still exists; it is destroyed at the end of
    // this block.
    XNewAudioFileSettingsDLG::setFactory({});
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST(NewAudioFileSettingsSheet, APersonNamesTheFileAndChoosesItsBitDepthOverTheSourcesValues) {
  app();
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  brevtest::TempDir dir;
  {
    brevtest::DocsListProject project(dir.path().string());
    QWidget window;
    window.show();
    XNewAudioFileSettingsSheet::registerSheet(&window);
    const std::string source = dir.file("source.wav");
    // A quarter second at 48000 makes 12000 samples per channel, the length the new file is
    // compared with below.
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 16 '" + source + "' synth 0.25 sine 300 2>/dev/null"), 0);
    Ref<XPhysicalAudioFile> physical =
        project.document->audioFileFactory()->fileReader(CfURL::fromFilePath(source).get(), true);
    ASSERT_TRUE(physical);

    project.list->newAudioFileByPrms(physical.get(), false, "Draft", true);
    XNewAudioFileSettingsSheet* sheet = openSheet(*project.list);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->window()->isVisible());
    // The tool windows stay hidden just as long as the sheet is up; the check after OK sees them
    // back.
    EXPECT_TRUE(project.document->pluginAndToolWindowsHidden());
    // Looked up by object name, so renaming these widgets breaks the test even if the sheet looks
    // the same.
    auto* name = sheet->window()->findChild<QLineEdit*>("fileName");
    auto* bits = sheet->window()->findChild<QComboBox*>("bitDepth");
    ASSERT_TRUE(name && bits);
    EXPECT_EQ(name->text(), "Draft");
    // The source has 16 bits, but the sheet reports -1 and not 16 until a depth is chosen.
    EXPECT_EQ(sheet->bitDepthValue(), -1) << "opened with the source's values";
    name->selectAll();
    QTest::keyClicks(name, "Final mix");
    chooseTag(bits, 4);  // 24 bits
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);

    // The list has dropped the dialog, so sheet, name and bits are not to be used again until
    // sheet is reopened below.
    EXPECT_FALSE(project.list->xNewAudioFileSettingsDLG());
    EXPECT_FALSE(project.document->pluginAndToolWindowsHidden());
    Ref<XAudioDocsListAudioFileItem> item = project.list->audioFileItemByFileName("Final mix");
    ASSERT_TRUE(item);
    const std::string made = project.audioFiles + "/Final mix.caf";
    // The item goes by the bare name, while the file on disk gets the .caf extension.
    EXPECT_EQ(item->currentURL()->path(), made);
    EXPECT_EQ(brevtest::soxInfo("-r", made), 48000);
    EXPECT_EQ(brevtest::soxInfo("-c", made), 2);
    EXPECT_EQ(brevtest::soxInfo("-b", made), 24);
    // Equal counts show that all the audio was carried over; they are comparable because the rate
    // stayed 48000.
    EXPECT_EQ(brevtest::soxInfo("-s", made), brevtest::soxInfo("-s", source));

    // Asks the same list again, which also shows that a finished sheet doesn't block the next one.
    project.list->newAudioFileByPrms(nullptr, false, "Dropped", false);
    sheet = openSheet(*project.list);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(project.list->audioFileItemByFileName("Dropped"));
    EXPECT_FALSE(std::filesystem::exists(project.audioFiles + "/Dropped.caf"));
    XNewAudioFileSettingsDLG::setFactory({});
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
}

// The new-file settings sheet offscreen: a person types a name, picks a bit
// depth and clicks OK; the documents list makes the file in the project's
// "AudioFiles" folder with the source's audio. Cancel makes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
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

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-project-gui-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

XNewAudioFileSettingsSheet* openSheet(XAudioDocsListController& list) {
  return dynamic_cast<XNewAudioFileSettingsSheet*>(list.xNewAudioFileSettingsDLG().get());
}

}  // namespace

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
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 16 '" + source + "' synth 0.25 sine 300 2>/dev/null"), 0);
    Ref<XPhysicalAudioFile> physical =
        project.document->audioFileFactory()->fileReader(CfURL::fromFilePath(source).get(), true);
    ASSERT_TRUE(physical);

    project.list->newAudioFileByPrms(physical.get(), false, "Draft", true);
    XNewAudioFileSettingsSheet* sheet = openSheet(*project.list);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->window()->isVisible());
    EXPECT_TRUE(project.document->pluginAndToolWindowsHidden());
    auto* name = sheet->window()->findChild<QLineEdit*>("fileName");
    auto* bits = sheet->window()->findChild<QComboBox*>("bitDepth");
    ASSERT_TRUE(name && bits);
    EXPECT_EQ(name->text(), "Draft");
    EXPECT_EQ(bits->currentData().toInt(), -1) << "opened with the source's values";
    name->selectAll();
    QTest::keyClicks(name, "Final mix");
    bits->setCurrentIndex(bits->findData(24));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);

    EXPECT_FALSE(project.list->xNewAudioFileSettingsDLG());
    EXPECT_FALSE(project.document->pluginAndToolWindowsHidden());
    Ref<XAudioDocsListAudioFileItem> item = project.list->audioFileItemByFileName("Final mix");
    ASSERT_TRUE(item);
    const std::string made = project.audioFiles + "/Final mix.caf";
    EXPECT_EQ(item->currentURL()->path(), made);
    EXPECT_EQ(brevtest::soxInfo("-r", made), 48000);
    EXPECT_EQ(brevtest::soxInfo("-c", made), 2);
    EXPECT_EQ(brevtest::soxInfo("-b", made), 24);
    EXPECT_EQ(brevtest::soxInfo("-s", made), brevtest::soxInfo("-s", source));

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

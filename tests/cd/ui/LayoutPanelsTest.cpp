// The CD layout's panels driven offscreen as a person would: the DDP command
// of a layout opens the options panel, a folder typed in and OK write the
// set through a recording writer; the export panel shows the layout's format
// view and its choices become the rendered file's format.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "../../export/gui/PanelDriving.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/gui/XAudioCD_DDPExportCustomSettings.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDExportAsAudioFileCustomGUI.h"
#include "cd/ui/XAudioCDLayoutPanelsHost.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfString.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

using brevtest::app;
using brevtest::whenPanelShows;

class RecordingWriter : public XDDP_DDPFileManager {
public:
  bool exportDDPFiles(const CfURL* folder, const CfURL*, const XAudioCDTextRecord*,
                      const std::vector<Ref<XAudioCDTrack>>* tracks, bool, int64_t, Ref<XError>*) override {
    folders.push_back(folder->path());
    trackCount = tracks->size();
    return true;
  }
  std::vector<std::string> folders;
  size_t trackCount = 0;
};

class LayoutPanels : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    previous = XProgress::setDefaultProgress(makeRef<XProgress>(Ref<XProgressWindow>(), 0, "", "", 1000000, false));
    previousHost = XAudioCDLayoutPanels::Install(&host);
    layout = makeRef<XAudioCDLayout>(2, 0);
    const std::string tone = dir.file("tone.wav");
    ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + tone + "' synth 1 sine 440 2>/dev/null"));
    Ref<XError> error;
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(tone).get(), -1, nullptr, {}, true, nullptr,
                                                 &error));
  }
  void TearDown() override {
    XAudioCDLayout::setDDPFileManagerFactory({});
    layout->dispose();
    XAudioCDLayoutPanels::Install(previousHost);
    XProgress::setDefaultProgress(previous);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XProgress> previous;
  XAudioCDLayoutPanelsHost host;
  XAudioCDLayoutPanels* previousHost = nullptr;
  Ref<XAudioCDLayout> layout;
};

TEST_F(LayoutPanels, TheDDPCommandAsksForAFolderAndWritesTheSetIntoANewFolderOfTheDiscTitle) {
  auto writer = makeRef<RecordingWriter>();
  XAudioCDLayout::setDDPFileManagerFactory([&] { return Ref<XDDP_DDPFileManager>(writer); });
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("My Disc"));
  whenPanelShows<XAudioCDDDPExportPanel>([&](XAudioCDDDPExportPanel* panel) {
    QPushButton* ok = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // No folder yet: OK is off.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(panel->folderField(), QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(panel->settings()->folderTitleString(), "My Disc");
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/ddp-export-panel.png"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  layout->exportAsDDP();
  ASSERT_EQ(writer->folders.size(), 1u);
  EXPECT_EQ(std::filesystem::path(writer->folders[0]).lexically_normal(), (dir.path() / "My Disc").lexically_normal());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "My Disc"));
  EXPECT_EQ(writer->trackCount, 1u);
}

TEST_F(LayoutPanels, TheExportPanelShowsTheFormatViewAndItsChoicesMakeTheFile) {
  whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
    XAudioCDExportAsAudioFileCustomGUI* view = XAudioCDLayoutPanelsHost::formatView(panel);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->destAudioFileTypeID(), uint32_t(FourCharCode("WAVE")));
    // 24 bits from the format view's depth menu.
    const int at = view->pcmBitDepth()->findText("24", Qt::MatchContains);
    ASSERT_GE(at, 0);
    view->pcmBitDepth()->setCurrentIndex(at);
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, "Disc.wav");
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/cd-export-panel.png"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(layout->exportAsAudioFile(nullptr, 44100.0f, uint32_t(FourCharCode("WAVE")), "Disc", nullptr));
  const std::string out = dir.file("Disc.wav");
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(brevtest::soxInfo("-b", out), 24);
  EXPECT_EQ(brevtest::soxInfo("-s", out), long(layout->audioCDLength() - layout->firstCDTrackPauseFrameLength()));
}

}  // namespace

// The export panels driven offscreen as a person would: a name typed into
// the non-native save panel, a type chosen in its accessory pop-up (which
// changes the name's extension), the panel accepted with Return; the folder
// panel accepted on a folder typed in. Every wait is bounded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "core/CXException.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportFileDialogPresenter.h"
#include "PanelDriving.h"
#include "support/TempDir.h"

namespace {

using brevtest::app;
using brevtest::choose;
using brevtest::whenPanelShows;

constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));

}  // namespace

TEST(ExportPanels, ANameTypedAndATypeChosenInTheAccessoryAreTheExportsDestination) {
  app();
  brevtest::TempDir dir;
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setAudioFileTypeID(kWAVE);
  XExportFileDialogPresenter presenter;
  // Armed before the panel opens, because runSavePanel below blocks in the panel's own event loop;
  // the hook's poll timer fires inside that loop and runs these steps. The locals captured by
  // reference outlive it, since the call returns before they go out of scope.
  whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    QComboBox* popup = XExportFileDialogPresenter::typePopup(panel);
    ASSERT_TRUE(name && popup);
    EXPECT_EQ(popup->currentData().toUInt(), kWAVE);
    // Selecting everything first makes the typed name replace whatever the field held, such as the
    // take.wav passed in below.
    name->selectAll();
    QTest::keyClicks(name, "Mix.wav");
    popup->setFocus();
    // Each writable type renames the file with its extension.
    const std::pair<uint32_t, const char*> renames[] = {{uint32_t(FourCharCode("MPG3")), "Mix.mp3"},
                                                        {uint32_t(FourCharCode("m4af")), "Mix.m4a"},
                                                        {uint32_t(FourCharCode("adts")), "Mix.aac"},
                                                        {uint32_t(FourCharCode("flac")), "Mix.flac"}};
    // The name carries over from one round to the next: Mix.wav becomes Mix.mp3, then Mix.m4a,
    // then Mix.aac. So each check also shows that the old extension is replaced, where appending
    // would give Mix.mp3.m4a.
    for (const auto& [type, renamed] : renames) {
      const int at = popup->findData(type);
      ASSERT_GE(at, 0) << type;
      choose(popup, at);
      EXPECT_EQ(name->text(), renamed) << type;
    }
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-save-panel.png"));
    EXPECT_LT(popup->findData(uint32_t(FourCharCode("ac-3"))), 0) << "AC-3 is not offered";
    // The last choice differs from the WAVE set at the start, so the AIFF read back from the
    // settings after the panel closes must have come from the pop-up.
    choose(popup, popup->findData(kAIFF));
    EXPECT_EQ(name->text(), "Mix.aif");
    QTest::keyClick(name, Qt::Key_Return);
  });
  Ref<CfURL> url;
  ASSERT_TRUE(presenter.runSavePanel("take.wav", settings.get(), &url));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), (dir.path() / "Mix.aif").string());
  EXPECT_EQ(settings->audioFileTypeID(), kAIFF);
}

TEST(ExportPanels, TheFolderPanelAnswersTheFolderTypedAndCancelAnswersNothing) {
  app();
  brevtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "out");
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setAudioFileTypeID(kWAVE);
  XExportFileDialogPresenter presenter;
  whenPanelShows<QFileDialog>([&](QFileDialog* panel) {
    EXPECT_EQ(panel->windowTitle(), "Choose a folder where to export the -L and -R channels");
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    // A bare name is typed, so it resolves against the directory set above and names the out
    // folder already made there.
    QTest::keyClicks(name, "out");
    QTest::keyClick(name, Qt::Key_Return);
  });
  Ref<CfURL> folder;
  ASSERT_TRUE(presenter.runFolderPanelWithMessage("Choose a folder where to export the -L and -R channels",
                                                  settings.get(), &folder));
  ASSERT_TRUE(folder);
  // Both paths are normalised as text, so a doubled separator or a ./ makes no difference; a
  // trailing slash would still count as one.
  EXPECT_EQ(std::filesystem::path(folder->path()).lexically_normal(), (dir.path() / "out").lexically_normal());

  // A hook serves one panel and then deletes its timers, so the second panel needs its own. Escape
  // rejects the dialog, and the call must then return false and leave none null.
  whenPanelShows<QFileDialog>([](QFileDialog* panel) { QTest::keyClick(panel, Qt::Key_Escape); });
  Ref<CfURL> none;
  EXPECT_FALSE(presenter.runFolderPanel(settings.get(), &none));
  EXPECT_FALSE(none);
}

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
#include "support/TempDir.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "brev_export_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

// Runs `act` on the panel once it is up; rejects it after 10 s whatever happens.
void whenPanelShows(std::function<void(QFileDialog*)> act) {
  auto* poll = new QTimer(&app());
  auto* deadline = new QTimer(&app());
  QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!panel || !panel->isVisible()) return;
    poll->stop();
    deadline->stop();
    act(panel);
    poll->deleteLater();
    deadline->deleteLater();
  });
  QObject::connect(deadline, &QTimer::timeout, [poll, deadline] {
    poll->stop();
    if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) panel->reject();
    ADD_FAILURE() << "the panel did not show in time";
    poll->deleteLater();
    deadline->deleteLater();
  });
  poll->start(20);
  deadline->setSingleShot(true);
  deadline->start(10000);
}

constexpr uint32_t kWAVE = uint32_t(FourCharCode("WAVE"));
constexpr uint32_t kAIFF = uint32_t(FourCharCode("AIFF"));

}  // namespace

TEST(ExportPanels, ANameTypedAndATypeChosenInTheAccessoryAreTheExportsDestination) {
  app();
  brevtest::TempDir dir;
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setAudioFileTypeID(kWAVE);
  XExportFileDialogPresenter presenter;
  whenPanelShows([&](QFileDialog* panel) {
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    QComboBox* popup = XExportFileDialogPresenter::typePopup(panel);
    ASSERT_TRUE(name && popup);
    EXPECT_EQ(popup->currentData().toUInt(), kWAVE);
    name->selectAll();
    QTest::keyClicks(name, "Mix.wav");
    popup->setFocus();
    // Each writable type renames the file with its extension.
    const std::pair<uint32_t, const char*> renames[] = {{uint32_t(FourCharCode("MPG3")), "Mix.mp3"},
                                                        {uint32_t(FourCharCode("m4af")), "Mix.m4a"},
                                                        {uint32_t(FourCharCode("adts")), "Mix.aac"},
                                                        {uint32_t(FourCharCode("ac-3")), "Mix.ac3"},
                                                        {uint32_t(FourCharCode("flac")), "Mix.flac"}};
    for (const auto& [type, renamed] : renames) {
      const int at = popup->findData(type);
      ASSERT_GE(at, 0) << type;
      popup->setCurrentIndex(at);
      EXPECT_EQ(name->text(), renamed) << type;
    }
    panel->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-save-panel.png"));
    popup->setCurrentIndex(popup->findData(kAIFF));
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
  whenPanelShows([&](QFileDialog* panel) {
    EXPECT_EQ(panel->windowTitle(), "Choose a folder where to export the -L and -R channels");
    panel->setDirectory(QString::fromStdString(dir.path().string()));
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    QTest::keyClicks(name, "out");
    QTest::keyClick(name, Qt::Key_Return);
  });
  Ref<CfURL> folder;
  ASSERT_TRUE(presenter.runFolderPanelWithMessage("Choose a folder where to export the -L and -R channels",
                                                 settings.get(), &folder));
  ASSERT_TRUE(folder);
  EXPECT_EQ(std::filesystem::path(folder->path()).lexically_normal(), (dir.path() / "out").lexically_normal());

  whenPanelShows([](QFileDialog* panel) { QTest::keyClick(panel, Qt::Key_Escape); });
  Ref<CfURL> none;
  EXPECT_FALSE(presenter.runFolderPanel(settings.get(), &none));
  EXPECT_FALSE(none);
}

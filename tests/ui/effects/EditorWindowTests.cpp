// The slot's floating editor window offscreen: its titles, the close button
// that only hides it, the show and restore rules, and the window-modal
// preset panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioEffectWindowController.h"
#include "support/TempDir.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-uieffects-test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct KeyLink : XAudioEffectProjectLink {
  void hideAllCurrentPluginAndToolWindows(bool hide) override { hides.push_back(hide); }
  bool keyDown(const XKeyEvent& e) override {
    keys += e.charactersIgnoringModifiers;
    return true;
  }
  std::vector<bool> hides;
  std::string keys;
};

XAudioEffectEditorWindow* windowOf(XAudioEffectControl& s) {
  return dynamic_cast<XAudioEffectEditorWindow*>(s.audioEffectWindowController());
}

}  // namespace

TEST(EffectEditorWindow, ShowsTheTitlesAndItsCloseButtonOnlyHidesIt) {
  app();
  XAudioEffectEditorWindow::install();
  KeyLink link;
  XAudioEffectProjectLink* previous = XAudioEffectProjectLink::install(&link);
  auto slot = makeRef<XAudioEffectControl>();
  slot->setAudioEffectControlGUITitle("Insert 1");
  ASSERT_EQ(slot->loadInternalEfx(4, true), 0);
  XAudioEffectEditorWindow* w = windowOf(*slot);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->headerTitle(), "Insert 1");
  EXPECT_EQ(w->bottomTitle(), "Gainer/Phase Inverter");
  EXPECT_TRUE(slot->shouldShowAudioEffectWindow());

  // The close button: hidden, remembered as closed, the window kept.
  w->QWidget::close();
  QApplication::processEvents();
  EXPECT_EQ(windowOf(*slot), w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(slot->shouldShowAudioEffectWindow());
  slot->restoreAllPlugInEditorWindowsState();
  EXPECT_FALSE(w->isVisible()) << "a restore keeps it hidden";

  // Keys go to the project.
  slot->showPlugInEditorWindow(true);
  QTest::keyClick(w, Qt::Key_Space);
  EXPECT_EQ(link.keys, " ");

  // The save panel is modal to the editor window and writes the chosen file.
  brevtest::TempDir dir;
  const std::string file = dir.file("mine.aupreset");
  QTimer::singleShot(0, [&] {
    auto* dialog = w->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->selectFile(QString::fromStdString(file));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  slot->savePreset();
  for (int i = 0; i < 50 && !std::filesystem::exists(file); ++i) QApplication::processEvents();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(link.hides, (std::vector<bool>{true, false})) << "the project's windows hide while the panel is up";

  // Replacing the effect disposes of the window; ID 14 has no view.
  ASSERT_EQ(slot->loadInternalEfx(14, true), 0);
  ASSERT_TRUE(windowOf(*slot));
  EXPECT_NE(windowOf(*slot), w);
  EXPECT_EQ(windowOf(*slot)->bottomTitle(), "LatencyTester");
  slot->dispose();
  XAudioEffectProjectLink::install(previous);
  XAudioEffectWindowController::setFactory({});
  XAudioEffectFilePanels::install(nullptr);
}

// The new-recording panel and the recorder views without a device: the
// panel opens preset from its recorder (a depth it does not offer shows as
// 24 bits), Cancel leaves the recorder as it was, an empty name becomes
// "Untitled"; a view without a recorder shows dashes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "DocsListTestSupport.h"
#include "core/XFrameworkManager.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "mixer/gui/XNewRecordingSettingsPanel.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "support/TempDir.h"
#include "ui/effects/PanelTestSupport.h"

namespace {

using paneltest::app;
using paneltest::child;

class RecorderPanel : public ::testing::Test {
protected:
  // app() comes first because widgets need a running QApplication. The framework manager becomes
  // the default before the project is built, and the item added as kind 3 must carry an
  // XAudioInputRecorder, or the test ends here.
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    Ref<XAudioDocsListItem> item = project->list->addDocItem(3);
    recorder = refCast<XAudioInputRecorder>(item->audioGenerator());
    ASSERT_TRUE(recorder);
  }
  // The recorder goes before the project it came from, and the default manager is cleared last, so
  // neither is torn down without a default manager in place.
  void TearDown() override {
    recorder.reset();
    project.reset();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  // Declared first and so destroyed last: the project's folder outlives every member that may
  // still use it.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::unique_ptr<brevtest::DocsListProject> project;
  Ref<XAudioInputRecorder> recorder;
};

TEST_F(RecorderPanel, OpensPresetFromTheRecorderForEveryLayoutAndDepth) {
  struct Case {
    int32_t mode, depth;
    int layoutIndex, depthIndex;
  };
  // The layout index is the mix mode less one, so mode 3 is index 2. The depth menu runs 8, 16,
  // 24, 32, -32, so -32 is index 4.
  for (Case c : {Case{1, 8, 0, 0}, Case{2, 16, 1, 1}, Case{3, -32, 2, 4}, Case{4, 32, 3, 3}, Case{1, 24, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.depth));
    recorder->doNewFile("Preset", c.depth, c.mode);
    XNewRecordingSettingsPanel panel;
    panel.setAudioFileRecorder(Ref<XAudioFileRecorder>(recorder));
    EXPECT_EQ(panel.stereoMono()->currentIndex(), c.layoutIndex);
    EXPECT_EQ(panel.stereoMono()->currentData().toInt(), c.mode);
    EXPECT_EQ(panel.bitDepth()->currentIndex(), c.depthIndex);
    EXPECT_EQ(panel.newBitDepth(), c.depth);
    EXPECT_EQ(panel.newMixMode(), c.mode);
    // Compared with the recorder's own name, not with "Preset", so the test does not depend on how
    // the recorder forms a name.
    EXPECT_EQ(panel.fileName()->text().toStdString(), recorder->recFileName());
    // The response is already kCancel before a button is pressed.
    EXPECT_EQ(panel.response(), XNewRecordingSettingsPanel::kCancel);
  }
  // Depths the menu does not offer show as 24 bits; no item passes 16 on.
  for (int32_t depth : {20, 0, 12, -16}) EXPECT_EQ(XNewRecordingSettingsPanel::bitDepthIndex(depth), 2) << depth;
  XNewRecordingSettingsPanel panel;
  // Index -1 means nothing is selected, so the menus have no data to read. The getters must then
  // fall back to 16 bits and mode 1.
  panel.bitDepth()->setCurrentIndex(-1);
  panel.stereoMono()->setCurrentIndex(-1);
  EXPECT_EQ(panel.newBitDepth(), 16);
  EXPECT_EQ(panel.newMixMode(), 1);
  panel.fileName()->clear();
  EXPECT_EQ(panel.newFileName(), "Untitled");
}

TEST_F(RecorderPanel, TheModalFormStartsANewFileOnOKAndCancelChangesNothing) {
  recorder->doNewFile("Before", 24, 1);
  const std::string before = recorder->audioFile()->sourceFileURL()->path();
  // Queues the clicks before the panel opens. Without an owner the run call blocks in its own
  // event loop, and the timer fires inside that loop. A null name or a negative index leaves that
  // control as it was preset. The lambda captures by value because it runs after press() has
  // returned.
  auto press = [](const char* button, const char* name, int layout, int depth) {
    QTimer::singleShot(0, [=] {
      auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(panel);
      if (name) panel->findChild<QLineEdit*>("fileName")->setText(QString::fromUtf8(name));
      if (layout >= 0) panel->findChild<QComboBox*>("stereoMono")->setCurrentIndex(layout);
      if (depth >= 0) panel->findChild<QComboBox*>("bitDepth")->setCurrentIndex(depth);
      QTest::mouseClick(panel->findChild<QPushButton*>(button), Qt::LeftButton);
    });
  };
  // These choices would give mode 4 and 8 bits, so anything passed on despite Cancel shows against
  // the mode 1 and 24 bits checked below.
  press("cancelButton", "Ignored", 3, 0);
  XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(nullptr, Ref<XAudioFileRecorder>(recorder));
  EXPECT_EQ(recorder->audioFile()->sourceFileURL()->path(), before);
  EXPECT_EQ(recorder->mixMode(), 1);
  EXPECT_EQ(recorder->bitDepth(), 24);

  press("okButton", "", 3, 4);
  XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(nullptr, Ref<XAudioFileRecorder>(recorder));
  EXPECT_NE(recorder->audioFile()->sourceFileURL()->path(), before);
  EXPECT_EQ(recorder->mixMode(), 4);
  EXPECT_EQ(recorder->bitDepth(), -32);
  EXPECT_NE(recorder->recFileName().find("Untitled"), std::string::npos) << recorder->recFileName();
}

TEST_F(RecorderPanel, AViewShowsDashesWithoutARecorderAndTheRecordersTextsWithOne) {
  QWidget host;
  auto gui = makeRef<XAudioRecorderGUI>();
  gui->buildControls(&host);
  EXPECT_EQ(gui->recFileName()->text(), "-");
  EXPECT_EQ(gui->recFileFormat()->text(), "-");
  EXPECT_EQ(gui->recTimeOnHD()->text(), "--:--:--:---");
  EXPECT_EQ(gui->recButton()->state(), 0);
  gui->setAudioGenerator(Ref<XAudioGenerator>(recorder));
  EXPECT_EQ(gui->recFileName()->text().toStdString(), recorder->recFileName());
  EXPECT_EQ(gui->recFileFormat()->text().toStdString(), recorder->recFileFormat());
  EXPECT_EQ(gui->recTimeOnHD()->text().toStdString(), recorder->freeTimeOnHD());
  // The view is not given the recorder again, so its labels can only change by following the
  // recorder.
  recorder->doNewFile("Renamed", 16, 2);
  EXPECT_EQ(gui->recFileName()->text().toStdString(), recorder->recFileName()) << "the file-changed message";
  EXPECT_EQ(gui->recFileFormat()->text().toStdString(), recorder->recFileFormat());
  // Detaches the view while the recorder still exists.
  gui->setAudioGenerator({});
}

}  // namespace

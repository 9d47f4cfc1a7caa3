// Key presses typed into an offscreen widget reach the CD layout as the
// model's key records: digits go to tracks, "0" to the start, each Ctrl
// shortcut runs its command, a press with two extra modifiers goes to the
// base, and a disabled command runs nothing and records no step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "CDUITestSupport.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/controls/XQtKeyEvent.h"

namespace {

using cduitest::app;

// Records the commands the keys run instead of running them.
class RecordingLayout : public XAudioCDLayout {
public:
  RecordingLayout() : XAudioCDLayout(2, 0) {}
  // A name that isAudioCDLayoutAction() knows is noted and goes no further, so a key for removing
  // regions leaves the layout's contents as they were. Other names still reach the base class.
  void performAction(std::string_view action, const CfRef& sender) override {
    if (isAudioCDLayoutAction(action))
      ran.emplace_back(action);
    else
      XAudioCDLayout::performAction(action, sender);
  }
  // In the order the keys came. It grows until a test clears it.
  std::vector<std::string> ran;
};

// The widget a person types into: every press goes to the layout.
class KeyTarget : public QWidget {
public:
  // The layout is held by reference, so it must outlive the widget. The test declares the layout
  // first, and locals are destroyed in reverse order.
  explicit KeyTarget(XAudioCDLayout& layout) : layout_(layout) { setFocusPolicy(Qt::StrongFocus); }
  // What keyDown() returned for each press that was passed on: true when the key was taken, false
  // when it was not.
  std::vector<bool> answers;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int k = event->key();
    // QTest::keyClick() with modifiers also sends presses of the modifier keys themselves. Without
    // this return Ctrl+Shift+Backspace would leave three answers instead of one.
    if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta) return;
    answers.push_back(layout_.keyDown({}, XQtKeyEvent::keyEvent(*event)));
  }

private:
  XAudioCDLayout& layout_;
};

// Replaces the alert presenter for as long as the object lives and puts the previous one back at
// its end. Nested instances must therefore end in reverse order of their creation.
class SilentAlerts : public XAlertPresenter {
public:
  SilentAlerts() { previous_ = Install(this); }
  ~SilentAlerts() override { Install(previous_); }
  void runAlert(std::string_view, std::string_view, OSStatus, std::string_view) override {}
  int runAlert(std::string_view, std::string_view, const std::vector<std::string>&) override {
    // A question is answered at once with its first button, so no test waits for a person.
    return kAlertFirstButtonReturn;
  }

private:
  XAlertPresenter* previous_ = nullptr;
};

}  // namespace

TEST(LayoutKeysWidget, PressesReachTheLayoutAsItsKeys) {
  app();
  brevtest::TempDir dir;
  auto manager = makeRef<XFrameworkManager>();
  // Both settings are made before the manager becomes the default and before the layout is
  // created, so the layout starts out with them.
  manager->setAudioCDEasyMode(false);
  manager->setAudioCDPauseLength(0);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  SilentAlerts alerts;
  const std::string file = dir.file("one.wav");
  ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 '" + file + "' synth 1 sine 440 2>/dev/null"));

  auto layout = makeRef<RecordingLayout>();
  KeyTarget target(*layout);
  target.show();
  target.setFocus();

  // Empty: a disabled command runs nothing and records no step.
  QTest::keyClick(&target, Qt::Key_T, Qt::ControlModifier);
  // With no region in the layout there is nothing to split or remove. The commands must be stopped
  // before performAction(), or their names would turn up in ran.
  QTest::keyClick(&target, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_TRUE(layout->ran.empty());
  EXPECT_EQ(layout->undoManager()->undoCount(), 0u);

  // The regions are appended by a direct call, not by a key, so ran stays empty here. Three of
  // them give track 2 a neighbour on both sides.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(
        layout->appendAudioCDRegionByURL(CfURL::fromFilePath(file).get(), 0, nullptr, {}, true, nullptr, nullptr));
  QTest::keyClick(&target, Qt::Key_2);
  EXPECT_EQ(layout->currentPosition(), layout->cdTrackStart(2));
  // The digit before left the position at track 2, so this press has to move it back to frame 0.
  QTest::keyClick(&target, Qt::Key_0);
  EXPECT_EQ(layout->currentPosition(), 0u);

  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* action;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                              meta = Qt::MetaModifier;
  // The same key recurs with other modifiers: E stands here with Ctrl alone and with Shift, Meta
  // or Alt added, giving four different commands. A lookup that ignored the extra modifier would
  // fail in those rows.
  const Press presses[] = {
      {Qt::Key_T, ctrl, "splitAudioRegionAtPlayback:"},
      {Qt::Key_R, ctrl, "replaceAudioRegionButton:"},
      {Qt::Key_Backspace, ctrl, "remAudioRegionButton:"},
      {Qt::Key_Delete, ctrl, "remAudioRegionButton:"},
      {Qt::Key_D, ctrl, "cdTrackSplitAtPlayback:"},
      {Qt::Key_X, ctrl, "cdTrackRemove:"},
      {Qt::Key_E, ctrl, "audioCDExportAsDDP:"},
      {Qt::Key_P, ctrl, "audioCDExportCueList:"},
      {Qt::Key_Backspace, ctrl | shift, "removeAllAudioRegions:"},
      {Qt::Key_X, ctrl | shift, "cdTrackRemoveAll:"},
      {Qt::Key_E, ctrl | shift, "audioCDExportAllCDTracks:"},
      {Qt::Key_O, ctrl | shift, "audioCDImportAudioRegion:"},
      {Qt::Key_E, ctrl | meta, "audioCDExportCurrCDTracks:"},
      {Qt::Key_O, ctrl | alt, "importDDP"},
      {Qt::Key_E, ctrl | alt, "audioCDExportAsAudioFile:"},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.action);
    // Both lists are emptied before the press, so the comparisons below with one-element vectors
    // also catch a command that ran twice or a second answer.
    layout->ran.clear();
    target.answers.clear();
    QTest::keyClick(&target, p.key, p.modifiers);
    EXPECT_EQ(layout->ran, std::vector<std::string>{p.action});
    EXPECT_EQ(target.answers, std::vector<bool>{true});
  }
  layout->ran.clear();
  target.answers.clear();
  // Ctrl+Shift+Backspace and Ctrl+Shift+X are valid rows of the table above. The third modifier
  // must keep them from matching, and keyDown() must answer false.
  QTest::keyClick(&target, Qt::Key_Backspace, ctrl | shift | meta);
  QTest::keyClick(&target, Qt::Key_X, ctrl | shift | alt);
  EXPECT_TRUE(layout->ran.empty()) << "two extra modifiers: the base's, which has no such key";
  EXPECT_EQ(target.answers, (std::vector<bool>{false, false}));
  // The removal commands pressed above were recorded and not run, so the three appended regions
  // are still there.
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3);
  // The layout is disposed of while its manager is still the default one, and the default is
  // cleared afterwards.
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

// The slot's floating editor window offscreen: its titles, the close button
// that only hides it, the show and restore rules, and the window-modal
// preset panel, which hands its file over after its own accept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioEffectWindowController.h"
#include "support/TempDir.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectParameterValue.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "support/TestApplication.h"

namespace {

// Widgets need a QApplication before they are constructed, so the fixture's SetUp and the plain
// tests call this first.
QApplication& app() { return brevtest::testApplication("brev-uieffects-test"); }

struct KeyLink : XAudioEffectProjectLink {
  void hideAllCurrentPluginAndToolWindows(bool hide) override { hides.push_back(hide); }
  bool keyDown(const XKeyEvent& e) override {
    keys += e.charactersIgnoringModifiers;
    return true;
  }
  std::vector<bool> hides;
  std::string keys;
};

// Gives null both when the slot has no window controller and when its controller is of another
// class, so tests assert on the result.
XAudioEffectEditorWindow* windowOf(XAudioEffectControl& s) {
  return dynamic_cast<XAudioEffectEditorWindow*>(s.audioEffectWindowController());
}

// An editor of a chosen size that counts its repaints.
class SizedView : public QWidget {
public:
  // A fixed size keeps layouts from stretching the view; it changes only when a test sets another
  // fixed size.
  explicit SizedView(QSize size) { setFixedSize(size); }
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// Hands the sized view to the window as an effect's editor, and keeps it reachable for tests that
// resize it or read its paint count.
struct SizedEditor : XAudioEffectEditorView {
  explicit SizedEditor(QSize size) : view(new SizedView(size)) {}
  // The QPointer turns null if a Qt parent has already deleted the view, and deleting null does
  // nothing. Otherwise the view is deleted here, so it goes exactly once in either order.
  ~SizedEditor() override { delete view.data(); }
  QWidget* widget() override { return view; }
  QPointer<SizedView> view;
};

constexpr int32_t kDelayID = 7;

// Delay's editor in the tests below is a sized view.
struct SizedEditorTest : ::testing::Test {
  // The window factory and the Delay's view must be registered before a slot loads an effect,
  // since loading with a window uses both.
  void SetUp() override {
    app();
    XAudioEffectEditorWindow::install();
    // The size is read each time a view is made, so a test sets `editorSize` before open(). The
    // lambda captures the fixture, which is why TearDown has to remove the registration.
    XAudioEffectViewRegistry::registerView(kDelayID, [this](XAudioEffect&) -> CfRef {
      Ref<SizedEditor> e = makeRef<SizedEditor>(editorSize);
      last = e.get();
      return e;
    });
    slot = makeRef<XAudioEffectControl>();
  }
  // The slot goes first, while everything it was opened with is still installed. The registrations
  // are process-wide and would otherwise reach the next test.
  void TearDown() override {
    slot->dispose();
    XAudioEffectViewRegistry::unregisterAll();
    XAudioEffectWindowController::setFactory({});
    XAudioEffectFilePanels::install(nullptr);
  }
  // Loads the Delay with its window and lets pending events run, so that sizes and visibility have
  // settled when the caller reads them.
  XAudioEffectEditorWindow* open() {
    EXPECT_EQ(slot->loadInternalEfx(kDelayID, true), 0);
    QApplication::processEvents();
    return windowOf(*slot);
  }
  QSize editorSize{200, 100};
  // Not an owner: it points at the most recently made editor and is good only as long as that
  // editor's window keeps it.
  SizedEditor* last = nullptr;
  Ref<XAudioEffectControl> slot;
};

}  // namespace

TEST_F(SizedEditorTest, TheWindowTakesItsSizeFromTheEditorAndFollowsItFromItsTopEdge) {
  // The width is the editor's plus 12, but at least 350, with the editor centred. 500 gives 512
  // with 6 on each side; 200 gives 350 with 75 on each side; 338 lands exactly on the minimum,
  // still with 6.
  const struct {
    QSize editor;
    int width, side;
  } cases[] = {{{200, 100}, 350, 75}, {{500, 100}, 512, 6}, {{338, 240}, 350, 6}, {{80, 400}, 350, 135}};
  for (const auto& c : cases) {
    editorSize = c.editor;
    XAudioEffectEditorWindow* w = open();
    ASSERT_TRUE(w);
    const int hh = w->headerViewContainer()->height();
    EXPECT_GT(hh, 0);
    // The height adds up from the header, 40, the editor and 27 below it, so the first case is the
    // header plus 167.
    EXPECT_EQ(w->size(), QSize(c.width, hh + 40 + c.editor.height() + 27)) << c.editor.width();
    const QRect area = w->pluginViewContainer()->geometry();
    EXPECT_EQ(area.size(), c.editor);
    EXPECT_EQ(area.left(), c.side);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in the first case
    // 350 - 274 - 1 = 75. The same holds for bottom() below.
    EXPECT_EQ(w->width() - area.right() - 1, c.side);
    EXPECT_EQ(w->height() - area.bottom() - 1, 27) << "27 above the bottom edge";
    // Drops the effect with its window, so the next round builds a new one at the new size.
    slot->disposeAudioEffect();
  }
  // The same sum without a window: 30 + 40 + 100 + 27 = 197, with the width raised to the minimum.
  EXPECT_EQ(XAudioEffectEditorWindow::contentSizeFor({100, 100}, 30), QSize(350, 197));

  // The editor grows by 50: the window grows downwards, its top edge stays.
  editorSize = {200, 100};
  XAudioEffectEditorWindow* w = open();
  w->move(120, 90);
  const QSize before = w->size();
  // The editor resizes itself and nobody tells the window directly; it has to notice while the
  // events are processed.
  last->view->setFixedSize(200, 150);
  QApplication::processEvents();
  EXPECT_EQ(w->pos(), QPoint(120, 90));
  EXPECT_EQ(w->size(), before + QSize(0, 50));
  EXPECT_EQ(w->pluginViewContainer()->height(), 150);
}

TEST_F(SizedEditorTest, CtrlWAndTheCloseBoxHideItAndItReopensWhereItWasAlsoWhenMadeAnew) {
  XAudioEffectEditorWindow* w = open();
  ASSERT_TRUE(w && w->isVisible());
  XAudioEffectControlGUI* header = w->audioEffectControlGUI();
  ASSERT_TRUE(header && header->audioEffectControl() == slot);
  // The header's edit button mirrors the window's visibility, so it must also change when the
  // window is hidden by key rather than by the button.
  EXPECT_EQ(header->editEfxButton()->state(), XToggleButton::kOnState);

  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(slot->shouldShowAudioEffectWindow());
  EXPECT_EQ(header->editEfxButton()->state(), XToggleButton::kOffState);

  // Shown again through the slot, so that the close box is tested from the same visible state as
  // the shortcut.
  slot->showPlugInEditorWindow(true);
  QTest::mouseClick(w->closeBox(), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(slot->shouldShowAudioEffectWindow());
  EXPECT_EQ(windowOf(*slot), w) << "hidden, not closed";

  slot->showPlugInEditorWindow(true);
  w->move(240, 170);
  QApplication::processEvents();
  // The position has to survive a hide and show of the same window before the harder case below,
  // where a new window takes it over.
  slot->hidePlugInEditorWindow(true);
  slot->showPlugInEditorWindow(true);
  EXPECT_EQ(w->pos(), QPoint(240, 170));

  // A new effect in the slot: the window is made anew where the old one stood.
  ASSERT_EQ(slot->loadInternalEfx(4, true), 0);
  // The Delay returns after another effect has been in the slot, so the position passes through
  // two replacements.
  ASSERT_EQ(slot->loadInternalEfx(kDelayID, true), 0);
  XAudioEffectEditorWindow* again = windowOf(*slot);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pos(), QPoint(240, 170));
}

// Goes through the setting on and off, and changes it while the application is inactive as well,
// when the windows must react to the setting itself and not wait for the next activation.
TEST_F(SizedEditorTest, TheHideWhileInactiveSettingChangesOpenWindowsAtOnce) {
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  manager->setHidePlugInWindowsOnDeactivate(true);
  XAudioEffectEditorWindow* w = open();
  ASSERT_TRUE(w && w->isVisible());
  // The state is passed straight to the window, so the test does not depend on the platform really
  // deactivating the application.
  w->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(w->isVisible());
  w->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(slot->shouldShowAudioEffectWindow()) << "hiding while inactive is not the user's close";

  w->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(w->isVisible());
  manager->setHidePlugInWindowsOnDeactivate(false);
  EXPECT_TRUE(w->isVisible()) << "the setting turned off shows it at once";
  manager->setHidePlugInWindowsOnDeactivate(true);
  EXPECT_FALSE(w->isVisible()) << "and on hides it at once";
  w->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(w->isVisible());

  manager->setHidePlugInWindowsOnDeactivate(false);
  w->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(w->isVisible()) << "off: stays while inactive";
  w->applicationStateChanged(Qt::ApplicationActive);
  // The default manager is process-wide; clearing it keeps this test's setting away from later
  // tests.
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST_F(SizedEditorTest, ABurstOfParameterChangesRepaintsTheEditorOnceAndTheOutlineClampsItsRadius) {
  XAudioEffectEditorWindow* w = open();
  ASSERT_TRUE(w && last);
  // Lets the paints of the first showing finish, otherwise they would be counted as part of the
  // burst.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  const int before = last->view->paints;
  const CfRef effect(slot->audioEffect());
  // The posts come without an event loop turn between them, so the repaints they ask for can merge
  // into one.
  for (int i = 0; i < 1000; ++i) NotificationCenter::defaultCenter().post(kXAudioEffectParameterChange, effect);
  // Another object's changes ask for nothing.
  auto other = makeRef<XAudioEffectControl>();
  // This slot is loaded without a window. Its effect posts the same notification name, so only the
  // sender tells the two apart.
  ASSERT_EQ(other->loadInternalEfx(4, false), 0);
  NotificationCenter::defaultCenter().post(kXAudioEffectParameterChange, CfRef(other->audioEffect()));
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(last->view->paints - before, 1) << "one repaint for the whole burst";
  other->dispose();

  // The radius is kept between 0 and half the shorter side: 10000 becomes that half and -3 becomes
  // 0.
  const float half = 0.5f * float(std::min(w->width(), w->height()));
  const struct { float asked, kept; } radii[] = {{8.0f, 8.0f}, {10000.0f, half}, {-3.0f, 0.0f}};
  for (const auto& r : radii) {
    w->setCornerRadius(r.asked);
    EXPECT_FLOAT_EQ(w->cornerRadius(), r.kept);
  }
  w->setCornerRadius(8.0f);
  // The outline: inside by half a point, corners cut by the radius.
  const QPainterPath path = w->backgroundPath();
  // With radius 8 the corner's arc is centred near (8.5, 8.5). The point (1, 1) is about 10.6 away
  // from it and so outside, while a point just below the middle of the top edge is inside.
  EXPECT_TRUE(path.contains(QPointF(w->width() / 2.0, 1.5)));
  EXPECT_FALSE(path.contains(QPointF(1.0, 1.0))) << "the corner is rounded off";
}

TEST(EffectEditorWindow, ShowsTheTitlesAndItsCloseButtonOnlyHidesIt) {
  app();
  XAudioEffectEditorWindow::install();
  KeyLink link;
  // install() returns the link it replaces, which is put back at the end because `link` lives on
  // this test's stack.
  XAudioEffectProjectLink* previous = XAudioEffectProjectLink::install(&link);
  auto slot = makeRef<XAudioEffectControl>();
  slot->setAudioEffectControlGUITitle("Insert 1");
  ASSERT_EQ(slot->loadInternalEfx(4, true), 0);
  XAudioEffectEditorWindow* w = windowOf(*slot);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // The header carries the slot's title, while the bottom carries the name of the loaded effect
  // and changes with it.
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
  // Armed before savePreset(), so it fires on a later event loop turn, when the dialog exists as a
  // child of the editor window.
  QTimer::singleShot(0, [&] {
    auto* dialog = w->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->selectFile(QString::fromStdString(file));
    // Queued, so that the accept runs from the event loop after this lambda has returned.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  slot->savePreset();
  // The file is written some turns after the accept. The loop stops as soon as it exists and gives
  // up after 50 turns instead of hanging.
  for (int i = 0; i < 50 && !std::filesystem::exists(file); ++i) QApplication::processEvents();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(link.hides, (std::vector<bool>{true, false})) << "the project's windows hide while the panel is up";

  // Replacing the effect disposes of the window; ID 14 has no view.
  ASSERT_EQ(slot->loadInternalEfx(14, true), 0);
  ASSERT_TRUE(windowOf(*slot));
  EXPECT_NE(windowOf(*slot), w);
  EXPECT_EQ(windowOf(*slot)->bottomTitle(), "LatencyTester");
  // The slot is disposed of while the link is still installed; after that the process-wide hooks
  // are reset for the tests that follow.
  slot->dispose();
  XAudioEffectProjectLink::install(previous);
  XAudioEffectWindowController::setFactory({});
  XAudioEffectFilePanels::install(nullptr);
}

// The preset panels hand the chosen file over once the dialog's own accept
// has returned: what the completion starts (an alert, a progress window)
// turns the event loop, which must not delete the dialog under its accept.
TEST(EffectEditorWindow, ThePresetPanelsHandTheirFileOverAfterTheDialogsAcceptHasReturned) {
  app();
  XAudioEffectEditorWindow::install();
  brevtest::TempDir dir;
  // The open case needs a file that already exists. The temporary stream is closed at the end of
  // this statement, so the file is on disk before the panel looks for it.
  std::ofstream(dir.file("old.aupreset")) << "x";
  const struct {
    bool save;
    const char* typed;
  } cases[] = {{false, "old.aupreset"}, {true, "new.aupreset"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    XFilePanelRequest request;
    request.save = c.save;
    request.message = "Preset";
    request.fileTypes = {"aupreset"};
    request.directory = CfURL::fromFilePath(dir.path().string(), true);
    // Becomes null by itself when the dialog is deleted, which serves both as the check inside the
    // completion and as the end of the wait loop.
    QPointer<QFileDialog> dialog;
    // `inAccept` is true only while the Return key is being handled, so the completion can tell
    // whether it was called from inside the accept.
    bool inAccept = false, ran = false;
    std::string chosen;
    // The completion runs later and captures these locals by reference; the wait loop further down
    // keeps them in scope until it has run.
    XAudioEffectFilePanels::run(request, [&](int response, const Ref<CfURL>& url) {
      ran = true;
      EXPECT_FALSE(inAccept);
      EXPECT_EQ(response, kXFilePanelOKButton);
      if (url) chosen = std::filesystem::path(url->path()).filename().string();
      EXPECT_TRUE(dialog) << "still there while its completion runs";
      // A modal alert's nested loop, deleting what waits to be deleted.
      QEventLoop loop;
      // Turns a nested loop for 20 ms, long enough for queued work to run while the completion is
      // still on the stack.
      QTimer::singleShot(20, &loop, &QEventLoop::quit);
      loop.exec();
      // Qt may hold deferred deletions back from a nested loop, so they are requested by type
      // here. A dialog already queued for deletion could be destroyed at this point.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // This request has no editor window to search, so the dialog is looked up among the top-level
    // widgets. The visibility check passes over hidden ones.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_TRUE(dialog);
    // The object name of the file name field in Qt's own, non-native file dialog.
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(field);
    field->setText(QString::fromLatin1(c.typed));
    inAccept = true;
    // keyClick() delivers the key before it returns, so the dialog's accept runs entirely between
    // the two assignments of `inAccept`.
    QTest::keyClick(field, Qt::Key_Return);
    inAccept = false;
    EXPECT_FALSE(ran) << "not inside the accept";
    // Waits up to about five seconds for the dialog to be deleted, which comes after the
    // completion; `ran` is therefore settled when the loop ends normally.
    for (int i = 0; i < 500 && dialog; ++i) QTest::qWait(10);
    EXPECT_TRUE(ran);
    // Only the last part of the path was kept, so the spelling of the temporary directory does not
    // matter.
    EXPECT_EQ(chosen, c.typed);
    EXPECT_FALSE(dialog) << "gone after its completion";
  }
  XAudioEffectWindowController::setFactory({});
  XAudioEffectFilePanels::install(nullptr);
}

#pragma once
// What the effect-panel suites share: the Qt application, a named child
// widget found as a test would look for it, and screenshots to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectsManager.h"
#include "support/TempDir.h"
#include "ui/effects/XBREVEffectGUI.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

namespace paneltest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-uieffects-tests";
  static char* argv[] = {name, nullptr};
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

template <class T>
T* child(QWidget* root, const char* name) {
  T* w = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_TRUE(w) << name;
  return w;
}

// With BREV_SCREENSHOT_DIR set, the window as a person sees it, to look at.
inline void keepScreenshot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("BREV_SCREENSHOT_DIR"))
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name) + ".png");
}

// A press, moves of `step` pixels and a release, `dy` pixels down (up when negative).
inline void drag(QWidget* knob, int dy, int step = 5) {
  const QPoint c = knob->rect().center();
  QTest::mousePress(knob, Qt::LeftButton, {}, c);
  for (int i = 1; i <= std::abs(dy) / step; ++i) QTest::mouseMove(knob, c + QPoint(0, dy > 0 ? step * i : -step * i));
  QTest::mouseRelease(knob, Qt::LeftButton, {}, c + QPoint(0, dy));
}

// Clicks a value field, types the whole part (and the fraction, when
// given) into its editor and presses Return.
inline void typeInto(XTextControl* field, const QString& whole, const QString& fraction = QString()) {
  ASSERT_TRUE(field);
  QTest::mouseClick(field, Qt::LeftButton);
  XTextControlEditorWindowController* e = field->editor();
  ASSERT_TRUE(e) << "no editor opened";
  e->text1()->selectAll();
  QTest::keyClick(e->text1(), Qt::Key_Backspace);
  QTest::keyClicks(e->text1(), whole);
  if (!fraction.isNull()) {
    e->text2()->selectAll();
    QTest::keyClick(e->text2(), Qt::Key_Backspace);
    QTest::keyClicks(e->text2(), fraction);
  }
  QTest::keyClick(e->text1(), Qt::Key_Return);
}

// Runs two channels through the effect in place, `block` frames at a time.
inline void processInBlocks(XBREVEffect& effect, std::vector<float>& l, std::vector<float>& r, uint32_t block) {
  const uint32_t n = static_cast<uint32_t>(std::min(l.size(), r.size()));
  for (uint32_t at = 0; at < n; at += block) {
    float* buffers[2] = {l.data() + at, r.data() + at};
    const uint32_t len = std::min(block, n - at);
    effect.processAudioBuffersSelf(buffers, 2, len, len, block);
  }
}

// A processing panel laid out in a plain window as its dialog holds it:
// the common buttons above its own controls, then set up.
inline std::unique_ptr<QWidget> placeInWindow(XBREVEffectGUI& panel) {
  auto window = std::make_unique<QWidget>();
  panel.buildInto(window.get());
  return window;
}

// The framework and built-in effects managers the players' effects need,
// with a sox-made tone of `seconds` to open.
class PlayerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
  }
  void TearDown() override {
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  std::string tone(int seconds) {
    const std::string file = dir.file("tone.wav");
    EXPECT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + file + "' synth " + std::to_string(seconds) +
                                      " sine 440 vol 0.5"));
    return file;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
};

// A processing panel bound to `effect` and shown in a plain window; unbound
// and closed when it goes.
template <class Panel>
struct ShownPanel {
  void show(const Ref<XAudioGenerator>& effect) {
    panel = makeRef<Panel>();
    window = placeInWindow(*panel);
    panel->setAudioGenerator(effect);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get(), 200);
  }
  ~ShownPanel() {
    if (panel) panel->setAudioGenerator({});
  }
  Ref<Panel> panel;
  std::unique_ptr<QWidget> window;
};

// A slot whose editor window shows the effect of the ID.
class SlotWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    XAudioEffectEditorWindow::install();
    XBREVEffectEditorViews::install();
  }
  void TearDown() override {
    close();
    XAudioEffectViewRegistry::unregisterAll();
    XAudioEffectWindowController::setFactory({});
  }
  QWidget* open(int32_t id) {
    slot = makeRef<XAudioEffectControl>();
    slot->setAudioEffectControlGUITitle("Send 1");
    if (slot->loadInternalEfx(id, true) != 0) return nullptr;
    auto* w = dynamic_cast<XAudioEffectEditorWindow*>(slot->audioEffectWindowController());
    if (w) (void)QTest::qWaitForWindowExposed(w, 200);
    return w;
  }
  void close() {
    if (slot) slot->dispose();
    slot = {};
  }
  Ref<XBREVEffect> effect() const { return refCast<XBREVEffect>(slot->audioEffect()); }

  Ref<XAudioEffectControl> slot;
};

}  // namespace paneltest

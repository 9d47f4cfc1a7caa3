// The effect sheet's window with real panels: a built-in effect's panel and
// an LV2 plug-in's editor set the window's content by the window's rule, a
// panel that grows takes the window along with its top-left corner kept,
// only the sheet's own effect redraws the panel, and the sheet's end takes
// the preview off before the effect slot goes, even while something still
// holds the sheet.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "EditorPanesSupport.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectParameterValue.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XLV2ComponentSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/PlayerEditTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/controls/XScreenFit.h"
#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

namespace {

class EffectSheetWindow : public panestest::PanesFixture {
protected:
  void SetUp() override {
    PanesFixture::SetUp();
    previousAlerts = XAlertPresenter::Install(&alerts);
    XAudioFilePlayerSheetsMaker::install();
    XBREVEffectEditorViews::install();
    XAudioEffectEditorWindow::install();
  }
  void TearDown() override {
    XAudioEffectViewRegistry::unregisterAll();
    XAudioFilePlayerSheetsMaker::uninstall();
    XAlertPresenter::Install(previousAlerts);
    PanesFixture::TearDown();
  }
  Ref<XAudioFilePlayer> tone() { return keep(player(sox("fx.wav", "-r 44100 -c 2 -b 16", "1 sine 1000 vol 0.3"))); }
  static XAudioFilePlayerProcessorFxSheetDLG* sheetOf(XAudioFilePlayer& p) {
    return dynamic_cast<XAudioFilePlayerProcessorFxSheetDLG*>(p.audioFilePlayerProcessorFxDLG().get());
  }
  // The content, the panel's place and the window's top-left after the
  // panel took the size; `when` names the step.
  static void expectFitted(XAudioFilePlayerProcessorFxSheetDLG& d, const char* when) {
    SCOPED_TRACE(when);
    QWidget* panel = d.editorView();
    ASSERT_TRUE(panel);
    const QSize s = panel->size();
    EXPECT_EQ(d.window()->contentView()->size(), QSize(s.width() + 336, std::max(s.height() + 12, 238)));
    EXPECT_EQ(d.pluginViewContainer()->geometry(), QRect(XAudioFileProcessorFXWindow::panelOriginFor(s), s));
    EXPECT_EQ(panel->parentWidget(), d.pluginViewContainer());
    EXPECT_EQ(panel->pos(), QPoint(0, 0));
    // The window holds its content, or as much as the screen does (the rest scrolls),
    const QRect screen = XScreenFit::availableArea(d.window());
    const QMargins frame = XScreenFit::frameMargins(d.window(), nullptr);
    EXPECT_GE(d.window()->width(), std::min(s.width() + 336, screen.width() - frame.left() - frame.right()))
        << "the window holds its content";
    EXPECT_TRUE(screen.contains(d.window()->frameGeometry())) << "the window stays on the screen";
    // and no more: the panel, not the transport strip, sets the width.
    EXPECT_LE(d.window()->width(), s.width() + 336) << "the window follows its panel";
  }

  playertest::RecordingPresenter alerts;
  XAlertPresenter* previousAlerts = nullptr;
};

}  // namespace

TEST(EffectSheetWindowRule, ContentAndPanelPlaceFromThePanelsSize) {
  struct Case {
    QSize panel, content;
    QPoint origin;
  };
  const Case cases[] = {
      {{200, 100}, {536, 238}, {4, 69}},  // short: centred in the least height
      {{200, 300}, {536, 312}, {4, 4}},
      {{50, 226}, {386, 238}, {4, 4}},  // exactly the least height
      {{50, 225}, {386, 238}, {4, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XAudioFileProcessorFXWindow::contentSizeFor(c.panel), c.content) << c.panel.height();
    EXPECT_EQ(XAudioFileProcessorFXWindow::panelOriginFor(c.panel), c.origin) << c.panel.height();
  }
}

TEST_F(EffectSheetWindow, ThePanelSetsTheWindowAndAGrowingPanelKeepsTheTopLeft) {
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  ASSERT_EQ(XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList(), 0);
  Ref<XAudioFilePlayer> p = tone();
  struct Case {
    const char* name;
    std::function<OSStatus()> open;
  };
  const Case cases[] = {
      {"gain", [&] { return p->fxEditor(4); }},
      {"reverb", [&] { return p->fxEditor(10); }},
      {"mda-delay", [&] { return p->auFxEditor("David Robillard", "MDA Delay"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.open(), 0);
    XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
    ASSERT_TRUE(d);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
    ASSERT_TRUE(d->editorView());
    EXPECT_FALSE(d->editorView()->size().isEmpty());
    expectFitted(*d, "opened");
    EXPECT_EQ(d->audioEffectControlGUI()->audioEffectControl().get(), d->audioEffectControl().get())
        << "the slot's strip shows the sheet's slot";
    const std::string shot = std::string("effect-sheet-window-") + c.name;
    panestest::PanesFixture::savePNG(d->window(), shot);

    // Grown within the screen: the window follows downwards and to the right.
    const QRect screen = XScreenFit::availableArea(d->window());
    d->window()->move(screen.topLeft());
    QApplication::processEvents();
    const QPoint topLeft = d->window()->frameGeometry().topLeft();
    const QSize before = d->window()->size();
    const QSize contentBefore = d->window()->contentView()->size();
    const QSize room = screen.size() - d->window()->frameGeometry().size();
    d->editorView()->resize(d->editorView()->width() + std::min(60, room.width() / 2),
                            d->editorView()->height() + std::min(40, room.height() / 2));
    QApplication::processEvents();
    expectFitted(*d, "grown");
    EXPECT_EQ(d->window()->frameGeometry().topLeft(), topLeft);
    EXPECT_EQ(d->window()->height() - before.height(), d->window()->contentView()->height() - contentBefore.height());
    // Grown past the screen: the window fills it and the panel scrolls inside it, the buttons in sight.
    d->editorView()->resize(d->editorView()->width() + screen.width(), d->editorView()->height() + screen.height());
    QApplication::processEvents();
    expectFitted(*d, "past the screen");
    EXPECT_GT(d->window()->width(), before.width());
    for (QWidget* b :
         {static_cast<QWidget*>(d->window()->okButton()), static_cast<QWidget*>(d->window()->cancelButton())})
      EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));

    QPointer<XProcessingSheetWindow> w = d->window();
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
  }
  EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(EffectSheetWindow, OnlyTheSheetsOwnEffectRedrawsThePanel) {
  Ref<XAudioFilePlayer> p = tone();
  ASSERT_EQ(p->fxEditor(5), 0);
  XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
  ASSERT_TRUE(d && d->editorView());
  Ref<XBREVEffectChorus> other = makeRef<XBREVEffectChorus>(2);
  NotificationCenter::defaultCenter().post(kXAudioEffectParameterChange, other);
  EXPECT_EQ(d->panelRedraws(), 0);
  NotificationCenter::defaultCenter().post(kXAudioEffectParameterChange, d->audioEffectControl()->audioEffect());
  EXPECT_EQ(d->panelRedraws(), 1);
  QTest::mouseClick(d->window()->cancelButton(), Qt::LeftButton);
  other->dispose();
}

TEST_F(EffectSheetWindow, TheEndTakesThePreviewOffBeforeTheSlotGoesWhileTheSheetIsStillHeld) {
  Ref<XAudioFilePlayer> p = tone();
  for (const char* button : {"okButton", "cancelButton"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(p->fxEditor(4), 0);
    // Something still holds the sheet past its end, as a window's deferred
    // deletion or a pending event may.
    Ref<XAudioFilePlayerProcessorFxDLG> held = p->audioFilePlayerProcessorFxDLG();
    ASSERT_TRUE(held);
    Ref<XEffectPreviewAudioFilePlayer> preview = held->effectPreviewAudioFilePlayer();
    ASSERT_TRUE(preview && preview->audioIOProcessor());
    auto* d = dynamic_cast<XAudioFilePlayerProcessorFxSheetDLG*>(held.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
    QTest::mouseClick(d->window()->findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_FALSE(p->audioFilePlayerProcessorFxDLG());
    EXPECT_FALSE(preview->audioIOProcessor()) << "the preview still pulls through the disposed slot";
    EXPECT_FALSE(preview->sourceAudioFilePlayer());
    EXPECT_TRUE(p->useKeyCmdsForEditing());
  }
}

/*
 * Builds the loop cross-fade sheet's widgets and ties them to the looper, the source player and
 * the dual player. windowDidLoad makes the widgets and setEffectPreviewAudioFilePlayer brings the
 * preview; both end in setupConnections, which does nothing until the pane and a preview are both
 * there, so either may come first. The accessors call window() before they return, since the
 * widgets are made in windowDidLoad. The destructor takes the players and the looper out of the
 * widgets again, as those objects belong to others.
 */
#include "ui/editor/XAudioFilePlayerProcessorXFadeLoopSheetDLG.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/XAppGlobals.h"
#include "effects/XBREVEffectXFadeLooper.h"
#include "players/XDualAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/editor/XAudioFileEditorWaveformXFadeLoopView.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/effects/XBREVEffectXFadeLooperGUI.h"
#include "ui/waveform/XAudioFileWaveformXFadeLoopingView.h"
#include "ui/waveform/XWaveformXFadeLoopViewController.h"

XAudioFilePlayerProcessorXFadeLoopSheetDLG::XAudioFilePlayerProcessorXFadeLoopSheetDLG() = default;

// The zoom area goes first because it was built around the pane and this sheet. The widgets are
// then handed empty references, so that they do not hold on to a player or the looper after the
// sheet is gone. The checks cover a sheet whose window was never loaded, where the widget
// references are still null.
XAudioFilePlayerProcessorXFadeLoopSheetDLG::~XAudioFilePlayerProcessorXFadeLoopSheetDLG() {
  area_.reset();
  if (panel_) panel_->setAudioGenerator({});
  if (mainGUI_) mainGUI_->setAudioGenerator({});
  if (pane_) {
    if (XWaveformXFadeLoopViewController* c = pane_->waveformXFadeLoopViewController()) {
      c->audioGeneratorWithFadeEnvGUI()->setAudioGenerator({});
      if (XAudioFileWaveformXFadeLoopingView* v = c->audioFileWaveformXFadeLoopingView()) v->setXFadeLooper({});
    }
    pane_->setEnvelopeController(nullptr);
    pane_->setAudioTransportUser({});
  }
}

XBREVEffectXFadeLooperGUI* XAudioFilePlayerProcessorXFadeLoopSheetDLG::dspEffectXFadeLooperGUI() {
  window();
  return panel_.get();
}

XAudioTransportUserGUI* XAudioFilePlayerProcessorXFadeLoopSheetDLG::mainAudioFilePlayerGUI() {
  window();
  return mainGUI_.get();
}

XAudioFileEditorWaveformXFadeLoopView*
XAudioFilePlayerProcessorXFadeLoopSheetDLG::audioFileEditorWaveformXFadeLoopView() {
  window();
  return pane_.get();
}

XProcessingSheetWaveformArea* XAudioFilePlayerProcessorXFadeLoopSheetDLG::waveformArea() {
  window();
  return area_.get();
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  // The waveform over the cross-fader's panel beside the looped player's
  // strip, then the zoom buttons.
  const std::vector<QWidget*> c = window()->addContainers(3, QColor::fromRgbF(white, white, white, 1.0f));
  pane_ = makeRef<XAudioFileEditorWaveformXFadeLoopView>();
  area_ = std::make_unique<XProcessingSheetWaveformArea>(pane_, c[0], c[2], *this);
  auto* row = new QHBoxLayout(c[1]);
  row->setContentsMargins(0, 0, 0, 0);
  auto* panelBox = new QWidget(c[1]);
  panelBox->setObjectName(QStringLiteral("xFadeLooperPanel"));
  row->addWidget(panelBox, 1);
  panel_ = makeRef<XBREVEffectXFadeLooperGUI>();
  panel_->buildInto(panelBox);
  mainGUI_ = makeRef<XAudioTransportUserGUI>();
  auto* strip = new XAudioGeneratorStripView(mainGUI_, XAudioGeneratorStripView::kTransport, 2, c[1]);
  strip->setObjectName(QStringLiteral("mainAudioFilePlayerGUI"));
  row->addWidget(strip);
  setupConnections();
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::willShow() {
  // Sized to the project window at the first showing; later showings leave the window's size
  // alone.
  if (!sized_) XProcessingSheetWaveformArea::sizeToProjectWindow(window());
  sized_ = true;
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::setEffectPreviewAudioFilePlayer(
    const Ref<XEffectPreviewAudioFilePlayer>& player) {
  XProcessingSheetDLG<XAudioFilePlayerProcessorXFadeLoopDLG>::setEffectPreviewAudioFilePlayer(player);
  setupConnections();
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::setupConnections() {
  Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer();
  if (!preview || !pane_) return;
  Ref<XAudioFilePlayer> source = preview->sourceAudioFilePlayer();
  pane_->setAudioTransportUser(source);
  area_->refreshRatioText();
  Ref<XBREVEffectXFadeLooper> looper = xFadeLooper();
  // Without a looper the waveform still gets the source player, but nothing of the cross-fade is
  // connected.
  if (!looper) return;
  // Typed lengths are milliseconds at the file's rate, also before the
  // preview has played on a bus.
  if (looper->sampleRate() <= 0.0 && source) looper->setSampleRate(source->sampleRate());
  pane_->setEnvelopeController(looper.get());
  if (XWaveformXFadeLoopViewController* inner = pane_->waveformXFadeLoopViewController()) {
    inner->audioGeneratorWithFadeEnvGUI()->setAudioGenerator(source);
    if (XAudioFileWaveformXFadeLoopingView* v = inner->audioFileWaveformXFadeLoopingView()) v->setXFadeLooper(looper);
  }
  panel_->setAudioGenerator(looper);
  panel_->setHideStereoProcessing(!stereoProcessing());
  mainGUI_->setAudioGenerator(looper->mainAudioFilePlayer());
  // The defaults are loaded before the channel is set: without stereo processing, -1 has to
  // overwrite whatever channel the defaults may bring in.
  looper->loadDefaults();
  if (!stereoProcessing()) looper->setChannelToProcessID(-1);
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::setStereoProcessing(bool stereo) {
  XAudioFilePlayerProcessorXFadeLoopDLG::setStereoProcessing(stereo);
  // Before the window is loaded there is no panel to tell; setupConnections passes the flag on
  // once the panel exists.
  if (panel_) panel_->setHideStereoProcessing(!stereo);
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::doHFullZoomOut() {
  // waveformArea() asks for the window first, so area_ has had its chance to be made before it is
  // used.
  if (waveformArea()) area_->doHFullZoomOut(nullptr);
}

void XAudioFilePlayerProcessorXFadeLoopSheetDLG::saveDefaults() {
  if (Ref<XBREVEffectXFadeLooper> looper = xFadeLooper()) looper->saveDefaults();
}

/*
 * Joins a waveform pane, an envelope panel and the preview player into one fade sheet.
 * windowDidLoad() builds the parts, and setupConnections() ties them to the preview's source
 * player and the envelope effect. Window and player may arrive in either order, so both
 * windowDidLoad() and setEffectPreviewAudioFilePlayer() call it, and it returns early while one of
 * them is missing.
 */
#include "ui/editor/XAudioFilePlayerProcessorAHDFadeSheetDLG.h"

#include <QVBoxLayout>

#include "core/XAppGlobals.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/editor/XAudioFileEditorWaveformWAHDEnvView.h"
#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/effects/XBREVEffectAHDEnvelopeGUI.h"
#include "ui/waveform/XWaveformWAHDEnvViewController.h"

XAudioFilePlayerProcessorAHDFadeSheetDLG::XAudioFilePlayerProcessorAHDFadeSheetDLG(std::string_view nibName)
    : nibName_(nibName) {}

XAudioFilePlayerProcessorAHDFadeSheetDLG::~XAudioFilePlayerProcessorAHDFadeSheetDLG() {
  // The area goes first because it was built on the pane and on this sheet. The links set in
  // setupConnections() are then cut, since the pane and the panel are shared references that may
  // outlive the sheet.
  area_.reset();
  if (panel_) panel_->setAudioGenerator({});
  if (pane_) {
    if (XWaveformWAHDEnvViewController* c = pane_->waveformWAHDEnvViewController())
      c->audioGeneratorWithAHDEnvGUI()->setAudioGenerator({});
    pane_->setEnvelopeController(nullptr);
    pane_->setAudioTransportUser({});
  }
}

XBREVEffectAHDEnvelopeGUI* XAudioFilePlayerProcessorAHDFadeSheetDLG::dspEffectAHDEnvelopeGUI() {
  // window() comes first so that a part can be built before its pointer is read.
  window();
  return panel_.get();
}

XAudioFileEditorWaveformWAHDEnvView* XAudioFilePlayerProcessorAHDFadeSheetDLG::audioFileEditorWaveformWAHDEnvView() {
  window();
  return pane_.get();
}

XProcessingSheetWaveformArea* XAudioFilePlayerProcessorAHDFadeSheetDLG::waveformArea() {
  window();
  return area_.get();
}

QString XAudioFilePlayerProcessorAHDFadeSheetDLG::sheetTitle() const {
  const Ref<XBREVEffectAHDEnvelope> envelope = envelopeEffect();
  // Without an effect the mode counts as fade in/out, which leads to the base class's title.
  const int32_t mode = envelope ? envelope->envMode() : XBREVEffectAHDEnvelope::kFadeInOut;
  if (mode == XBREVEffectAHDEnvelope::kGainChange) return QStringLiteral("Apply Gain");
  // Fade Out In is the silence envelope opened from the envelope nib.
  if (mode == XBREVEffectAHDEnvelope::kSilence && nibName_ == kNibName) return QStringLiteral("Fade Out In");
  return XProcessingSheetDLG::sheetTitle();
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  // The waveform over the envelope's panel and the zoom buttons.
  const std::vector<QWidget*> c = window()->addContainers(3, QColor::fromRgbF(white, white, white, 1.0f));
  pane_ = makeRef<XAudioFileEditorWaveformWAHDEnvView>();
  // Takes the pane as an argument, so the pane has to be made before it.
  area_ = std::make_unique<XProcessingSheetWaveformArea>(pane_, c[0], c[2], *this);
  panel_ = makeRef<XBREVEffectAHDEnvelopeGUI>();
  panel_->buildInto(c[1]);
  // Has to stay last: setupConnections() tests only pane_ and then uses area_ and panel_ as well.
  setupConnections();
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::willShow() {
  // A sheet that cannot be resized is fixed to its size hint at each showing. A resizable one is
  // fitted to the project window only the first time, so a size the user gives it later is kept.
  if (!canResizeDLG()) {
    window()->setFixedSize(window()->sizeHint());
  } else if (!sized_) {
    XProcessingSheetWaveformArea::sizeToProjectWindow(window());
  }
  sized_ = true;
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::setEffectPreviewAudioFilePlayer(
    const Ref<XEffectPreviewAudioFilePlayer>& player) {
  // The base class stores the player first, because setupConnections() reads it back through
  // effectPreviewAudioFilePlayer().
  XProcessingSheetDLG<XAudioFilePlayerProcessorAHDFadeDLG>::setEffectPreviewAudioFilePlayer(player);
  setupConnections();
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::setupConnections() {
  Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer();
  if (!preview || !pane_) return;
  Ref<XAudioFilePlayer> source = preview->sourceAudioFilePlayer();
  pane_->setAudioTransportUser(source);
  area_->refreshRatioText();
  XWaveformWAHDEnvViewController* inner = pane_->waveformWAHDEnvViewController();
  if (inner) inner->setMouseDownDisabled(true);
  Ref<XBREVEffectAHDEnvelope> fx = envelopeEffect();
  // Without an envelope effect the pane still has its source player, but the panel stays
  // unconnected.
  if (!fx) return;
  // Typed lengths are milliseconds at the file's rate, also before the
  // preview has played on a bus.
  if (fx->sampleRate() <= 0.0 && source) fx->setSampleRate(source->sampleRate());
  // The pane gets a plain pointer to the effect, which is why the destructor sets it back to null.
  pane_->setEnvelopeController(fx.get());
  if (inner) inner->audioGeneratorWithAHDEnvGUI()->setAudioGenerator(source);
  panel_->setAudioGenerator(fx);
  panel_->setHideStereoProcessing(!stereoProcessing());
  fx->loadDefaults();
  // Comes after loadDefaults(), so loaded settings cannot leave another channel chosen while
  // stereo processing is off.
  if (!stereoProcessing()) fx->setChannelToProcessID(-1);
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::setStereoProcessing(bool stereo) {
  XAudioFilePlayerProcessorAHDFadeDLG::setStereoProcessing(stereo);
  // Before the window is loaded there is no panel; setupConnections() applies the stored setting
  // later.
  if (panel_) panel_->setHideStereoProcessing(!stereo);
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::doHFullZoomOut() {
  // Calling waveformArea() goes through window() first, so area_ is tested after the sheet had its
  // chance to load.
  if (waveformArea()) area_->doHFullZoomOut(nullptr);
}

void XAudioFilePlayerProcessorAHDFadeSheetDLG::saveDefaults() {
  // Counterpart of the loadDefaults() call in setupConnections(); without an effect nothing is
  // saved.
  if (Ref<XBREVEffectAHDEnvelope> fx = envelopeEffect()) fx->saveDefaults();
}

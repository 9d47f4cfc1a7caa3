/*
 * Puts a waveform, a speed panel and the strip of a tone in one window and ties them to the
 * preview player, its processor and the tone generator. The player and the window can arrive in
 * either order, so setupConnections() runs after the window is built and again for a new player,
 * while setSineWaveGenerator() binds a new tone itself. The fine tune is carried between the tone
 * and the pitch changer by listenToMessageFromController().
 */
#include "ui/editor/XAudioFilePlayerProcessorSetRPMSheetDLG.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/XAppGlobals.h"
#include "dsp/XSineWaveGenerator.h"
#include "dsp/XWaveformGenerator.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XProcessingSheetWaveformArea.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/editor/XSineWaveGeneratorGUI.h"
#include "ui/effects/XBREVEffectPitchChangerGUI.h"

namespace {
// Shared by all sheets of this kind and kept for the life of the process: willClose() stores the
// gain, and setSineWaveGenerator() gives it to the next tone.
float gSineGain = XAudioFilePlayerProcessorSetRPMSheetDLG::kFirstSineGain;
}  // namespace

float XAudioFilePlayerProcessorSetRPMSheetDLG::rememberedSineGain() { return gSineGain; }

XAudioFilePlayerProcessorSetRPMSheetDLG::XAudioFilePlayerProcessorSetRPMSheetDLG() = default;

// Turns the tone off so that it does not sound on without its sheet. The area goes first among the
// views, as it was built on the pane and on this sheet. The panels are reference counted and may
// outlive the sheet, so their delegate pointers back to it are cleared.
XAudioFilePlayerProcessorSetRPMSheetDLG::~XAudioFilePlayerProcessorSetRPMSheetDLG() {
  if (Ref<XSineWaveGenerator> tone = sineWaveGenerator()) tone->setIsON(false);
  area_.reset();
  if (panel_) {
    panel_->setDelegate(nullptr);
    panel_->setAudioGenerator({});
  }
  if (sineGUI_) {
    sineGUI_->setDelegate(nullptr);
    sineGUI_->setAudioGenerator({});
  }
  if (pane_) pane_->setAudioTransportUser({});
}

XBREVEffectPitchChangerByRPMGUI* XAudioFilePlayerProcessorSetRPMSheetDLG::dspEffectPitchChangerByRPMGUI() {
  window();
  return panel_.get();
}

XSineWaveGeneratorGUI* XAudioFilePlayerProcessorSetRPMSheetDLG::sineWaveGeneratorGUI() {
  window();
  return sineGUI_.get();
}

XAudioFIleEditorWaveformView* XAudioFilePlayerProcessorSetRPMSheetDLG::audioFileEditorWaveformView() {
  window();
  return pane_.get();
}

XProcessingSheetWaveformArea* XAudioFilePlayerProcessorSetRPMSheetDLG::waveformArea() {
  window();
  return area_.get();
}

QCheckBox* XAudioFilePlayerProcessorSetRPMSheetDLG::useHDEngineSwitch() {
  window();
  return engineSwitch_;
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  // The waveform, then the speed panel beside the tone's strip, the zoom
  // buttons and the engine switch.
  const std::vector<QWidget*> c = window()->addContainers(3, QColor::fromRgbF(white, white, white, 1.0f));
  pane_ = makeRef<XAudioFIleEditorWaveformView>();
  auto* bottom = new QWidget(c[2]);
  auto* bottomRow = new QHBoxLayout(c[2]);
  bottomRow->setContentsMargins(0, 0, 4, 0);
  bottomRow->addWidget(bottom, 1);
  engineSwitch_ = new QCheckBox(QStringLiteral("Render by resampling"), c[2]);
  engineSwitch_->setObjectName(QStringLiteral("useHDEngineForRendering"));
  QPalette text = engineSwitch_->palette();
  text.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  engineSwitch_->setPalette(text);
  bottomRow->addWidget(engineSwitch_);
  QObject::connect(engineSwitch_, &QCheckBox::toggled, engineSwitch_,
                   [this](bool on) { setUseHDEngineForRendering(on); });
  area_ = std::make_unique<XProcessingSheetWaveformArea>(pane_, c[0], bottom, *this);
  auto* row = new QHBoxLayout(c[1]);
  row->setContentsMargins(0, 0, 0, 0);
  auto* panelBox = new QWidget(c[1]);
  panelBox->setObjectName(QStringLiteral("pitchChangerByRPMPanel"));
  row->addWidget(panelBox, 1);
  panel_ = makeRef<XBREVEffectPitchChangerByRPMGUI>();
  panel_->buildInto(panelBox);
  sineGUI_ = makeRef<XSineWaveGeneratorGUI>();
  auto* strip = new XAudioGeneratorStripView(sineGUI_, XAudioGeneratorStripView::kSine, 2, c[1]);
  strip->setObjectName(QStringLiteral("sineWaveGeneratorGUI"));
  row->addWidget(strip);
  // Runs last because it uses the pane, the area and both panels. It binds a player or tone that
  // was set before the window existed.
  setupConnections();
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::willShow() {
  // The switch is connected through toggled, which setChecked() also sends, so without the blocker
  // merely displaying the setting would call setUseHDEngineForRendering().
  const QSignalBlocker quiet(engineSwitch_);
  engineSwitch_->setChecked(useHDEngineForRendering());
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::willClose() {
  if (Ref<XSineWaveGenerator> tone = sineWaveGenerator()) gSineGain = tone->gain();
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::setEffectPreviewAudioFilePlayer(
    const Ref<XEffectPreviewAudioFilePlayer>& player) {
  XProcessingSheetDLG<XAudioFilePlayerProcessorSetRPMDLG>::setEffectPreviewAudioFilePlayer(player);
  setupConnections();
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::setupConnections() {
  if (!pane_) return;
  if (Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer()) {
    pane_->setAudioTransportUser(preview->sourceAudioFilePlayer());
    area_->refreshRatioText();
    // With a processor that is not a pitch changer the cast gives null, and the speed panel is
    // left as it is.
    if (auto changer = refCast<XBREVEffectPitchChanger>(previewProcessor())) {
      panel_->setAudioGenerator(changer);
      panel_->setDelegate(this);
      changer->loadDefaults();
      changer->setChannelToProcessID(-1);
    }
  }
  sineGUI_->setAudioGenerator(sineWaveGenerator());
  sineGUI_->setDelegate(this);
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::setSineWaveGenerator(const Ref<XSineWaveGenerator>& generator) {
  XAudioFilePlayerProcessorSetRPMDLG::setSineWaveGenerator(generator);
  if (generator) {
    // The gain is set before the panel is bound, so the panel meets the tone with the remembered
    // gain.
    generator->setGain(gSineGain);
    generator->cleanProcessorHistory();
  }
  if (sineGUI_) sineGUI_->setAudioGenerator(generator);
}

void XAudioFilePlayerProcessorSetRPMSheetDLG::doHFullZoomOut() {
  // The accessor calls window() first, so the area is tested after the window has had its chance
  // to load.
  if (waveformArea()) area_->doHFullZoomOut(nullptr);
}

// Returns 0 also for messages it does not handle. The tests of tone and changer come before the
// pointer comparisons, because a null controller would otherwise match a null tone or changer.
OSStatus XAudioFilePlayerProcessorSetRPMSheetDLG::listenToMessageFromController(const CfRef& controller,
                                                                                std::string_view message,
                                                                                const CfRef&) {
  Ref<XSineWaveGenerator> tone = sineWaveGenerator();
  Ref<XBREVEffectPitchChangerByRPM> changer = pitchChangerByRPM();
  if (tone && controller.get() == tone.get() && message == kXWaveformGeneratorPrmChanged) {
    if (changer) changer->setDestRPMFineTune(tone->fineTune());
    return 0;
  }
  // The opposite direction is taken for a reset alone. If setFineTune() is announced as a
  // parameter change of the tone, the branch above hands the tone's value back to the changer.
  if (changer && tone && controller.get() == changer.get() && message == kBREVEffectPitchChangerByRPMResetFineTune)
    tone->setFineTune(changer->destRPMFineTune());
  return 0;
}

/*
 * Builds two envelope panels and binds them to the two envelopes of the preview's dual-envelope
 * effect. The player may arrive before or after the window is built, so both events call
 * setupConnections(), which binds once the effect and both panels are there.
 */
#include "ui/editor/XAudioFilePlayerProcessorMixSheetDLG.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/XAppGlobals.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "effects/XBREVEffectDualEnvFilePlayer.h"
#include "ui/editor/XProcessingSheetWindow.h"

XAudioFilePlayerProcessorMixSheetDLG::XAudioFilePlayerProcessorMixSheetDLG() = default;

// The panels are reference counted and could outlive the sheet, so they let go of their envelopes
// here. They are null when the window was never loaded.
XAudioFilePlayerProcessorMixSheetDLG::~XAudioFilePlayerProcessorMixSheetDLG() {
  for (const Ref<XBREVEffectAHDEnvelopeGUI>& panel : {source_, clipboard_})
    if (panel) panel->setAudioGenerator({});
}

void XAudioFilePlayerProcessorMixSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  const std::vector<QWidget*> containers = window()->addContainers(9, QColor::fromRgbF(white, white, white, 1.0f));
  // The two envelopes side by side in the first container, each titled.
  auto* row = new QHBoxLayout(containers[0]);
  // The panel builds itself into an inner widget of its own, which keeps it apart from the title
  // label above.
  auto place = [&](const char* title, const char* name) {
    auto* box = new QWidget(containers[0]);
    box->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(box);
    column->addWidget(new QLabel(QString::fromLatin1(title), box));
    auto* inside = new QWidget(box);
    column->addWidget(inside);
    row->addWidget(box);
    Ref<XBREVEffectAHDEnvelopeGUI> panel = makeRef<XBREVEffectAHDEnvelopeGUI>();
    panel->buildInto(inside);
    return panel;
  };
  source_ = place("Audio File", "sourceEnvelope");
  clipboard_ = place("Clipboard", "clipboardEnvelope");
  setupConnections();
}

void XAudioFilePlayerProcessorMixSheetDLG::setEffectPreviewAudioFilePlayer(
    const Ref<XEffectPreviewAudioFilePlayer>& player) {
  // The base class takes the new player first, because the effect is looked up afterwards.
  XProcessingSheetDLG<XAudioFilePlayerProcessorMixDLG>::setEffectPreviewAudioFilePlayer(player);
  setupConnections();
}

void XAudioFilePlayerProcessorMixSheetDLG::setupConnections() {
  Ref<XBREVEffectDualEnvFilePlayer> fx = dualEnvelopeEffect();
  if (!fx || !source_ || !clipboard_) return;
  source_->setAudioGenerator(fx->mainAudioFilePlayerAHDEnvelope());
  clipboard_->setAudioGenerator(fx->auxAudioFilePlayerAHDEnvelope());
}

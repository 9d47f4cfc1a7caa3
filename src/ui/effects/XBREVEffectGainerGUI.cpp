/*
 * Adds two phase toggles to the common effect panel. A click passes through one shared step that
 * sends the button's state to the effect for channel 0 or 1. The synchronisation writes both
 * buttons back from the effect, so the phase itself is held there and not in the panel.
 */
#include "ui/effects/XBREVEffectGainerGUI.h"

#include <QVBoxLayout>

#include "effects/XBREVEffect.h"
#include "ui/editor/XStripArtwork.h"

void XBREVEffectGainerGUI::buildOwnControls(QWidget* parent) {
  auto* column = new QVBoxLayout(parent);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  auto button = [parent](const char* name, const char* title) {
    auto* b = new XToggleButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setTitle(QString::fromUtf8(title));
    b->setCheckable(true);
    b->setFixedSize(70, 20);
    return b;
  };
  invertLChannel_ = button("invertLChannel", "\u00d8 Left");
  invertRChannel_ = button("invertRChannel", "\u00d8 Right");
  invertLChannel_->setAccessibleName(QStringLiteral("Invert Left Phase"));
  invertRChannel_->setAccessibleName(QStringLiteral("Invert Right Phase"));
  column->addStretch(1);
  column->addWidget(invertLChannel_, 0, Qt::AlignHCenter);
  column->addWidget(invertRChannel_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // invertLChannel names both this action and the const getter; the parameter type of
  // connectButton selects the overload that takes an XButton*.
  connectButton<XBREVEffectGainerGUI>(invertLChannel_, &XBREVEffectGainerGUI::invertLChannel);
  connectButton<XBREVEffectGainerGUI>(invertRChannel_, &XBREVEffectGainerGUI::invertRChannel);
}

void XBREVEffectGainerGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  for (XToggleButton* b : {invertLChannel_.data(), invertRChannel_.data()}) {
    if (!b || b->awakeFromNibCalled()) continue;
    b->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    XStripArtwork::setOnOffImages(b, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
  }
}

void XBREVEffectGainerGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffect> effect = dspEffect();
  setState(invertLChannel_, effect && effect->channelPhaseInverted(0));
  // The channel count is tested before channel 1 is read. With a mono effect, or none bound, the
  // right button shows off.
  setState(invertRChannel_, effect && effect->numOfChannels() > 1 && effect->channelPhaseInverted(1));
}

void XBREVEffectGainerGUI::invert(int32_t channel, XButton* sender) {
  Ref<XBREVEffect> effect = dspEffect();
  // On a mono effect the right button asks for channel 1, and 1 < 1 fails, so the effect is not
  // touched.
  if (effect && channel < static_cast<int32_t>(effect->numOfChannels()))
    effect->setChannelPhaseInverted(channel, isOn(sender));
}

void XBREVEffectGainerGUI::invertLChannel(XButton* sender) { invert(0, sender); }

void XBREVEffectGainerGUI::invertRChannel(XButton* sender) { invert(1, sender); }

/*
 * Builds and runs a panel with two independent sides, a send that works on the effect's output bus
 * and a return that works on its audio input. The mute buttons write straight to the effect, while
 * the routing menus belong to two helper views that are given the bus and the input themselves.
 * bindMeters() hands both objects to the meters and the routing views, and the refresh copies the
 * mutes back to the buttons. Both build methods come before awakeFromNib(), which styles the mute
 * buttons once and creates the return's meters.
 */
#include "ui/effects/XBREVEffectStereoIOSendReturnGUI.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioOutputManagerGUI.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

// One side's column: its title, its mute button and its routing menus.
XToggleButton* layOutSide(QWidget* parent, const char* title, const char* muteName, const char* muteTitle,
                          QWidget* menus) {
  // The layout is installed on the parent, so each side needs a parent widget of its own that has
  // no layout yet.
  auto* column = new QVBoxLayout(parent);
  column->setContentsMargins(6, 6, 6, 6);
  auto* b = new XToggleButton(parent);
  b->setObjectName(QString::fromLatin1(muteName));
  b->setTitle(QString::fromLatin1(muteTitle));
  b->setCheckable(true);
  b->setFixedSize(104, 20);
  column->addWidget(new QLabel(QString::fromLatin1(title), parent));
  column->addWidget(b, 0, Qt::AlignLeft);
  column->addWidget(menus);
  column->addStretch(1);
  return b;
}

}  // namespace

// Both routing views exist from construction because the build methods use them without a null
// check, before any effect is bound.
XBREVEffectStereoIOSendReturnGUI::XBREVEffectStereoIOSendReturnGUI()
    : audioInputGUI_(makeRef<XAudioInputGUI>()), audioOutputManagerGUI_(makeRef<XAudioOutputManagerGUI>()) {}

XBREVEffectStereoIOSendReturnGUI::~XBREVEffectStereoIOSendReturnGUI() = default;

void XBREVEffectStereoIOSendReturnGUI::buildSendControls(QWidget* parent) {
  auto* menus = new QWidget(parent);
  menus->setObjectName(QStringLiteral("audioOutputManagerGUI"));
  audioOutputManagerGUI_->buildControls(menus);
  muteOutputBtn_ = layOutSide(parent, "Send", "muteOutputBtn", "Mute Send", menus);
  connectButton<XBREVEffectStereoIOSendReturnGUI>(muteOutputBtn_, &XBREVEffectStereoIOSendReturnGUI::muteOutputBtn);
}

void XBREVEffectStereoIOSendReturnGUI::buildReturnControls(QWidget* parent) {
  auto* menus = new QWidget(parent);
  menus->setObjectName(QStringLiteral("audioInputGUI"));
  auto* grid = new QGridLayout(menus);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  const QString none = QString::fromStdString(LocalizedString({}, "None", ""));
  // Row 0 is the left channel and row 1 the right; each row's menu and name label go to the
  // matching setters of the input view.
  for (int c = 0; c < 2; ++c) {
    auto* menu = new QComboBox(menus);
    menu->setObjectName(c == 0 ? QStringLiteral("leftInMenu") : QStringLiteral("rightInMenu"));
    menu->addItem(none);
    auto* name = new QLabel(QStringLiteral("-"), menus);
    name->setObjectName(c == 0 ? QStringLiteral("leftInName") : QStringLiteral("rightInName"));
    grid->addWidget(new QLabel(c == 0 ? QStringLiteral("L") : QStringLiteral("R"), menus), c, 0);
    grid->addWidget(menu, c, 1);
    grid->addWidget(name, c, 2);
    if (c == 0) {
      audioInputGUI_->setLeftInMenu(menu);
      audioInputGUI_->setLeftInName(name);
    } else {
      audioInputGUI_->setRightInMenu(menu);
      audioInputGUI_->setRightInName(name);
    }
  }
  grid->setColumnStretch(1, 1);
  // Comes after the loop so that the input view already holds both menus and both name labels when
  // it sets itself up.
  audioInputGUI_->awakeFromNib();
  muteInputBtn_ = layOutSide(parent, "Return", "muteInputBtn", "Mute Return", menus);
  connectButton<XBREVEffectStereoIOSendReturnGUI>(muteInputBtn_, &XBREVEffectStereoIOSendReturnGUI::muteInputBtn);
}

void XBREVEffectStereoIOSendReturnGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // The base call above runs every time, but the styling and the meters below are done once.
  if (ownReady_) return;
  ownReady_ = true;
  for (XToggleButton* b : {muteInputBtn_.data(), muteOutputBtn_.data()}) {
    if (!b) continue;
    b->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    XStripArtwork::setOnOffImages(b, "tastoRed01 104x20", "tastoRed02 104x20");
  }
  // This second meters container serves the return; the send uses the one from the base class. It
  // is null until this point, so whoever places its view must ask for it afterwards.
  if (!audioInputVMetersGUI_) audioInputVMetersGUI_ = makeMetersContainer();
}

Ref<XBREVEffectStereoIOSendReturn> XBREVEffectStereoIOSendReturnGUI::dspEffect() const {
  return refCast<XBREVEffectStereoIOSendReturn>(audioGenerator());
}

// Gives false for a null object as well as for an effect of another class.
bool XBREVEffectStereoIOSendReturnGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectStereoIOSendReturn*>(object) != nullptr;
}

// A null effect, or one of another class, leaves bus and input null. The null references are still
// passed on, so strips and routing views let go of what they showed before.
void XBREVEffectStereoIOSendReturnGUI::bindMeters(const Ref<XBREVEffect>& effect) {
  auto sendReturn = refCast<XBREVEffectStereoIOSendReturn>(effect);
  Ref<XAudioOutputManager> bus = sendReturn ? sendReturn->audioOutputManager() : Ref<XAudioOutputManager>();
  Ref<XAudioInput> input = sendReturn ? sendReturn->audioInput() : Ref<XAudioInput>();
  if (Ref<XBREVEffectVMetersGUI> send = brevEffectVMetersGUI())
    if (XStereoVMetersGUI* strip = send->stereoVMetersGUI()) strip->setAudioGenerator(Ref<XAudioGenerator>(bus));
  // Metering is requested on the bus itself, since the send strip reads the bus and not the
  // effect.
  if (bus) bus->setUseVMeters(true);
  if (audioInputVMetersGUI_)
    if (XStereoVMetersGUI* strip = audioInputVMetersGUI_->stereoVMetersGUI())
      strip->setAudioGenerator(Ref<XAudioGenerator>(input));
  if (input) input->setUseVMeters(true);
  // The routing views get the same objects as the strips, so the menus on each side act on the
  // signal its meters show.
  audioInputGUI_->setAudioGenerator(Ref<XAudioGenerator>(input));
  audioOutputManagerGUI_->setAudioGenerator(Ref<XAudioGenerator>(bus));
}

void XBREVEffectStereoIOSendReturnGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectStereoIOSendReturn> effect = dspEffect();
  // With no effect both buttons are drawn as off rather than keeping their last state.
  setState(muteInputBtn_, effect && effect->muteInput());
  setState(muteOutputBtn_, effect && effect->muteOutput());
}

// Passes on the state the button has after the click, so the effect follows the button instead of
// toggling a value of its own.
void XBREVEffectStereoIOSendReturnGUI::muteInputBtn(XButton* sender) {
  if (Ref<XBREVEffectStereoIOSendReturn> effect = dspEffect()) effect->setMuteInput(isOn(sender));
}

void XBREVEffectStereoIOSendReturnGUI::muteOutputBtn(XButton* sender) {
  if (Ref<XBREVEffectStereoIOSendReturn> effect = dspEffect()) effect->setMuteOutput(isOn(sender));
}

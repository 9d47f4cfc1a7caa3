/*
 * Supplies what the effect panels share: reset, link and channel buttons, the meters, and the
 * binding to an effect. buildInto() creates the widgets and awakens the panel, after which
 * setAudioGenerator() binds the effect, starts its metering and syncs the controls. Button actions
 * write to the bound effect, and change messages lead back to syncGUIsToAudioEffect(). That method
 * is virtual, so a derived panel refreshes its own knobs on the same path.
 */
#include "ui/effects/XBREVEffectGUI.h"

#include <QVBoxLayout>

#include <QHBoxLayout>
#include <QLabel>

#include "effects/XBREVEffect.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {
const QColor kWhite08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
}  // namespace

XBREVEffectGUI::XBREVEffectGUI() = default;

XBREVEffectGUI::~XBREVEffectGUI() = default;

// Both build steps must come before awakeFromNib(), which dresses and prepares the widgets they
// made. Awakening first would find null pointers and set the once-only flags, so a later call
// would skip the work.
void XBREVEffectGUI::buildInto(QWidget* container) {
  auto* column = new QVBoxLayout(container);
  auto* top = new QWidget(container);
  auto* body = new QWidget(container);
  column->addWidget(top);
  column->addWidget(body);
  buildCommonControls(top);
  buildOwnControls(body);
  awakeFromNib();
}

void XBREVEffectGUI::buildCommonControls(QWidget* parent) {
  auto* row = new QHBoxLayout(parent);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(6);
  resetBtn_ = new XButton(QStringLiteral("Reset"), parent);
  resetBtn_->setObjectName(QStringLiteral("resetBtn"));
  chLinkBtn_ = new XToggleButton(parent);
  chLinkBtn_->setObjectName(QStringLiteral("chLinkBtn"));
  chLinkBtn_->setTitle(QStringLiteral("Link"));
  chLinkBtn_->setCheckable(true);
  chLinkBtn_->setFixedSize(70, 20);
  processLabel_ = new QLabel(QStringLiteral("Process"), parent);
  processLabel_->setObjectName(QStringLiteral("processLabel"));
  auto process = [parent](const char* name, const char* title) {
    auto* b = new XToggleButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setTitle(QString::fromLatin1(title));
    b->setCheckable(true);
    b->setFixedSize(32, 20);
    return b;
  };
  processLChannel_ = process("processLChannel", "L");
  processRChannel_ = process("processRChannel", "R");
  processLChannel_->setAccessibleName(QStringLiteral("Process Left Channel"));
  processRChannel_->setAccessibleName(QStringLiteral("Process Right Channel"));
  row->addWidget(resetBtn_);
  row->addWidget(chLinkBtn_);
  row->addStretch(1);
  row->addWidget(processLabel_);
  row->addWidget(processLChannel_);
  row->addWidget(processRChannel_);
  // The action holds the panel weakly and locks it per click, so the button neither keeps the
  // panel alive nor calls into a destroyed one.
  resetBtn_->setAction([self = weakSelf()](XButton* sender) {
    if (auto me = refCast<XBREVEffectGUI>(self.lock())) me->resetBtn(sender);
  });
  connectButton<XBREVEffectGUI>(chLinkBtn_, &XBREVEffectGUI::chLinkBtn);
  connectButton<XBREVEffectGUI>(processLChannel_, &XBREVEffectGUI::processLChannel);
  connectButton<XBREVEffectGUI>(processRChannel_, &XBREVEffectGUI::processRChannel);
}

void XBREVEffectGUI::buildOwnControls(QWidget*) {}

void XBREVEffectGUI::awakeFromNib() {
  XAudioEffectGUI::awakeFromNib();
  // Derived panels call this method first and then do their own work, so this return ends the base
  // part alone; they keep flags of their own.
  if (awoken_) return;
  awoken_ = true;
  for (XButton* b : {resetBtn_.data(), static_cast<XButton*>(chLinkBtn_.data()),
                     static_cast<XButton*>(processLChannel_.data()), static_cast<XButton*>(processRChannel_.data())})
    if (b) b->setTitleTextColor(kWhite08);
  XStripArtwork::setOnOffImages(chLinkBtn_, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
  // The process buttons have no pressed image of their own.
  for (XToggleButton* b : {processLChannel_.data(), processRChannel_.data()})
    XStripArtwork::setOnOffImages(b, "tastoBluDark01 32x20", "tastoBluDark01 32x20");
  // Made before any effect is bound, because bindMeters() skips the strip when there is no meters
  // object.
  if (hasMeters() && !brevEffectVMetersGUI_) brevEffectVMetersGUI_ = makeMetersContainer();
}

Ref<XBREVEffectVMetersGUI> XBREVEffectGUI::makeMetersContainer() {
  auto meters = makeRef<XBREVEffectVMetersGUI>();
  meters->view();
  // Asked for after view() has loaded the meters. The table goes in before the reset, so the strip
  // starts out with the effect scale.
  if (XStereoVMetersGUI* strip = meters->stereoVMetersGUI()) {
    strip->setTable(XBREVEffectVMetersGUI::kEffectMeterTable, XBREVEffectVMetersGUI::kEffectMeterTableLength,
                    XBREVEffectVMetersGUI::kEffectMeterTableDefault);
    strip->reset();
  }
  return meters;
}

Ref<XBREVEffect> XBREVEffectGUI::dspEffect() const { return refCast<XBREVEffect>(audioGenerator()); }

bool XBREVEffectGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffect*>(object) != nullptr;
}

void XBREVEffectGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioEffectGUI::setAudioGenerator(source);
  // A refused object leaves the previous binding as it was.
  if (audioGenerator().get() != source.get()) return;
  // From here the effect may be null, which bindMeters() and the sync both accept.
  Ref<XBREVEffect> effect = dspEffect();
  if (hasMeters()) bindMeters(effect);
  syncGUIsToAudioEffect();
}

void XBREVEffectGUI::bindMeters(const Ref<XBREVEffect>& effect) {
  // Passing a null effect on clears the strip's source, while metering is switched on just for a
  // real effect.
  if (XStereoVMetersGUI* strip = brevEffectVMetersGUI_ ? brevEffectVMetersGUI_->stereoVMetersGUI() : nullptr)
    strip->setAudioGenerator(Ref<XAudioGenerator>(effect));
  if (effect) effect->setUseVMeters(true);
}

void XBREVEffectGUI::syncGUIsToAudioEffect() {
  Ref<XBREVEffect> effect = dspEffect();
  const int32_t id = effect ? effect->channelToProcessID() : -1;
  // Each button is lit unless the other channel is processed alone: ID 0 lights L, 1 lights R, and
  // -1 lights both. With no effect the ID is taken as -1, so both are lit and Link is off.
  setState(processLChannel_, id != 1);
  setState(processRChannel_, id != 0);
  setState(chLinkBtn_, effect && effect->linkAllChannels());
}

void XBREVEffectGUI::setHideStereoProcessing(bool hide) {
  hideStereoProcessing_ = hide;
  // The pointers may be null before the controls are built, hence the check in the loop.
  for (QWidget* w : {static_cast<QWidget*>(processLChannel_.data()), static_cast<QWidget*>(processRChannel_.data()),
                     static_cast<QWidget*>(processLabel_.data())})
    if (w) w->setHidden(hide);
}

OSStatus XBREVEffectGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                       const CfRef& prms) {
  // The message is just a trigger: the values are read from the bound effect, not from the sender
  // or the parameters. The base class gets the message in either case.
  if (isReceiving() && dynamic_cast<XBREVEffect*>(controller.get()) &&
      (message == kXBREVEffectParameterChanged || message == kXAudioGeneratorChannelGainChanged))
    syncGUIsToAudioEffect();
  return XAudioEffectGUI::listenToMessageFromController(controller, message, prms);
}

void XBREVEffectGUI::resetBtn(XButton*) {
  if (Ref<XBREVEffect> effect = dspEffect()) effect->reset();
}

void XBREVEffectGUI::chLinkBtn(XButton* sender) {
  if (Ref<XBREVEffect> effect = dspEffect()) effect->setLinkAllChannels(isOn(sender));
}

// After the click has toggled the clicked button: the other button off keeps
// the clicked channel alone; the other on gives all channels, or the other
// channel alone when the click switched the clicked one off.
void XBREVEffectGUI::processChannel(int32_t clicked, XButton* sender) {
  Ref<XBREVEffect> effect = dspEffect();
  if (!effect) return;
  XToggleButton* other = clicked == 0 ? processRChannel_.data() : processLChannel_.data();
  const int32_t otherChannel = 1 - clicked;
  int32_t id = clicked;
  // With both lit, clicking L turns it off and gives 1, R alone; clicking L again gives -1, all
  // channels. If R is off, clicking L gives 0 even when the click switched L off, so there is no
  // choice that processes neither channel.
  if (other && isOn(other)) id = isOn(sender) ? -1 : otherChannel;
  effect->setChannelToProcessID(id);
}

void XBREVEffectGUI::processLChannel(XButton* sender) { processChannel(0, sender); }

void XBREVEffectGUI::processRChannel(XButton* sender) { processChannel(1, sender); }

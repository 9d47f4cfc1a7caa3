/*
 * Connects the widgets of a source strip to an XAudioGenerator in both directions. User actions
 * reach the source through callbacks installed by the outlet setters, and the source's messages
 * come back through listenToMessageFromController, which refreshes the matching widgets.
 * setAudioGenerator swaps the source with receiving switched off meanwhile. While time polling is
 * enabled, a relay also listens to the source's broadcaster and hands its ticks to the same
 * listener. The source is held weakly, so it is locked at each use and may turn out to be null.
 */
#include "ui/editor/XAudioGeneratorGUI.h"

#include <QComboBox>
#include <QLabel>
#include <QVariant>
#include <cmath>

#include "core/CXException.h"
#include "core/XController.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "core/XTimeUtilities.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XTimePollReceiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XMeterView.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XStripArtwork.h"

namespace {

std::string localized(const char* key) { return LocalizedString({}, key, ""); }

const QColor kWhite08 = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
const QColor kWhite09 = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
constexpr double kPanTable[3] = {-1.0, 0.0, 1.0};

// Amplitude ratio, not power: 0 dB gives 1.0 and -20 dB gives 0.1.
double dBToAmp(double dB) { return std::pow(10.0, dB / 20.0); }

}  // namespace

// Hears the broadcaster and hands each tick on with the broadcaster as controller.
class XAudioGeneratorGUI::TickRelay : public XReceiver {
public:
  explicit TickRelay(XAudioGeneratorGUI* owner) : owner_(owner) {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override {
    // The lock keeps the strip alive for the length of the call; a tick that comes after the strip
    // has gone is dropped with result 0.
    Ref<XAudioGeneratorGUI> owner = owner_.lock();
    if (!owner) return 0;
    Ref<XController> b = owner->broadcaster_.lock();
    return owner->listenToMessageFromController(b ? CfRef(b) : CfRef(), message, prms);
  }

private:
  WeakRef<XAudioGeneratorGUI> owner_;
};

XAudioGeneratorGUI::XAudioGeneratorGUI() { lastValueTime_ = lastPeakOnTime_ = XTimeUtilities::currentTimeInMSec(); }

XAudioGeneratorGUI::~XAudioGeneratorGUI() {
  // The relay is attached only while polling is enabled, so the flag tells whether there is
  // anything to remove.
  if (timePollingEnabled_) attachBroadcaster(false);
}

// A toggle button is judged by its state, where anything but kOnState counts as off; other buttons
// by isChecked. A null button is off.
bool XAudioGeneratorGUI::isOn(const XButton* b) {
  auto* t = dynamic_cast<const XToggleButton*>(b);
  return t ? t->state() == XToggleButton::kOnState : (b && b->isChecked());
}

// Accepts a null button, so callers can pass outlets that were never set, and leaves a button
// alone that already shows the wanted state.
void XAudioGeneratorGUI::setState(XToggleButton* b, bool on) {
  if (!b) return;
  const int64_t want = on ? XToggleButton::kOnState : XToggleButton::kOffState;
  if (b->state() != want) b->setState(want);
}

// ---------------------------------------------------------------------------
// Set-up and attachment

void XAudioGeneratorGUI::awakeFromNib() {
  try {
    XStripArtwork::install();
    populateOutputPopupMenu();
    for (XToggleButton* b : {muteButton_.data(), monoButton_.data(), soloButton_.data()})
      if (b) b->setTitleTextColor(kWhite09);
    XStripArtwork::setToggleImages(monoButton_, "tastoBluDark01 32x20", "tastoBluDark02 32x20");
    XStripArtwork::setToggleImages(muteButton_, "tastoRed01 32x20", "tastoRed02 32x20");
    XStripArtwork::setToggleImages(soloButton_, "tastoYellow01 32x20", "tastoYellow02 32x20");
    if (gainSliderValue_) {
      gainSliderValue_->setMinText("-INF");
      gainSliderValue_->setTitleTextColor(kWhite08);
    }
    // The linear fader takes precedence: when both gain controls are set, the value field is tied
    // to the linear one and the circular one gets neither label nor minimum text here.
    // syncGainsToAudioGenerator makes the same choice.
    if (gainSlider_) {
      if (gainSliderValue_) {
        gainSliderValue_->setTextControlDelegate(gainSlider_);
        gainSliderValue_->setSlider(gainSlider_);
      }
    } else if (circularGainSlider_) {
      if (gainSliderValue_) {
        gainSliderValue_->setTextControlDelegate(circularGainSlider_);
        gainSliderValue_->setSlider(circularGainSlider_);
      }
      circularGainSlider_->setSliderValueLabel(gainSliderValueLabel_);
      circularGainSlider_->setMinText("-INF");
    }
    if (auto* knob = dynamic_cast<XImageCircularSlider*>(panpotKnob_.data()))
      knob->setImagesArray(XStripArtwork::knobImageNames());
    if (panpotKnob_) {
      panpotKnob_->setTextControlType(2);
      // A refused table jumps past the rest of the set-up: the pan value field stays unlinked and
      // polling is not started here. The catch below only reports the code.
      ThrowIf(panpotKnob_->setTable(kPanTable, 3) != 0, kCXErrAsrt);
      panpotKnob_->setDefaultValue(0.0);
      panpotKnob_->setTableValue(0.0);
    }
    if (panpotKnobValue_) {
      panpotKnobValue_->setTitleTextColor(kWhite08);
      if (panpotKnob_) {
        panpotKnobValue_->setTextControlDelegate(panpotKnob_);
        panpotKnobValue_->setSlider(panpotKnob_);
      }
    }
    if (panpotKnobValueLabel_ && panpotKnob_) panpotKnob_->setSliderValueLabel(panpotKnobValueLabel_);
    // There may be no source yet. The flag is remembered all the same, and setAudioGenerator
    // attaches the broadcaster later.
    if (shouldReceiveTimePollingMessages()) setTimePollingEnabled(true);
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorGUI awakeFromNib]", e.GetCode());
  }
}

Ref<XAudioGenerator> XAudioGeneratorGUI::audioGenerator() const { return audioGenerator_.lock(); }

// Null fails this test, which is why setAudioGenerator checks for a source first and lets null
// through as "detach".
bool XAudioGeneratorGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioGenerator*>(object) != nullptr;
}

void XAudioGeneratorGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  try {
    // Checked before anything is touched, so a source of the wrong class leaves the earlier one
    // attached.
    ThrowIf(source && !checkAudioGeneratorClass(source.get()), kCXErrAsrt);
    // Messages that arrive during the swap are ignored by the listener; the full sync at the end
    // brings the widgets up to date instead.
    setIsReceiving(false);
    if (Ref<XAudioGenerator> old = audioGenerator_.lock()) {
      attachBroadcaster(false);
      old->removeReceiver(this);
    }
    audioGenerator_ = source;
    // Has to come before the sync, since it also resets the gain controls; afterwards it would
    // undo the gains just shown.
    reset();
    if (source) {
      source->addReceiver(this);
      // The broadcaster is fetched from audioGenerator_, so this works only after the new source
      // has been stored.
      attachBroadcaster(timePollingEnabled_);
    }
    syncGUIsToAudioGenerator();
    setIsReceiving(true);
  } catch (const CXException& e) {
    ReportError("[XAudioGeneratorGUI setAudioGenerator]", e.GetCode());
    // Receiving is switched on again after a failure too; otherwise the strip would ignore
    // messages from then on.
    setIsReceiving(true);
  }
}

// The order of the calls matters: the position in channelGUI_ is the channel index used for
// channelGain. A null channel is skipped and takes up no index.
void XAudioGeneratorGUI::addChannelGUI(const Ref<XAudioGeneratorChannelGUI>& channel) {
  if (channel) channelGUI_.push_back(channel);
}

// ---------------------------------------------------------------------------
// Synchronisation

void XAudioGeneratorGUI::syncGUIsToAudioGenerator() {
  syncGainsToAudioGenerator();
  syncOutputMenuToAudioGenerator();
  syncOutputButtonsToAudioGenerator();
  // Without a source, the toggles below all go to off.
  Ref<XAudioGenerator> s = audioGenerator();
  setState(onOffButton_, s && s->isON());
  setState(onOffFxButton_, s && s->isFxSendOn());
  setState(muteButton_, s && s->muted());
  setState(monoButton_, s && s->monoMode());
  setState(soloButton_, s && s->soloMode());
}

void XAudioGeneratorGUI::syncGainsToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  for (size_t i = 0; i < channelGUI_.size(); ++i) {
    XSlider* fader = channelGUI_[i]->gainSlider();
    if (!fader) continue;
    // Gains are kept by the source as amplitudes and converted by the fader. A strip without a
    // source shows amplitude 0.0, not unity gain.
    fader->doubleTodBValue(s ? s->channelGain(static_cast<int32_t>(i)) : 0.0);
    // The field reads its value from the fader, so the fader must be set first.
    if (XSliderTextField* f = channelGUI_[i]->gainSliderValue()) f->takeDBValueFrom(fader);
  }
  // One pointer for whichever master gain control is in use, the linear one first. The field below
  // needs the same choice again as a QObject.
  XSliderControl* gain = gainSlider_ ? static_cast<XSliderControl*>(gainSlider_.data())
                                     : static_cast<XSliderControl*>(circularGainSlider_.data());
  if (gain) {
    gain->doubleTodBValue(s ? s->gain() : 0.0);
    if (gainSliderValue_) {
      QObject* control =
          gainSlider_ ? static_cast<QObject*>(gainSlider_.data()) : static_cast<QObject*>(circularGainSlider_.data());
      gainSliderValue_->takeDBValueFrom(control);
    }
  }
  // The knob is set before its text, because the text is read back from the knob. Without a knob
  // the source's value is shown, or 0.00 without a source.
  if (panpotKnob_) panpotKnob_->setTableValue(s ? s->panpot() : 0.0);
  if (panpotKnobValue_)
    panpotKnobValue_->setStringValue(
        QString::asprintf("%0.2f", panpotKnob_ ? panpotKnob_->tableValue() : (s ? s->panpot() : 0.0)));
}

void XAudioGeneratorGUI::syncOutputMenuToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  // Without a source the menu keeps its last selection, unlike the buttons, which go to off.
  if (!outputMenu_ || !s) return;
  // The menu can show a single bus while the source may play on several: bus 0 wins, then the
  // lowest numbered one. If none matches, the selection stays as it was.
  if (s->mustPlayOnAudioBusID(0)) {
    outputMenu_->setCurrentIndex(0);
    return;
  }
  // Item 1 is the separator, so bus b sits at index b + 1: bus 2 is item 3. The bound keeps to the
  // items the driver's name list produced.
  for (uint32_t b = 1; int(b + 1) < outputMenu_->count(); ++b)
    if (s->mustPlayOnAudioBusID(b)) {
      outputMenu_->setCurrentIndex(int(b + 1));
      return;
    }
}

void XAudioGeneratorGUI::syncOutputButtonsToAudioGenerator() {
  Ref<XAudioGenerator> s = audioGenerator();
  for (uint32_t b = 0; b < 5; ++b) setState(busButtons_[b], s && s->mustPlayOnAudioBusID(b));
}

void XAudioGeneratorGUI::reset() {
  for (const auto& c : channelGUI_) c->reset();
  if (gainSlider_) gainSlider_->reset();
  if (circularGainSlider_) circularGainSlider_->reset();
}

// ---------------------------------------------------------------------------
// Undo and alerts

void XAudioGeneratorGUI::setupUndo(std::string_view actionName, const CfDictionary* userData) {
  setupUndo(actionName, false, userData);
}

void XAudioGeneratorGUI::setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData) {
  try {
    // A failure is reported and goes no further, so an action that calls this first still changes
    // the source.
    if (Ref<XAudioGenerator> s = audioGenerator()) s->setupUndo(actionName, discardable, userData);
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorGUI setupUndo", e.GetCode());
  }
}

int XAudioGeneratorGUI::showAlert(std::string_view message) { return showAlert(message, 0, ""); }
int XAudioGeneratorGUI::showAlert(std::string_view message, int64_t code) { return showAlert(message, code, ""); }
int XAudioGeneratorGUI::showAlert(std::string_view message, int64_t code, std::string_view explanation) {
  Ref<XAudioGenerator> s = audioGenerator();
  // Without a source no alert is shown and the answer is 0.
  return s ? s->showAlert(message, static_cast<OSStatus>(code), explanation, nullptr) : 0;
}

// ---------------------------------------------------------------------------
// Time polling

void XAudioGeneratorGUI::setTimePollingEnabled(bool enabled) {
  try {
    // Stored before attaching, as setAudioGenerator reads the flag to decide whether a new
    // source's broadcaster is to be heard.
    timePollingEnabled_ = enabled;
    attachBroadcaster(enabled);
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorGUI setTimePollingEnabled", e.GetCode());
  }
}

Ref<XController> XAudioGeneratorGUI::timePollBroadcaster() const { return broadcaster_.lock(); }

// Always detaches first, so repeated calls leave the relay registered only once and a call with
// false is a plain detach. If the source or its broadcaster is missing, the strip simply stays
// detached.
void XAudioGeneratorGUI::attachBroadcaster(bool attach) {
  if (Ref<XController> b = broadcaster_.lock(); b && tickRelay_) b->removeReceiver(tickRelay_.get());
  broadcaster_ = WeakRef<XController>();
  if (!attach) return;
  Ref<XAudioGenerator> source = audioGenerator_.lock();
  if (!source) return;
  Ref<XController> b = source->timePollerBrodcaster();
  if (!b) return;
  // Made on the first attachment and then reused for later broadcasters. It refers back to the
  // strip weakly, so the two do not keep each other alive.
  if (!tickRelay_) tickRelay_ = makeRef<TickRelay>(this);
  b->addReceiver(tickRelay_.get());
  broadcaster_ = b;
}

void XAudioGeneratorGUI::addToTimePoller() {
  try {
    // A receiver already present makes a second call do nothing.
    if (timePollRecevier_) return;
    timePollRecevier_ = makeRef<XTimePollReceiver>(this);
    ThrowIf(!timePollRecevier_, kCXErrNilP);
  } catch (const CXException& e) {
    ReportError("XAudioGenerator addToTimePoller", e.GetCode());
  }
}

// Clearing the member also lets a later addToTimePoller make a new receiver.
void XAudioGeneratorGUI::removeFromTimePoller() { timePollRecevier_ = {}; }

OSStatus XAudioGeneratorGUI::doTimePoll(uint64_t) { return 0; }

// ---------------------------------------------------------------------------
// Actions

void XAudioGeneratorGUI::outputMenu(QComboBox* sender) {
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s || !sender) return;
  const int i = sender->currentIndex();
  // -1 means no selection and 1 is the separator; neither stands for a bus.
  if (i < 0 || i == 1) return;
  // The reverse of the mapping in syncOutputMenuToAudioGenerator: item 0 is bus 0, item 3 is bus
  // 2. The choice is exclusive, which fits a menu that shows one bus.
  s->doSetExclusivePlayOnAudioBusID(i == 0 ? 0u : uint32_t(i - 1));
}

void XAudioGeneratorGUI::onOffButton(XButton* sender) {
  // The undo step is recorded while the source still has its old state. The other toggles and the
  // bus buttons keep the same order.
  setupUndo(localized("Power ON/OFF"), nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setIsON(isOn(sender));
}

void XAudioGeneratorGUI::onOffFxButton(XButton* sender) {
  setupUndo(localized("Fx ON/OFF"), nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->doTurnFxOn(isOn(sender));
}

void XAudioGeneratorGUI::muteButton(XButton* sender) {
  setupUndo(localized("Mute"), nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setMuted(isOn(sender));
}

void XAudioGeneratorGUI::monoButton(XButton* sender) {
  setupUndo(localized("Mono"), nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setMonoMode(isOn(sender));
}

void XAudioGeneratorGUI::soloButton(XButton* sender) {
  setupUndo(localized("Solo ON/OFF"), nullptr);
  if (Ref<XAudioGenerator> s = audioGenerator()) s->setSoloMode(isOn(sender));
}

// Shared by the fixed bus buttons and the tagged ones, which treat the Command key in opposite
// ways. Whichever way is chosen, a plain toggle may not switch off the last bus the source plays
// on.
void XAudioGeneratorGUI::busButton(uint32_t bus, XButton* sender, bool commandMeansExclusive, const char* undoName) {
  setupUndo(localized(undoName), nullptr);
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s) return;
  // The state after the click: a lit button that was clicked reads as off here.
  const bool on = isOn(sender);
  const bool command = XKeyboardUtilities::keyboardModifiers() & XKeyboardUtilities::kCommandKeyFlag;
  // With commandMeansExclusive true, a Command click selects this bus alone and a plain click
  // toggles it; with false it is the other way round. An exclusive choice ignores the button's own
  // state.
  if (command == commandMeansExclusive) {
    s->doSetExclusivePlayOnAudioBusID(bus);
  } else if (on || s->isThereOtherAudioBusIDThanThisON(bus)) {
    // Switching on is allowed at any time, switching off only while another bus remains. If the
    // source plays on bus 1 alone, a plain click on that button is refused and the buttons are set
    // back from the source.
    s->doSetPlayOnAudioBusID(bus, on);
  } else {
    // The click would leave the source on no bus.
    syncOutputButtonsToAudioGenerator();
  }
}

// The bus numbers here match the indexes of busButtons_ and the order of the table in
// setBusButton; 0 is the main output.
void XAudioGeneratorGUI::mainLRButton(XButton* sender) { busButton(0, sender, true, "Turn MainOut ON/OFF"); }
void XAudioGeneratorGUI::aux1Button(XButton* sender) { busButton(1, sender, true, "Turn AUX1 ON/OFF"); }
void XAudioGeneratorGUI::aux2Button(XButton* sender) { busButton(2, sender, true, "Turn AUX2 ON/OFF"); }
void XAudioGeneratorGUI::aux3Button(XButton* sender) { busButton(3, sender, true, "Turn AUX3 ON/OFF"); }
void XAudioGeneratorGUI::aux4Button(XButton* sender) { busButton(4, sender, true, "Turn AUX4 ON/OFF"); }

void XAudioGeneratorGUI::auxButton(QObject* sender) {
  auto* b = dynamic_cast<XButton*>(sender);
  if (!b) return;
  bool ok = false;
  // The button's "tag" property is the bus number. A missing property sets ok to false, so an
  // untagged button is ignored and not taken for bus 0.
  const int tag = b->property("tag").toInt(&ok);
  if (!ok || tag < 0) return;
  busButton(uint32_t(tag), b, false, "Turn Aux Bus ON/OFF");
}

void XAudioGeneratorGUI::gainSlider(XSlider* sender) {
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s || !sender) return;
  double amp = sender->dBToDoubleValue();
  const bool command = XKeyboardUtilities::keyboardModifiers() & XKeyboardUtilities::kCommandKeyFlag;
  // A Command click sends the default gain in place of the fader's position, when the fader has a
  // default. That default is in dB, so 0 becomes amplitude 1.0.
  if (command && sender->hasDefaultValue()) amp = dBToAmp(sender->defaultValue());
  s->setGain(static_cast<float>(amp));
}

void XAudioGeneratorGUI::circularGainSlider(XCircularSlider* sender) {
  Ref<XAudioGenerator> s = audioGenerator();
  if (!s || !sender) return;
  double amp = sender->dBToDoubleValue();
  if (XKeyboardUtilities::keyboardModifiers() & XKeyboardUtilities::kCommandKeyFlag)
    amp = dBToAmp(sender->defaultValue());
  s->setGain(static_cast<float>(amp));
}

void XAudioGeneratorGUI::panpotKnob(XCircularSlider* sender) {
  Ref<XAudioGenerator> s = audioGenerator();
  // The table value is handed on unscaled; the table set in awakeFromNib runs from -1 to 1 with 0
  // in the middle.
  if (s && sender) s->setPanpot(static_cast<float>(sender->tableValue()));
}

// ---------------------------------------------------------------------------
// Tables and the output menu

OSStatus XAudioGeneratorGUI::setTable(const double* table, uint32_t length, double defaultGainTableValue) {
  try {
    // Null is tested before the length, so a null table is an error even with length 0; a valid
    // pointer with length 0 changes nothing and returns 0.
    ThrowIf(!table, kCXErrNilP);
    if (length == 0) return 0;
    for (const auto& c : channelGUI_) {
      // Meters and faders get the same table, so a level and a gain of equal dB are laid out on
      // the same scale.
      if (XMeterView* m = c->meter()) m->setTable(table, length);
      if (XMeterView* m = c->rmsMeter()) m->setTable(table, length);
      if (XSlider* f = c->gainSlider()) {
        f->setTable(table, length);
        // The default must be given in dB: the gain actions pass it through dBToAmp on a Command
        // click.
        f->setDefaultValue(defaultGainTableValue);
      }
    }
    if (gainSlider_) {
      gainSlider_->setTable(table, length);
      gainSlider_->setDefaultValue(defaultGainTableValue);
    }
    if (circularGainSlider_) {
      circularGainSlider_->setTable(table, length);
      circularGainSlider_->setDefaultValue(defaultGainTableValue);
    }
    if (meterMaxValue_) meterMaxValue_->setText(QStringLiteral("-INF"));
    // The held maximum starts over together with the text set above. -128.0 is the same starting
    // value that the channel strips use as kNoValue.
    lastValueTime_ = lastPeakOnTime_ = XTimeUtilities::currentTimeInMSec();
    lastValueReceived_ = -128.0;
    return 0;
  } catch (const CXException& e) {
    ReportError("[XMeterView setTable]", e.GetCode());
    return e.GetCode();
  }
}

void XAudioGeneratorGUI::populateOutputPopupMenu() {
  if (!outputMenu_) return;
  // Emptied first, so without a driver or bus names the menu is left blank and shows no outdated
  // buses.
  outputMenu_->clear();
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver) return;
  const std::vector<std::string> names = driver->outputBusNameList();
  if (names.empty()) return;
  outputMenu_->addItem(QString::fromStdString(names[0]));
  // The separator is always item 1, even when there is just one bus. The index arithmetic in
  // outputMenu and syncOutputMenuToAudioGenerator depends on it: names[2] becomes item 3.
  outputMenu_->insertSeparator(1);
  for (size_t i = 1; i < names.size(); ++i) outputMenu_->addItem(QString::fromStdString(names[i]));
}

// ---------------------------------------------------------------------------
// Messages

OSStatus XAudioGeneratorGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                           const CfRef& prms) {
  // Switched off during setAudioGenerator, so a half attached strip does not react.
  if (!isReceiving()) return 0;
  auto* s = dynamic_cast<XAudioGenerator*>(controller.get());
  // Whatever does not come from an XAudioGenerator, an empty controller included, goes to the base
  // class untouched.
  if (!s) return XReceiver::listenToMessageFromController(controller, message, prms);
  bool handled = true;
  if (message == "kXAudioGeneratorChannelGainChanged") {
    // Refreshes the channel faders, the master gain and the pan knob together, not just the one
    // channel.
    syncGainsToAudioGenerator();
  } else if (message == "kXAudioGeneratorTurnedFxON_OFF") {
    setState(onOffFxButton_, s->isFxSendOn());
  } else if (message == "kXAudioGeneratorTurnedON_OFF" || message == "kXAudioGeneratorTurnON_OFFMsg") {
    // Both messages read the state back from the sender, whereas the two that follow carry the
    // state in their name and do not ask the source.
    setState(onOffButton_, s->isON());
  } else if (message == "kXAudioGeneratorTurnON") {
    setState(onOffButton_, true);
  } else if (message == "kXAudioGeneratorTurnOFF") {
    setState(onOffButton_, false);
  } else if (message == "kXAudioPlayOnAudioBusID") {
    // Buttons and menu are two views of the same bus selection, so both are refreshed.
    syncOutputButtonsToAudioGenerator();
    syncOutputMenuToAudioGenerator();
  } else if (message == "kXAudioGeneratorMuteChanged") {
    setState(muteButton_, s->muted());
  } else if (message == "kXAudioGeneratorUpdateAfterUndoCmd" || message == "kXAudioGeneratorProjectRestored" ||
             message == "kXAudioGeneratorSavedChanges") {
    // After these messages any setting may differ, so the whole strip is read again.
    syncGUIsToAudioGenerator();
  } else {
    handled = false;
  }
  // A message handled here goes on to the delegate and does not reach the base class; an unknown
  // one goes to the base class alone.
  if (handled) return broadcastMessageToDelegate(controller, message, prms);
  return XReceiver::listenToMessageFromController(controller, message, prms);
}

// ---------------------------------------------------------------------------
// Outlets

void XAudioGeneratorGUI::connectToggle(XToggleButton* b, void (XAudioGeneratorGUI::*action)(XButton*)) {
  if (!b) return;
  // The callback holds the strip weakly, so a button does not keep its strip alive and a click
  // after the strip has gone does nothing. The other outlet setters follow the same pattern.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  b->setAction([self, action](XButton* sender) {
    // The local Ref keeps the strip alive until the action returns.
    if (Ref<XAudioGeneratorGUI> me = self.lock()) ((*me).*action)(sender);
  });
}

void XAudioGeneratorGUI::setOutputMenu(QComboBox* menu) {
  outputMenu_ = menu;
  if (!menu) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // activated is sent for a user's choice only, not for setCurrentIndex, so syncing the menu does
  // not come back as a new bus selection. With the menu as context object, the connection ends
  // when the menu is destroyed.
  QObject::connect(menu, QOverload<int>::of(&QComboBox::activated), menu, [self, menu](int) {
    if (Ref<XAudioGeneratorGUI> me = self.lock()) me->outputMenu(menu);
  });
}

void XAudioGeneratorGUI::setOnOffButton(XToggleButton* b) {
  onOffButton_ = b;
  connectToggle(b, &XAudioGeneratorGUI::onOffButton);
}
void XAudioGeneratorGUI::setOnOffFxButton(XToggleButton* b) {
  onOffFxButton_ = b;
  connectToggle(b, &XAudioGeneratorGUI::onOffFxButton);
}
void XAudioGeneratorGUI::setMuteButton(XToggleButton* b) {
  muteButton_ = b;
  connectToggle(b, &XAudioGeneratorGUI::muteButton);
}
void XAudioGeneratorGUI::setMonoButton(XToggleButton* b) {
  monoButton_ = b;
  connectToggle(b, &XAudioGeneratorGUI::monoButton);
}
void XAudioGeneratorGUI::setSoloButton(XToggleButton* b) {
  soloButton_ = b;
  connectToggle(b, &XAudioGeneratorGUI::soloButton);
}

void XAudioGeneratorGUI::setBusButton(uint32_t bus, XToggleButton* b) {
  // Indexed by bus number, so the order of the entries must match the numbers the actions pass to
  // busButton.
  static void (XAudioGeneratorGUI::*const actions[5])(XButton*) = {
      &XAudioGeneratorGUI::mainLRButton, &XAudioGeneratorGUI::aux1Button, &XAudioGeneratorGUI::aux2Button,
      &XAudioGeneratorGUI::aux3Button, &XAudioGeneratorGUI::aux4Button};
  // An index outside the table is ignored, which protects both arrays below.
  if (bus >= 5) return;
  busButtons_[bus] = b;
  connectToggle(b, actions[bus]);
}

void XAudioGeneratorGUI::setGainSlider(XSlider* s) {
  gainSlider_ = s;
  // Null just clears the outlet; the code that uses it checks for that.
  if (!s) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  s->setAction([self](XSlider* sender) {
    if (Ref<XAudioGeneratorGUI> me = self.lock()) me->gainSlider(sender);
  });
}

void XAudioGeneratorGUI::setCircularGainSlider(XCircularSlider* s) {
  // A strip may have this control and the linear fader at once. Both then write the same source
  // gain, but gain syncs update only the linear one.
  circularGainSlider_ = s;
  if (!s) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  s->setAction([self](XCircularSlider* sender) {
    if (Ref<XAudioGeneratorGUI> me = self.lock()) me->circularGainSlider(sender);
  });
}

void XAudioGeneratorGUI::setPanpotKnob(XCircularSlider* k) {
  panpotKnob_ = k;
  if (!k) return;
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  // setPanpotKnob installs only the callback; the table and the default value are set in
  // awakeFromNib, so the knob has to be assigned before that runs.
  k->setAction([self](XCircularSlider* sender) {
    if (Ref<XAudioGeneratorGUI> me = self.lock()) me->panpotKnob(sender);
  });
}

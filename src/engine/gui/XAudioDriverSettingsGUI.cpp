/*
 * Fills the lists from the current driver and turns the chosen entries back into device IDs,
 * channels, a rate and a buffer size. view() builds the controls once, then updateAudioDevices
 * fills the device lists and calls updateIOSettings, which derives channels and rates from the
 * chosen devices. Choosing a device runs updateIOSettings again. Nothing reaches the driver until
 * switchToDevice reads the lists, so the lists themselves are the only state between the two.
 */
#include "engine/gui/XAudioDriverSettingsGUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"

namespace {

// Storing and searching both go through this one type, so findData compares like with like. The
// 64-bit signed value holds any 32-bit device ID as well as -1 for "System", without a clash.
QVariant tagValue(int64_t tag) { return QVariant::fromValue<qlonglong>(tag); }

void addTaggedEntry(QComboBox* list, const QString& title, int64_t tag) { list->addItem(title, tagValue(tag)); }

// Whoever holds the view may put it anywhere; the lists size to their
// longest entry so device names are never cut short.
QComboBox* makeList(QWidget* parent, const char* name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Keeps a usable width while a list is empty or has short entries.
  list->setMinimumContentsLength(6);
  return list;
}

// "L" and "R" side by side in one form row.
QWidget* channelPairRow(QWidget* parent, QComboBox* left, QComboBox* right) {
  auto* row = new QWidget(parent);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(QStringLiteral("L"), row);
  l->setBuddy(left);
  auto* r = new QLabel(QStringLiteral("R"), row);
  r->setBuddy(right);
  box->addWidget(l);
  // Adding a list to this layout also makes the row its parent, in place of the view it was
  // created with.
  box->addWidget(left, 1);
  box->addSpacing(12);
  box->addWidget(r);
  box->addWidget(right, 1);
  return row;
}

QWidget* withUnit(QWidget* parent, QComboBox* list, const QString& unit) {
  auto* row = new QWidget(parent);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(list);
  box->addWidget(new QLabel(unit, row));
  box->addStretch(1);
  return row;
}

}  // namespace

// Each string serves as title and, parsed as a number, as tag, so it must be plain digits without
// unit or grouping.
const QStringList& XAudioDriverSettingsGUI::sampleRateValues() {
  static const QStringList values = {"8000",  "16000", "22050",  "32000",  "44100", "48000",
                                     "88200", "96000", "176400", "192000", "384000"};
  return values;
}

// switchToDevice parses the chosen title back with toInt, so these too must stay plain digits.
const QStringList& XAudioDriverSettingsGUI::ioBufferSizeValues() {
  static const QStringList values = {"32", "64", "128", "256", "512", "1024"};
  return values;
}

// Entry 3 gives channel 1. "None" (0), the separator (1) and no choice (-1) all give -1, meaning
// no channel.
int32_t XAudioDriverSettingsGUI::channelForEntry(int entryIndex) { return entryIndex >= 2 ? entryIndex - 2 : -1; }

// The inverse of channelForEntry: with two names, channel 1 gives entry 3, while channel 2 is out
// of range and falls back to "None".
int XAudioDriverSettingsGUI::entryForChannel(int32_t channel, int numOfNames) {
  return channel >= 0 && channel < numOfNames ? channel + 2 : 0;
}

// Entries without a tag, such as the separator or the "-" shown in place of rates, also give 0, so
// callers can treat 0 as no usable choice.
int64_t XAudioDriverSettingsGUI::selectedTag(const QComboBox* list) {
  if (!list || list->currentIndex() < 0) return 0;
  const QVariant v = list->itemData(list->currentIndex());
  return v.isValid() ? v.toLongLong() : 0;
}

// An unknown tag makes findData return -1, which clears the choice. Setting the index from code
// does not emit activated, so no action runs.
void XAudioDriverSettingsGUI::selectTag(QComboBox* list, int64_t tag) {
  if (list) list->setCurrentIndex(list->findData(tagValue(tag)));
}

XAudioDriverSettingsGUI::XAudioDriverSettingsGUI(QObject* parent) : QObject(parent) {}

// A host that took the view as a child may have deleted it already; the QPointer is then null and
// the delete does nothing.
XAudioDriverSettingsGUI::~XAudioDriverSettingsGUI() { delete view_.data(); }

QWidget* XAudioDriverSettingsGUI::view() {
  if (!view_) {
    // loadView has to come first, because viewDidLoad fills the controls it creates.
    loadView();
    viewDidLoad();
  }
  return view_;
}

void XAudioDriverSettingsGUI::loadView() {
  // Created without a parent: the host adopts it by adding it to a layout or setting its parent.
  auto* v = new QWidget;
  v->setObjectName(QString::fromLatin1(kNibName));
  auto* form = new QFormLayout(v);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* inDevice = makeList(v, "inputDevice");
  auto* inL = makeList(v, "inputChannelListL");
  auto* inR = makeList(v, "inputChannelListR");
  auto* outDevice = makeList(v, "outputDevice");
  auto* outL = makeList(v, "outputChannelListL");
  auto* outR = makeList(v, "outputChannelListR");
  auto* rates = makeList(v, "outputSampleRate");
  auto* sizes = makeList(v, "ioBufferSizes");
  for (QComboBox* list : {inDevice, outDevice}) list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* sync = new QCheckBox(QStringLiteral("Use the same device for input and output"), v);
  sync->setObjectName(QStringLiteral("syncButton"));

  form->addRow(QStringLiteral("Input device:"), inDevice);
  form->addRow(QStringLiteral("Input channels:"), channelPairRow(v, inL, inR));
  form->addRow(QStringLiteral("Output device:"), outDevice);
  form->addRow(QStringLiteral("Output channels:"), channelPairRow(v, outL, outR));
  form->addRow(QStringLiteral("Sample rate:"), withUnit(v, rates, QStringLiteral("Hz")));
  form->addRow(QStringLiteral("Buffer size:"), withUnit(v, sizes, QStringLiteral("frames")));
  form->addRow(QString(), sync);

  view_ = v;
  // The setters are used rather than the members because those for the device and rate lists also
  // connect the actions.
  setInputDevice(inDevice);
  setOutputDevice(outDevice);
  setSyncButton(sync);
  setInputChannelListL(inL);
  setInputChannelListR(inR);
  setOutputChannelListL(outL);
  setOutputChannelListR(outR);
  setOutputSampleRate(rates);
  setIoBufferSizes(sizes);
}

void XAudioDriverSettingsGUI::setInputDevice(QComboBox* c) {
  // Drops the connection to the previous list, so a replaced control no longer triggers the
  // action. The signal is activated, which fires on a user's choice and not on setCurrentIndex;
  // refilling or syncing the lists therefore does not come back here.
  QObject::disconnect(inputAction_);
  inputDevice_ = c;
  if (c) inputAction_ = connect(c, &QComboBox::activated, this, [this](int i) { inputDevice(i); });
}

void XAudioDriverSettingsGUI::setOutputDevice(QComboBox* c) {
  QObject::disconnect(outputAction_);
  outputDevice_ = c;
  if (c) outputAction_ = connect(c, &QComboBox::activated, this, [this](int i) { outputDevice(i); });
}

void XAudioDriverSettingsGUI::setOutputSampleRate(QComboBox* c) {
  QObject::disconnect(rateAction_);
  outputSampleRate_ = c;
  if (c) rateAction_ = connect(c, &QComboBox::activated, this, [this](int i) { sampleRate(i); });
}

void XAudioDriverSettingsGUI::viewDidLoad() { updateAudioDevices(); }

// "System" is entry 0, a separator is entry 1 and devices follow. updateAudioDevices relies on
// that first position. Without a driver the list holds just "System" and the separator. When the
// driver's device is not among the entries, nothing is chosen.
void XAudioDriverSettingsGUI::fillDeviceList(QComboBox* list, const XAudioDriver* d, bool isInput) {
  if (!list) return;
  list->clear();
  list->setEnabled(true);
  addTaggedEntry(list, QStringLiteral("System"), kSystemDeviceTag);
  list->insertSeparator(list->count());
  if (!d) return;
  const auto devices = isInput ? d->audioInputDeviceList() : d->audioOutputDeviceList();
  for (const auto& device : devices) {
    if (!device) continue;
    std::string name = device->deviceName(true);
    if (name.empty()) name = isInput ? "Unknown Input Device" : "Unknown Output Device";
    addTaggedEntry(list, QString::fromStdString(name), device->audioObjectID());
  }
  selectTag(list, isInput ? d->inputAudioDeviceID() : d->outputAudioDeviceID());
}

void XAudioDriverSettingsGUI::updateAudioDevices() {
  try {
    Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver();
    if (ioBufferSizes_) ioBufferSizes_->clear();
    fillDeviceList(inputDevice_, d.get(), true);
    fillDeviceList(outputDevice_, d.get(), false);
    // Overrides the device picked by ID: when the driver follows the system's defaults, both lists
    // show "System". This must precede updateIOSettings, which reads the choice.
    if (XAudioDriver::audioDriverUsesDefaultIODevices()) {
      if (inputDevice_) inputDevice_->setCurrentIndex(0);
      if (outputDevice_) outputDevice_->setCurrentIndex(0);
    }
    updateIOSettings();
    if (ioBufferSizes_) {
      for (const QString& size : ioBufferSizeValues()) addTaggedEntry(ioBufferSizes_, size, size.toLongLong());
      // A driver running at 480 frames matches no entry, so the list shows no choice and
      // switchToDevice later keeps 480.
      selectTag(ioBufferSizes_, d ? static_cast<int64_t>(d->audioBufferIOSize()) : 0);
    }
  } catch (const CXException& e) {
    ReportError("XAudioDriverSettingsGUI updateAudioDevices", e.GetCode());
  }
}

// A list with nothing chosen gives 0, Core Audio's ID for an unknown object.
AudioObjectID XAudioDriverSettingsGUI::deviceIDForList(const QComboBox* list, const XAudioDriver& d, bool isInput) {
  const int64_t tag = selectedTag(list);
  if (tag == kSystemDeviceTag) return isInput ? d.defaultInputAudioDeviceID() : d.defaultOutputAudioDeviceID();
  return tag > 0 ? static_cast<AudioObjectID>(tag) : 0;
}

// Expects both channel lists to hold just "None", as updateIOSettings leaves them. The separator
// then becomes entry 1 and channel k entry k + 2, the layout entryForChannel counts on. Preferred
// channels 0 and 1 of a two-channel device thus select entries 2 and 3. Without a device the lists
// keep "None".
void XAudioDriverSettingsGUI::fillChannelLists(QComboBox* left, QComboBox* right, const XAudioDriver& d, bool isInput) {
  Ref<XAudioDevice> device = d.audioDeviceByID(deviceIDForList(isInput ? inputDevice_ : outputDevice_, d, isInput));
  if (!device) return;
  int32_t l = -1, r = -1;
  d.preferredStereoChannels(device->audioObjectID(), isInput, l, r);
  const auto names = device->channelNamesList(isInput);
  if (!names.empty()) {
    for (QComboBox* list : {left, right}) {
      if (!list) continue;
      list->insertSeparator(list->count());
      for (const auto& n : names) list->addItem(QString::fromStdString(n));
    }
  }
  const int count = static_cast<int>(names.size());
  if (left) left->setCurrentIndex(entryForChannel(l, count));
  if (right) right->setCurrentIndex(entryForChannel(r, count));
}

// Rebuilds everything that depends on the chosen devices, so earlier channel and rate choices are
// replaced by the devices' current values. It catches its own CXException, which lets
// updateAudioDevices go on to fill the buffer sizes.
void XAudioDriverSettingsGUI::updateIOSettings() {
  try {
    for (QComboBox* list : {inputChannelListL_.data(), inputChannelListR_.data(), outputChannelListL_.data(),
                            outputChannelListR_.data()}) {
      if (!list) continue;
      list->clear();
      list->addItem(QStringLiteral("None"));
    }
    if (outputSampleRate_) outputSampleRate_->clear();

    Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver();
    Ref<XAudioDevice> output;
    if (d) {
      fillChannelLists(inputChannelListL_, inputChannelListR_, *d, true);
      fillChannelLists(outputChannelListL_, outputChannelListR_, *d, false);
      output = d->audioDeviceByID(deviceIDForList(outputDevice_, *d, false));
    }
    if (!outputSampleRate_) return;
    if (output) {
      outputSampleRate_->setEnabled(true);
      for (const QString& rate : sampleRateValues()) {
        const int64_t hz = rate.toLongLong();
        // Lists just the rates the output device accepts; the input device has no say here.
        if (output->isValidNominalSampleRate(static_cast<double>(hz))) addTaggedEntry(outputSampleRate_, rate, hz);
      }
      // The fraction is cut off to match the whole-number tags. A rate that is not listed leaves
      // nothing chosen, which switchToDevice passes on as 0.
      selectTag(outputSampleRate_, static_cast<int64_t>(output->sampleRate()));
    } else {
      // Carries no tag, so selectedTag reads it as 0, the same as no rate chosen.
      outputSampleRate_->addItem(QStringLiteral("-"));
      outputSampleRate_->setCurrentIndex(0);
      outputSampleRate_->setEnabled(false);
    }
  } catch (const CXException& e) {
    ReportError("XAudioDriverSettingsGUI updateIOSettings", e.GetCode());
  }
}

// Matches by title rather than by tag, and takes the first entry when titles repeat. "System" has
// the same title in both lists and so syncs too.
void XAudioDriverSettingsGUI::syncDeviceList(const QComboBox* from, QComboBox* to) {
  if (!syncButton_ || !syncButton_->isChecked() || !from || !to) return;
  // No entry of that title leaves the other list with nothing chosen.
  to->setCurrentIndex(from->currentIndex() < 0 ? -1 : to->findText(from->currentText()));
}

void XAudioDriverSettingsGUI::inputDevice(int) {
  // Syncing must come first, since updateIOSettings reads both device lists.
  syncDeviceList(inputDevice_, outputDevice_);
  updateIOSettings();
}

void XAudioDriverSettingsGUI::outputDevice(int) {
  syncDeviceList(outputDevice_, inputDevice_);
  updateIOSettings();
}

// The rate is read from its list when switchToDevice runs, so choosing one has no immediate
// effect.
void XAudioDriverSettingsGUI::sampleRate(int) {}

Ref<XAudioDevice> XAudioDriverSettingsGUI::outputAudioDevice() {
  Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver();
  if (!d) return {};
  return d->audioDeviceByID(deviceIDForList(outputDevice_, *d, false));
}

void XAudioDriverSettingsGUI::applyAudioDevices() { switchToDevice(true, false); }

// Reads the controls once and uses the same values for both steps. A CXException while applying
// skips the storing, so the defaults are not overwritten by settings that made the switch throw.
void XAudioDriverSettingsGUI::switchToDevice(bool apply, bool store) {
  try {
    Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver();
    ThrowIfNil(d.get());

    // With no size chosen (the driver runs at a size the list does not
    // offer) the running size is kept: a size of 0 would be refused by
    // every device and, once stored, at every start.
    uint32_t bufferSize = d->audioBufferIOSize();
    if (ioBufferSizes_ && ioBufferSizes_->currentIndex() >= 0) {
      const int chosen = ioBufferSizes_->currentText().toInt();
      if (chosen > 0) bufferSize = static_cast<uint32_t>(chosen);
    }

    const AudioObjectID inputID = deviceIDForList(inputDevice_, *d, true);
    const AudioObjectID outputID = deviceIDForList(outputDevice_, *d, false);
    // One flag covers both directions: "System" in either list sets it.
    const bool usesSystemDevices =
        selectedTag(inputDevice_) == kSystemDeviceTag || selectedTag(outputDevice_) == kSystemDeviceTag;

    int64_t rate = selectedTag(outputSampleRate_);
    if (rate < 1) rate = 0;

    if (apply) d->switchToDevice(inputID, outputID, static_cast<double>(rate), bufferSize, true);

    if (store) {
      // Turns list positions into channel numbers: entry 3 is stored as 1, "None" or a missing
      // list as -1.
      auto channelOf = [](const QComboBox* list) { return channelForEntry(list ? list->currentIndex() : -1); };
      XAudioDriver::setDefaultSampleRate(rate);
      XAudioDriver::setAudioDriverUsesDefaultIODevices(usesSystemDevices);
      // Devices are stored by model UID because Core Audio object IDs do not persist across
      // restarts.
      XAudioDriver::setUserInputDeviceModelUID(d->modelUIDByAudioDeviceID(inputID));
      XAudioDriver::setUserOutputDeviceModelUID(d->modelUIDByAudioDeviceID(outputID));
      XAudioDriver::setDefaultAssignedInputL(channelOf(inputChannelListL_));
      XAudioDriver::setDefaultAssignedInputR(channelOf(inputChannelListR_));
      XAudioDriver::setDefaultAssignedOutputL(channelOf(outputChannelListL_));
      XAudioDriver::setDefaultAssignedOutputR(channelOf(outputChannelListR_));
      XAudioDriver::setDefaultAudioBufferSize(bufferSize);
      // Comes last, after every default above has been set.
      XAudioDriver::saveDefaultSettings();
    }
  } catch (const CXException& e) {
    ReportError("XAudioDriverSettingsGUI switchToDevice", e.GetCode());
  }
}

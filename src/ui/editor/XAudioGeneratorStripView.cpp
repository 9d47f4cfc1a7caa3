/*
 * Creates a strip's controls in code and places them in the GUI object's outlets, which have to be
 * filled before the GUI is set up. The constructor runs the builders chosen by the part bits, then
 * awakeFromNib, then installs the gain table. The widgets belong to the Qt widget tree while the
 * GUI object is held by reference, so the two can end at different times, and the destructor
 * detaches the source while the controls still exist. The builders share one vertical layout and
 * run in a fixed order, on which the transport and sine builders rely.
 */
#include "ui/editor/XAudioGeneratorStripView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "engine/XAudioGenerator.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XElidedComboBox.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/XVMeterView.h"
#include "ui/editor/XAudioGeneratorChannelGUI.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/XSineWaveGeneratorGUI.h"

namespace {

// The button is created without a parent; adding it to the layout hands it to the widget that the
// layout serves, and that widget deletes it. The returned pointer is for filling an outlet, not
// for ownership.
XToggleButton* toggle(QBoxLayout* layout, const char* title, const char* name) {
  auto* b = new XToggleButton;
  b->setTitle(title);
  b->setObjectName(name);
  layout->addWidget(b);
  return b;
}

// Returns the widget under its concrete type, so a call can be nested directly in an outlet setter
// without a cast. Ownership passes to the layout's widget, as in toggle().
template <class T>
T* add(QBoxLayout* layout, T* widget, const char* name) {
  widget->setObjectName(name);
  layout->addWidget(widget);
  return widget;
}

}  // namespace

// The gui must not be null, since it is used without a test once the parts are built. The order of
// the tests, not of the bits, sets the order on screen: transport comes first and input last. A
// transport, sine or input part whose GUI is of another class is left out silently. Parts combine
// as bits: kSourceControls | kChannelMeters is 1 | 2 = 3.
XAudioGeneratorStripView::XAudioGeneratorStripView(const Ref<XAudioGeneratorGUI>& gui, unsigned parts,
                                                   uint32_t meteredChannels, QWidget* parent)
    : QWidget(parent), gui_(gui) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  if (parts & kTransport)
    if (auto* t = dynamic_cast<XAudioTransportUserGUI*>(gui.get())) buildTransport(layout, *t);
  if (parts & kSourceControls) buildSourceControls(layout);
  if (parts & kChannelMeters) buildChannelMeters(layout, meteredChannels);
  if (parts & kSine)
    if (auto* s = dynamic_cast<XSineWaveGeneratorGUI*>(gui.get())) buildSine(layout, *s);
  if (parts & kInput)
    if (auto* i = dynamic_cast<XAudioInputGUI*>(gui.get())) buildInput(layout, *i);
  // Runs after the builders because set-up works on the outlets, and it is virtual, so the GUI's
  // own class takes part in it.
  gui_->awakeFromNib();
  // The sine strip's gain fader keeps its own table.
  if (!(parts & kSine)) gui_->setTable(kGainTable, kGainTableLength, kDefaultGain);
}

// The GUI object may have other holders and outlive the strip. Leaving the source here, in the
// destructor's body, means the reset of the controls still meets live widgets: QWidget deletes its
// children later, in the base destructor.
XAudioGeneratorStripView::~XAudioGeneratorStripView() {
  if (gui_) gui_->setAudioGenerator({});
}

// Fills the outlets through the GUI's setters, which also connect the actions of the controls that
// have one. The power button and gain fader made here are the ones buildSine looks for before it
// adds its own.
void XAudioGeneratorStripView::buildSourceControls(QBoxLayout* layout) {
  XAudioGeneratorGUI& g = *gui_;
  auto* switchRow = new XButtonRow;
  layout->addWidget(switchRow);
  QHBoxLayout* switches = switchRow->rowLayout();
  g.setOnOffButton(toggle(switches, "On", "onOffButton"));
  g.setOnOffFxButton(toggle(switches, "Fx", "onOffFxButton"));
  g.setMuteButton(toggle(switches, "M", "muteButton"));
  g.setMonoButton(toggle(switches, "Mono", "monoButton"));
  g.setSoloButton(toggle(switches, "S", "soloButton"));
  auto* busRow = new XButtonRow;
  layout->addWidget(busRow);
  QHBoxLayout* buses = busRow->rowLayout();
  const char* busTitles[5] = {"L&R", "A1", "A2", "A3", "A4"};
  const char* busNames[5] = {"mainLRButton", "aux1Button", "aux2Button", "aux3Button", "aux4Button"};
  // The index is the bus number, so both arrays must stay in bus order: 0 is the main bus "L&R"
  // and 3 is "A3" with the name "aux3Button".
  for (uint32_t b = 0; b < 5; ++b) g.setBusButton(b, toggle(buses, busTitles[b], busNames[b]));
  // A narrow strip elides a long bus name, the whole name its tool tip.
  g.setOutputMenu(add(layout, new XElidedComboBox, "outputMenu"));
  auto* gain = add(layout, new XSlider(Qt::Vertical), "gainSlider");
  gain->setAccessibleName(QObject::tr("Gain"));
  g.setGainSlider(gain);
  g.setGainSliderValue(add(layout, new XSliderTextField, "gainSliderValue"));
  g.setPanpotKnob(add(layout, new XImageCircularSlider, "panpotKnob"));
  g.panpotKnob()->setAccessibleName(QObject::tr("Pan"));
  g.setPanpotKnobValue(add(layout, new XSliderTextField, "panpotKnobValue"));
  // The text stands until the GUI writes a first reading.
  g.setMeterMaxValue(add(layout, new QLabel("-INF"), "meterMaxValue"));
}

// Makes one column and one channel GUI object for each channel, so the order of the columns is the
// order in which channels are added to the GUI. The object names repeat in every column; a search
// by name alone cannot tell two channels apart. With zero channels an empty row is all that is
// added.
void XAudioGeneratorStripView::buildChannelMeters(QBoxLayout* layout, uint32_t channels) {
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  for (uint32_t c = 0; c < channels; ++c) {
    auto* column = new QVBoxLayout;
    // Attached before it is filled, so that widgets added to the column get their parent at once.
    row->addLayout(column);
    auto ch = makeRef<XAudioGeneratorChannelGUI>();
    auto* led = add(column, new XButton, "peakLed");
    led->setCheckable(true);
    // Three meter widths by one, 24 by 8 pixels.
    led->setFixedSize(kMeterWidth * 3, kMeterWidth);
    ch->setPeakLed(led);
    ch->setMeterValue(add(column, new QLabel("-INF"), "meterValue"));
    // The peak and RMS bars and the channel's fader side by side, as tall as a fader.
    auto* bars = new QHBoxLayout;
    // The stretch of 1 gives spare height to the bars, not to the LED or the text fields.
    column->addLayout(bars, 1);
    XVMeterView* peak = add(bars, new XVMeterView, "meter");
    XVMeterView* rms = add(bars, new XVMeterView, "rmsMeter");
    for (XVMeterView* bar : {peak, rms}) {
      // Minimum and maximum width are both 8, which fixes the width, while the height starts at 90
      // and may grow with the strip.
      bar->setMinimumSize(kMeterWidth, kMeterHeight);
      bar->setMaximumWidth(kMeterWidth);
    }
    ch->setMeter(peak);
    ch->setRmsMeter(rms);
    ch->setGainSlider(add(bars, new XSlider(Qt::Vertical), "channelGainSlider"));
    // Channels count from 0 in the code and from 1 for the user, so index 0 is read out as
    // "Channel 1 Gain".
    ch->gainSlider()->setAccessibleName(QObject::tr("Channel %1 Gain").arg(c + 1));
    ch->setGainSliderValue(add(column, new XSliderTextField, "channelGainSliderValue"));
    // Added last, when the channel's outlets are complete.
    gui_->addChannelGUI(ch);
  }
}

// Writes the outlets straight into the GUI's own structure, held by reference, instead of going
// through setters. They must be filled before the constructor calls awakeFromNib.
void XAudioGeneratorStripView::buildTransport(QBoxLayout* layout, XAudioTransportUserGUI& gui) {
  XAudioTransportUserGUI::Outlets& o = gui.outlets();
  // The buttons as wide as their titles: the strip sets no width of its own on the window.
  auto* buttonRow = new XButtonRow;
  layout->addWidget(buttonRow);
  QHBoxLayout* buttons = buttonRow->rowLayout();
  o.preRollButton = toggle(buttons, "Pre", "preRollButton");
  o.goPrevMarkerButton = add(buttons, new XButton("|<"), "goPrevMarkerButton");
  o.fastBackwardButton = add(buttons, new XButton("<<"), "fastBackwardButton");
  o.playBackwardButton = toggle(buttons, "<", "playBackwardButton");
  o.stopButton = add(buttons, new XButton("[]"), "stopButton");
  o.playForwardButton = toggle(buttons, ">", "playForwardButton");
  o.fastForwardButton = add(buttons, new XButton(">>"), "fastForwardButton");
  o.goNextMarkerButton = add(buttons, new XButton(">|"), "goNextMarkerButton");
  o.audioScrubButton = toggle(buttons, "Scrub", "audioScrubButton");
  o.cycleButton = toggle(buttons, "Cycle", "cycleButton");
  o.syncButton = toggle(buttons, "Sync", "syncButton");
  o.addMarkerButton = add(buttons, new XButton("+M"), "addMarkerButton");
  o.pitchControl = add(layout, new XSlider(Qt::Horizontal), "pitchControl");
  // The range is set here, before the GUI is set up, so any position given to the fader later is
  // on a scale of 0 to 1000.
  o.pitchControl->setMinValue(0);
  o.pitchControl->setMaxValue(1000);
  o.pitchControlLabel = add(layout, new QLabel("Pitch"), "pitchControlLabel");
  o.playbackCursorControl = add(layout, new XSlider(Qt::Horizontal), "playbackCursorControl");
  auto* positions = new QHBoxLayout;
  layout->addLayout(positions);
  o.playbackMarkerPosition = add(positions, new XTextControl, "playbackMarkerPosition");
  o.playbackMarkerFramePosition = add(positions, new XTextControl, "playbackMarkerFramePosition");
  o.currentMarkerTitle = add(positions, new QLabel, "currentMarkerTitle");
  o.currentMarkerPosition = add(positions, new QLabel, "currentMarkerPosition");
  o.currentMarkerPositionCntrl = add(positions, new XTextControl, "currentMarkerPositionCntrl");
  auto* cycle = new QHBoxLayout;
  layout->addLayout(cycle);
  o.startMarkerTitle = add(cycle, new QLabel("Start"), "startMarkerTitle");
  o.startMarkerPosition = add(cycle, new QLabel, "startMarkerPosition");
  o.startMarkerPositionCntrl = add(cycle, new XTextControl, "startMarkerPositionCntrl");
  o.endMarkerTitle = add(cycle, new QLabel("End"), "endMarkerTitle");
  o.endMarkerPosition = add(cycle, new QLabel, "endMarkerPosition");
  o.endMarkerPositionCntrl = add(cycle, new XTextControl, "endMarkerPositionCntrl");
  auto* selection = new QHBoxLayout;
  layout->addLayout(selection);
  o.selectionStartPosition = add(selection, new XTextControl, "selectionStartPosition");
  o.selectionEndPosition = add(selection, new XTextControl, "selectionEndPosition");
  o.selectionLength = add(selection, new XTextControl, "selectionLength");
  auto* loop = new QHBoxLayout;
  layout->addLayout(loop);
  o.loopOnOffButton = toggle(loop, "Loop", "loopOnOffButton");
  o.loopStartPosition = add(loop, new XTextControl, "loopStartPosition");
  // Three lock buttons share the title "L"; their object names and their place after the start,
  // end and length fields tell them apart.
  o.lockLoopStart = toggle(loop, "L", "lockLoopStart");
  o.loopEndPosition = add(loop, new XTextControl, "loopEndPosition");
  o.lockLoopEnd = toggle(loop, "L", "lockLoopEnd");
  o.loopLength = add(loop, new XTextControl, "loopLength");
  o.lockLoopLength = toggle(loop, "L", "lockLoopLength");
  // Named for a screen reader; a time field is named by the time it shows,
  // by what it is while it shows none.
  o.pitchControl->setAccessibleName(QObject::tr("Pitch"));
  o.playbackCursorControl->setAccessibleName(QObject::tr("Playback Cursor"));
  const std::pair<XTextControl*, const char*> fields[] = {
      {o.playbackMarkerPosition, "Playback position"},
      {o.playbackMarkerFramePosition, "Playback frame position"},
      {o.currentMarkerPositionCntrl, "Marker position"},
      {o.startMarkerPositionCntrl, "Start marker position"},
      {o.endMarkerPositionCntrl, "End marker position"},
      {o.selectionStartPosition, "Selection start"},
      {o.selectionEndPosition, "Selection end"},
      {o.selectionLength, "Selection length"},
      {o.loopStartPosition, "Loop start"},
      {o.loopEndPosition, "Loop end"},
      {o.loopLength, "Loop length"},
  };
  // The description is separate from the accessible name, so it does not replace the time that a
  // field reports as its name. A new time field needs an entry in the table above.
  for (const auto& [field, about] : fields) field->setAccessibleDescription(QObject::tr(about));
  // Each control as wide as its text, a time field as its longest time: not
  // the style's least push button, which would widen the window around the
  // strip, and never less than the time a field shows.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    const bool time = dynamic_cast<XTextControl*>(b) != nullptr;
    // A time field is measured with a full-length sample instead of its current text, because it
    // may be empty now and must not be too narrow once a time appears.
    const int w = time ? XButtonRow::titleWidth(*b, QStringLiteral("00:00:00:000")) : XButtonRow::titleWidth(*b);
    // For a button the smaller width wins: with a size hint of 80 and a title needing 30, the
    // minimum becomes 30. The search covers all descendants of the strip, and transport is built
    // first, so controls of the later parts are not touched.
    b->setMinimumWidth(time ? w : std::min(b->sizeHint().width(), w));
  }
}

// Works alone or after buildSourceControls. If that part already supplied a power button or gain
// fader, it is kept; a second one would take over the outlet and leave the first on screen without
// its GUI.
void XAudioGeneratorStripView::buildSine(QBoxLayout* layout, XSineWaveGeneratorGUI& gui) {
  if (!gui.onOffButton()) gui.setOnOffButton(toggle(layout, "On", "onOffButton"));
  if (!gui.gainSlider()) {
    gui.setGainSlider(add(layout, new XSlider(Qt::Vertical), "gainSlider"));
    gui.gainSlider()->setAccessibleName(QObject::tr("Gain"));
  }
  // These go directly into the strip's vertical layout, so they stack in the order of the calls.
  gui.setMidiKeyButton(add(layout, new QComboBox, "midiKeyButton"));
  gui.setMidiKeyNumber(add(layout, new QLabel, "midiKeyNumber"));
  gui.setA4FrequencyControl(add(layout, new XTextControl, "a4FrequencyControl"));
  gui.setA4FrequencyText(add(layout, new QLabel, "a4FrequencyText"));
  gui.setOscFineTuneControl(add(layout, new XImageCircularSlider, "oscFineTuneControl"));
  gui.setOscFineTuneControlValue(add(layout, new XSliderTextField, "oscFineTuneControlValue"));
  gui.setOscFrequencyText(add(layout, new QLabel, "oscFrequencyText"));
}

// Each side gets a menu followed by its label, left before right. Nothing is filled in here; the
// menus start empty.
void XAudioGeneratorStripView::buildInput(QBoxLayout* layout, XAudioInputGUI& gui) {
  gui.setLeftInMenu(add(layout, new QComboBox, "leftInMenu"));
  gui.setLeftInName(add(layout, new QLabel, "leftInName"));
  gui.setRightInMenu(add(layout, new QComboBox, "rightInMenu"));
  gui.setRightInName(add(layout, new QLabel, "rightInName"));
}

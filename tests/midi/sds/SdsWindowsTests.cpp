// The sample-dump dialogs and sheets and the tempo controls, driven with
// Qt Test on the offscreen platform.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "midi/CXMIDIPortAdapter.h"
#include "midi/XMIDIClockGenerator.h"
#include "midi/XSDSSampler.h"
#include "midi/gui/CXMIDISDSRxSheetController.h"
#include "midi/gui/CXMIDISDSTxSheetController.h"
#include "midi/gui/XMIDIClockGeneratorGUI.h"
#include "midi/gui/XMIDISDSRxDLG.h"
#include "midi/gui/XMIDISDSTxDLG.h"
#include "midi/sds/SdsFixture.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"

using namespace sdstest;

namespace {

// Gives each test a fresh sampler, so a depth or number stored by one test does not show up in the
// next. guiApp() runs first because Qt needs its application object before a widget is
// constructed.
class SdsWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    guiApp();
    sampler_ = makeRef<XSDSSampler>();
  }
  Ref<XSDSSampler> sampler_;
};

}  // namespace

// Values travel in two separate steps: setSDSSampler() copies the sampler into the controls, and
// sendCntrlValuesToSDSSampler() copies the controls back. An edit made in between must leave the
// sampler as it was.
TEST_F(SdsWindowsTest, TransmitDialogFillsAndWritesBack) {
  sampler_->setBitDepth(24);  // as a received header may leave it
  sampler_->setSampleNumber(4);
  sampler_->setDeviceID(17);
  sampler_->setMidiHandshaking(false);
  sampler_->setLoopOffset(1);
  XMIDISDSTxDLG dlg;
  dlg.setSDSSampler(sampler_.get());
  EXPECT_EQ(dlg.sampleNumberValueText()->text(), "4");
  EXPECT_EQ(dlg.sampleNumberValueStepper()->minimum(), 0);
  EXPECT_EQ(dlg.sampleNumberValueStepper()->maximum(), 127);
  EXPECT_EQ(dlg.deviceIDCntrl()->currentIndex(), 17);
  EXPECT_EQ(dlg.bitDepthCntrl()->currentIndex(), 3);
  EXPECT_FALSE(dlg.midiHandshakingCntrl()->isChecked());
  // The list starts at -1, so the index is the offset plus 1: offset 1 is item 2, and item 0
  // chosen below stores -1.
  EXPECT_EQ(dlg.loopOffsetCntrl()->currentIndex(), 2);
  EXPECT_EQ(dlg.textControlType(dlg.sampleNumberValueCntrl()), 1);
  EXPECT_EQ(dlg.textControlUseTitle(dlg.sampleNumberValueCntrl()), std::optional<bool>(false));

  // The editor takes 300; until confirmed, it offers the stored number again.
  dlg.textControlDone(dlg.sampleNumberValueCntrl(), "300");
  EXPECT_EQ(dlg.sampleNumberValueText()->text(), "300");
  EXPECT_EQ(dlg.textControlStringValue(dlg.sampleNumberValueCntrl()), std::optional<QString>("4"));
  EXPECT_EQ(sampler_->sampleNumber(), 4);

  dlg.showWindow();
  QTest::mouseClick(dlg.midiHandshakingCntrl(), Qt::LeftButton);
  dlg.bitDepthCntrl()->setCurrentIndex(1);
  dlg.deviceIDCntrl()->setCurrentIndex(3);
  dlg.loopOffsetCntrl()->setCurrentIndex(0);
  dlg.sendCntrlValuesToSDSSampler();
  // The typed 300 is stored although the stepper stops at 127: the number comes from the text, not
  // from the stepper.
  EXPECT_EQ(sampler_->sampleNumber(), 300);
  EXPECT_TRUE(sampler_->midiHandshaking());
  EXPECT_EQ(sampler_->bitDepth(), 12u);
  EXPECT_EQ(sampler_->deviceID(), 3);
  EXPECT_EQ(sampler_->loopOffset(), -1);

  // Stepping the sample number shows it.
  dlg.sampleNumberValueStepper()->setFocus();
  QTest::keyClick(dlg.sampleNumberValueStepper(), Qt::Key_Up);
  // Up gives 4 + 1: the stepper still stands on the loaded 4. Had the typed 300 been clamped into
  // it, it would sit at 127 and the key would not move it.
  EXPECT_EQ(dlg.sampleNumberValue(), 5u);
  dlg.closeWindow();
}

// Loads a depth, confirms without touching anything and reads it back. The four depths with an
// item survive the round trip; 24 shares item 3 with 16 and comes back as 16, so confirming lowers
// such a sampler's depth.
TEST_F(SdsWindowsTest, ConfirmingTheTransmitDialogMapsEveryDepth) {
  struct Case {
    uint32_t depth;
    int item;
  };
  for (const Case& c : {Case{8, 0}, Case{12, 1}, Case{14, 2}, Case{16, 3}, Case{24, 3}}) {
    sampler_->setBitDepth(c.depth);
    XMIDISDSTxDLG dlg;
    dlg.setSDSSampler(sampler_.get());
    EXPECT_EQ(dlg.bitDepthCntrl()->currentIndex(), c.item) << c.depth;
    dlg.sendCntrlValuesToSDSSampler();
    EXPECT_EQ(sampler_->bitDepth(), c.depth == 24 ? 16u : c.depth);
  }
}

// This dialog writes back number, device and loop offset but leaves the bit depth alone; the 14
// set here must still be there at the end.
TEST_F(SdsWindowsTest, ReceiveDialogWritesNumberDeviceAndOffset) {
  sampler_->setLoopOffset(-1);
  sampler_->setBitDepth(14);
  XMIDISDSRxDLG dlg;
  dlg.setSDSSampler(sampler_.get());
  EXPECT_EQ(dlg.loopOffsetCntrl()->currentIndex(), 0);
  dlg.textControlDone(dlg.sampleNumberValueCntrl(), "70000");
  dlg.deviceIDCntrl()->setCurrentIndex(127);
  dlg.loopOffsetCntrl()->setCurrentIndex(1);
  dlg.sendCntrlValuesToSDSSampler();
  // Sample numbers are kept in 16 bits: 70000 - 65536 leaves 4464.
  EXPECT_EQ(sampler_->sampleNumber(), 70000 & 0xFFFF);
  EXPECT_EQ(sampler_->deviceID(), 127);
  EXPECT_EQ(sampler_->loopOffset(), 0);
  EXPECT_EQ(sampler_->bitDepth(), 14u);
}

// The sheets edit a record that the caller owns and passes by pointer. Closing copies the fields
// into it and reports 1000; cancelling leaves it untouched and reports 1001. The record holds
// plain pointers to the port adapters, so the adapters must outlive the sheets.
TEST_F(SdsWindowsTest, SheetsShowTheRecordAndWriteItBack) {
  auto in = makeRef<XMIDIInPort>(Ref<XMIDIClient>(), true, 0, 16);
  auto out = makeRef<XMIDIOutPort>(Ref<XMIDIClient>(), true, 0, 0);
  CXMIDIPortAdapter inPort(in), outPort(out);
  QWidget window;
  window.show();

  CXMidiSDSRxTxPrms prms;
  prms.inPort = &inPort;
  prms.outPort = &outPort;
  prms.deviceID = 0;
  prms.sampleNumber = 42;
  prms.bitDepth = 14;
  prms.handshaking = false;
  int code = 0;
  CXMidiSDSRxTxPrms* context = nullptr;
  CXMIDISDSTxSheetController tx;
  tx.showMIDITxSheet(
      &window, [&](int c, CXMidiSDSRxTxPrms* p) { code = c, context = p; }, &prms);
  ASSERT_TRUE(tx.sheet());
  EXPECT_TRUE(tx.sheet()->isVisible());
  EXPECT_EQ(tx.sheet()->windowModality(), Qt::WindowModal);
  EXPECT_EQ(tx.sampleNumber()->text(), "42");
  // The sheet counts devices from 1 while the record counts from 0: device 0 reads "1", and the
  // "5" typed below is stored as 4.
  EXPECT_EQ(tx.deviceID()->text(), "1");
  EXPECT_EQ(tx.bitDepth()->currentIndex(), 2);
  EXPECT_FALSE(tx.midiHandshaking()->isChecked());
  EXPECT_EQ(tx.populateSheet(), 0);

  // keyClicks() types into the text already there, so without clear() the 77 would be joined to
  // the 42.
  tx.sampleNumber()->clear();
  QTest::keyClicks(tx.sampleNumber(), "77");
  tx.deviceID()->clear();
  QTest::keyClicks(tx.deviceID(), "5");
  tx.bitDepth()->setCurrentIndex(0);
  QTest::mouseClick(tx.midiHandshaking(), Qt::LeftButton);
  tx.closeSheet();
  EXPECT_EQ(code, 1000);
  EXPECT_EQ(context, &prms);
  EXPECT_EQ(prms.sampleNumber, 77u);
  EXPECT_EQ(prms.deviceID, 4);
  EXPECT_EQ(prms.bitDepth, 8);
  EXPECT_TRUE(prms.handshaking);

  // Cancel writes nothing back.
  CXMIDISDSRxSheetController rx;
  rx.showMIDIRxSheet(
      &window, [&](int c, CXMidiSDSRxTxPrms*) { code = c; }, &prms);
  EXPECT_EQ(rx.deviceID()->text(), "5");
  rx.sampleNumber()->setText("1");
  rx.cancelSheet();
  EXPECT_EQ(code, 1001);
  EXPECT_EQ(prms.sampleNumber, 77u);
  EXPECT_EQ(rx.sheet(), nullptr);

  // Without a record the sheet reports the missing record.
  CXMIDISDSRxSheetController empty;
  empty.showMIDIRxSheet(&window, {}, nullptr);
  EXPECT_EQ(empty.populateSheet(), kCXErrNilP);
  EXPECT_EQ(empty.retrieveValues(), kCXErrNilP);
  empty.cancelSheet();
}

// One generator, three views of its tempo: a title with two decimals, a slider with the exact
// value and a stepper with whole numbers. A change made in one control goes to the generator, and
// the other views follow it.
TEST_F(SdsWindowsTest, TempoControlsShowAndSetTheTempo) {
  auto g = makeRef<XMIDIClockGenerator>();
  QWidget bar;
  XMIDIClockGeneratorGUI gui;
  gui.buildControls(&bar);
  gui.setMidiClockGenerator(g);
  bar.show();
  EXPECT_EQ(gui.clockBPMValue()->title(), "120.00");
  EXPECT_EQ(gui.clockBPMStepper()->value(), 120);

  gui.clockBPMSlider()->setDoubleValue(97.3);
  gui.clockBPMSlider()->sendAction();
  EXPECT_DOUBLE_EQ(g->currentBPM(), 97.3);
  EXPECT_EQ(gui.clockBPMValue()->title(), "97.30");
  EXPECT_EQ(gui.clockBPMStepper()->value(), 97);

  g->setCurrentBPM(120.0);
  gui.clockBPMStepper()->setFocus();
  QTest::keyClick(gui.clockBPMStepper(), Qt::Key_Up);
  EXPECT_DOUBLE_EQ(g->currentBPM(), 121.0);
  g->setCurrentBPM(120.5);
  EXPECT_EQ(gui.clockBPMStepper()->value(), 120);
  QTest::keyClick(gui.clockBPMStepper(), Qt::Key_Down);
  // Stepping moves the exact tempo, not the whole number in the stepper: 120.5 goes to 119.5,
  // where 120 - 1 would give 119.
  EXPECT_DOUBLE_EQ(g->currentBPM(), 119.5);

  for (auto [tempo, text] : {std::pair{300.0, "300.00"}, {30.0, "30.00"}, {133.25, "133.25"}}) {
    g->setCurrentBPM(tempo);  // set elsewhere: shown in all three
    EXPECT_EQ(gui.clockBPMValue()->title(), text);
    EXPECT_DOUBLE_EQ(gui.clockBPMSlider()->doubleValue(), tempo);
    EXPECT_EQ(gui.clockBPMStepper()->value(), int(tempo));
  }
  // Another generator's tempo is not shown.
  auto other = makeRef<XMIDIClockGenerator>();
  other->setCurrentBPM(55.0);
  EXPECT_EQ(gui.clockBPMValue()->title(), "133.25");
  // Held weakly: once the generator is gone the controls keep their values.
  g = Ref<XMIDIClockGenerator>();
  QTest::keyClick(gui.clockBPMStepper(), Qt::Key_Up);
  EXPECT_EQ(gui.clockBPMValue()->title(), "133.25");
}

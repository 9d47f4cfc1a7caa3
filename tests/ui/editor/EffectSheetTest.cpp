// The effect sheet driven offscreen as a person would: the parametric
// equaliser over a whole file against sox's equalizer, MDA Delay over a
// selection against lv2apply of that range spliced back with sox, Cancel
// leaving the file's md5sum, the undo history and the keys alone, and a
// plug-in without an interface answered with the alert instead of a sheet.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "EditorPanesSupport.h"
#include "audiofile/XAudioSelection.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectParametricFilter.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "effects/XLV2ComponentSource.h"
#include "platform/foundation/UndoManager.h"
#include "players/PlayerEditTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProcessorFxDLG.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"

namespace fs = std::filesystem;
using playertest::Channels;
using playertest::readChannels;

namespace {

// Returns the hash in hex, or an empty string when the file can't be opened.
std::string md5(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toStdString();
}

// Both output streams are thrown away, so the exit status is all a test learns from a command; 0
// is what the callers expect.
int run(const std::string& command) { return brevtest::RunCommand(command + " >/dev/null 2>&1"); }

// The ASSERT macros return from this function only, so a caller carries on after a failed click
// and has to check the outcome itself. The click is sent once the window is exposed, with a wait
// of up to two seconds.
void click(QAbstractButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isEnabled());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(b->window(), 2000));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Level of the samples from index `from` to the end. Ten times the log of the mean square equals
// twenty times the log of the RMS: a constant 0.1 has mean square 0.01 and gives -20 dB. `from`
// must be below the size, or the division has no samples to count.
double rmsdB(const std::vector<float>& x, size_t from) {
  double s = 0;
  for (size_t i = from; i < x.size(); ++i) s += double(x[i]) * x[i];
  return 10.0 * std::log10(s / double(x.size() - from));
}

class EffectSheet : public panestest::PanesFixture {
protected:
  // The base fixture comes up first. Install hands back the presenter it replaces, which is kept
  // so that TearDown can restore it.
  void SetUp() override {
    PanesFixture::SetUp();
    previousAlerts = XAlertPresenter::Install(&alerts);
    XAudioFilePlayerSheetsMaker::install();
  }
  // Undoes SetUp in reverse. The earlier presenter has to be back before the fixture goes, because
  // the installed one is a member of this object.
  void TearDown() override {
    XAudioFilePlayerSheetsMaker::uninstall();
    XAlertPresenter::Install(previousAlerts);
    PanesFixture::TearDown();
  }
  // A 32-bit float file of the synth at 44.1 kHz, opened in a player.
  Ref<XAudioFilePlayer> playerOn(const std::string& name, const std::string& synth) {
    // Kept in the fixture because the tests read the same file again after the edit; a second call
    // in one test would replace it.
    path = dir.file(name);
    // -D turns dithering off and -n stands for an empty input, so the samples come from the synth
    // alone. EXPECT is used because ASSERT can't return from a function that has a result.
    EXPECT_EQ(run("sox -D -R -r 44100 -n -r 44100 -c 2 -e float -b 32 '" + path + "' synth " + synth), 0);
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
    EXPECT_TRUE(p);
    return keep(p);
  }
  // Null when no sheet is open or the open one is of another class. The raw pointer holds no
  // reference, so the tests stop using it once answer() has closed the sheet.
  XAudioFilePlayerProcessorFxSheetDLG* sheetOf(XAudioFilePlayer& p) {
    return dynamic_cast<XAudioFilePlayerProcessorFxSheetDLG*>(p.audioFilePlayerProcessorFxDLG().get());
  }
  // Clicks the button and lets the sheet's window go.
  static void answer(XAudioFilePlayerProcessorFxSheetDLG* d, bool ok) {
    // A QPointer turns null when its object is destroyed, which lets the last check see that the
    // window is really gone.
    QPointer<XProcessingSheetWindow> w = d->window();
    click(ok ? w->okButton() : w->cancelButton());
    // deleteLater only posts an event, and no event loop is running here, so the pending deletions
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
  }

  playertest::RecordingPresenter alerts;
  XAlertPresenter* previousAlerts = nullptr;
  std::string path;
};

TEST_F(EffectSheet, IdentifierZeroOpensNothing) {
  Ref<XAudioFilePlayer> p = playerOn("z.wav", "0.1 sine 440");
  // Identifier 0 returns 0 just as an opened sheet does, so the return value alone can't tell them
  // apart; the empty slot and the active keys do.
  EXPECT_EQ(p->fxEditor(0), 0);
  EXPECT_FALSE(p->audioFilePlayerProcessorFxDLG());
  EXPECT_TRUE(p->useKeyCmdsForEditing());
}

TEST_F(EffectSheet, TheParametricEqualiserOverTheWholeFileGainsWhatSoxsEqualizerGains) {
  Ref<XAudioFilePlayer> p = playerOn("eq.wav", "1 sine 1000 vol 0.1");
  const std::string source = dir.file("eq-source.wav");
  // Saving writes the render over `path`, so the untouched input is copied first, both for sox and
  // as the level to measure the gain from.
  fs::copy_file(path, source);
  ASSERT_FALSE(p->isThereAudioSelection());

  ASSERT_EQ(p->fxEditor(1), 0);
  XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->window()->isVisible());
  EXPECT_FALSE(p->useKeyCmdsForEditing()) << "the editing keys rest while the sheet is open";
  ASSERT_TRUE(d->effectPreviewAudioFilePlayer()) << "the preview plays the selection through the effect";
  Ref<XAudioEffectControl> slot = d->audioEffectControl();
  ASSERT_TRUE(slot);
  auto* eq = dynamic_cast<XBREVEffectParametricFilterBank*>(slot->audioEffect().get());
  ASSERT_TRUE(eq);
  // One band at the sine, as the person sets it in the editor.
  const double gain = 0.75, q = 0.3;
  // Bands count from zero, so 4 is the fifth. The frequency is given in Hz, while gain and Q are
  // normalized values that are converted below for sox.
  eq->setEqFilterFreqValue(4, 1000.0);
  eq->setEqFilterGainNormalizedValue(4, gain);
  eq->setEqFilterQNormalizedValue(4, q);
  answer(d, true);

  EXPECT_FALSE(p->audioFilePlayerProcessorFxDLG()) << "the slot is emptied";
  EXPECT_TRUE(p->useKeyCmdsForEditing());
  EXPECT_FALSE(p->isThereAudioSelection()) << "nothing selected after a whole-file render";
  p->undoManager()->endEventGroup();
  EXPECT_EQ(p->undoManager()->undoActionName(), "Process Audio Effect");
  Ref<XError> error;
  // The comparison reads the file from disk, so the edit must be saved before it.
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));

  const double gaindB = XBREVEffectParametricFilter::gaindB(gain);
  const std::string theirs = dir.file("sox.wav");
  // The normalized Q is mapped to the real one: 14.5 * 0.3 + 0.5 = 4.85. The suffix q tells sox
  // that the width is a Q factor.
  ASSERT_EQ(run("sox -D '" + source + "' '" + theirs + "' equalizer 1000 " + std::to_string(14.5 * q + 0.5) + "q " +
                std::to_string(gaindB)),
            0);
  const Channels ours = readChannels(path), sox = readChannels(theirs), x = readChannels(source);
  ASSERT_EQ(ours[0].size(), x[0].size());
  // Only the second half is measured, from frame 22050 of 44100, so the filter's onset doesn't
  // count.
  const size_t from = x[0].size() / 2;
  for (size_t c = 0; c < 2; ++c) {
    // The sine sits at the band's centre, so its level should rise by the band's full gain. Levels
    // are compared rather than samples, which leaves phase out of it.
    EXPECT_NEAR(rmsdB(ours[c], from) - rmsdB(x[c], from), gaindB, 0.1);
    EXPECT_NEAR(rmsdB(ours[c], from), rmsdB(sox[c], from), 0.1);
  }
}

TEST_F(EffectSheet, MDADelayOverASelectionEqualsLv2applyOfTheRangeSplicedBack) {
  // The component source has to be in place before the manager builds its list from it.
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  ASSERT_EQ(XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList(), 0);
  // Float temporary files, so that the render is compared bit for bit.
  manager->setTempAudioFilesUse32Floats(true);
  Ref<XAudioFilePlayer> p = playerOn("delay.wav", "1 sine 440 vol 0.3");
  const std::string source = dir.file("delay-source.wav");
  fs::copy_file(path, source);
  // Frames 10000 to 29999 of 44100, so untouched audio remains on both sides to compare.
  const uint64_t start = 10000, length = 20000;
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, start, length);
  p->setAudioSelection(s.get());

  ASSERT_EQ(p->auFxEditor("David Robillard", "MDA Delay"), 0);
  XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->effectName()->text(), "MDA Delay");
  ASSERT_TRUE(d->parameterField(0)) << "the plug-in's controls, one row each";
  answer(d, true);
  EXPECT_TRUE(alerts.messages.empty());
  Ref<XError> error;
  ASSERT_TRUE(p->audioFile()->saveChanges(&error));

  // The reference: the range cut with sox's trim (undithered), through
  // lv2apply, and put back between the parts before and after it (joined
  // here: sox would carry the plug-in's floats through its integer samples).
  const std::string range = dir.file("range.wav"), done = dir.file("range-fx.wav"), head = dir.file("head.wav"),
                    tail = dir.file("tail.wav");
  // The suffix s makes sox count samples per channel; without it the numbers would be seconds.
  ASSERT_EQ(run("sox -D '" + source + "' '" + range + "' trim " + std::to_string(start) + "s " +
                std::to_string(length) + "s"),
            0);
  ASSERT_EQ(run("lv2apply -i '" + range + "' -o '" + done + "' http://drobilla.net/plugins/mda/Delay"), 0);
  ASSERT_EQ(run("sox -D '" + source + "' '" + head + "' trim 0 " + std::to_string(start) + "s"), 0);
  ASSERT_EQ(run("sox -D '" + source + "' '" + tail + "' trim " + std::to_string(start + length) + "s"), 0);
  // Head, processed range and tail are appended channel by channel: 10000 + 20000 + 14100 frames
  // make 44100 again. The size check further down catches a piece of another length.
  Channels want = readChannels(head);
  for (const std::string& piece : {done, tail}) {
    const Channels more = readChannels(piece);
    ASSERT_EQ(more.size(), want.size());
    for (size_t c = 0; c < want.size(); ++c) want[c].insert(want[c].end(), more[c].begin(), more[c].end());
  }
  const Channels ours = readChannels(path);
  ASSERT_EQ(ours.size(), 2u);
  ASSERT_EQ(ours[0].size(), want[0].size());
  // lv2apply runs the plug-in one frame at a time, the render 512: a few
  // echoes may round one float step apart, nothing more.
  size_t off = 0;
  double worst = 0;
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < ours[c].size(); ++i) {
      off += ours[c][i] != want[c][i];
      worst = std::max(worst, std::fabs(double(ours[c][i]) - double(want[c][i])));
    }
  // Near 0.3 neighbouring floats lie about 3e-8 apart, so the bound allows roughly three steps at
  // that level.
  EXPECT_LT(worst, 1e-7);
  // `off` counts both channels together, while the limit comes from one: 44100 / 1000 = 44, so at
  // most 43 of the 88200 samples may differ.
  EXPECT_LT(off, ours[0].size() / 1000) << "samples differing from the spliced reference";
  // Outside the selection no rounding is allowed for: those samples must equal the source exactly.
  for (size_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(want[c].begin(), want[c].begin() + long(start), ours[c].begin())) << "before the range";
    EXPECT_TRUE(
        std::equal(want[c].begin() + long(start + length), want[c].end(), ours[c].begin() + long(start + length)))
        << "after the range";
  }
  // The manager and its source are set through static calls and would outlast this test, so both
  // are cleared, the manager before the source it was built from.
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

TEST_F(EffectSheet, CancelLeavesTheFileTheHistoryAndTheKeysAsTheyWere) {
  Ref<XAudioFilePlayer> p = playerOn("keep.wav", "0.5 sine 300");
  const std::string before = md5(path);
  // The samples show what the player would play and the checksum what is on disk; Cancel must
  // leave both alone.
  const Channels samples = playertest::playerSamples(*p);
  ASSERT_EQ(p->fxEditor(7), 0);
  XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
  ASSERT_TRUE(d);
  EXPECT_FALSE(p->useKeyCmdsForEditing());
  answer(d, false);
  EXPECT_FALSE(p->audioFilePlayerProcessorFxDLG());
  EXPECT_TRUE(p->useKeyCmdsForEditing());
  p->undoManager()->endEventGroup();
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_FALSE(p->edited());
  EXPECT_EQ(playertest::playerSamples(*p), samples);
  EXPECT_EQ(md5(path), before);
}

TEST_F(EffectSheet, APlugInWithoutAnInterfaceShowsTheAlertAndNoSheet) {
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  ASSERT_EQ(XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList(), 0);
  Ref<XAudioFilePlayer> p = playerOn("none.wav", "0.2 sine 300");
  const std::string before = md5(path);
  // Emptied so that the last message can only come from the call below.
  alerts.messages.clear();
  EXPECT_NE(p->auFxEditor("Nobody", "No Such Plug-in"), 0);
  ASSERT_FALSE(alerts.messages.empty());
  EXPECT_EQ(alerts.messages.back(), "Sorry, an error happened building the plugIn interface as edit function");
  EXPECT_FALSE(p->audioFilePlayerProcessorFxDLG());
  EXPECT_TRUE(p->useKeyCmdsForEditing()) << "the editor is back in its normal state";
  EXPECT_EQ(p->undoManager()->undoCount(), 0u);
  EXPECT_EQ(md5(path), before);
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

// A built-in effect without panels of its own: the sheet shows its name
// and the generic form, one field per number of its preset, and what is
// typed there is what the effect does.
TEST_F(EffectSheet, BuiltInEffectsShowTheirNameAndAFormOfTheirSettings) {
  Ref<XAudioFilePlayer> p = playerOn("form.wav", "0.2 sine 440");
  struct Case {
    int64_t id;
    const char* name;
    const char* field;  // the row typed into
    const char* typed;
    // Reads the setting back from the effect itself, not from the form. The casts are to
    // references, so an effect of the wrong class throws and fails the test.
    std::function<double(XAudioEffect&)> read;
    double want;
  };
  // For the equaliser, typing 0.025 should give 0.025 * 44100 = 1102.5 Hz; the chorus depth is
  // taken as typed.
  const Case cases[] = {
      // The preset holds a band's frequency as a fraction of the rate.
      {1, "Parametric EQ", "dataArray 5 eq_Freq", "0.025",
       [](XAudioEffect& e) { return dynamic_cast<XBREVEffectParametricFilterBank&>(e).eqFilterFreqHzValue(4); },
       0.025 * 44100},
      {5, "Chorus", "lfoDepth", "0.25", [](XAudioEffect& e) { return dynamic_cast<XBREVEffectChorus&>(e).lfoDepth(); },
       0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(p->fxEditor(c.id), 0);
    XAudioFilePlayerProcessorFxSheetDLG* d = sheetOf(*p);
    ASSERT_TRUE(d);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window(), 2000));
    EXPECT_EQ(d->effectName()->text(), c.name);
    EXPECT_TRUE(d->effectName()->isVisible());
    auto* form = qobject_cast<QFormLayout*>(d->editorView()->layout());
    ASSERT_TRUE(form);
    QDoubleSpinBox* field = nullptr;
    // Finds the row by its label text. A row without a label item is passed over, and `field`
    // stays null if no row matches.
    for (int r = 0; r < form->rowCount(); ++r) {
      QLayoutItem* item = form->itemAt(r, QFormLayout::LabelRole);
      auto* label = qobject_cast<QLabel*>(item ? item->widget() : nullptr);
      if (label && label->text() == c.field)
        field = qobject_cast<QDoubleSpinBox*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
    }
    ASSERT_TRUE(field) << "a row named " << c.field;
    EXPECT_GT(form->rowCount(), 1);
    // Light text on the dark sheet: the name can be read.
    EXPECT_GT(d->effectName()->palette().color(QPalette::WindowText).lightnessF(), 0.7);
    Ref<XAudioEffectControl> slot = d->audioEffectControl();
    ASSERT_TRUE(slot && slot->audioEffect());
    field->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    // Tab takes the focus away, which ends the edit in the spin box before the effect is read.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_NEAR(c.read(*slot->audioEffect()), c.want, 1e-6);
    EXPECT_TRUE(d->window()->grab().save(
        QString::fromStdString(std::string(BREV_TEST_OUTPUT_DIR) + "/effect-sheet-" + std::to_string(c.id) + ".png")));
    // Cancelling closes this sheet, so the next case opens its own on the same player without a
    // render in between.
    answer(d, false);
  }
}

}  // namespace

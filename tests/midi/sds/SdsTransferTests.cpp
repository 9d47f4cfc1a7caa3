// Sample dumps over JACK MIDI to and from a Python sampler on mido, with the
// transfer's own windows, the player's transmit commands and scripted alerts.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "DocsListTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "midi/XMIDISDSHeader.h"
#include "midi/gui/XMIDISDSProgressDLG.h"
#include "midi/gui/XMIDISDSRxDLG.h"
#include "midi/gui/XMIDISDSTxDLG.h"
#include "midi/gui/XMIDISDSWindows.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "midi/sds/SdsFixture.h"

using namespace sdstest;

namespace {

// A missing or non-array "words" entry gives an empty vector, which then fails the size check in
// expectWords.
std::vector<int> wordsOf(const QJsonObject& dump) {
  std::vector<int> out;
  for (const QJsonValue v : dump["words"].toArray()) out.push_back(v.toInt());
  return out;
}

// Every decoded word within `steps` steps of the source (bits per word).
void expectWords(const std::vector<int>& words, const std::vector<float>& source, size_t from, size_t count, int bits,
                 double steps) {
  // The loop below indexes words by count, so a wrong size has to stop here. ASSERT_EQ in a helper
  // leaves the helper alone: the calling test runs on, marked as failed.
  ASSERT_EQ(words.size(), count);
  // Full scale is 2^(bits-1), so the tolerance follows the word size: two steps are 2/32768 at 16
  // bits but 2/8192, about 0.00024, at 14 bits.
  const double scale = std::ldexp(1.0, bits - 1);
  size_t bad = 0;
  // bad++ is reached by mismatching words alone, because && stops earlier for the others. The
  // first five are printed and the rest just counted, so a shifted dump does not flood the log.
  // The 1e-9 absorbs rounding at the edge of the tolerance. The source must hold at least from +
  // count samples.
  for (size_t i = 0; i < count; ++i)
    if (std::fabs(words[i] / scale - source[from + i]) > steps / scale + 1e-9 && bad++ < 5)
      ADD_FAILURE() << "word " << i << ": " << words[i] / scale << " vs " << source[from + i];
  EXPECT_EQ(bad, 0u);
}

// A 16-bit mono file's samples as the words the sampler serves.
std::string wordsOfMono(const Channels& src) {
  std::ostringstream values;
  // libsndfile reads 16-bit samples as value / 32768, so multiplying back and rounding restores
  // the integers: -0.5 becomes -16384. The result has commas but no brackets; the caller adds
  // those.
  for (size_t i = 0; i < src.data[0].size(); ++i) values << (i ? "," : "") << std::lround(src.data[0][i] * 32768.0);
  return values.str();
}

// A received file: mono at 44.1 kHz, every frame within one 16-bit step of the source.
void expectReceived(const Channels& got, const Channels& src) {
  // The dumps are served with a period of 22675 ns, which inverts to about 44101.4 Hz. The file
  // still has to say 44100, so a plain inversion of the period would fail here.
  EXPECT_EQ(got.rate, 44100);
  ASSERT_EQ(got.data.size(), 1u);
  ASSERT_EQ(got.data[0].size(), src.data[0].size());
  size_t bad = 0;
  for (size_t i = 0; i < got.data[0].size(); ++i)
    if (std::fabs(got.data[0][i] - src.data[0][i]) > 1.0 / 32768 + 1e-9 && bad++ < 5)
      ADD_FAILURE() << "frame " << i << ": " << got.data[0][i] << " vs " << src.data[0][i];
  EXPECT_EQ(bad, 0u);
}

// Searches the whole record, so other alerts before or after the wanted one do not matter; tests
// that allow none check for an empty list as well.
bool hasAlert(const brevtest::RecordingAlertPresenter& alerts, const char* message) {
  for (const auto& a : alerts.alerts)
    if (a.message == message) return true;
  return false;
}

// Clicks a button of the next window the sampler shows, once it is shown.
void clickWhenShown(std::function<QPushButton*()> button, int afterMs = 0) {
  // The timer lives on the heap because this function returns before it first fires. It fires from
  // the event loop that runs inside the transfer call, so clickWhenShown has to come before that
  // call. The callback is copied and asked again at each poll, and may return null while there is
  // no window yet.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [=] {
    QPushButton* b = button();
    if (!b || !b->isVisible()) return;
    // Stopping first keeps a second poll from queuing another click. The timer is inside its own
    // signal here, so it is deleted later, not at once.
    timer->stop();
    timer->deleteLater();
    // The click runs from a fresh event, after the timeout handler has returned. The button is
    // held as a plain pointer, so its window must still exist afterMs later.
    QTimer::singleShot(afterMs, [b] { QTest::mouseClick(b, Qt::LeftButton); });
  });
  timer->start(20);
}

}  // namespace

// Loop points are set in file frames but sent relative to the selection, and the test picks
// numbers that tell the two apart. It also makes the peer refuse one packet and ask for one wait,
// so the dump has to survive both.
TEST_F(SdsJackTest, HandshakeDumpOfASelectionWithItsLoop) {
  brevtest::RecordingAlertPresenter alerts;
  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 0.2 sine 440 vol 0.5");
  const Channels src = readFile(path);
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(file);
  file->setAudioLoop(true, 1000, 800);
  file->setAudioLoopMode(kXAudioLoopTypeForward);
  // The peer gets its script before the transfer starts, since SDSMidiTX does not return until the
  // dump is over.
  ASSERT_TRUE(peerCommand(R"(receive {"nak_at": 3, "wait_at": 5})"));
  sampler_->setBitDepth(16);
  sampler_->setMidiHandshaking(true);
  sampler_->setLoopOffset(-1);
  sampler_->setSampleNumber(9);
  const auto selection = makeRef<XAudioSelection>(-1, 500, 1600);
  EXPECT_EQ(sampler_->SDSMidiTX(file.get(), selection.get()), 0);
  EXPECT_EQ(sampler_->dumpState(), 0);
  const QJsonObject r = report();
  const QJsonArray d = r["dumps"].toArray();
  ASSERT_EQ(d.size(), 1);
  const QJsonObject h = d[0].toObject()["header"].toObject();
  EXPECT_EQ(h["sample"].toInt(), 9);
  EXPECT_EQ(h["bits"].toInt(), 16);
  // The header gives the sample period in nanoseconds: 1e9 / 44100 = 22675.7, cut to 22675 and not
  // rounded up.
  EXPECT_EQ(h["period"].toInt(), 22675);
  EXPECT_EQ(h["length"].toInt(), 1600);
  // The loop starts at file frame 1000, which is 500 within the selection, and the loop offset of
  // -1 makes it 499. The end is 1000 + 800 - 500 = 1300, with no offset applied.
  EXPECT_EQ(h["loop_start"].toInt(), 499);
  EXPECT_EQ(h["loop_end"].toInt(), 1300);
  EXPECT_EQ(h["loop_type"].toInt(), 0);
  EXPECT_EQ(r["waits_sent"].toInt(), 1);
  EXPECT_EQ(d[0].toObject()["bad"].toInt(), 0);
  // The packet sent again after the NAK carries its own samples: nothing shifts.
  expectWords(wordsOf(d[0].toObject()), src.data[0], 500, 1600, 16, 2.0);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(SdsJackTest, PacedDumpWithoutHandshake) {
  const std::string path = sox("tone.wav", "-r 22050 -b 16 -c 1", "synth 0.05 sine 300 vol 0.7");
  const Channels src = readFile(path);
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(peerCommand(R"(receive {"paced": true})"));
  sampler_->setBitDepth(14);
  sampler_->setMidiHandshaking(false);
  const size_t frames = src.data[0].size();
  EXPECT_EQ(sampler_->SDSMidiTX(file.get(), nullptr), 0);
  // Without handshaking no reply tells the sender that its packets have arrived, so a report read
  // at once could lack the last ones. The note-off sent behind them settles it.
  ASSERT_TRUE(everythingSentArrived());
  const QJsonArray d = dumps();
  ASSERT_EQ(d.size(), 1);
  const QJsonObject h = d[0].toObject()["header"].toObject();
  EXPECT_EQ(h["length"].toInt(), int(frames));
  // 0x7F is the loop type for no loop; the loop end then equals the full length.
  EXPECT_EQ(h["loop_type"].toInt(), 0x7F);
  EXPECT_EQ(h["loop_end"].toInt(), int(frames));
  // A packet has 120 data bytes and a 14-bit word takes two of them, so 60 words fit. The division
  // rounds up: 1102 frames would need 19 packets, 18 full and one with 22 words.
  EXPECT_EQ(d[0].toObject()["packets"].toArray().size(), int((frames + 59) / 60));
  expectWords(wordsOf(d[0].toObject()), src.data[0], 0, frames, 14, 2.0);
}

TEST_F(SdsJackTest, SamplerCancelAndSilenceEndTheDump) {
  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 0.1 sine 440 vol 0.5");
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  sampler_->setMidiHandshaking(true);
  struct Case {
    const char* options;
    const char* alert;
  };
  for (const Case& c : {Case{R"({"cancel_at": 4})", kXSDSSamplerCancelledAlert},
                        Case{R"({"silent": true})", kXSDSSamplerNotRespondingAlert}}) {
    // A fresh recorder for each case keeps the first case's alert from satisfying the second. The
    // sampler itself is reused, so the second case also depends on the first having left it ready
    // to send.
    brevtest::RecordingAlertPresenter alerts;
    ASSERT_TRUE(peerCommand(std::string("receive ") + c.options));
    // Both endings return the same code, so the alert is what tells a cancel from a silent
    // sampler.
    EXPECT_EQ(sampler_->SDSMidiTX(file.get(), nullptr), -128) << c.options;
    EXPECT_TRUE(hasAlert(alerts, c.alert)) << c.options;
    EXPECT_EQ(sampler_->dumpState(), 0);
    EXPECT_FALSE(sampler_->midiRxActive());
  }
}

// A header keeps 21 bits of the length: a longer dump is refused with an
// alert before anything is sent.
TEST_F(SdsJackTest, ADumpLongerThanTheHeaderCanSayIsRefused) {
  brevtest::RecordingAlertPresenter alerts;
  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 0.01 sine 440");
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(peerCommand("receive {}"));
  // The file has about 441 frames, so the refusal rests on the length the selection asks for, not
  // on the audio there is.
  const auto tooLong = makeRef<XAudioSelection>(-1, 0, kXMIDISDSMaxSampleLength + 1);
  EXPECT_EQ(sampler_->SDSMidiTX(file.get(), tooLong.get()), kStatusParamErr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, kXSDSSamplerTooLongAlert);
  // 2097151 is 2^21 - 1, the largest length that 21 bits can hold; the alert has to name it to the
  // user.
  EXPECT_NE(alerts.alerts[0].informativeText.find("2097151"), std::string::npos);
  // An empty report proves something only once a later message has arrived: anything sent earlier
  // on the port would be in it by then.
  ASSERT_TRUE(everythingSentArrived());
  const QJsonObject r = report();
  EXPECT_TRUE(r["dumps"].toArray().isEmpty());
  EXPECT_TRUE(r["others"].toArray().isEmpty());
}

TEST_F(SdsJackTest, PlayerSendsTheWholeFileAndItsSelection) {
  // The button lookups below cast the sampler's windows to the classes installed here, so this
  // comes before any transfer.
  XMIDISDSWindows::install();
  brevtest::RecordingAlertPresenter alerts;
  const std::string path = sox("stereo.wav", "-r 44100 -b 16 -c 2", "synth 0.05 sine 440 sine 660 vol 0.5");
  const Channels src = readFile(path);
  const size_t frames = src.data[0].size();
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get()), 2, 0);
  ASSERT_TRUE(player);
  // The dialog does not exist yet when the click is scheduled, so it is looked up at each poll. No
  // dialog, or one of another class, gives null and the timer tries again.
  auto txButton = [this] {
    auto* dlg = dynamic_cast<XMIDISDSTxDLG*>(sampler_->midiSDSTxDlg());
    return dlg ? dlg->txButtonControl() : nullptr;
  };
  auto cancelButton = [this] {
    auto* dlg = dynamic_cast<XMIDISDSTxDLG*>(sampler_->midiSDSTxDlg());
    return dlg ? dlg->cancelButton() : nullptr;
  };

  // Cancelling the dialog sends nothing.
  ASSERT_TRUE(peerCommand("receive {}"));
  clickWhenShown(cancelButton);
  EXPECT_EQ(player->midiSDSTransmitAll(), -128);
  ASSERT_TRUE(everythingSentArrived());
  EXPECT_TRUE(dumps().isEmpty());

  // The whole file: one dump per channel, as samples 5 and 6.
  ASSERT_TRUE(peerCommand("receive {}"));
  sampler_->setSampleNumber(5);
  sampler_->setBitDepth(16);
  sampler_->setMidiHandshaking(true);
  clickWhenShown(txButton);
  EXPECT_EQ(player->midiSDSTransmitAll(), 0);
  // The number moves on by one for each dump sent: 5 and 6 are used and 7 is next. The selection
  // below relies on this and does not set a number of its own.
  EXPECT_EQ(sampler_->sampleNumber(), 7);
  QJsonArray d = dumps();
  ASSERT_EQ(d.size(), 2);
  for (int ch = 0; ch < 2; ++ch) {
    const QJsonObject dump = d[ch].toObject();
    EXPECT_EQ(dump["header"].toObject()["sample"].toInt(), 5 + ch);
    expectWords(wordsOf(dump), src.data[size_t(ch)], 0, frames, 16, 2.0);
  }

  // A selection of the second channel only.
  ASSERT_TRUE(peerCommand("receive {}"));
  // Channels count from 0 here, so 1 is the second channel and is compared with src.data[1].
  const auto second = makeRef<XAudioSelection>(1, 300, 1000);
  player->setAudioSelection(second.get());
  clickWhenShown(txButton);
  EXPECT_EQ(player->midiSDSTransmitSelection(), 0);
  d = dumps();
  // One dump and not three: the new "receive" command made the peer start its record afresh.
  ASSERT_EQ(d.size(), 1);
  EXPECT_EQ(d[0].toObject()["header"].toObject()["sample"].toInt(), 7);
  EXPECT_EQ(d[0].toObject()["header"].toObject()["length"].toInt(), 1000);
  expectWords(wordsOf(d[0].toObject()), src.data[1], 300, 1000, 16, 2.0);
  player->dispose();
  XMIDISDSWindows::uninstall();
}

TEST_F(SdsJackTest, CancelInTheProgressWindowSendsCancel) {
  XMIDISDSWindows::install();
  brevtest::RecordingAlertPresenter alerts;
  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 0.1 sine 440 vol 0.5");
  Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(peerCommand(R"(receive {"silent": true})"));
  sampler_->setMidiHandshaking(true);
  // The silent peer never answers, so the dump is still waiting when the click comes 500 ms after
  // the window is seen. The click has to beat the sampler's own time-out.
  clickWhenShown(
      [this] {
        auto* p = dynamic_cast<XMIDISDSProgressDLG*>(sampler_->midiSDSProgressDlg());
        return p ? p->cancelButton() : nullptr;
      },
      500);
  EXPECT_EQ(sampler_->SDSMidiTX(file.get(), nullptr), -128);
  ASSERT_TRUE(everythingSentArrived());
  EXPECT_EQ(report()["cancels"].toInt(), 1);
  // A time-out also returns -128, so the missing alert is what shows that the button ended the
  // dump.
  EXPECT_FALSE(hasAlert(alerts, kXSDSSamplerNotRespondingAlert));
  XMIDISDSWindows::uninstall();
}

TEST_F(SdsJackTest, ReceptionWritesAnAIFFWithItsLoop) {
  brevtest::RecordingAlertPresenter alerts;
  // The "s" suffix makes sox count samples, not seconds, which gives exactly 4000 frames.
  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 4000s sine 440 vol 0.6");
  const Channels src = readFile(path);
  ASSERT_EQ(src.data[0].size(), 4000u);
  ASSERT_TRUE(peerCommand(R"(serve {"bits": 16, "rate_period": 22675, "loop_start": 100, "loop_end": 3000,)"
                          R"( "loop_type": 0, "corrupt_at": 2, "values": [)" +
                          wordsOfMono(src) + "]}"));
  // With no offset the loop points must reach the file unchanged, as 100 and 3000.
  sampler_->setLoopOffset(0);
  sampler_->setSampleNumber(12);
  const Ref<CfURL> url =
      sampler_->SDSMidiRX(0x41494646u, 16, CfURL::fromFilePath(dir_.path().string(), true).get(), "MIDI SDS");
  ASSERT_TRUE(url);
  EXPECT_EQ(std::filesystem::path(url->path()).stem().string(), "MIDI SDS");
  const QJsonObject r = report();
  EXPECT_EQ(r["requests"].toArray().size(), 1);
  EXPECT_EQ(r["requests"].toArray()[0].toInt(), 12);
  // The corrupted packet was refused and sent again.
  EXPECT_EQ(r["naks_received"].toInt(), 1);
  const Channels got = readFile(url->path());
  expectReceived(got, src);
  ASSERT_TRUE(got.hasInstrument);
  // loops[0] holds something to compare only if the file has at least one loop.
  ASSERT_GE(got.instrument.loop_count, 1);
  EXPECT_EQ(got.instrument.loops[0].mode, SF_LOOP_FORWARD);
  EXPECT_EQ(got.instrument.loops[0].start, 100u);
  EXPECT_EQ(got.instrument.loops[0].end, 3000u);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(SdsJackTest, FailedOrCancelledReceptionLeavesNoFile) {
  std::ostringstream values;
  // A ramp from -10000 in steps of 37 that wraps once, at i = 541, and stays within 16 bits. At 40
  // words a packet the 600 values fill 15 packets, so a cancel at 3 comes with most of the dump
  // still to go.
  for (int i = 0; i < 600; ++i) values << (i ? "," : "") << (i * 37) % 20000 - 10000;
  struct Case {
    std::string options;
    const char* alert;
  };
  const Case cases[] = {
      {R"({"bits": 16, "rate_period": 20833, "cancel_at": 3, "values": [)" + values.str() + "]}",
       kXSDSSamplerCancelledAlert},
      {R"({"silent": true, "bits": 16, "rate_period": 20833, "values": []})", kXSDSSamplerNotRespondingAlert}};
  for (const Case& c : cases) {
    brevtest::RecordingAlertPresenter alerts;
    // Each case gets its own folder, so the emptiness check below sees this reception alone and
    // would also catch a partly written file.
    brevtest::TempDir folder;
    ASSERT_TRUE(peerCommand("serve " + c.options));
    const Ref<CfURL> url =
        sampler_->SDSMidiRX(0x41494646u, 16, CfURL::fromFilePath(folder.path().string(), true).get(), "MIDI SDS");
    EXPECT_FALSE(url) << c.alert;
    EXPECT_TRUE(hasAlert(alerts, c.alert)) << c.alert;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.alert;
  }
}

// The documents list's receive: the received sample joins the list as an
// audio file imported into the project, with the sampler's samples; a
// Cancel in the dialog, or a dump the sampler cancels, adds nothing.
TEST_F(SdsJackTest, TheDocumentsListImportsAReceivedSampleAndACancelAddsNothing) {
  XMIDISDSWindows::install();
  brevtest::RecordingAlertPresenter alerts;
  brevtest::DocsListProject project(dir_.file("project"));
  XAudioDocsListController& list = *project.list;
  auto rxDialog = [this] { return dynamic_cast<XMIDISDSRxDLG*>(sampler_->midiSDSRxDlg()); };
  // Checks both the list and the project's folder, so a file left on disk without a list item is
  // caught too.
  auto nothingAdded = [&] {
    EXPECT_TRUE(list.audioFileItems().empty());
    EXPECT_TRUE(std::filesystem::is_empty(project.audioFiles));
  };

  ASSERT_TRUE(peerCommand(R"(serve {"bits": 16, "rate_period": 22675, "values": [1, 2, 3]})"));
  clickWhenShown([&] { return rxDialog() ? rxDialog()->cancelButton() : nullptr; });
  EXPECT_EQ(list.midiSDSReceive(), kCXErrUserCanceled);
  // A dump request sent despite the Cancel would have reached the peer by now, which gives the
  // empty list of requests its meaning.
  ASSERT_TRUE(everythingSentArrived());
  EXPECT_TRUE(report()["requests"].toArray().isEmpty()) << "a dump was asked for after Cancel";
  nothingAdded();

  std::ostringstream some;
  for (int i = 0; i < 600; ++i) some << (i ? "," : "") << (i * 37) % 20000 - 10000;
  ASSERT_TRUE(
      peerCommand(R"(serve {"bits": 16, "rate_period": 20833, "cancel_at": 3, "values": [)" + some.str() + "]}"));
  clickWhenShown([&] { return rxDialog() ? rxDialog()->actionButton() : nullptr; });
  // The sampler's cancel returns the same code as the dialog's Cancel button; the alert sets them
  // apart.
  EXPECT_EQ(list.midiSDSReceive(), kCXErrUserCanceled);
  EXPECT_TRUE(hasAlert(alerts, kXSDSSamplerCancelledAlert));
  nothingAdded();
  // Clears the cancel alert so that the check after the last reception covers that reception
  // alone.
  alerts.alerts.clear();

  const std::string path = sox("tone.wav", "-r 44100 -b 16 -c 1", "synth 3000s sine 440 vol 0.6");
  const Channels src = readFile(path);
  ASSERT_EQ(src.data[0].size(), 3000u);
  ASSERT_TRUE(peerCommand(R"(serve {"bits": 16, "rate_period": 22675, "values": [)" + wordsOfMono(src) + "]}"));
  clickWhenShown([&] { return rxDialog() ? rxDialog()->actionButton() : nullptr; });
  EXPECT_EQ(list.midiSDSReceive(), 0);
  // The message is evaluated only when the check fails, and then the list has a first alert to
  // index.
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts[0].message;
  const auto items = list.audioFileItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->name().rfind("MIDI SDS", 0), 0u) << items[0]->name();
  ASSERT_TRUE(items[0]->importedIntoProject());
  const std::string copy = items[0]->importedFileURL()->path();
  // The item has to point at a file directly in the project's audio folder, not at one left where
  // the dump was received.
  EXPECT_EQ(std::filesystem::path(copy).parent_path(), std::filesystem::path(project.audioFiles));
  expectReceived(readFile(copy), src);
  XMIDISDSWindows::uninstall();
}

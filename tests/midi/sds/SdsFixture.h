#pragma once
// The sample-dump tests' world: a JACK dummy server, a Qt application with
// widgets, a signed-in MIDI client, the shared sampler bound to a Python
// sampler on mido, and alerts answered by a script.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "core/RecordingAlertPresenter.h"
#include "midi/MidoPeer.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "midi/XSDSSampler.h"
#include "midi/jack/MidiJackFixture.h"
#include "platform/corefoundation/CfURL.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"

namespace sdstest {

inline QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "brev_midi_sds_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The Python sampler of tests/midi/python, on its own JACK ports.
inline constexpr const char kSamplerBoot[] = R"PY(
import sys
sys.path.insert(0, ')PY" BREV_MIDI_PYTHON_DIR R"PY(')
import sds_sampler
sds_sampler.main(sys.argv[1:])
)PY";

struct Channels {
  int rate = 0;
  std::vector<std::vector<float>> data;
  SF_INSTRUMENT instrument{};
  bool hasInstrument = false;
};

inline Channels readFile(const std::string& path) {
  Channels c;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return c;
  c.rate = info.samplerate;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  c.hasInstrument = sf_command(f, SFC_GET_INSTRUMENT, &c.instrument, sizeof c.instrument) == SF_TRUE;
  sf_close(f);
  c.data.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int ch = 0; ch < info.channels; ++ch) c.data[size_t(ch)][size_t(i)] = inter[size_t(i * info.channels + ch)];
  return c;
}

class SdsJackTest : public ::testing::Test {
protected:
  void SetUp() override {
    guiApp();
    // Long periods: a client that misses a cycle of a loaded machine loses
    // that cycle's MIDI, and a lost handshake ends a dump by its time-out.
    server_ = std::make_unique<JackTestServer>(48000, 1024);
    ASSERT_TRUE(server_->up()) << "jackd did not start";
    client_ = makeRef<XMIDIClient>("brev-sds-test");
    ASSERT_EQ(client_->signInToMIDI(), 0);
    XMIDIClient::setSharedMIDIClient(client_);
    XSDSSampler::releaseSharedSDSSampler();
    peer_ = std::make_unique<brevtest::MidoPeer>(kSamplerBoot,
                                                 std::vector<std::string>{"sampler-out", "out", "sampler-in", "in"});
    ASSERT_TRUE(peer_->ready()) << "the Python sampler did not start";
    ASSERT_TRUE(brevtest::spinUntil([&] { return source() != 0 && destination() != 0; }));
    sampler_ = XSDSSampler::sharedSDSSampler();
    ASSERT_EQ(sampler_->midiInPort()->setMidiDeviceIndex(source()), 0);
    ASSERT_EQ(sampler_->midiOutPort()->setMidiDeviceIndex(destination()), 0);
    sampler_->setChannelPauseMs(300);
    warmUpConnections();
  }
  void TearDown() override {
    peer_.reset();
    sampler_ = Ref<XSDSSampler>();
    XSDSSampler::releaseSharedSDSSampler();
    XMIDIClient::setSharedMIDIClient({});
    if (client_) client_->signOutFromMIDI();
    client_ = Ref<XMIDIClient>();
    server_.reset();
  }
  // A message sent right after a JACK port is connected may be lost: each
  // direction carries a note-off until one arrives.
  void warmUpConnections() {
    MIDIPacket off{};
    off.length = 3;
    off.data[0] = 0x80;
    bool out = false, in = false;
    for (int i = 0; i < 25 && !out; ++i) {
      sampler_->midiOutPort()->txMessage(&off);
      brevtest::spinFor(200);
      out = report()["warm"].toInt() > 0;
    }
    for (int i = 0; i < 25 && !in; ++i) {
      peer_->command("ping", 5000);
      brevtest::spinFor(200);
      MIDIPacket p{};
      while (sampler_->midiInPort()->rxMessage(&p)) in = true;
    }
    ASSERT_TRUE(out && in) << "the MIDI connections to the sampler do not carry messages";
  }
  // Waits until everything the sampler has sent has reached the Python
  // sampler: a note-off sent after it on the same port has.
  bool everythingSentArrived() {
    const int before = report()["warm"].toInt();
    MIDIPacket off{};
    off.length = 3;
    off.data[0] = 0x80;
    sampler_->midiOutPort()->txMessage(&off);
    return brevtest::spinUntil([&] { return report()["warm"].toInt() > before; });
  }
  int32_t source() { return brevtest::deviceNamed(*client_, 1, "sampler-out - out"); }
  int32_t destination() { return brevtest::deviceNamed(*client_, 2, "sampler-in - in"); }

  bool peerCommand(const std::string& line) { return peer_->command(line, 5000) == "ok"; }
  // The sampler's record of what it received.
  QJsonObject report() {
    const std::string line = peer_->command("report", 5000);
    if (line.rfind("report ", 0) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(7))).object();
  }
  QJsonArray dumps() { return report()["dumps"].toArray(); }
  // A file made by sox: its format options, then what it synthesises.
  std::string sox(const std::string& name, const std::string& format, const std::string& effects) {
    const std::string path = dir_.file(name);
    brevtest::RunCommand("sox " + format + " -n " + format + " " + path + " " + effects + " 2>/dev/null");
    return path;
  }

  brevtest::TempDir dir_;
  std::unique_ptr<JackTestServer> server_;
  Ref<XMIDIClient> client_;
  std::unique_ptr<brevtest::MidoPeer> peer_;
  Ref<XSDSSampler> sampler_;
};

}  // namespace sdstest

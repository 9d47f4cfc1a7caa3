// A virtual instrument of the documents list on a JACK dummy server: MDA
// Piano in the item's instrument slot, played by mido over JACK MIDI, is
// heard on the output buses while the note is held, its strongest partial a
// whole multiple of the note's fundamental, and falls silent within a second
// of the note-off.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "effects/XVirtualInstrumentAudioEffectControl.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "midi/MidoPeer.h"
#include "platform/audiounit/LV2Instance.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "project/XAudioDocsListVirtualInstrumentItem.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/StereoOutputRecorder.h"
#include "support/TempDir.h"

namespace {

// Device indices run from 1 to n, so 0 is free to mean that no source has the name; the test polls
// for that 0 while the peer's port comes up. Of several equal names the first wins.
int32_t sourceNamed(XMIDIClient& client, const std::string& name) {
  const uint32_t n = client.numOfDevices(1);
  for (uint32_t i = 1; i <= n; ++i)
    if (client.deviceNameByIndex(static_cast<int32_t>(i), 1) == name) return static_cast<int32_t>(i);
  return 0;
}

// The frequency of the strongest FFT bin of a mono float WAV, by scipy.
double strongestPartial(const std::string& wav, const std::string& dir) {
  // Gives -1 when the command fails, and a value no higher than 0 when its output holds no number,
  // so the caller's check for more than 100 Hz catches both.
  const std::string script = dir + "/peak.py", out = dir + "/peak.txt";
  // The temporary stream closes at the end of this statement, so the script is on disk before
  // python starts. The Hann window tapers the cut ends of the note, which would otherwise smear
  // energy over neighbouring bins.
  std::ofstream(script) << "import sys, numpy as np\n"
                           "from scipy.io import wavfile\n"
                           "from scipy.fft import rfft, rfftfreq\n"
                           "rate, x = wavfile.read(sys.argv[1])\n"
                           "x = x * np.hanning(len(x))\n"
                           "s = np.abs(rfft(x))\n"
                           "print(rfftfreq(len(x), 1.0 / rate)[int(np.argmax(s))])\n";
  if (std::system(("/usr/bin/python3 " + script + " " + wav + " > " + out).c_str()) != 0) return -1;
  double f = -1;
  std::ifstream(out) >> f;
  return f;
}

}  // namespace

// Positions are counted in recorded frames, not in wall time, so a slow machine stretches the test
// without moving the windows it measures.
TEST(InstrumentOnJack, APianoPlayedOverJackMidiSoundsWhileHeldAndStopsAfterTheNoteOff) {
  constexpr int kRate = 48000;
  brevtest::jackTestApp();
  JackTestServer server(kRate, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioDriver> driver = brevtest::createDriverForJackServer(256);
  ASSERT_TRUE(driver);
  ASSERT_TRUE(brevtest::openDriverOnJack(driver));
  auto midi = makeRef<XMIDIClient>("brev-instrument-test");
  ASSERT_EQ(midi->signInToMIDI(), 0);
  XMIDIClient::setSharedMIDIClient(midi);
  brevtest::MidoPeer peer("peer-keys", "keys", "peer-synth", "synth");
  ASSERT_TRUE(peer.ready()) << "mido did not start";
  // The port shows up asynchronously: up to 200 rounds let events run, and the assert after the
  // loop tells a timeout from success.
  for (int i = 0; i < 200 && sourceNamed(*midi, "peer-keys - keys") == 0; ++i) brevtest::spinEvents(50);
  ASSERT_NE(sourceNamed(*midi, "peer-keys - keys"), 0) << "our client sees the peer's port";

  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList();
  // The bus signs in before the item is created, so the slot can be checked to sit on exactly one
  // bus.
  auto bus = makeRef<XAudioOutputManager>(2, 0, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  Ref<XAudioDocsListVirtualInstrumentItem> item =
      XAudioDocsListVirtualInstrumentItem::initWithAUPlugin("Piano 1", "David Robillard", "MDA Piano");
  ASSERT_TRUE(item);
  // The slot and piano pointers own nothing; they are used only while the item still holds its
  // generator, which is disposed at the end.
  auto* slot = dynamic_cast<XVirtualInstrumentAudioEffectControl*>(item->audioGenerator().get());
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->numOfAudioOutputManagers(), 1u) << "the slot is on the driver's bus";
  EXPECT_EQ(slot->sampleRate(), double(kRate)) << "at the output rate";
  auto* piano = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
  ASSERT_TRUE(piano);
  EXPECT_EQ(piano->audioUnit()->sampleRate(), double(kRate));
  Ref<XMIDIInPort> port = piano->midiInPort();
  ASSERT_TRUE(port) << "the instrument listens to MIDI";
  ASSERT_EQ(port->setMidiDeviceIndex(sourceNamed(*midi, "peer-keys - keys")), 0);

  // Six seconds are 288000 frames, enough for the lead-in, 1.2 s of note and 2 s after the
  // note-off.
  auto recorder = makeRef<brevtest::StereoOutputRecorder>(size_t(kRate) * 6);
  driver->addAudioOutputRecorder(recorder);
  ASSERT_EQ(driver->doStart(), 0);
  brevtest::spinEvents(300);
  // Read before the note-on is sent, so frames below onAt cannot contain the note.
  const size_t onAt = recorder->used.load();
  ASSERT_TRUE(peer.send({0x90, 57, 110}));  // A3, 220 Hz
  // A second of the note, and a fifth for the message to arrive.
  ASSERT_TRUE(brevtest::spinUntil([&] { return recorder->used.load() >= onAt + size_t(kRate) * 6 / 5; }));
  // The wait above asks for 48000 * 6 / 5 = 57600 frames; multiplying first matters, since 6 / 5
  // alone is 1 in integers.
  const size_t offAt = recorder->used.load();
  ASSERT_TRUE(peer.send({0x80, 57, 0}));
  // The result is not checked here because the frame count is asserted after the stop.
  brevtest::spinUntil([&] { return recorder->used.load() >= offAt + size_t(kRate) * 2; });
  // The driver stops before the samples are read, so they no longer change under the loops below.
  driver->doStop();
  driver->removeAudioOutputRecorder(recorder);
  const size_t n = recorder->used.load();
  ASSERT_GE(n, offAt + size_t(kRate) * 2) << "the driver ran";

  const std::vector<float>& l = recorder->left;
  float before = 0.0f;
  for (size_t i = 0; i < onAt; ++i) before = std::max(before, std::abs(l[i]));
  EXPECT_LT(before, 1e-6f) << "silence before the note";
  // Loud while held: from a tenth of a second after the note-on to the note-off.
  const size_t heldFrom = onAt + kRate / 10;
  // Keeps the unsigned difference below from wrapping and the divisor from being zero; nominally
  // 57600 - 4800 = 52800 frames are measured.
  ASSERT_GT(offAt, heldFrom + kRate / 2);
  double energy = 0;
  for (size_t i = heldFrom; i < offAt; ++i) energy += double(l[i]) * l[i];
  const double rms = std::sqrt(energy / double(offAt - heldFrom));
  EXPECT_GT(rms, 0.01) << "the held note is heard";
  float after = 0.0f;
  for (size_t i = offAt + kRate; i < n; ++i) after = std::max(after, std::abs(l[i]));
  EXPECT_LT(after, 1e-3f) << "silent (below -60 dB) a second after the note-off";

  brevtest::TempDir dir;
  const std::string wav = dir.file("held.wav");
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  sf_writef_float(f, l.data() + heldFrom, sf_count_t(offAt - heldFrom));
  // Closing completes the header and flushes the samples, so scipy reads the whole note.
  sf_close(f);
  const double peak = strongestPartial(wav, dir.path());
  ASSERT_GT(peak, 100.0);
  // A peak at 440 Hz gives 2.0, and the tolerance of 0.03 allows 6.6 Hz either way. Without the
  // 100 Hz floor above, a peak near 0 Hz would round to multiple 0 and pass.
  const double ratio = peak / 220.0;
  EXPECT_NEAR(ratio, std::round(ratio), 0.03) << "strongest partial " << peak << " Hz";
  std::printf("held rms %.4f, strongest partial %.1f Hz (x%.2f), peak 1 s after the note-off %.2g\n", rms, peak, ratio,
              double(after));

  // The generator goes first, while its bus, plug-in manager, MIDI client and driver still exist;
  // the shared instances are then cleared so that later tests start without them.
  XAudioDocsListItem::disposeAudioGenerator(item->audioGenerator());
  bus->dispose();
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
  XMIDIClient::setSharedMIDIClient({});
  midi->signOutFromMIDI();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

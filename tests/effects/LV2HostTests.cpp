// The plug-in host against the LV2 tools: the scan against lv2ls/lv2info,
// offline renders against lv2apply, factory presets and state of MDA JX10.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "effects/NullDriverSupport.h"
#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAUPluginEventListener.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "effects/XVirtualInstrumentAudioEffectControl.h"
#include "audiofile/XSampleGiver.h"
#include "midi/XMIDIClockGenerator.h"
#include "platform/audiounit/LV2Instance.h"
#include "platform/corefoundation/CfURL.h"

namespace {

namespace fs = std::filesystem;

// Answers what the command printed to standard output. A command that could not be started and one
// that printed nothing both give an empty string, and the exit status is dropped, so callers must
// judge by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The process id and the test's name keep parallel runs and different tests from writing the same
// in.wav. It must be called while a test is running, since current_test_info() is null otherwise.
fs::path tempDir() {
  fs::path dir = fs::path(::testing::TempDir()) / ("lv2host-" + std::to_string(getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(dir);
  return dir;
}

// The frames of a sound file, channel by channel, given by position.
class FileGiver : public CfObject, public XSampleGiver {
public:
  // If the file cannot be opened, data stays empty and the rate stays 44100, so frames() answers
  // 0. Tests that need silence use this with an empty path and then add two empty channels.
  explicit FileGiver(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return;
    rate = info.samplerate;
    // libsndfile delivers the channels interleaved: in stereo, the right sample of frame 3 is at 3
    // * 2 + 1 = 7.
    std::vector<float> inter(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    data.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    for (sf_count_t i = 0; i < info.frames; ++i)
      for (int c = 0; c < info.channels; ++c) data[c][i] = inter[static_cast<size_t>(i * info.channels + c)];
  }
  uint64_t frames() const { return data.empty() ? 0 : data[0].size(); }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  // Answers by absolute position and keeps no reading state, so blocks may be asked for twice or
  // out of order. Beyond the end it fills in zeros and still answers n, which lets a plug-in ring
  // out after its input.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t n, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < n; ++i) {
        // Channels beyond those of the file repeat its last one, so a mono file feeds both sides.
        // data must hold at least one channel, though that channel may be empty.
        const auto& src = data[std::min<size_t>(c, data.size() - 1)];
        b[c][i] = pos + i < src.size() ? src[pos + i] : 0.0f;
      }
    return n;
  }
  // There is no tail, and no frames are asked for in advance, so a requested position maps
  // straight to the same frame of the file.
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) override { return prev; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }

  int rate = 44100;
  std::vector<std::vector<float>> data;
};

// The control values, for comparing states.
std::string controlsOf(XAUPlugin& p) {
  // std::to_string writes six decimals, so two states count as equal when their controls agree to
  // that precision.
  std::string s;
  for (uint32_t i = 0; i < p.numOfParameters(); ++i) s += std::to_string(p.parameterValue(i)) + " ";
  return s;
}

// Each test scans the installed LV2 plug-ins afresh: the component source is set first, then the
// manager is made, then the list is built from that source. TearDown drops the manager before the
// source.
struct LV2HostTest : ::testing::Test {
  void SetUp() override {
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    manager = XAUPluginsManager::allocDefaultAUPluginsManager();
    ASSERT_EQ(manager->buildPluginList(), 0);
  }
  void TearDown() override {
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
  }
  // Looks among the effects first and then among the instruments, so one helper opens both. An
  // unknown name is reported and gives a null Ref, which callers must check before using the
  // plug-in.
  Ref<XAUPlugin> openEffect(const std::string& name, const Ref<FileGiver>& giver, uint32_t channels = 2) {
    Ref<XCAComponent> c = manager->effectByNames("David Robillard", name);
    if (!c) c = manager->synthByNames("David Robillard", name);
    EXPECT_TRUE(c) << name;
    if (!c) return {};
    Ref<XAUPlugin> p = makeRef<XAUPlugin>(channels);
    if (giver) {
      // The rate and the giver are set before open, so the instance is made at the file's rate
      // from the start and need not be replaced.
      p->setSampleRate(giver->rate);
      p->setSampleGiver(CfRef(giver));
    }
    EXPECT_EQ(p->open(c), 0) << name;
    p->setIsON(true);
    return p;
  }
  // Not owned by the fixture: valid from SetUp until the manager is deallocated in TearDown.
  XAUPluginsManager* manager = nullptr;
  // Records the alerts instead of showing them, so tests can check both the wording and how many
  // there were.
  brevtest::RecordingAlertPresenter alerts;
};

// What lv2info tells of one plug-in, classified the way the scan lists it.
struct Expected {
  // The kind is "aumu" for an instrument, "aumf" for an effect that takes MIDI and "aufx" for any
  // other effect. An empty kind means that the scan must not list the plug-in.
  std::string name, author, kind;
};

// Reads lv2info's text line by line. The types of a port are gathered in a set and counted when
// the next port begins or the text ends; the class, the counts and the required features then
// decide the kind.
Expected fromLv2info(const std::string& uri) {
  std::istringstream in(run("lv2info '" + uri + "' 2>/dev/null"));
  Expected e;
  std::string line, cls, field;
  std::vector<std::string> requiredFeatures, dataFiles;
  int audioIn = 0, audioOut = 0, atomIn = 0;
  std::set<std::string> types;
  // Closes the port gathered so far. The first "Port" line also comes here, but with an empty set,
  // and so counts nothing. Atom outputs are ignored because only an input can bring MIDI in.
  auto endPort = [&] {
    const bool input = types.count("http://lv2plug.in/ns/lv2core#InputPort") > 0;
    // The conditional picks one of the two counters itself, and the increment applies to the one
    // picked.
    if (types.count("http://lv2plug.in/ns/lv2core#AudioPort")) (input ? audioIn : audioOut)++;
    if (types.count("http://lv2plug.in/ns/ext/atom#AtomPort") && input) atomIn++;
    types.clear();
  };
  bool inTypes = false;
  while (std::getline(in, line)) {
    // The text after the key without its leading blanks, or an empty string if the key is not in
    // the line. When only blanks follow, find_first_not_of answers npos and erase clears
    // everything.
    auto value = [&](const char* key) {
      const size_t at = line.find(key);
      if (at == std::string::npos) return std::string();
      std::string v = line.substr(at + std::strlen(key));
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    };
    // A field's further values stand alone on the lines below it.
    const bool continued = line.rfind("\t ", 0) == 0;
    // Remembers the last heading indented by one tab, so that a continuation line can be added to
    // the right list. "\tRequired Features: ..." leaves "Required Features" here until the next
    // such heading.
    if (!continued && line.rfind("\t", 0) == 0 && line.find(':') != std::string::npos)
      field = line.substr(1, line.find(':') - 1);
    const std::string more = continued ? value("\t") : std::string();
    // Requiring the match at position 0 limits these to lines with a single tab. A port's own
    // "Name:" is indented further, so it does not replace the plug-in's name.
    if (line.find("\tName:") == 0)
      e.name = value("Name:");
    else if (line.find("\tClass:") == 0)
      cls = value("Class:");
    else if (line.find("\tAuthor:") == 0)
      e.author = value("Author:");
    else if (line.find("\tRequired Features:") == 0)
      requiredFeatures.push_back(value("Required Features:"));
    else if (line.find("\tData URIs:") == 0)
      dataFiles.push_back(value("Data URIs:"));
    else if (line.find("\tPort ") == 0)
      endPort();
    else if (continued && field == "Required Features")
      requiredFeatures.push_back(more);
    else if (continued && field == "Data URIs")
      dataFiles.push_back(more);
    // A type list begins on the "Type:" line and goes on over lines holding a bare URI. In such a
    // line the first colon comes after "http", so a colon before it marks another heading and ends
    // the list, as does a line without a URI.
    if (line.find("Type:") != std::string::npos)
      inTypes = true;
    else if (line.find("http") == std::string::npos || line.find(':') < line.find("http"))
      inTypes = false;
    if (inTypes) types.insert(line.substr(line.find("http")));
  }
  // The last port has no "Port" line after it, so it is counted here.
  endPort();
  // lv2info does not say which events an atom port takes: the plug-in takes
  // MIDI when its own data names MIDI events.
  bool namesMidi = false;
  for (const std::string& f : dataFiles) {
    std::ifstream ttl(f.rfind("file://", 0) == 0 ? f.substr(7) : f);
    const std::string text((std::istreambuf_iterator<char>(ttl)), std::istreambuf_iterator<char>());
    if (text.find("MidiEvent") != std::string::npos) namesMidi = true;
  }
  const bool midi = atomIn > 0 && namesMidi;
  // MIDI input with no audio input makes an instrument even if the class says otherwise, but only
  // with an audio output. A plug-in with audio both ways is an effect, and one without audio
  // output keeps an empty kind.
  if ((cls == "Instrument Plugin" || (audioIn == 0 && midi)) && audioOut > 0)
    e.kind = "aumu";
  else if (audioIn > 0 && audioOut > 0)
    e.kind = midi ? "aumf" : "aufx";
  // Only what the host gives: map, unmap and bounded blocks.
  for (const std::string& f : requiredFeatures)
    if (f != "http://lv2plug.in/ns/ext/urid#map" && f != "http://lv2plug.in/ns/ext/urid#unmap" &&
        f != "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength" && !f.empty())
      e.kind.clear();
  // The kind is also empty here when a required feature is not among the three above, whatever the
  // ports looked like.
  return e;
}

TEST_F(LV2HostTest, TheScanListsPerClassWhatLv2lsAndLv2infoShowSortedAndFoundByNames) {
  std::istringstream uris(run("lv2ls 2>/dev/null"));
  std::map<std::string, std::string> expectedEffects, expectedSynths;  // "maker: name" -> URI
  std::string uri;
  while (std::getline(uris, uri)) {
    if (uri.empty()) continue;
    Expected e = fromLv2info(uri);
    // A plug-in without an author is expected under the maker name that the scan gives it.
    const std::string full = (e.author.empty() ? "Unknown Manufacturer" : e.author) + ": " + e.name;
    // Effects with and without MIDI go into the same list; an empty kind goes into neither.
    if (e.kind == "aumu")
      expectedSynths[full] = uri;
    else if (!e.kind.empty())
      expectedEffects[full] = uri;
  }
  // Guards against comparing two nearly empty lists, which would agree on a machine without the
  // plug-ins.
  ASSERT_GE(expectedEffects.size(), 30u);
  ASSERT_GE(expectedSynths.size(), 4u);

  // Walks one of the manager's two lists by maker and index, collects what it finds and compares
  // the whole with what lv2info gave. An ASSERT in here ends only this lambda, not the test.
  auto check = [&](bool synths, const std::map<std::string, std::string>& expected) {
    std::map<std::string, std::string> listed;
    const uint32_t makers = synths ? manager->numOfSynthsManufacturers() : manager->numOfEffectsManufacturers();
    for (uint32_t i = 0; i < makers; ++i) {
      const std::string maker = synths ? manager->synthManufacturerName(i) : manager->effectManufacturerName(i);
      if (i > 0) {
        const std::string prev =
            synths ? manager->synthManufacturerName(i - 1) : manager->effectManufacturerName(i - 1);
        // The order ignores case, and equal neighbours are allowed.
        EXPECT_LE(strcasecmp(prev.c_str(), maker.c_str()), 0);
      }
      const uint32_t n =
          synths ? manager->numOfSynthsByManufacturer(maker) : manager->numOfEffectsByManufacturer(maker);
      for (uint32_t j = 0; j < n; ++j) {
        Ref<XCAComponent> c = synths ? manager->synthByManufacturer(maker, j) : manager->effectByManufacturer(maker, j);
        ASSERT_TRUE(c);
        if (j > 0) {
          Ref<XCAComponent> prev =
              synths ? manager->synthByManufacturer(maker, j - 1) : manager->effectByManufacturer(maker, j - 1);
          EXPECT_LE(strcasecmp(prev->itemName().c_str(), c->itemName().c_str()), 0);
        }
        listed[c->component().fullName] = c->component().uri;
        // Looking a component up by its names must give the very object the index gave, not an
        // equal one.
        Ref<XCAComponent> again =
            synths ? manager->synthByNames(maker, c->itemName()) : manager->effectByNames(maker, c->itemName());
        EXPECT_EQ(again.get(), c.get()) << c->component().fullName;
        EXPECT_EQ(c->component().type == kXPluginTypeInstrument, synths);
      }
    }
    // Comparing whole maps catches a plug-in that is missing, one that is listed too much and one
    // with the wrong URI.
    EXPECT_EQ(listed, expected);
  };
  check(false, expectedEffects);
  check(true, expectedSynths);
  Ref<XCAComponent> jx10 = manager->synthByNames("David Robillard", "MDA JX10");
  ASSERT_TRUE(jx10);
  EXPECT_EQ(jx10->component().uri, "http://drobilla.net/plugins/mda/JX10");
}

// Pulls the whole file (and a second of tail) through the plug-in in blocks.
std::vector<std::vector<float>> renderOffline(XAUPlugin& p, uint64_t frames, uint32_t block) {
  std::vector<std::vector<float>> out(2, std::vector<float>(frames));
  std::vector<float> l(block), r(block);
  float* b[2] = {l.data(), r.data()};
  for (uint64_t at = 0; at < frames; at += block) {
    // The last block is cut to what is left, so exactly `frames` frames are rendered. For 66150
    // frames in blocks of 512 that is 129 full blocks and one of 102.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(block, frames - at));
    EXPECT_EQ(p.XSampleGiverGive(nullptr, b, 2, n, at, false), n);
    std::copy(l.begin(), l.begin() + n, out[0].begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(r.begin(), r.begin() + n, out[1].begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

TEST_F(LV2HostTest, OfflineRendersEqualLv2applySampleForSample) {
  const fs::path dir = tempDir();
  const std::string input = (dir / "in.wav").string();
  // A steady tone on the left and a plucked, decaying one on the right, 1.5 seconds or 66150
  // frames. The file holds 32-bit floats, so the plug-in and lv2apply start from the same samples
  // without rounding.
  ASSERT_EQ(std::system(("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + input +
                         "' synth 1.5 sine 330 pluck 550 gain -6 2>/dev/null")
                            .c_str()),
            0);
  // Controls are given by port symbol, as lv2apply takes them. Each plug-in is run once with its
  // defaults and once with controls changed.
  struct Case {
    std::string name, uri;
    std::vector<std::pair<std::string, float>> controls;
  };
  const std::string mda = "http://drobilla.net/plugins/mda/";
  const std::vector<Case> cases = {
      {"MDA Delay", mda + "Delay", {}},       {"MDA Delay", mda + "Delay", {{"feedback", 0.2f}, {"fx_mix", 0.8f}}},
      {"MDA Ambience", mda + "Ambience", {}}, {"MDA Ambience", mda + "Ambience", {{"size", 0.9f}}},
      {"MDA ThruZero", mda + "ThruZero", {}}, {"MDA ThruZero", mda + "ThruZero", {{"rate", 0.6f}}},
      {"MDA Detune", mda + "Detune", {}},     {"MDA Detune", mda + "Detune", {{"detune", 0.8f}}},
      {"MDA Limiter", mda + "Limiter", {}},   {"MDA Limiter", mda + "Limiter", {{"thresh", 0.3f}}},
      {"MDA Dynamics", mda + "Dynamics", {}}, {"MDA Dynamics", mda + "Dynamics", {{"thresh", 0.3f}}},
  };
  Ref<FileGiver> giver = makeRef<FileGiver>(input);
  ASSERT_GT(giver->frames(), 0u);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " case " + std::to_string(index));
    const std::string output = (dir / ("out" + std::to_string(index++) + ".wav")).string();
    std::string command = "lv2apply -i '" + input + "' -o '" + output + "'";
    for (const auto& [symbol, value] : c.controls) command += " -c " + symbol + " " + std::to_string(value);
    ASSERT_EQ(std::system((command + " " + c.uri + " >/dev/null 2>&1").c_str()), 0) << command;
    Ref<FileGiver> expected = makeRef<FileGiver>(output);
    // The comparison below indexes both renderings with the same frame number, so the lengths must
    // agree first.
    ASSERT_EQ(expected->frames(), giver->frames());

    // A new instance for each case, so nothing left in a delay line by the case before reaches
    // this one.
    Ref<XAUPlugin> p = openEffect(c.name, giver);
    ASSERT_TRUE(p);
    for (const auto& [symbol, value] : c.controls) {
      // An unknown symbol gives a negative index, which must be caught before the cast to
      // unsigned.
      const int32_t i = p->audioUnit()->controlIndex(symbol);
      ASSERT_GE(i, 0) << symbol;
      // As lv2apply sets it: the text of the value, read back as a float.
      p->setParameterValue(static_cast<uint32_t>(i), std::stof(std::to_string(value)));
    }
    auto got = renderOffline(*p, giver->frames(), 512);
    // Samples must match exactly, without a tolerance. Counting the differences gives one failure
    // per case instead of one per sample.
    size_t mismatches = 0;
    for (int ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < got[ch].size(); ++i)
        if (got[ch][i] != expected->data[ch][i]) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    p->dispose();
  }
}

TEST_F(LV2HostTest, ASlotLoadsAPluginByMakerAndNameAndPullsThroughIt) {
  const fs::path dir = tempDir();
  const std::string input = (dir / "in.wav").string(), output = (dir / "out.wav").string();
  ASSERT_EQ(
      std::system(
          ("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + input + "' synth 0.5 sine 440 2>/dev/null").c_str()),
      0);
  ASSERT_EQ(std::system(("lv2apply -i '" + input + "' -o '" + output +
                         "' http://drobilla.net/plugins/mda/Delay >/dev/null 2>&1")
                            .c_str()),
            0);
  Ref<FileGiver> giver = makeRef<FileGiver>(input), expected = makeRef<FileGiver>(output);
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>(2, 0);
  // As with a plug-in opened directly, the rate and the giver are in place before the plug-in is
  // loaded.
  slot->setSampleRate(44100);
  slot->setSampleGiver(CfRef(giver));
  const std::string maker = "David Robillard", name = "MDA Delay";
  ASSERT_EQ(slot->loadEffectAUPlugIn(&maker, &name), 0);
  EXPECT_EQ(slot->currentAudioEffectID(), XAudioEffectControl::kAudioUnitID);
  EXPECT_EQ(slot->currentPluginName(), name);
  EXPECT_EQ(slot->currentManufacturerName(), maker);
  // The slot hands out its effect by the base class; the plug-in's names and its bypass need the
  // concrete type.
  auto* plugin = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->audioEffectName(), name);
  EXPECT_EQ(plugin->manufactoryName(), maker);
  EXPECT_TRUE(alerts.alerts.empty());
  std::vector<float> l(512), r(512);
  float* b[2] = {l.data(), r.data()};
  size_t mismatches = 0;
  // Only whole blocks are compared: 22050 frames make 43 blocks, 22016 frames, and the last 34 are
  // left out.
  for (uint64_t at = 0; at + 512 <= giver->frames(); at += 512) {
    ASSERT_EQ(slot->XSampleGiverGive(nullptr, b, 2, 512, at, false), 512u);
    for (int i = 0; i < 512; ++i)
      mismatches += (l[i] != expected->data[0][at + i]) + (r[i] != expected->data[1][at + i]);
  }
  EXPECT_EQ(mismatches, 0u);

  // Bypassed: the input passes unchanged.
  plugin->setEfxBypass(true);
  // Going back to frame 1024 is fine because the giver answers by position. The first block after
  // the switch must already equal the input, with nothing left of the delay.
  ASSERT_EQ(slot->XSampleGiverGive(nullptr, b, 2, 512, 1024, false), 512u);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(l[i], giver->data[0][1024 + i]);
  slot->dispose();
}

TEST_F(LV2HostTest, ARateChangeSwapsInAnInstanceAtTheNewRateKeepingTheState) {
  Ref<XAUPlugin> p = openEffect("MDA JX10", {});
  ASSERT_TRUE(p);
  // Loads a preset first, so that the state to be kept is one that was chosen rather than merely
  // what a new instance starts with.
  p->loadInternalPreset(4);
  const std::string before = controlsOf(*p);
  // Kept only as an address to compare with; it must not be used once the rate change has replaced
  // the instance.
  LV2Instance* old = p->audioUnit();
  p->setSampleRate(48000);
  EXPECT_TRUE(p->isInitialized());
  ASSERT_NE(p->audioUnit(), old);
  EXPECT_EQ(p->audioUnit()->sampleRate(), 48000.0);
  EXPECT_EQ(controlsOf(*p), before);
  EXPECT_TRUE(alerts.alerts.empty());
  p->dispose();
}

// A plug-in that cannot be made again at the new rate: the failure is
// reported with the load alert once, the audio passes through unchanged
// while the plug-in is down, and a later rate that works brings it back.
TEST_F(LV2HostTest, AFailedReinitialisationAlertsOnceAndPassesTheAudioThrough) {
  const fs::path dir = tempDir();
  const std::string input = (dir / "in.wav").string();
  ASSERT_EQ(
      std::system(
          ("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + input + "' synth 0.5 sine 440 2>/dev/null").c_str()),
      0);
  Ref<FileGiver> giver = makeRef<FileGiver>(input);
  Ref<XAUPlugin> p = openEffect("MDA Delay", giver);
  ASSERT_TRUE(p);
  std::vector<float> l(512), r(512);
  float* b[2] = {l.data(), r.data()};
  // Whether a block at `at` came out exactly as the input.
  auto passesThrough = [&](uint64_t at) {
    // Even with no working instance behind it, the plug-in must answer the full block.
    EXPECT_EQ(p->XSampleGiverGive(nullptr, b, 2, 512, at, false), 512u);
    for (int i = 0; i < 512; ++i)
      if (l[i] != giver->data[0][at + i] || r[i] != giver->data[1][at + i]) return false;
    return true;
  };
  // Shows that the check can fail: at this position the delay does change the sound. Without this,
  // the passes expected further down would prove nothing.
  EXPECT_FALSE(passesThrough(8192)) << "the delay processes";
  // The opener is shared by all plug-ins, so it is reset by a destructor, which also runs when an
  // ASSERT leaves the test early.
  struct PutBack {
    ~PutBack() { XAUPlugin::setInstanceOpener(nullptr); }
  } putBack;
  // Stands in for the real opener and fails at every rate but 44100, with a status and a null
  // instance; at 44100 it passes the call on.
  XAUPlugin::setInstanceOpener([](const std::string& uri, double rate, int32_t* status) {
    if (rate != 44100.0) {
      *status = kCXErrAsrt;
      return std::unique_ptr<LV2Instance>();
    }
    return LV2Instance::open(uri, rate, status);
  });
  const std::string alert = "Sorry, an error happened. It was not possible to load this AU plug-in.";
  // Two failing rates in a row. The count must still be 1 after the second, so the alert belongs
  // to the plug-in going down and not to each attempt.
  for (double rate : {48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    p->setSampleRate(rate);
    EXPECT_FALSE(p->isInitialized());
    ASSERT_EQ(alerts.alerts.size(), 1u) << "one alert for the failure";
    EXPECT_EQ(alerts.alerts[0].message, alert);
    EXPECT_TRUE(passesThrough(8192)) << "not silence: the input unchanged";
  }
  // The rate that works restores the processing and also ends the failure, so that the next one
  // counts as new and brings the second alert.
  p->setSampleRate(44100);
  EXPECT_TRUE(p->isInitialized());
  EXPECT_FALSE(passesThrough(8192));
  p->setSampleRate(48000);
  EXPECT_EQ(alerts.alerts.size(), 2u) << "a new failure after a recovery alerts again";
  p->dispose();
}

TEST_F(LV2HostTest, ChannelsThatCannotBeMixedAreCopiedWhereTheyMapAndSilencedElsewhere) {
  const fs::path dir = tempDir();
  const std::string input = (dir / "in.wav").string();
  ASSERT_EQ(
      std::system(
          ("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + input + "' synth 0.1 sine 440 2>/dev/null").c_str()),
      0);
  Ref<FileGiver> giver = makeRef<FileGiver>(input);
  // Six channels are asked for, but only the first two are expected to carry the plug-in's sound.
  Ref<XAUPlugin> p = openEffect("MDA Limiter", giver, 6);
  ASSERT_TRUE(p);
  // The buffers start at 7, so a channel that was never written would fail the check for zeros
  // below.
  std::vector<std::vector<float>> b(6, std::vector<float>(512, 7.0f));  // stale
  float* ptr[6];
  for (int c = 0; c < 6; ++c) ptr[c] = b[c].data();
  EXPECT_EQ(p->XSampleGiverGive(nullptr, ptr, 6, 512, 0, false), 512u);
  // The sum over 1024 samples must exceed 1, an average of only about 0.001: enough to tell sound
  // from silence without fixing a level.
  float energy = 0.0f;
  for (int i = 0; i < 512; ++i) energy += std::abs(b[0][i]) + std::abs(b[1][i]);
  EXPECT_GT(energy, 1.0f);
  for (int c = 2; c < 6; ++c)
    for (int i = 0; i < 512; ++i) ASSERT_EQ(b[c][i], 0.0f) << "channel " << c;
  p->dispose();
}

TEST_F(LV2HostTest, JX10PresetsStatePresetFilesAndUndo) {
  Ref<XAUPlugin> p = openEffect("MDA JX10", {});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->wantsMidi());
  const uint32_t count = p->numOfInternalPresets();
  ASSERT_GT(count, 10u);
  // The presets are in order of name, so the indices used in this test refer to the sorted list.
  for (uint32_t i = 1; i < count; ++i) EXPECT_LE(p->presetName(i - 1), p->presetName(i));

  // By index, with its name; beyond the last one loads the last one.
  p->loadInternalPreset(3);
  EXPECT_EQ(p->currentPresetIndex(), 3);
  EXPECT_EQ(p->currentPresetName(), p->presetName(3));
  // The reference state for most of this test: later steps move away from preset 3 and must come
  // back to exactly these values.
  const std::string three = controlsOf(*p);
  // An index too high is held to the last preset, count - 1. With more than 10 presets this cannot
  // be number 3, so the controls must differ.
  p->loadInternalPreset(count + 5);
  EXPECT_EQ(p->currentPresetIndex(), count - 1);
  EXPECT_NE(controlsOf(*p), three);

  // "presetData" round trip.
  p->loadInternalPreset(3);
  Ref<CfDictionary> preset = CfDictionary::make();
  p->savePresetToDictionary(*preset);
  ASSERT_TRUE(preset->objectForKey("presetData"));
  // Moves to another preset first; the check that follows makes sure that the reload really has
  // something to change.
  p->loadInternalPreset(7);
  ASSERT_NE(controlsOf(*p), three);
  EXPECT_TRUE(p->loadPresetFromDictionary(*preset));
  EXPECT_EQ(controlsOf(*p), three);

  // An .aupreset that Python's plistlib reads.
  const fs::path dir = tempDir();
  const std::string file = (dir / "state.aupreset").string();
  Ref<CfURL> url = CfURL::fromFilePath(file);
  ASSERT_EQ(p->savePreset(url.get()), 0);
  // Python reads the file independently of the host's own loader and prints the plug-in's URI and
  // whether the state text contains "lv2:". The path is passed as an argument, so it need not be
  // quoted inside the Python code.
  const std::string check =
      run("/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
          "print(d['plugin']); print('lv2:' in d['state'])\" '" +
          file + "'");
  EXPECT_EQ(check, "http://drobilla.net/plugins/mda/JX10\nTrue\n");
  p->loadInternalPreset(7);
  EXPECT_EQ(p->loadPreset(url.get()), 0);
  EXPECT_EQ(controlsOf(*p), three);

  // Undo gives the state back.
  Ref<CfDictionary> undo = CfDictionary::make();
  // Taken while preset 3 is loaded; preset 9 then stands for the change that is undone.
  ASSERT_TRUE(p->prepareUndoState(*undo, nullptr, nullptr));
  p->loadInternalPreset(9);
  ASSERT_NE(controlsOf(*p), three);
  EXPECT_TRUE(p->doUndoState(*undo, nullptr, nullptr));
  EXPECT_EQ(controlsOf(*p), three);

  // A damaged file, or another plug-in's state, shows the alert and changes nothing.
  const std::string damaged = (dir / "damaged.aupreset").string();
  std::ifstream whole(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), {});
  // The first half of a good file, so it begins properly and breaks off.
  std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const std::string other = (dir / "other.aupreset").string();
  std::string swapped = bytes;
  // Both names are eight characters long, so the rest of the file keeps its place; only the first
  // occurrence is changed.
  swapped.replace(swapped.find("mda/JX10"), 8, "mda/DX10");
  std::ofstream(other, std::ios::binary) << swapped;
  for (const std::string& bad : {damaged, other, (dir / "missing.aupreset").string()}) {
    SCOPED_TRACE(bad);
    // Cleared for each file, so that exactly one alert must come from this attempt.
    alerts.alerts.clear();
    EXPECT_NE(p->loadPreset(CfURL::fromFilePath(bad).get()), 0);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(
        alerts.alerts[0].message,
        "ERROR: it was not possible to load this fx preset. Please check if the file contains a compatible preset.");
    EXPECT_EQ(controlsOf(*p), three);
  }
  alerts.alerts.clear();
  // The directories do not exist, so the file cannot be created and the save must fail with its
  // own message.
  EXPECT_NE(p->savePreset(CfURL::fromFilePath((dir / "no" / "such" / "x.aupreset").string()).get()), 0);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "ERROR: it was not possible to save this fx preset.");

  // The listener announces what changed since its last look.
  ASSERT_TRUE(p->eventListener());
  // Takes up everything the earlier loads changed, so that the next poll reports only preset 9.
  // The poll after that finds nothing new and answers 0.
  p->eventListener()->poll();
  p->loadInternalPreset(9);
  EXPECT_GT(p->eventListener()->poll(), 0u);
  EXPECT_EQ(p->eventListener()->poll(), 0u);
  p->loadInternalPreset(3);

  // Compare: toggling twice returns the state it had.
  p->resetComparePreset();
  // The reset has just taken preset 3 as the state to compare with. Loading preset 5 makes the two
  // differ, so there is something to toggle between.
  p->loadInternalPreset(5);
  const std::string five = controlsOf(*p);
  EXPECT_TRUE(p->canComparePreset());
  p->toggleComparePreset();
  EXPECT_TRUE(p->isComparingPreset());
  EXPECT_EQ(controlsOf(*p), three);
  p->toggleComparePreset();
  EXPECT_EQ(controlsOf(*p), five);
  p->dispose();
}

TEST_F(LV2HostTest, AnInstrumentPlaysQueuedNotesAndAVelocityZeroNoteOnEndsThem) {
  Ref<FileGiver> silence = makeRef<FileGiver>("");  // no frames: the slot's place
  // Two empty channels satisfy the giver's need for at least one; every position is then past the
  // end and reads as silence.
  silence->data.assign(2, {});
  Ref<XAUPlugin> p = openEffect("MDA Piano", silence);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->wantsMidi());
  EXPECT_FALSE(p->isAnEffect());
  std::vector<float> l(512), r(512);
  float* b[2] = {l.data(), r.data()};
  // Renders on from `at` and moves it along, so successive calls continue one timeline. Answers
  // the highest level of the left channel.
  auto peak = [&](int blocks, uint64_t& at) {
    float m = 0.0f;
    for (int k = 0; k < blocks; ++k, at += 512) {
      EXPECT_EQ(p->XSampleGiverGive(nullptr, b, 2, 512, at, false), 512u);
      for (float v : l) m = std::max(m, std::abs(v));
    }
    return m;
  };
  uint64_t at = 0;
  EXPECT_EQ(peak(4, at), 0.0f);
  // Note 60 on the first MIDI channel at velocity 100, then the same message with velocity 0,
  // which MIDI defines as a note-off.
  const uint8_t on[] = {0x90, 60, 100}, offAsOn[] = {0x90, 60, 0};
  p->queueMidi(on, 3);
  // 40 blocks are 20480 frames, a little under half a second at 44100.
  EXPECT_GT(peak(40, at), 0.05f);
  p->queueMidi(offAsOn, 3);
  // 172 blocks are 88064 frames. The level during the release does not matter, so the answer is
  // dropped.
  peak(172, at);  // two seconds of release
  // A decaying note comes close to zero without having to reach it, hence a small limit here and
  // an exact 0 before the first note.
  EXPECT_LT(peak(4, at), 1e-3f);
  p->dispose();
}

// The example metronome takes time:Position and clicks on every beat while
// the transport rolls. The clock is set to each block's time before the
// block, so its beats are those of the rendered frames.
TEST_F(LV2HostTest, APluginTakingTimePositionGetsTheTempoClockEveryBlock) {
  // Described by hand instead of being looked up in the scanned list, so a missing plug-in shows
  // as a failed open and the test is skipped.
  CAComponent metro;
  metro.type = kXPluginTypeEffect;
  metro.fullName = "LV2: Example Metronome";
  metro.uri = "http://lv2plug.in/plugins/eg-metro";
  Ref<FileGiver> silence = makeRef<FileGiver>("");
  silence->data.assign(2, {});
  // At 48000 a beat of 90 BPM is a whole number of frames: 48000 * 60 / 90 = 32000.
  silence->rate = 48000;
  Ref<XAUPlugin> p = makeRef<XAUPlugin>(2);
  p->setSampleRate(48000);
  p->setSampleGiver(CfRef(silence));
  if (p->open(makeRef<XCAComponent>(metro)) != 0) GTEST_SKIP() << "lv2-examples' metronome is not installed";
  p->setIsON(true);
  ASSERT_TRUE(p->audioUnit()->takesTimePosition());
  // Values the calls could not give, to show that without a clock they leave the caller's
  // variables alone.
  double beat = -1, tempo = -1;
  bool playing = true, changed = true;
  EXPECT_EQ(p->getBeatAndTempo(&beat, &tempo), XAUPlugin::kNoTempoClock) << "no clock yet";
  EXPECT_EQ(p->getTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr), XAUPlugin::kNoTempoClock);
  EXPECT_EQ(p->musicalTimeLocation(nullptr, nullptr, nullptr, nullptr), XAUPlugin::kNoTempoClock);
  EXPECT_EQ(beat, -1.0) << "nothing filled";

  // Made only now, because the checks above need the time before any clock exists. It is released
  // at the end of the test.
  XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
  Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::sharedXMIDIClockGenerator();
  constexpr uint32_t kBlock = 512;
  std::vector<float> out, l(kBlock), r(kBlock);
  float* b[2] = {l.data(), r.data()};
  // From `jumpAt` on, the clock stands a third of a beat further on: a unit
  // told only once would not follow it.
  uint64_t jumpAt = UINT64_MAX;
  // A third of a beat of 32000 frames, about 10666.7.
  const double jump = 32000.0 / 3.0;
  // The length of `out` is the position of the next block, so clearing it starts the timeline
  // again from frame 0.
  auto render = [&](int blocks) {
    for (int k = 0; k < blocks; ++k) {
      const uint64_t at = out.size();
      // Positions are turned into seconds at 48000; from jumpAt on, the clock runs ahead of the
      // rendered frames by the jump.
      clock->setCurrentTimeBySeconds((double(at) + (at >= jumpAt ? jump : 0.0)) / 48000.0);
      ASSERT_EQ(p->XSampleGiverGive(nullptr, b, 2, kBlock, at, false), kBlock);
      out.insert(out.end(), l.begin(), l.end());
    }
  };
  // Stopped: the metronome is silent.
  render(100);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
  EXPECT_EQ(p->getTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(playing);
  EXPECT_FALSE(changed);

  clock->start(90.0);
  EXPECT_EQ(p->getTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(playing);
  EXPECT_TRUE(changed) << "the first answer after the start tells of the change";
  // Reading the state uses up the news of the change: the second question gets the same answer for
  // playing, but changed is false.
  EXPECT_EQ(p->getTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(changed);
  uint32_t delta = 1, denominator = 0;
  float numerator = 0;
  // The variables start at values other than those expected, so the checks show that they were
  // filled: no frames to the next beat and a 4/4 bar.
  EXPECT_EQ(p->musicalTimeLocation(&delta, &numerator, &denominator, nullptr), 0);
  EXPECT_EQ(delta, 0u);
  EXPECT_EQ(numerator, 4.0f);
  EXPECT_EQ(denominator, 4u);
  out.clear();
  // Frame 48128, on a block boundary between the second beat at 32000 and the third at 64000. The
  // clock then jumps to about 58795, still short of the third beat, so no click is lost.
  jumpAt = 94 * kBlock;
  // 281 whole blocks, 143872 frames. Clicks fall at 0, 32000 and, after the jump, about 53333,
  // 85333 and 117333; the next would come at 149333, past the end, which makes five.
  render(int(48000 * 3 / kBlock));
  clock->stop();
  // Clicks start on the beats of 90 BPM, one every 32000 frames from frame
  // 0, and after the jump a third of a beat earlier.
  std::vector<size_t> onsets;
  // quietSince holds the last frame that was loud. A loud frame starts a new click only after more
  // than 2000 quiet ones, so zero crossings within a click do not split it.
  for (size_t i = 0, quietSince = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) < 1e-4f) continue;
    if (onsets.empty() || i - quietSince > 2000) onsets.push_back(i);
    quietSince = i;
  }
  ASSERT_EQ(onsets.size(), 5u);
  for (size_t k = 0; k < onsets.size(); ++k)
    EXPECT_NEAR(double(onsets[k]), 32000.0 * double(k) - (k >= 2 ? jump : 0.0), 2.0) << k;
  p->dispose();
  XMIDIClockGenerator::deallocSharedXMIDIClockGenerator();
}

TEST_F(LV2HostTest, AnInstrumentSlotFillsItsOutputFromItsInstrument) {
  Ref<XVirtualInstrumentAudioEffectControl> slot = makeRef<XVirtualInstrumentAudioEffectControl>(0);
  slot->setSampleRate(44100);
  // Needed for the meter reading further down.
  slot->setUseVMeters(true);
  const std::string maker = "David Robillard", name = "MDA Piano";
  ASSERT_EQ(slot->loadSynthAUPlugIn(&maker, &name), 0);
  EXPECT_FALSE(slot->isAnEffect());
  auto* piano = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
  ASSERT_TRUE(piano);
  uint64_t at = 0;
  // Fills blocks one after another and answers the left channel's peak. The slot gives at most its
  // own buffer size, so the frames answered may be fewer than those asked for.
  auto fill = [&](int blocks, uint32_t frames = 512) {
    float m = 0.0f;
    for (int k = 0; k < blocks; ++k, at += frames) {
      const uint32_t n = slot->fillOutputAudioBuffers(at, frames, 44100.0f);
      EXPECT_EQ(n, std::min(frames, slot->audioBufferSize()));
      for (uint32_t i = 0; i < n; ++i) m = std::max(m, std::abs(slot->outputAudioBuffers()[0][i]));
    }
    return m;
  };
  EXPECT_EQ(fill(2), 0.0f);
  // This time the note ends with a real note-off message, 0x80.
  const uint8_t on[] = {0x90, 64, 110}, off[] = {0x80, 64, 0};
  piano->queueMidi(on, 3);
  EXPECT_GT(fill(20), 0.05f);
  // Muted: silence out, the meters still follow the instrument.
  slot->setMuted(true);
  EXPECT_EQ(fill(2), 0.0f);
  // The note is still held, since its note-off is queued only after unmuting, so there is sound
  // for the meter to show.
  EXPECT_GT(slot->meterPeakValue(0), 0.0);
  slot->setMuted(false);
  piano->queueMidi(off, 3);
  fill(172);
  EXPECT_LT(fill(4), 1e-3f);
  // Off: no frames.
  slot->setIsON(false);
  // Unlike a muted slot, which delivers full blocks of zeros, a slot that is off answers 0.
  EXPECT_EQ(slot->fillOutputAudioBuffers(at, 512, 44100.0f), 0u);
  slot->dispose();
}

// The instrument slot follows the output device: made at the driver's rate,
// and after the driver announces another rate the slot and its instrument
// run at that one and still play.
TEST_F(LV2HostTest, AnInstrumentSlotFollowsTheOutputDevicesRate) {
  // The default manager is set before the driver and the slot are made. The inner block ends their
  // lives before it is taken away again.
  auto framework = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(framework);
  {
    fxtest::NullDriver null;
    ASSERT_TRUE(null.driver());
    ASSERT_TRUE(null.setOutputRate(44100));
    Ref<XVirtualInstrumentAudioEffectControl> slot = makeRef<XVirtualInstrumentAudioEffectControl>(0);
    // No rate was set on the slot: it took the driver's when it was made.
    EXPECT_EQ(slot->sampleRate(), 44100.0);
    const std::string maker = "David Robillard", name = "MDA Piano";
    ASSERT_EQ(slot->loadSynthAUPlugIn(&maker, &name), 0);
    auto* piano = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
    ASSERT_TRUE(piano);
    EXPECT_EQ(piano->audioUnit()->sampleRate(), 44100.0);
    // From here on the test tells neither the slot nor the instrument anything; both must follow
    // the driver. The plug-in object stays the same, but its audioUnit() has to be asked for again
    // because the instance may have been replaced.
    ASSERT_TRUE(null.setOutputRate(48000));
    EXPECT_EQ(slot->sampleRate(), 48000.0);
    ASSERT_TRUE(piano->isInitialized());
    EXPECT_EQ(piano->audioUnit()->sampleRate(), 48000.0);
    const uint8_t on[] = {0x90, 60, 100};
    piano->queueMidi(on, 3);
    float peak = 0.0f;
    for (uint64_t at = 0; at < 20 * 512; at += 512) {
      const uint32_t n = slot->fillOutputAudioBuffers(at, 512, 48000.0f);
      for (uint32_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(slot->outputAudioBuffers()[0][i]));
    }
    EXPECT_GT(peak, 0.05f) << "the instrument plays at the new rate";
    // Disposed of while the driver it follows still exists.
    slot->dispose();
  }
  XFrameworkManager::setDefaultXFrameworkManager({});
}

}  // namespace

namespace {
// A plug-in state as a preset file carries it: the plug-in and its Turtle.
Ref<CfDictionary> stateOf(const std::string& uri, const std::string& turtle) {
  // Lets a test put any Turtle text in front of the loader without going through a file.
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("plugin", CfString::fromUTF8(uri));
  d->setObject("state", CfString::fromUTF8(turtle));
  return d;
}

// Turtle of a state setting the given ports (symbol, value as Turtle writes it).
std::string portState(const std::string& uri, const std::vector<std::pair<std::string, std::string>>& ports) {
  // Each port is added with its own leading semicolon, so the text is complete even with no ports.
  // Values go in as written: "0.25" becomes a number, while typed text must bring its own quotes
  // and type.
  std::string t =
      "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
      "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n<urn:brevane:state> a pset:Preset ;\n"
      "  lv2:appliesTo <" +
      uri + ">";
  for (const auto& [symbol, value] : ports)
    t += " ;\n  lv2:port [ lv2:symbol \"" + symbol + "\" ; pset:value " + value + " ]";
  return t + " .\n";
}

// Renders blocks through the plug-in; answers the count of samples that are
// not finite numbers.
size_t nonFiniteSamples(XAUPlugin& p, int blocks) {
  std::vector<float> l(512), r(512);
  float* b[2] = {l.data(), r.data()};
  size_t bad = 0;
  for (int k = 0; k < blocks; ++k) {
    // Positions begin at 0 in each call, but the plug-in is not reset, so what it holds in its
    // delay lines carries over from one call to the next.
    p.XSampleGiverGive(nullptr, b, 2, 512, uint64_t(k) * 512, false);
    // Counts NaN and both infinities, on either channel.
    for (int i = 0; i < 512; ++i) bad += !std::isfinite(l[i]) + !std::isfinite(r[i]);
  }
  return bad;
}
}  // namespace

TEST_F(LV2HostTest, ControlValuesOfAStateAreHeldToThePortsRange) {
  const fs::path dir = tempDir();
  const std::string input = (dir / "in.wav").string();
  ASSERT_EQ(
      std::system(
          ("sox -n -b 32 -e floating-point -r 44100 -c 2 '" + input + "' synth 0.3 sine 440 2>/dev/null").c_str()),
      0);
  Ref<FileGiver> giver = makeRef<FileGiver>(input);
  const std::string mda = "http://drobilla.net/plugins/mda/";

  // DubDelay's delay is declared 0 to 1, default 0.5.
  Ref<XAUPlugin> dub = openEffect("MDA DubDelay", giver);
  ASSERT_TRUE(dub);
  const int32_t delay = dub->audioUnit()->controlIndex("delay");
  ASSERT_GE(delay, 0);
  // Values outside the range go to the nearer end: 1000 and 1e30 to 1, -3 to 0. 1e300 is too large
  // for a float and becomes infinite, so it takes the default of 0.5 instead.
  const struct {
    const char* value;
    float expected;
  } cases[] = {{"1000.0", 1.0f}, {"-3.0", 0.0f}, {"0.25", 0.25f}, {"1e30", 1.0f}, {"\"1e300\"^^xsd:double", 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A value out of range does not make the state incompatible: it must load with status 0 and be
    // corrected.
    ASSERT_EQ(
        dub->setCurrentAUPreset(stateOf(mda + "DubDelay", portState(mda + "DubDelay", {{"delay", c.value}})).get()), 0);
    EXPECT_EQ(dub->parameterValue(static_cast<uint32_t>(delay)), c.expected);
    EXPECT_EQ(nonFiniteSamples(*dub, 4), 0u);
  }
  // Through the parameter path too, where a value that is no number takes the default.
  const float inf = std::numeric_limits<float>::infinity();
  // Finite values are held to the range, but NaN and the infinities take the default, even though
  // an infinity has a nearer end.
  for (const auto& [value, expected] :
       {std::pair{1000.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.5f}, {inf, 0.5f}, {-inf, 0.5f}}) {
    SCOPED_TRACE(value);
    dub->setParameterValue(static_cast<uint32_t>(delay), value);
    EXPECT_EQ(dub->parameterValue(static_cast<uint32_t>(delay)), expected);
    EXPECT_EQ(nonFiniteSamples(*dub, 2), 0u);
  }
  dub->dispose();

  // Every control at 1e30: each held at its maximum, and nothing but finite
  // samples leave the plug-in.
  for (const char* name : {"DubDelay", "Leslie", "Delay", "Ambience", "ThruZero", "Detune", "Combo", "RingMod"}) {
    SCOPED_TRACE(name);
    Ref<XAUPlugin> p = openEffect(std::string("MDA ") + name, giver);
    ASSERT_TRUE(p);
    std::vector<std::pair<std::string, std::string>> all;
    // The symbols come from the instance itself, so every control the plug-in has is set.
    for (const LV2ControlInfo& c : p->audioUnit()->controls()) all.emplace_back(c.symbol, "1e30");
    ASSERT_EQ(p->setCurrentAUPreset(stateOf(mda + name, portState(mda + name, all)).get()), 0);
    const auto& controls = p->audioUnit()->controls();
    // Only controls that declare a maximum have a value to be held to.
    for (uint32_t i = 0; i < controls.size(); ++i)
      if (controls[i].hasMaximum) {
        EXPECT_EQ(p->parameterValue(i), controls[i].maximum) << controls[i].symbol;
      }
    // 20 blocks, 10240 frames, give feedback inside the plug-in time to build up.
    EXPECT_EQ(nonFiniteSamples(*p, 20), 0u);
    p->dispose();
  }
}

// Each text is refused with the same status and leaves the control as it was. A well-formed text
// with the same beginning loads at the end, which shows that the refusals are not due to what they
// share.
TEST_F(LV2HostTest, HostileStatesAreRefusedBeforeLilvReadsThem) {
  Ref<XAUPlugin> dub = openEffect("MDA DubDelay", {});
  ASSERT_TRUE(dub);
  const std::string uri = "http://drobilla.net/plugins/mda/DubDelay";
  // Uses prefixes without declaring them. The last load shows that these are accepted, whereas
  // "foo:" in one of the cases is not.
  const std::string head = "<urn:s> a pset:Preset ; lv2:appliesTo <" + uri + "> ;\n";
  // A good port first, then 40 nodes inside one another. The brackets balance, so the depth is the
  // only thing wrong with it.
  std::string deep = head + "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] ; state:state ";
  for (int i = 0; i < 40; ++i) deep += "[ <urn:k> ";
  deep += "1" + std::string(40, ']') + " .\n";
  // Each level of lists refers twice to the list below it: 2^30 reads.
  std::string doubling = head + "state:state [ <urn:k> [ a atom:Tuple ; rdf:value <urn:l30> ] ] .\n";
  // One short line for each level, so the text stays small although following every reference
  // would double the work at each of the 30 levels.
  for (int k = 30; k > 0; --k)
    doubling += "<urn:l" + std::to_string(k) + "> rdf:first [ <urn:a> [ a atom:Tuple ; rdf:value <urn:l" +
                std::to_string(k - 1) + "> ] ; <urn:b> [ a atom:Tuple ; rdf:value <urn:l" + std::to_string(k - 1) +
                "> ] ] ; rdf:rest rdf:nil .\n";
  // Ends the chain, so that every reference leads somewhere and no list contains itself.
  doubling += "<urn:l0> rdf:first 1 ; rdf:rest rdf:nil .\n";
  const struct {
    const char* name;
    std::string turtle;
  } cases[] = {
      {"a value that refers to itself",
       head + "lv2:port [ lv2:symbol \"delay\" ; pset:value _:v ] .\n_:v <urn:p> _:v .\n"},
      {"a list that is its own rest",
       head +
           "state:state [ <urn:k> [ a atom:Tuple ; rdf:value <urn:l> ] ] .\n<urn:l> rdf:first 1 ; rdf:rest <urn:l> .\n"},
      {"lists shared at every level", doubling},
      {"nodes nested too deep", deep},
      {"the plug-in named by a text", "<urn:s> a pset:Preset ; lv2:appliesTo \"" + uri +
                                          "\" ;\n"
                                          "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] .\n"},
      {"another plug-in",
       "<urn:s> a pset:Preset ; lv2:appliesTo <http://drobilla.net/plugins/mda/Delay> ;\n"
       "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] .\n"},
      {"two presets", head + "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] .\n<urn:t> a pset:Preset .\n"},
      {"a port without a symbol", head + "lv2:port [ pset:value 0.3 ] .\n"},
      {"a value that is not a literal", head + "lv2:port [ lv2:symbol \"delay\" ; pset:value <urn:x> ] .\n"},
      {"not Turtle", head + "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 "},
      {"an undeclared prefix", head + "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ; foo:bar 1 ] .\n"},
      {"a NUL inside", head + std::string("lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] .\n\0 junk", 64)},
      {"nothing", ""},
  };
  const int32_t delay = dub->audioUnit()->controlIndex("delay");
  ASSERT_GE(delay, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither the 0.3 in the texts nor the default of 0.5, so both a partly applied state and a
    // reset would show.
    dub->setParameterValue(static_cast<uint32_t>(delay), 0.75f);
    EXPECT_EQ(dub->setCurrentAUPreset(stateOf(uri, c.turtle).get()), kXAudioEffectPresetNotCompatible);
    EXPECT_EQ(dub->parameterValue(static_cast<uint32_t>(delay)), 0.75f) << "unchanged";
  }
  // The same prefixes and structure in good order load.
  ASSERT_EQ(
      dub->setCurrentAUPreset(stateOf(uri, head + "lv2:port [ lv2:symbol \"delay\" ; pset:value 0.3 ] .\n").get()), 0);
  EXPECT_FLOAT_EQ(dub->parameterValue(static_cast<uint32_t>(delay)), 0.3f);
  dub->dispose();
}

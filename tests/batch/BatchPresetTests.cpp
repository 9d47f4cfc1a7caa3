// Batch preset files: written and read by Python's plistlib in the keyed
// archive layout, round trips between projects, and damaged files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "effects/EffectTestSupport.h"
#include "support/HostilePlists.h"
#include "support/SoxReadBack.h"

namespace {

using batchtest::BatchTest;

// Python's own keyed-archive writer and reader of plain values: dictionaries,
// lists, strings and numbers, each object once in "$objects" and referred
// to by UID, the class descriptions as the platform's archiver writes them.
constexpr const char kArchivePy[] = R"PY(
import json, plistlib, sys
from plistlib import UID

def archive(root):
    objects = ["$null"]
    classes = {}
    def cls(name, chain):
        if name not in classes:
            objects.append({"$classname": name, "$classes": chain})
            classes[name] = len(objects) - 1
        return UID(classes[name])
    def put(v):
        if isinstance(v, dict):
            i = len(objects); objects.append(None)
            keys = [put(k) for k in v]; vals = [put(x) for x in v.values()]
            objects[i] = {"NS.keys": keys, "NS.objects": vals,
                          "$class": cls("NSMutableDictionary", ["NSMutableDictionary", "NSDictionary", "NSObject"])}
            return UID(i)
        if isinstance(v, list):
            i = len(objects); objects.append(None)
            vals = [put(x) for x in v]
            objects[i] = {"NS.objects": vals, "$class": cls("NSMutableArray", ["NSMutableArray", "NSArray", "NSObject"])}
            return UID(i)
        objects.append(v)
        return UID(len(objects) - 1)
    top = put(root)
    return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": top},
                           "$objects": objects}, fmt=plistlib.FMT_BINARY)

def unarchive(data):
    p = plistlib.loads(data)
    assert p["$archiver"] == "NSKeyedArchiver", p["$archiver"]
    objs = p["$objects"]
    def get(u):
        o = objs[u.data]
        if isinstance(o, dict) and "$class" in o:
            name = objs[o["$class"].data]["$classname"]
            if "NS.keys" in o:
                return {get(k): get(v) for k, v in zip(o["NS.keys"], o["NS.objects"])}
            if "NS.objects" in o:
                return [get(v) for v in o["NS.objects"]]
            if "NS.string" in o:
                return o["NS.string"]
            raise ValueError(name)
        return o
    return get(p["$top"]["root"])

if sys.argv[1] == "write":
    open(sys.argv[3], "wb").write(archive(json.load(open(sys.argv[2]))))
else:
    print(json.dumps(unarchive(open(sys.argv[2], "rb").read()), sort_keys=True))
)PY";

// Fixture that puts the Python script in the test's folder and offers both directions:
// pythonPreset turns JSON text into a preset file, and pythonRead turns a saved preset back into
// JSON text. chainText gives a comparable text of a processor, so a test can take it before and
// after a call.
struct PresetTest : BatchTest {
  std::string script;
  void SetUp() override {
    BatchTest::SetUp();
    script = dir.file("archive.py");
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before a later call starts Python.
    std::ofstream(script) << kArchivePy;
  }
  // The preset of the JSON text, written by Python.
  std::string pythonPreset(const std::string& json, const std::string& name = "py.brevBatchPreset") {
    // The JSON goes through a file instead of the command line, so its double quotes and line
    // breaks need no shell escaping. With the default name the input is py.brevBatchPreset.json,
    // beside the preset py.brevBatchPreset.
    const std::string in = dir.file(name + ".json"), out = dir.file(name);
    std::ofstream(in) << json;
    // A failed run is recorded with EXPECT, since the ASSERT macros cannot be used in a function
    // that returns a value; the path is returned even then.
    EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 '" + script + "' write '" + in + "' '" + out + "'"));
    return out;
  }
  std::string pythonRead(const std::string& path) {
    // The script prints with json.dumps and sorted keys, so there is one space after each colon
    // and the keys come in a fixed order. Tests can therefore search for parts such as "trimEnd":
    // 340 literally.
    return brevtest::outputOf("/usr/bin/python3 '" + script + "' read '" + path + "'");
  }
  // The slots and destination format as one text (the rows are not in a preset).
  std::string chainText(XBatchProcessor& b) {
    std::string t;
    for (uint64_t i = 0; i < b.numOfFunctions(); ++i) {
      // Every slot writes into a fresh dictionary, since the slots store under the same key,
      // XBatchProcessorFuncItem, and would replace one another in a shared one.
      Ref<CfDictionary> d = CfDictionary::make(true);
      b.funcItemByIndex(int64_t(i))->prepareProjectRestore(*d, nullptr);
      t += d->description() + "\n";
    }
    return t + std::to_string(b.destAudioFileTypeID()) + " " + std::to_string(b.destAudioFileBitDepth()) + " " +
           std::to_string(b.destAudioFileSampleRate()) + " " + std::to_string(b.destAudioFileSrcQuality()) + " " +
           std::to_string(b.destAudioFileNumOfChannels()) + " editor " + std::to_string(b.currentFuncEditorViewIndex());
  }
  void setUpChain() {
    // The function ID decides which parameter class the slot holds, so it has to be set before the
    // result of funcPrmsByIndex is cast: here 6 gives NormalizeTo, 15 trim and 5 fade parameters.
    batch->setItemFuncID(0, 6);
    refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0))->setNormalizeTodBValue(-3);
    batch->setItemFuncID(1, 15);
    auto trim = refCast<XBatchProcessorTrimStartEndFuncPrms>(batch->funcPrmsByIndex(1));
    trim->setTrimStart(120);
    trim->setTrimEnd(340);
    batch->setItemFuncID(2, 5);
    refCast<XBatchProcessorFadeInOutFuncPrms>(batch->funcPrmsByIndex(2))->setFadeOutCurve(2);
    // Slot 2 is switched off while it still has parameters, so a preset that lost the on/off flag
    // would change chainText.
    batch->turnOnOffFunc(2, false);
    batch->setItemFuncID(3, 4);
    batch->setCurrentFuncEditorViewIndex(1);
    // As a number this code is 0x41494646, which is 1095321158, the value the first test looks for
    // in Python's output.
    batch->setDestAudioFileTypeID(uint32_t(FourCharCode("AIFF")));
    batch->setDestAudioFileBitDepth(24);
    batch->setDestAudioFileSampleRate(48000);
    batch->setDestAudioFileNumOfChannels(1);
  }
};

using Panels = fxtest::ScriptedPanels;

}  // namespace

// Saves through the panel, checks the file with Python, loads it into a second project and
// compares the chainText of both. The failed save and the cancelled panels then reuse that second
// project, whose chain must still equal the expected text at the end.
TEST_F(PresetTest, APresetCarriesTheChainToAnotherProjectAndPlistlibReadsIt) {
  addFile("Row.wav");
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Row.wav")).get()));
  setUpChain();
  const std::string path = dir.file("chain.brevBatchPreset");
  Panels panels;
  panels.answer = path;
  batch->savePreset();
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_TRUE(panels.requests[0].save);
  EXPECT_EQ(panels.requests[0].message, "Save a BatchProcessor preset as:");
  EXPECT_EQ(panels.requests[0].fileTypes, (std::vector<std::string>{"brevBatchPreset"}));
  ASSERT_TRUE(std::filesystem::exists(path));

  // Python reads our archive: the root keys, values and nesting.
  const std::string json = pythonRead(path);
  // The parts are matched as plain text, and some act as prefixes: "normalizeTodBValue": -3 is
  // found whether Python prints -3 or -3.0.
  for (const char* part : {"\"currentFuncEditorViewIndex\": 1", "\"destAudioFileBitDepth\": 24",
                           "\"destAudioFileSampleRate\": 48000", "\"destAudioFileTypeID\": 1095321158",
                           "\"normalizeTodBValue\": -3", "\"funcArrayProjectRestores\": [", "\"trimEnd\": 340"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

  // Another project: the same chain and format, its own rows untouched.
  brevtest::TempDir otherDir;
  brevtest::DocsListProject other(otherDir.path().string());
  Ref<XBatchProcessor> b2 = other.list->batchProcessor();
  ASSERT_TRUE(b2);
  const std::string expected = chainText(*batch);
  panels.answer = path;
  b2->loadPreset();
  EXPECT_EQ(panels.requests.back().message, "Select a .brevBatchPreset file:");
  EXPECT_EQ(chainText(*b2), expected);
  EXPECT_EQ(b2->numOfAudioFiles(), 0u);
  EXPECT_EQ(batch->numOfAudioFiles(), 1u);

  // A file that cannot be written: 'asrt' and its alert.
  panels.answer = dir.file("missing/folder/x.brevBatchPreset");
  alerts.alerts.clear();
  b2->savePreset();
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, an error occurred writing this preset file.");
  EXPECT_EQ(b2->savePreset(brevtest::fileURL(dir.file("missing/folder/x.brevBatchPreset")).get()), kCXErrAsrt);

  // Cancelling either panel changes nothing.
  panels.answer.clear();
  b2->loadPreset();
  b2->savePreset();
  EXPECT_EQ(chainText(*b2), expected);
}

// Loads a preset the program did not write itself, with three different slots: a plain value, a
// value out of range in a slot that is off, and a slot with neither editor nor parameters. The
// load must accept them all, and the chain then has three functions, the number stored.
TEST_F(PresetTest, APresetWrittenByPlistlibLoadsItsChain) {
  messages->clear();
  const std::string path = pythonPreset(R"({
    "funcArrayProjectRestores": [
      {"XBatchProcessorFuncItem": {"funcID": 6, "funcON": 1, "hasFuncEditor": 1,
        "XBatchProcessorFuncPrms": {"funcID": 6, "funcTitle": "NormalizeTo", "normalizeTodBValue": -12.5}}},
      {"XBatchProcessorFuncItem": {"funcID": 9, "funcON": 0, "hasFuncEditor": 1,
        "XBatchProcessorFuncPrms": {"funcID": 9, "funcTitle": "Add Tail", "length": 20000}}},
      {"XBatchProcessorFuncItem": {"funcID": 7, "funcON": 1, "hasFuncEditor": 0}}
    ],
    "currentFuncEditorViewIndex": 2
  })");
  const uint32_t typeBefore = batch->destAudioFileTypeID();
  ASSERT_EQ(batch->loadPreset(brevtest::fileURL(path).get()), 0);
  ASSERT_EQ(batch->numOfFunctions(), 3u);
  EXPECT_EQ(batch->funcIDByIndex(0), 6);
  EXPECT_FLOAT_EQ(refCast<XBatchProcessorNormalizeToFuncPrms>(batch->funcPrmsByIndex(0))->normalizeTodBValue(), -12.5f);
  EXPECT_EQ(batch->funcIDByIndex(1), 9);
  // The stored funcON of 0 must survive, and the length of 20000 in the same slot comes back as
  // 10000 without the load being refused.
  EXPECT_FALSE(batch->isFuncON(1));
  // Clamped to the editor's range.
  EXPECT_EQ(refCast<XBatchProcessorAddSilenceFuncPrms>(batch->funcPrmsByIndex(1))->length(), 10000u);
  EXPECT_EQ(batch->funcIDByIndex(2), 7);
  EXPECT_EQ(batch->currentFuncEditorViewIndex(), 2);
  EXPECT_EQ(batch->destAudioFileTypeID(), typeBefore) << "no destFileSettings: the format stays";
  // The messages were cleared at the start, so a count of one means the new chain is announced
  // once, not once for every slot.
  EXPECT_EQ(messages->count(kXBatchProcessorProcFuncListChanged), 1u);
}

// Runs the damaged files against one processor whose chain is set up once, which works because
// every case has to leave chainText unchanged for the next. The codes separate a file of the wrong
// form (kNotAPreset), a slot that refuses its values (kCXErrIErr) and a list entry that is no
// dictionary (0).
TEST_F(PresetTest, DamagedPresetsLeaveTheChainAsItWas) {
  setUpChain();
  const std::string before = chainText(*batch);
  const std::string slot =
      R"({"XBatchProcessorFuncItem": {"funcID": 6, "funcON": 1, "hasFuncEditor": 1,
          "XBatchProcessorFuncPrms": {"funcID": 6, "funcTitle": "NormalizeTo", "normalizeTodBValue": -1}}})";
  std::string eleven;
  // Builds twelve copies, i = 0 to 11, one more than the eleven slots of a full chain. A comma
  // goes in front of each copy but the first, so the JSON list stays well formed.
  for (int i = 0; i < 12; ++i) eleven += (i ? "," : "") + slot;
  // JSON text, when present, is archived by Python; otherwise the bytes are written as they are.
  // With both empty the result is a file of zero length, which is how the empty file case is made.
  struct Case {
    const char* name;
    std::string json;  // empty: the bytes below
    std::vector<uint8_t> bytes;
    OSStatus code;
  };
  // The order matters in one place: the first case is written as case0.brevBatchPreset, which the
  // panel check at the end loads again.
  std::vector<Case> cases = {
      {"no slot list", R"({"currentFuncEditorViewIndex": 0})", {}, XBatchProcessor::kNotAPreset},
      {"slot list not a list", R"({"funcArrayProjectRestores": "x"})", {}, XBatchProcessor::kNotAPreset},
      {"root not a dictionary", R"([1, 2])", {}, XBatchProcessor::kNotAPreset},
      {"more slots than a chain has",
       R"({"funcArrayProjectRestores": [)" + eleven + "]}",
       {},
       XBatchProcessor::kNotAPreset},
      {"damaged destination format",
       R"({"funcArrayProjectRestores": [], "destFileSettings": {"destAudioFileTypeID": "WAVE"}})",
       {},
       XBatchProcessor::kNotAPreset},
      {"editor index not a number",
       R"({"funcArrayProjectRestores": [], "currentFuncEditorViewIndex": "1"})",
       {},
       XBatchProcessor::kNotAPreset},
      // The second slot refuses after the first restored.
      {"a damaged slot after a sound one",
       R"({"funcArrayProjectRestores": [)" + slot +
           R"(, {"XBatchProcessorFuncItem": {"funcID": 6, "funcON": 1, "hasFuncEditor": 1,
               "XBatchProcessorFuncPrms": {"funcID": 6, "normalizeTodBValue": "loud"}}}]})",
       {},
       kCXErrIErr},
      {"a slot that is no dictionary", R"({"funcArrayProjectRestores": [)" + slot + R"(, 7]})", {}, 0},
  };
  // An audio file given the preset's extension, an empty file, and the
  // hostile property lists.
  const std::string audio = dir.file("audio.wav");
  batchtest::soxFile(audio, 0.1);
  const std::vector<char> audioBytes = brevtest::bytesOf(audio);
  cases.push_back(
      {"an audio file", "", std::vector<uint8_t>(audioBytes.begin(), audioBytes.end()), XBatchProcessor::kNotAPreset});
  cases.push_back({"an empty file", "", {}, XBatchProcessor::kNotAPreset});
  // Kept for the cases' names, which point into it.
  const std::vector<brevtest::HostilePlist> hostile = brevtest::HostilePlists();
  for (const brevtest::HostilePlist& h : hostile)
    cases.push_back({h.name.c_str(), "", h.bytes, XBatchProcessor::kNotAPreset});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    if (!c.json.empty()) {
      path = pythonPreset(c.json, "case" + std::to_string(n++) + ".brevBatchPreset");
    } else {
      path = dir.file("case" + std::to_string(n++) + ".brevBatchPreset");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    alerts.alerts.clear();
    EXPECT_EQ(batch->loadPreset(brevtest::fileURL(path).get()), c.code);
    EXPECT_EQ(chainText(*batch), before);
    // Every code but kNotAPreset, including 0, must come with exactly one alert saying the file is
    // not compatible. The return value alone therefore does not tell whether the chain was
    // replaced.
    if (c.code != XBatchProcessor::kNotAPreset) {
      EXPECT_EQ(alerts.messages(), (std::vector<std::string>{"Sorry, this preset file is not compatible."}));
    }
  }
  // Through the panel: the alert of a file that is no preset.
  Panels panels;
  panels.answer = dir.file("case0.brevBatchPreset");
  alerts.alerts.clear();
  batch->loadPreset();
  ASSERT_FALSE(alerts.alerts.empty());
  EXPECT_EQ(alerts.alerts.back().message, "Sorry, this is not a valid preset file.");
}

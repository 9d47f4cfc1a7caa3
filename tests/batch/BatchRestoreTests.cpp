// The batch processor's project entry: a round trip across two processes,
// the entry as Python's plistlib reads it, and damaged entries.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "BatchTestSupport.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

namespace fs = std::filesystem;

namespace {

using batchtest::BatchTest;

// A file that cannot be opened gives an empty string, not an error, as the stream has no
// characters to copy.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "state ..." line of a description, and the rest.
std::string line(const std::string& text, const std::string& start) {
  // Searching with a newline in front finds the start at the head of a line, not inside one. For
  // "rows 3\nslots 2+\nrate 1" and "slots", the newline is at 6 and the next one at 15, so 15 - 6
  // - 1 = 8 characters are returned: "slots 2+".
  const size_t at = text.find("\n" + start);
  // The first line of the text has no newline before it and is tested on its own; rfind with
  // position 0 can match at the very start and nowhere else. No match gives an empty string.
  if (at == std::string::npos) return text.rfind(start, 0) == 0 ? text.substr(0, text.find('\n')) : "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Fixture that runs a separate program to write a project and again to read it, each time as a new
// process, so the reader has only what is on disk to go by. Both runs report through the same
// out.txt; its text is returned as a string, so a later run may overwrite the file.
struct RoundTrip : ::testing::Test {
  brevtest::TempDir dir;
  std::string package() const { return dir.file("Song.brevproject"); }
  std::string run(const std::string& args) {
    const std::string out = dir.file("out.txt");
    std::string log;
    EXPECT_EQ(brevtest::RunCommand(std::string(BREV_BATCH_ROUNDTRIP) + " " + args + " '" + out + "' 2>&1", &log), 0)
        << log;
    return readText(out);
  }
  std::string write() { return run("write '" + dir.path().string() + "'"); }
  // This cannot use run, since here the answer follows the output path. The answer is what the
  // program gives to an alert: 1000 continues and 1001 cancels.
  std::string read(int answer) {
    const std::string out = dir.file("out.txt");
    std::string log;
    EXPECT_EQ(brevtest::RunCommand(std::string(BREV_BATCH_ROUNDTRIP) + " read '" + package() + "' '" + out + "' " +
                                       std::to_string(answer) + " 2>&1",
                                   &log),
              0)
        << log;
    return readText(out);
  }
};

}  // namespace

// Both processes describe the processor in the same text form, so a single comparison covers rows,
// slots and settings. The ASSERTs on the written text come first because two empty texts would
// also be equal.
TEST_F(RoundTrip, ASecondProcessRestoresRowsSlotsAndSettings) {
  const std::string written = write();
  ASSERT_NE(written.find("rows 3"), std::string::npos) << written;
  ASSERT_NE(written.find("slots 2+ 3+ 4+ 5+ 6+ 8+ 9+ 10- 15+ 16+ 17+"), std::string::npos) << written;
  const std::string back = read(1000);
  EXPECT_EQ(back, written);
  EXPECT_EQ(back.find("alert"), std::string::npos);
}

// Removes B's file between the two processes, so the package names a file that is gone, then reads
// the same package twice: once continuing past the question and once cancelling it.
TEST_F(RoundTrip, AMissingFileIsAnsweredContinueOrCancel) {
  const std::string written = write();
  fs::remove(dir.file("B.wav"));
  const std::string kept = read(1000);
  EXPECT_NE(kept.find("rows 2\n  A "), std::string::npos) << kept;
  // C is now the second row but must keep its own selection, so skipping B has to skip B's stored
  // dictionary too. Taking the next unused one would give C the selection of B.
  EXPECT_NE(kept.find("\n  C " + dir.file("C.wav") + " frames 30870 all 0 sel 1234+"), std::string::npos)
      << "C from the third row dictionary:\n"
      << kept;
  EXPECT_EQ(line(kept, "slots"), line(written, "slots"));
  EXPECT_NE(
      kept.find("alert Sorry, an error happened finding the file titled\"B\" into the BatchProcessor. Do you wish "
                "to continue finding the other files? | The file could be missing, corrupted, or this application "
                "has not the privileges to open it."),
      std::string::npos)
      << kept;

  // Cancel: no rows and the chain as a new module has it, but the
  // destination settings and the shown editor come back.
  const std::string cancelled = read(1001);
  EXPECT_NE(cancelled.find("rows 0\n"), std::string::npos) << cancelled;
  EXPECT_EQ(line(cancelled, "slots"), "slots -1- -1- -1- -1- -1- -1- -1- -1- -1- -1- -1-");
  EXPECT_EQ(line(cancelled, "rate"), line(written, "rate"));
}

// Has Python open the package's MetaData.plist and print parts of the entry as labelled lines.
// Python dictionaries keep insertion order, so key lists printed unsorted also check the order in
// the file, and the printed values show whether a number was stored as integer, real or boolean.
TEST_F(RoundTrip, PlistlibReadsTheEntryWithItsKeysAndNesting) {
  write();
  // Here value() follows each UID into $objects and turns NS.keys and NS.objects into Python
  // dictionaries and lists. The root holds its fields under plain keys, so batchProcessor is taken
  // from it directly before value() is used.
  const std::string script = R"PY(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
objects = archive['$objects']
def value(o, depth=0):
    if isinstance(o, plistlib.UID):
        o = objects[o.data]
    if isinstance(o, dict) and 'NS.keys' in o:
        return {value(k): value(v, depth + 1) for k, v in zip(o['NS.keys'], o['NS.objects'])}
    if isinstance(o, dict) and 'NS.objects' in o:
        return [value(v, depth + 1) for v in o['NS.objects']]
    return o
root = objects[archive['$top']['root'].data]
entry = value(root['batchProcessor'])
d = entry['XBatchProcessor']
print('D', sorted(d.keys()))
c = d['XBatchProcessor']
print('C', list(c.keys()))
print('names', c['listOfItemNames'])
row = c['batchProcessorItemsProjectRestore'][1]['XBatchProcessorItem']
print('row', list(row.keys()), row['itemName'], row['useAllFileLength'], row['XAudioSelection'])
chain = c['funcArrayProjectRestores']
print('slots', len(chain), [s['XBatchProcessorFuncItem']['funcID'] for s in chain])
pitch = chain[0]['XBatchProcessorFuncItem']
print('slot', list(pitch.keys()), pitch['funcON'], pitch['hasFuncEditor'])
print('prms', sorted(pitch['XBatchProcessorFuncPrms'].items()))
rpm = chain[10]['XBatchProcessorFuncItem']['XBatchProcessorFuncPrms']
print('rpm', rpm['sourceRPM'], rpm['destRPM'], rpm['useHDEngineToRender'])
print('dest', c['destAudioFileTypeID'], c['destAudioFileSampleRate'], c['saveAIFFExtendedChunks'], c['currentFuncEditorViewIndex'])
)PY";
  const std::string py = dir.file("read.py");
  std::ofstream(py) << script;
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("/usr/bin/python3 '" + py + "' '" + package() + "/MetaData.plist' 2>&1", &out), 0)
      << out;
  EXPECT_NE(out.find("D ['XAudioGenerator', 'XBatchProcessor']"), std::string::npos) << out;
  EXPECT_NE(out.find("C ['listOfItemNames', 'batchProcessorItemsProjectRestore', 'funcArrayProjectRestores', "
                     "'destAudioFileTypeID', 'destAudioFileBitDepth', 'destAudioFileSampleRate', "
                     "'destAudioFileSrcQuality', 'destAudioFileNumOfChannels', 'replaceOrKeepExistingFiles', "
                     "'addIDRowNumberToFileNames', 'loadAudioFilesAfterProcessing', 'saveAIFFExtendedChunks', "
                     "'saveWAVEExtendedChunks', 'currentFuncEditorViewIndex']"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("names ['A', 'B', 'C']"), std::string::npos) << out;
  // This is the second row, at index 1. Its own name, "B part", is separate from the name "B" in
  // listOfItemNames, and the 0 is useAllFileLength, stored along with a selection of 3000 frames
  // from 2000.
  EXPECT_NE(out.find("row ['itemName', 'itemURL', 'useAllFileLength', 'XAudioSelection'] B part 0 "
                     "{'channelCode': 1, 'start': 2000, 'length': 3000}"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("slots 11 [2, 3, 4, 5, 6, 8, 9, 10, 15, 16, 17]"), std::string::npos) << out;
  EXPECT_NE(out.find("slot ['funcID', 'funcON', 'hasFuncEditor', 'XBatchProcessorFuncPrms'] 1 1"), std::string::npos)
      << out;
  EXPECT_NE(out.find("prms [('funcID', 2), ('funcTitle', 'Change Pitch'), ('pitchChangeAlsoSpeed', 1), "
                     "('pitchChangeRatio', 1.25)]"),
            std::string::npos)
      << out;
  // Slot 10 is the last of the chain. Python prints 33.0 for a real number and False for a
  // boolean, whereas pitchChangeAlsoSpeed above prints 1, an integer.
  EXPECT_NE(out.find("rpm 33.0 45.0 False"), std::string::npos) << out;
  // The number 1463899717 is the code 'WAVE', 0x57415645, and the final 4 is the index of the
  // shown editor.
  EXPECT_NE(out.find("dest 1463899717 48000 True 4"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// Damaged entries

namespace {

// Fixture with two rows and a full chain, whose entry is kept in good. A case damages a deep copy
// and restores that, so good stays usable as the sound starting point for the next case.
struct Damaged : BatchTest {
  Ref<CfDictionary> good;
  void SetUp() override {
    BatchTest::SetUp();
    Ref<XAudioDocsListAudioFileItem> a = addFile("A.wav", 0.2);
    Ref<XAudioDocsListAudioFileItem> b = addFile("B.wav", 0.2);
    batch->addBatchProcessorItemByURL(a->sourceFileURL().get());
    batch->addBatchProcessorItemByURL(b->sourceFileURL().get());
    // The position in this list is the slot number used by prmsOf and the checks: slot 0 is
    // function 2, change pitch; slot 2 is function 5, fade; slot 6 is function 16, loop offset.
    const int64_t ids[] = {2, 3, 5, 6, 9, 15, 16, 17, 8, 10, 12};
    for (int64_t i = 0; i < 11; ++i) batch->setItemFuncID(i, ids[i]);
    refCast<XBatchProcessorLoopOffsetFuncPrms>(batch->funcPrmsByIndex(6))->setLoopStartOffset(-20000);
    good = CfDictionary::make(true);
    ASSERT_TRUE(batch->prepareProjectRestore(*good, nullptr));
    endEvent();
  }
  // The state is two levels down under the same key. The casts are unchecked, so both levels must
  // still be dictionaries when a case calls this.
  CfDictionary& c(CfDictionary& p) {
    auto* d = static_cast<CfDictionary*>(p.objectForKey("XBatchProcessor"));
    return *static_cast<CfDictionary*>(d->objectForKey("XBatchProcessor"));
  }
  CfDictionary& prmsOf(CfDictionary& p, size_t slot) {
    auto* chain = static_cast<CfArray*>(c(p).objectForKey("funcArrayProjectRestores"));
    auto* item = static_cast<CfDictionary*>(
        static_cast<CfDictionary*>(chain->objectAt(slot))->objectForKey("XBatchProcessorFuncItem"));
    return *static_cast<CfDictionary*>(item->objectForKey("XBatchProcessorFuncPrms"));
  }
  // A deep copy of the good entry, to damage.
  Ref<CfDictionary> copyOfGood() { return refCast<CfDictionary>(deepCopy(good)); }
  // Dictionaries and arrays are rebuilt all the way down, while strings and numbers are returned
  // as the same shared objects. That is enough because the cases replace such values and do not
  // change them in place; a shallow copy would let damage to an inner dictionary reach good.
  static CfRef deepCopy(const CfRef& o) {
    if (auto* d = dynamic_cast<CfDictionary*>(o.get())) {
      Ref<CfDictionary> c = CfDictionary::make(true);
      for (const void* k : d->keys()) {
        const std::string key = static_cast<const CfString*>(k)->toUTF8();
        c->setObject(key, deepCopy(CfRef::retain(d->objectForKey(key))));
      }
      return c;
    }
    if (auto* a = dynamic_cast<CfArray*>(o.get())) {
      Ref<CfArray> c = CfArray::make(true);
      for (size_t i = 0; i < a->count(); ++i) c->appendObject(deepCopy(CfRef::retain(a->objectAt(i))));
      return c;
    }
    return o;
  }
};

// Callers write int64_t(7) or 40.0 because a plain int converts equally well to both overloads,
// and the call would be ambiguous. The choice also decides whether the entry holds a real or an
// integer number.
Ref<CfNumber> num(double v) { return CfNumber::fromDouble(v); }
Ref<CfNumber> num(int64_t v) { return CfNumber::fromInt64(v); }

}  // namespace

// Each case applies its damage to a fresh copy of good, then compares the result of the restore
// and checks the state afterwards. In refused cases the row count tells how far the restore got: 3
// means the table was not touched, 0 that it had already been emptied.
TEST_F(Damaged, DamagedEntriesGiveTheErrorOrTheClampNeverACrash) {
  using Check = std::function<void(XBatchProcessor&)>;
  auto prms = [](XBatchProcessor& b, int64_t i) { return b.funcPrmsByIndex(i); };
  struct Case {
    const char* what;
    std::function<void(Damaged&, CfDictionary&)> damage;
    bool ok;
    Check check;
  } cases[] = {
      {"the entry as it is", [](Damaged&, CfDictionary&) {}, true,
       [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 2u); }},
      {"no entry: nothing restored", [](Damaged&, CfDictionary& p) { p.removeObjectForKey("XBatchProcessor"); }, true,
       [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 3u) << "the extra row stays"; }},
      {"no state inside the entry: 'nilP'",
       [](Damaged&, CfDictionary& p) {
         static_cast<CfDictionary*>(p.objectForKey("XBatchProcessor"))->removeObjectForKey("XBatchProcessor");
       },
       false, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 3u); }},
      {"the entry is a string",
       [](Damaged&, CfDictionary& p) { p.setObject("XBatchProcessor", CfString::fromUTF8("x")); }, false,
       [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 3u); }},
      {"names of the wrong type change nothing",
       [](Damaged& t, CfDictionary& p) { t.c(p).setObject("listOfItemNames", num(int64_t(3))); }, false,
       [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 3u); }},
      {"more names than rows: 'asrt' after the table was emptied",
       [](Damaged& t, CfDictionary& p) {
         // Three names now face two row dictionaries. The mismatch is expected to surface after
         // the old rows are gone, hence 0 rows and not 3.
         static_cast<CfArray*>(t.c(p).objectForKey("listOfItemNames"))->appendObject(CfString::fromUTF8("A"));
       },
       false, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 0u); }},
      {"a row that is not a dictionary is left out",
       [](Damaged& t, CfDictionary& p) {
         static_cast<CfArray*>(t.c(p).objectForKey("batchProcessorItemsProjectRestore"))
             ->set(0, CfString::fromUTF8("x").get());
       },
       true, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 1u); }},
      {"a name that is a number: the file is missing, Continue",
       [](Damaged& t, CfDictionary& p) {
         static_cast<CfArray*>(t.c(p).objectForKey("listOfItemNames"))->set(1, num(int64_t(7)).get());
       },
       true, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 1u); }},
      {"a ratio of 0, a tail of 10^12 ms, a rate of 10^9: clamped",
       [](Damaged& t, CfDictionary& p) {
         // These values are out of range, and the restore has to succeed with limits applied:
         // ratio 0 becomes 0.5, ratio 100 becomes 2, normalizing to 40 becomes 6, and the speeds
         // 500 and 1 become 180 and 20.
         t.prmsOf(p, 0).setObject("pitchChangeRatio", num(0.0));
         t.prmsOf(p, 1).setObject("timeStretchingRatio", num(100.0));
         t.prmsOf(p, 4).setObject("length", num(int64_t(1000000000000)));
         // The negative length ends at the upper limit, 10000, not at 0.
         t.prmsOf(p, 2).setObject("fadeInLength", num(int64_t(-1)));
         t.prmsOf(p, 2).setObject("fadeOutCurve", num(int64_t(9)));
         t.prmsOf(p, 3).setObject("normalizeTodBValue", num(40.0));
         t.prmsOf(p, 5).setObject("trimEnd", num(int64_t(99999)));
         t.prmsOf(p, 7).setObject("sourceRPM", num(500.0));
         t.prmsOf(p, 7).setObject("destRPM", num(1.0));
         t.prmsOf(p, 8).setObject("bitDepth", num(int64_t(24)));
         t.c(p).setObject("destAudioFileSampleRate", num(int64_t(1000000000)));
         // A bit depth of 12 and a channel count of 7 are expected to come back as 0, not as the
         // nearest allowed number, unlike the sample rate, which is moved to 192000.
         t.c(p).setObject("destAudioFileBitDepth", num(int64_t(12)));
         t.c(p).setObject("destAudioFileNumOfChannels", num(int64_t(7)));
       },
       true,
       [prms](XBatchProcessor& b) {
         EXPECT_EQ(refCast<XBatchProcessorChangePitchFuncPrms>(prms(b, 0))->pitchChangeRatio(), 0.5f);
         EXPECT_EQ(refCast<XBatchProcessorTimeStretchingFuncPrms>(prms(b, 1))->timeStretchingRatio(), 2.0f);
         EXPECT_EQ(refCast<XBatchProcessorAddSilenceFuncPrms>(prms(b, 4))->length(), 10000u);
         EXPECT_EQ(refCast<XBatchProcessorFadeInOutFuncPrms>(prms(b, 2))->fadeInLength(), 10000u);
         EXPECT_EQ(refCast<XBatchProcessorFadeInOutFuncPrms>(prms(b, 2))->fadeOutCurve(), 2u);
         EXPECT_EQ(refCast<XBatchProcessorNormalizeToFuncPrms>(prms(b, 3))->normalizeTodBValue(), 6.0f);
         EXPECT_EQ(refCast<XBatchProcessorTrimStartEndFuncPrms>(prms(b, 5))->trimEnd(), 10000u);
         EXPECT_EQ(refCast<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(prms(b, 7))->sourceRPM(), 180.0);
         EXPECT_EQ(refCast<XBatchProcessorPitchAndSpeedByRPMFuncPrms>(prms(b, 7))->destRPM(), 20.0);
         EXPECT_EQ(refCast<XBatchProcessorDitherFuncPrms>(prms(b, 8))->bitDepth(), 16u);
         EXPECT_EQ(refCast<XBatchProcessorLoopOffsetFuncPrms>(prms(b, 6))->loopStartOffset(), -20000) << "kept";
         EXPECT_EQ(b.destAudioFileSampleRate(), 192000);
         EXPECT_EQ(b.destAudioFileBitDepth(), 0);
         EXPECT_EQ(b.destAudioFileNumOfChannels(), 0);
       }},
      {"a rate below the menu's: 8000",
       [](Damaged& t, CfDictionary& p) { t.c(p).setObject("destAudioFileSampleRate", num(int64_t(5))); }, true,
       [](XBatchProcessor& b) { EXPECT_EQ(b.destAudioFileSampleRate(), 8000); }},
      {"a ratio that is not a number refuses its slot and so the restore",
       [](Damaged& t, CfDictionary& p) { t.prmsOf(p, 0).setObject("pitchChangeRatio", num(std::nan(""))); }, false,
       [](XBatchProcessor& b) { EXPECT_EQ(b.funcIDByIndex(0), -1) << "the chain is left as it was"; }},
      {"a function ID that is text refuses the restore",
       [](Damaged& t, CfDictionary& p) {
         auto* chain = static_cast<CfArray*>(t.c(p).objectForKey("funcArrayProjectRestores"));
         static_cast<CfDictionary*>(
             static_cast<CfDictionary*>(chain->objectAt(3))->objectForKey("XBatchProcessorFuncItem"))
             ->setObject("funcID", CfString::fromUTF8("six"));
       },
       false, [](XBatchProcessor& b) { EXPECT_EQ(b.funcIDByIndex(3), -1); }},
      {"a slot without its entry refuses the restore",
       [](Damaged& t, CfDictionary& p) {
         auto* chain = static_cast<CfArray*>(t.c(p).objectForKey("funcArrayProjectRestores"));
         static_cast<CfDictionary*>(chain->objectAt(4))->removeObjectForKey("XBatchProcessorFuncItem");
       },
       false, [](XBatchProcessor& b) { EXPECT_EQ(b.funcIDByIndex(4), -1); }},
      {"parameters without their entry keep their defaults",
       [](Damaged& t, CfDictionary& p) {
         // The good entry holds -20000 in this slot, so the 0 expected below shows that the value
         // is the default and not the stored one.
         auto* chain = static_cast<CfArray*>(t.c(p).objectForKey("funcArrayProjectRestores"));
         static_cast<CfDictionary*>(
             static_cast<CfDictionary*>(chain->objectAt(6))->objectForKey("XBatchProcessorFuncItem"))
             ->removeObjectForKey("XBatchProcessorFuncPrms");
       },
       true,
       [prms](XBatchProcessor& b) {
         EXPECT_EQ(refCast<XBatchProcessorLoopOffsetFuncPrms>(prms(b, 6))->loopStartOffset(), 0);
       }},
      {"fewer chain than eleven: the stored ones",
       [](Damaged& t, CfDictionary& p) {
         // Ten slots are left, so the chain shrinks from eleven to ten. Restoring good at the
         // start of the next pass brings the eleventh back, which the next case counts on.
         static_cast<CfArray*>(t.c(p).objectForKey("funcArrayProjectRestores"))->removeAt(10);
       },
       true, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfFunctions(), 10u); }},
      {"no chain: the chain is left unchanged",
       [](Damaged& t, CfDictionary& p) { t.c(p).removeObjectForKey("funcArrayProjectRestores"); }, true,
       [](XBatchProcessor& b) { EXPECT_EQ(b.numOfFunctions(), 11u); }},
      {"no extended-chunk keys: the flags keep their values",
       [](Damaged& t, CfDictionary& p) {
         t.c(p).removeObjectForKey("saveAIFFExtendedChunks");
         t.c(p).removeObjectForKey("saveWAVEExtendedChunks");
       },
       true, [](XBatchProcessor& b) { EXPECT_TRUE(b.saveAIFFExtendedChunks()); }},
      {"an editor index that is text changes nothing",
       [](Damaged& t, CfDictionary& p) { t.c(p).setObject("currentFuncEditorViewIndex", CfString::fromUTF8("1")); },
       false, [](XBatchProcessor& b) { EXPECT_EQ(b.numOfAudioFiles(), 3u); }},
      {"a selection of 10^15 frames is capped at the file",
       [](Damaged& t, CfDictionary& p) {
         auto* rows = static_cast<CfArray*>(t.c(p).objectForKey("batchProcessorItemsProjectRestore"));
         auto* row = static_cast<CfDictionary*>(
             static_cast<CfDictionary*>(rows->objectAt(0))->objectForKey("XBatchProcessorItem"));
         auto* sel = static_cast<CfDictionary*>(row->objectForKey("XAudioSelection"));
         // With useAllFileLength set to 0 below, the selection is what counts. Its end is expected
         // at 8820, the end of the file: 0.2 s at 44100 frames a second.
         sel->setObject("length", num(int64_t(1000000000000000)));
         row->setObject("useAllFileLength", num(int64_t(0)));
       },
       true, [](XBatchProcessor& b) { EXPECT_EQ(b.batchProcessorItemByIndex(0)->itemAudioSelection()->end(), 8820u); }},
  };
  for (const auto& cs : cases) {
    // A module with an extra row, an empty chain of eleven and the AIFF
    // flag on.
    ASSERT_TRUE(batch->projectRestore(*good, nullptr));
    // Once good has been restored, the module is made to differ from it: three rows against two,
    // and slots of -1 against real IDs. What a refused restore leaves behind can then be told from
    // what a successful one brings.
    batch->removeAllBatchProcessorItems();
    batch->resetAllFunc();
    for (int i = 0; i < 3; ++i) batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("A.wav")).get());
    batch->setSaveAIFFExtendedChunks(true);
    Ref<CfDictionary> p = copyOfGood();
    cs.damage(*this, *p);
    alerts.answers = {kAlertFirstButtonReturn, kAlertFirstButtonReturn};
    Ref<XError> error;
    EXPECT_EQ(batch->projectRestore(*p, &error), cs.ok) << cs.what;
    if (!cs.ok) {
      EXPECT_TRUE(error) << cs.what;
    }
    cs.check(*batch);
    // Whatever the outcome, the processor must still be able to write its own entry from the rows
    // and slots that the restore left.
    Ref<CfDictionary> again = CfDictionary::make(true);
    EXPECT_TRUE(batch->prepareProjectRestore(*again, nullptr)) << cs.what << ": still whole";
  }
}

TEST_F(Damaged, TheRestoreAnnouncesItselfAndNeedsADocumentsList) {
  // The observer captures this, so it must be removed before the object goes. Doing that in the
  // destructor also covers the early return of a failing ASSERT.
  struct Note {
    int count = 0;
    Note() {
      NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectClientUpdateAfterProjectRestore, nullptr,
                                                      [this](const Notification&) { ++count; });
    }
    ~Note() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  } note;
  messages->clear();
  undo->removeAllActions();
  EXPECT_TRUE(batch->projectRestore(*good, nullptr));
  EXPECT_EQ(note.count, 1);
  EXPECT_EQ(messages->count(kXAudioGeneratorProjectRestored), 1u);
  EXPECT_FALSE(undo->canUndo()) << "a restore records nothing";
  Ref<CfDictionary> broken = CfDictionary::make(true);
  broken->setObject("XBatchProcessor", CfArray::make(true));
  EXPECT_FALSE(batch->projectRestore(*broken, nullptr));
  EXPECT_EQ(note.count, 2) << "posted in every case";
  EXPECT_EQ(messages->count(kXAudioGeneratorProjectRestored), 2u);

  // This processor is made outside a project and has no documents list to look the names up in.
  // The same entry that was restored above is refused here, and no rows are added.
  Ref<XBatchProcessor> alone = makeRef<XBatchProcessor>(2);
  EXPECT_FALSE(alone->doBatchProcessorCommonRestore(*static_cast<CfDictionary*>(good->objectForKey("XBatchProcessor")),
                                                    nullptr));
  EXPECT_EQ(alone->numOfAudioFiles(), 0u);
  alone->dispose();

  // The row's, slot's and parameters' own entries.
  Ref<CfDictionary> empty = CfDictionary::make(true);
  EXPECT_FALSE(batch->batchProcessorItemByIndex(0)->projectRestore(*empty, nullptr));
  EXPECT_FALSE(batch->funcItemByIndex(0)->projectRestore(*empty, nullptr));
  auto pitch = refCast<XBatchProcessorChangePitchFuncPrms>(batch->funcPrmsByIndex(0));
  pitch->setPitchChangeRatio(1.5f);
  EXPECT_FALSE(pitch->projectRestore(*empty, nullptr));
  EXPECT_EQ(pitch->pitchChangeRatio(), 1.5f) << "unchanged";
  // A row restored without "useAllFileLength" uses its selection.
  Ref<CfDictionary> row = CfDictionary::make(true);
  ASSERT_TRUE(batch->batchProcessorItemByIndex(0)->prepareProjectRestore(*row, nullptr));
  static_cast<CfDictionary*>(row->objectForKey("XBatchProcessorItem"))->removeObjectForKey("useAllFileLength");
  ASSERT_TRUE(batch->batchProcessorItemByIndex(1)->projectRestore(*row, nullptr));
  EXPECT_FALSE(batch->batchProcessorItemByIndex(1)->useAllFileLength());
}

// One CD-layout region on its own: its copy, its fill at an output rate,
// its undo entry and its project entry (as Python's plistlib reads it),
// restores of damaged entries, and its pasteboard form.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "LayoutTestSupport.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "core/XAppGlobals.h"
#include "core/XAudioProjectClient.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// Holds one region over a generated sound file and keeps a list of the regions made, because they
// have to be disposed explicitly. A test that gets a region by another way than make() adds it to
// the list itself.
class AudioCDRegion : public ::testing::Test {
protected:
  static constexpr uint64_t kFileFrames = 44100;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    path = dir.file("sine.wav");
    // One second of a 440 Hz sine at 44100 Hz is exactly kFileFrames frames. The -D switch turns
    // dither off, so the samples are the same on every run, and the level of 0.5 keeps them far
    // from the marker value used by the fill test.
    ASSERT_EQ(0, brevtest::RunCommand("sox -D -n -r 44100 -c 2 -e floating-point -b 32 '" + path +
                                      "' synth 1 sine 440 vol 0.5 2>/dev/null"));
    // Covers file frames 1000 up to 21000, well inside the file, so both ends differ from those of
    // a region over the whole file.
    region = make(1000, 20000);
    ASSERT_TRUE(region);
  }
  void TearDown() override {
    // Disposed while the default manager is still set.
    for (auto& r : made) r->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Asks for a new file object on each call, so regions are made from the path and not from one
  // another. A failed creation is returned as null and not listed for disposal.
  Ref<XAudioCDAudioRegion> make(uint64_t start, uint64_t length) {
    Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get());
    Ref<XAudioCDAudioRegion> r = XAudioCDAudioRegion::initByAudioFile(file, start, length, 2, 0);
    if (r) made.push_back(r);
    return r;
  }
  // The dictionary as plistlib reads it back: the printed expression of `d`.
  std::string plistlib(const CfDictionary& state, const std::string& expression) {
    // Saves the state as a binary property list, replacing the one from an earlier call, and has
    // Python load it as d and print the expression. That way the format is judged by a reader
    // other than the program's own.
    const std::string file = dir.file("state.plist");
    const std::vector<uint8_t> bytes = PropertyList::serialize(&state, PropertyList::Format::Binary);
    EXPECT_FALSE(bytes.empty());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string out;
    // The Python program sits inside a double-quoted shell string, so an expression may use single
    // quotes but no double quotes. Error output is merged in, so a Python traceback shows up in
    // the failure message. The printed text ends in a newline, which the expected strings include.
    EXPECT_EQ(
        0, brevtest::RunCommand("/usr/bin/python3 -c \"import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                                "print(" +
                                    expression + ")\" '" + file + "' 2>&1",
                                &out))
        << out;
    return out;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string path;
  Ref<XAudioCDAudioRegion> region;
  std::vector<Ref<XAudioCDAudioRegion>> made;
};

TEST_F(AudioCDRegion, ACopyKeepsTheRangeAndSettingsUnderANewID) {
  // The values differ from one another, so a copy that swaps two fields, such as the fade lengths,
  // is caught. The fade-out mode is left alone and must come through as 1 beside a fade-in mode
  // set to 0.
  region->setOffset(5000);
  region->setComment("take 2");
  region->setTitle("Intro");
  region->setGain(0.5f);
  region->setFadeInLength(300);
  region->setFadeOutLength(700);
  region->setFadeInMode(0);
  region->setFadeInCurveType(1);
  region->setFadeOutCntrlPoint(0.2f, 0.7f);
  Ref<XAudioCDAudioRegion> copy = region->copy(nullptr);
  ASSERT_TRUE(copy);
  // The copy was not made by make(), so it has to be listed here to be disposed.
  made.push_back(copy);
  // The copy needs its own identity and its own player; with a shared player, changing one region
  // would change the other.
  EXPECT_NE(copy->uniqueID(), region->uniqueID());
  EXPECT_NE(copy->audioCDRegionPlayer(), region->audioCDRegionPlayer());
  EXPECT_EQ(copy->fileURL()->path(), path);
  EXPECT_EQ(copy->start(), 1000u);
  EXPECT_EQ(copy->length(), 20000u);
  EXPECT_EQ(copy->offset(), 5000u);
  EXPECT_EQ(copy->comment(), "take 2");
  EXPECT_EQ(copy->title(), "Intro");
  EXPECT_EQ(copy->gain(), 0.5f);
  EXPECT_EQ(copy->fadeInLength(), 300u);
  EXPECT_EQ(copy->fadeOutLength(), 700u);
  EXPECT_EQ(copy->fadeInMode(), 0);
  EXPECT_EQ(copy->fadeOutMode(), 1);
  EXPECT_EQ(copy->fadeInCurveType(), 1);
  float x = 0, y = 0, cx = 0, cy = 0;
  // Compared with what the region reports, not with 0.2 and 0.7, so the check holds even if the
  // setter adjusts the point.
  region->fadeOutCntrlPoint(&x, &y);
  copy->fadeOutCntrlPoint(&cx, &cy);
  EXPECT_EQ(cx, x);
  EXPECT_EQ(cy, y);
  // The two play the same frames.
  std::vector<float> a(2 * 1024), b(2 * 1024);
  // One pointer per channel into a single vector: the left channel takes the first 1024 samples,
  // the right one the rest.
  float* ab[2] = {a.data(), a.data() + 1024};
  float* bb[2] = {b.data(), b.data() + 1024};
  uint32_t got = 0;
  ASSERT_EQ(region->read(ab, 2, 1024, &got, 5000, false, 1, true), 0);
  ASSERT_EQ(copy->read(bb, 2, 1024, &got, 5000, false, 1, true), 0);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(makeRef<XAudioCDAudioRegion>()->copy(nullptr)) << "no player, no copy";
}

TEST_F(AudioCDRegion, TheFillPlacesTheRegionAndLeavesTheFramesBeforeIt) {
  // The region now covers output frames 10000 up to 30000. A block of 512 starting at 9487 ends
  // just before it, and one starting at 30001 lies behind it.
  region->setOffset(10000);
  // 7 is far outside the level of the sine, so a sample still at 7 was never written.
  std::vector<float> l(512, 7.0f), r(512, 7.0f);
  float* buffers[2] = {l.data(), r.data()};
  // Blocks that miss the region fill nothing and touch nothing.
  EXPECT_EQ(region->fillAudioBuffers(10000 - 513, buffers, 2, 512, 44100.0f, false), 0u);
  EXPECT_EQ(region->fillAudioBuffers(10000 + 20001, buffers, 2, 512, 44100.0f, false), 0u);
  EXPECT_EQ(region->fillAudioBuffers(10000, buffers, 2, 0, 44100.0f, false), 0u);
  EXPECT_EQ(l, std::vector<float>(512, 7.0f));
  EXPECT_EQ(region->fillAudioBuffers(10000, nullptr, 2, 512, 44100.0f, false), 0u) << "no buffers";
  // A block starting 100 frames early: those 100 stay as they were and the
  // playing player's real-time fill (which fades in from silence) has the
  // rest.
  region->audioCDRegionPlayer()->doPlay(1);
  // The block starts at 9900, so 100 frames lie before the region and 412 inside it. The return
  // value is still the full 512, not the number of frames filled.
  EXPECT_EQ(region->fillAudioBuffers(10000 - 100, buffers, 2, 512, 44100.0f, false), 512u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(l[size_t(i)], 7.0f) << i;
  // One sample that is neither silence nor the marker is enough, since the fade starts at zero and
  // a sine passes through zero as well.
  EXPECT_TRUE(std::any_of(l.begin() + 100, l.end(), [](float v) { return v != 0.0f && v != 7.0f; }));
  // Playback is stopped before TearDown disposes of the region.
  region->audioCDRegionPlayer()->doStop();
}

TEST_F(AudioCDRegion, UndoAndProjectEntriesReadByPlistlibAndRestored) {
  region->setOffset(123456);
  region->setTitle("Verse");
  region->setComment("quiet");
  region->setFadeInMode(0);
  Ref<CfDictionary> undo = CfDictionary::make(true);
  ASSERT_TRUE(region->prepareUndoState(*undo, nullptr, nullptr));
  // The undo entry stays in memory (it holds the file's URL object).
  const CfDictionary* entry = dynamic_cast<CfDictionary*>(undo->objectForKey("XAudioCDAudioRegion"));
  ASSERT_TRUE(entry);
  for (const char* key :
       {"validAudioFileURL", "audioCDRegionPlayerURL", "audioCDRegionPlayerNumOfChannels",
        "audioCDRegionPlayerNumOfEffects", "offset", "title", "comment", "fadeInMode", "fadeOutMode", "uniqueID"})
    EXPECT_TRUE(entry->objectForKey(key)) << key;

  Ref<CfDictionary> project = CfDictionary::make(true);
  ASSERT_TRUE(region->prepareProjectRestore(*project, nullptr));
  // The sorted list is compared as a whole, so an extra key fails as much as a missing one. The
  // name appears twice on purpose: the region's entry and the player's entry nested in it use the
  // same key.
  EXPECT_EQ(plistlib(*project, "sorted(d['XAudioFileRegionPlayer'])"),
            "['XAudioFileRegionPlayer', 'comment', 'fadeInMode', 'fadeOutMode', 'offset', 'title', 'uniqueID']\n");
  // The comma makes Python print two values with a space between them.
  EXPECT_EQ(plistlib(*project, "d['XAudioFileRegionPlayer']['offset'], d['XAudioFileRegionPlayer']['title']"),
            "123456 Verse\n");

  // A region the undo brings back has the fields and a new ID.
  Ref<XAudioCDAudioRegion> back = XAudioCDAudioRegion::initWithUndoState(*undo, nullptr);
  ASSERT_TRUE(back);
  made.push_back(back);
  EXPECT_EQ(back->offset(), 123456u);
  // Start and length are not among the region's own undo keys checked above, but they must come
  // back all the same.
  EXPECT_EQ(back->start(), 1000u);
  EXPECT_EQ(back->length(), 20000u);
  EXPECT_EQ(back->comment(), "quiet");
  EXPECT_EQ(back->fadeInMode(), 0);

  // A project restore of a region re-created over the same file.
  Ref<XAudioCDAudioRegion> restored = make(0, kFileFrames);
  // The observer listens for this one region, so a count of 1 means that its restore was announced
  // exactly once.
  int announced = 0;
  const uint64_t observer = NotificationCenter::defaultCenter().addObserver(
      this, kXAudioProjectClientUpdateAfterProjectRestore, restored.get(), [&](const Notification&) { ++announced; });
  Ref<XError> error;
  ASSERT_TRUE(restored->projectRestore(*project, &error));
  // The callback holds a reference to the local counter, so it must be gone before the test ends
  // and TearDown disposes of the region.
  NotificationCenter::defaultCenter().removeObserver(observer);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(restored->offset(), 123456u);
  EXPECT_EQ(restored->title(), "Verse");
  EXPECT_EQ(restored->comment(), "quiet");
  EXPECT_EQ(restored->fadeInMode(), 0);
  // The region was created over the whole file from 0, so 1000 and 20000 can have come from
  // nowhere but the restored entry.
  EXPECT_EQ(restored->start(), 1000u) << "the player's own entry";
  EXPECT_EQ(restored->length(), 20000u);
  EXPECT_TRUE(restored->audioCDRegionPlayer()->isON());
}

TEST_F(AudioCDRegion, DamagedEntriesFailAndChangeNothing) {
  // One way to spoil a saved entry and the expected outcome. The number in value matters for kind
  // 1 alone.
  struct Case {
    const char* what;
    bool project;     // the project entry, else the undo entry
    const char* key;  // null: the region's whole entry removed
    int kind;         // 0 remove, 1 the number, 2 a text
    // Some values are valid by themselves and fail later: max() - 10 is a positive offset, but
    // with the entry's 20000 frames the end would lie 19989 past 2^63. Likewise 1 << 40 fits the
    // stored 64 bits but not a 32-bit mode.
    int64_t value;
    bool ok;
  };
  const int64_t kAllOnes = -1;  // 2^64 - 1 as stored
  const Case cases[] = {
      {"no undo entry", false, nullptr, 0, 0, false},
      {"a text offset (undo)", false, "offset", 2, 0, false},
      {"a number title (undo)", false, "title", 1, 3, false},
      {"a text mode (undo)", false, "fadeInMode", 2, 0, false},
      {"no project entry", true, nullptr, 0, 0, false},
      {"no offset", true, "offset", 0, 0, false},
      {"a text offset", true, "offset", 2, 0, false},
      {"an all-ones offset", true, "offset", 1, kAllOnes, false},
      {"an offset whose end passes 2^63", true, "offset", 1, std::numeric_limits<int64_t>::max() - 10, false},
      {"a number comment", true, "comment", 1, 5, false},
      {"a mode past 32 bits", true, "fadeOutMode", 1, int64_t(1) << 40, false},
      {"no title is an empty title", true, "title", 0, 0, true},
  };
  for (const Case& c : cases) {
    // 777 and "Kept" go into the saved entry, while the target below gets 42 and "Target".
    // Afterwards the values tell whether the target was restored or left alone.
    region->setOffset(777);
    region->setTitle("Kept");
    Ref<CfDictionary> state = CfDictionary::make(true);
    ASSERT_TRUE(c.project ? region->prepareProjectRestore(*state, nullptr)
                          : region->prepareUndoState(*state, nullptr, nullptr));
    const char* entryKey = c.project ? XAudioCDAudioRegion::kRestoreKey : XAudioCDAudioRegion::kUndoKey;
    layouttest::damage(*state, entryKey, c.key, c.kind, c.value);
    // A new target for each case, so nothing from an earlier restore can hide a change. Its range
    // is the whole file, unlike the 1000 and 20000 in the entry, so a player restored before the
    // failure would be noticed.
    Ref<XAudioCDAudioRegion> target = make(0, kFileFrames);
    target->setOffset(42);
    target->setTitle("Target");
    Ref<XError> error;
    const bool ok = c.project ? target->projectRestore(*state, &error) : target->doUndoState(*state, &error, nullptr);
    EXPECT_EQ(ok, c.ok) << c.what;
    // The one damage that is accepted: a missing title clears the target's own title instead of
    // keeping it, and the rest of the entry is applied.
    if (c.ok) {
      EXPECT_EQ(target->offset(), 777u) << c.what;
      EXPECT_EQ(target->title(), "") << c.what;
      continue;
    }
    // Asserted, because the error is dereferenced next.
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->code(), kCXErrIErr) << c.what;
    // A refused entry must leave no field half restored, so the fields are compared with the
    // target's values from before.
    EXPECT_EQ(target->offset(), 42u) << c.what;
    EXPECT_EQ(target->title(), "Target") << c.what;
    EXPECT_EQ(target->start(), 0u) << c.what;
    EXPECT_EQ(target->length(), kFileFrames) << c.what;
    // Creating a region from the same undo entry must fail as well, with a null result.
    if (!c.project) {
      EXPECT_FALSE(XAudioCDAudioRegion::initWithUndoState(*state, nullptr)) << c.what;
    }
  }
}

TEST_F(AudioCDRegion, OnThePasteboardARegionIsItsFilesURL) {
  const std::string url = CfURL::fromFilePath(path)->absoluteString();
  EXPECT_EQ(region->writableTypesForPasteboard(), std::vector<std::string>{"text/uri-list"});
  EXPECT_EQ(region->pasteboardPropertyListForType("text/uri-list"), url);
  EXPECT_EQ(region->pasteboardPropertyListForType("text/plain"), "");
  EXPECT_EQ(region->writingOptionsForType("text/uri-list"), 0u);
  // A region without a player has no file to offer, so it names no types and gives an empty text.
  Ref<XAudioCDAudioRegion> none = makeRef<XAudioCDAudioRegion>();
  EXPECT_TRUE(none->writableTypesForPasteboard().empty());
  EXPECT_EQ(none->pasteboardPropertyListForType("text/uri-list"), "");
  // The options differ with the content: 0 for the region with a file, 512 for the one without.
  EXPECT_EQ(none->writingOptionsForType("text/uri-list"), 512u);
  EXPECT_EQ(XAudioCDAudioRegion::readableTypesForPasteboard(), std::vector<std::string>{"text/uri-list"});
  EXPECT_EQ(XAudioCDAudioRegion::readingOptionsForType("text/uri-list"), 1u);

  QMimeData data;
  region->writeToMimeData(data);
  ASSERT_TRUE(data.hasUrls());
  // Compared as a local path, so any escaping in the URL is undone first.
  EXPECT_EQ(data.urls().front().toLocalFile().toStdString(), path);
  Ref<XAudioCDAudioRegion> pasted = XAudioCDAudioRegion::initWithMimeData(data, nullptr);
  ASSERT_TRUE(pasted);
  made.push_back(pasted);
  // Just the URL travels, so the copied region's start of 1000 and length of 20000 are lost and
  // the pasted one covers the file from 0.
  EXPECT_EQ(pasted->start(), 0u) << "the whole file";
  EXPECT_EQ(pasted->length(), kFileFrames);
  EXPECT_EQ(pasted->audioCDRegionPlayer()->numOfChannels(), 2u);
  // The number of effect slots comes from the program's default, not from the region that was
  // copied.
  EXPECT_EQ(pasted->audioCDRegionPlayer()->numOfInsertEffects(), XAppGlobals::defaultNumOfEffxSlots());

  // Three refusals, each giving null: a URL that is not a local file, a type other than the URL
  // list, and a local file that does not exist.
  EXPECT_FALSE(
      XAudioCDAudioRegion::initWithPasteboardPropertyList("http://example.com/a.wav", "text/uri-list", nullptr));
  EXPECT_FALSE(XAudioCDAudioRegion::initWithPasteboardPropertyList(url, "text/plain", nullptr));
  EXPECT_FALSE(XAudioCDAudioRegion::initWithPasteboardPropertyList(url + ".missing", "text/uri-list", nullptr));
}

}  // namespace

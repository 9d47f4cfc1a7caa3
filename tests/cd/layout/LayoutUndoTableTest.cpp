// A table of edits undone to the first state and redone to the last, the
// states compared as property lists read by Python's plistlib; regions an
// undo leaves alone keep their objects and open files; undo while playing
// keeps the cursor inside the layout.
#include <gtest/gtest.h>

#include <fstream>

#include "LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"

namespace {

using layouttest::ScriptedAlerts;

// A layout whose transport can be told it plays.
class PlayableLayout : public XAudioCDLayout {
public:
  PlayableLayout() : XAudioCDLayout(2, 0) {}
  // The transport state is this flag alone, so a test can put the layout into its playing state
  // with no audio driver running.
  bool isPlaying() const override { return playing; }
  bool playing = false;
};

// Each test runs twice: the parameter is the opposite of easy mode, so false means easy and true
// means advanced. SetUp leaves three one-second regions and an empty undo stack, the state the
// tests count their steps from.
class LayoutUndoTable : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(!GetParam());
    manager->setAudioCDPauseLength(500);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    source = dir.file("sine.wav");
    longer = dir.file("longer.wav");
    shorter = dir.file("shorter.wav");
    // The regions below take only the first second of this three-second file. The other two files
    // are named against that second: 2 s is longer than a region, 0.4 s (17640 frames) is shorter.
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + source + "' synth 3 sine 440 vol 0.5"));
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + longer + "' synth 2 sine 660 vol 0.4"));
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + shorter + "' synth 0.4 sine 880 vol 0.3"));
    layout = makeRef<PlayableLayout>();
    for (const char* t : {"A", "B", "C"}) {
      // Start 0 and length 44100: one second at the files' rate.
      auto sel = makeRef<XAudioSelection>(-1, 0, 44100);
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(url(source).get(), -1, sel.get(), CfString::fromUTF8(t), true,
                                                   nullptr, nullptr));
    }
    undo = layout->undoManager();
    // Setting up the regions is not part of the table. With the stack cleared, the step count
    // starts at 0 and undoing everything stops at these three regions.
    undo->removeAllActions();
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  static Ref<CfURL> url(const std::string& p) { return CfURL::fromFilePath(p); }
  // The layout's undo state as an XML property list in a file.
  std::string dump(const std::string& name) {
    Ref<CfDictionary> d = CfDictionary::make(true);
    EXPECT_TRUE(layout->prepareUndoState(*d, nullptr, nullptr));
    std::string why;
    // Property lists have no URL type, so URLs are turned into text before serializing.
    const std::vector<uint8_t> bytes =
        PropertyList::serialize(PropertyList::withURLsAsText(d.get()).get(), PropertyList::Format::XML, &why);
    EXPECT_FALSE(bytes.empty()) << why;
    const std::string path = dir.file(name + ".plist");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // plistlib reads both; the IDs of regions, their markers and tracks are
  // drawn anew for objects an undo re-creates, so they are left out of the
  // comparison ("...ID" keys and the ID lists).
  static std::string compare(const std::string& a, const std::string& b) {
    // Prints "same" or "differ", the region count of the first file, then up to six differences
    // with their paths. Lists of unequal length are reported whole, and a key found on one side
    // only compares against None. Python's errors join the output, so a crashed script fails the
    // caller's string comparison.
    return brevtest::outputOf(
        "/usr/bin/python3 -c \"import plistlib,sys\n"
        "def strip(v):\n"
        "  if isinstance(v, dict): return {k: strip(x) for k, x in v.items() if not k.endswith('ID') and "
        "'UniqueID' not in k}\n"
        "  if isinstance(v, list): return [strip(x) for x in v]\n"
        "  return v\n"
        "a, b = (plistlib.load(open(p, 'rb')) for p in sys.argv[1:3])\n"
        "def diff(x, y, at):\n"
        "  if isinstance(x, dict) and isinstance(y, dict):\n"
        "    return [d for k in sorted(set(x) | set(y)) for d in diff(x.get(k), y.get(k), at + '/' + k)]\n"
        "  if isinstance(x, list) and isinstance(y, list) and len(x) == len(y):\n"
        "    return [d for i in range(len(x)) for d in diff(x[i], y[i], at + '/' + str(i))]\n"
        "  return [] if x == y else [at + ': ' + repr(x) + ' ' + repr(y)]\n"
        "d = diff(strip(a), strip(b), '')\n"
        "print('same' if not d else 'differ', len(a['XAudioCDLayout']['audioCDRegionsData']), *d[:6])\" '" +
        a + "' '" + b + "' 2>&1");
  }

  // Declared first and so destroyed last: the folder outlives the members that may hold its files
  // open.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<PlayableLayout> layout;
  Ref<UndoManager> undo;
  std::string source, longer, shorter;
  ScriptedAlerts alerts;
};

TEST_P(LayoutUndoTable, UndoAllBringsTheFirstStateBackAndRedoTheLast) {
  const std::string first = dump("first");
  // Holding this reference keeps the object alive, so the pointer comparison after the undos
  // cannot match a new object at a reused address.
  Ref<XAudioCDAudioRegion> a = layout->audioCDRegionAtIndex(0);
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  // The order matters, as each edit works on the layout the one before it left. The insert at the
  // front moves the first one-second region to index 1, so a cut 30000 frames into index 1 falls
  // inside its 44100 frames; the 17640 frames of the inserted file would be too few.
  const Edit edits[] = {
      {"insert at the front",
       [&] { layout->insertAudioCDRegionByURL(url(shorter).get(), 0, -1, nullptr, {}, true, nullptr, nullptr); }},
      {"insert inside, no pause",
       [&] { layout->insertAudioCDRegionByURL(url(shorter).get(), 2, 0, nullptr, {}, true, nullptr, nullptr); }},
      {"append, 250 ms",
       [&] { layout->appendAudioCDRegionByURL(url(shorter).get(), 250, nullptr, {}, true, nullptr, nullptr); }},
      {"cut", [&] { layout->cut(layout->audioCDRegionAtIndex(1)->offset() + 30000); }},
      {"move", [&] { layout->moveAudioCDRegion(1, 3); }},
      {"copy (its caller's step)",
       [&] {
         // Unlike the other entries, this one opens its undo step itself, before the copy changes
         // the layout.
         layout->setupUndo("Copy AudioCDRegion", nullptr);
         layout->copyAudioCDRegion(0, 2);
       }},
      {"remove", [&] { layout->removeAudioCDRegionCallback(layout->audioCDRegionAtIndex(2)->uniqueID()); }},
      {"replace longer", [&] { layout->replaceAudioCDRegion(1, url(longer).get(), false, false, true); }},
      {"replace shorter", [&] { layout->replaceAudioCDRegion(2, url(shorter).get(), true, true, true); }},
      {"normalise all", [&] { layout->performAction("audioRegionNormalizeAll:", {}); }},
  };
  size_t steps = 0;
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    e.run();
    // Closes the group by hand, so that the next edit starts a step of its own instead of joining
    // this one.
    undo->endEventGroup();
    EXPECT_EQ(undo->undoCount(), ++steps) << "one step per edit";
  }
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
  const std::string last = dump("last");
  while (undo->undoCount() > 0) ASSERT_TRUE(undo->undo());
  EXPECT_EQ(compare(first, dump("undone")), "same 3\n");
  EXPECT_EQ(layout->audioCDRegionAtIndex(0).get(), a.get()) << "a region the edits left alone is the same object";
  while (undo->redoCount() > 0) ASSERT_TRUE(undo->redo());
  EXPECT_EQ(compare(last, dump("redone")), "same " + std::to_string(layout->numOfAudioCDRegions()) + "\n");
  // Guards the two comparisons above: they would also pass if the edits had changed nothing.
  // Searching back from position 0 matches only at the start of the output.
  EXPECT_NE(compare(first, last).rfind("differ", 0), std::string::npos);
}

TEST_P(LayoutUndoTable, UndoWhilePlayingKeepsTheCursorInside) {
  layout->appendAudioCDRegionByURL(url(source).get(), -1, nullptr, {}, true, nullptr, nullptr);
  // A position 100 frames before the end lies in the region just appended, so undoing the append
  // leaves it past the end.
  const uint64_t inside = layout->audioCDLength() - 100;
  layout->playing = true;
  layout->doGoTo(inside);
  ASSERT_EQ(layout->currentPosition(), inside);
  ASSERT_TRUE(undo->undo());
  EXPECT_LT(layout->audioCDLength(), inside);
  EXPECT_EQ(layout->currentPosition(), layout->audioCDLength() - 1) << "past the shorter layout: its last frame";
  // Brings the longer layout back, so the second undo shortens it again, this time with the cursor
  // at a frame both layouts contain.
  ASSERT_TRUE(undo->redo());
  layout->doGoTo(1000);
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(layout->currentPosition(), 1000u) << "still inside: where it was";
  layout->playing = false;
}

INSTANTIATE_TEST_SUITE_P(EasyAndAdvanced, LayoutUndoTable, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Advanced" : "Easy"; });

}  // namespace

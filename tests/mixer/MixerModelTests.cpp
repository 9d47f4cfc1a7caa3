// The mixer model against a real documents list: the strip lists, their
// notifications, the solo flag the sources read, and the transport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocsListTestSupport.h"
#include "editing/XMasterTransport.h"
#include "mixer/XAudioMixer.h"
#include "mixer/XAudioMixerArrayItem.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/model/XOutlineViewListItem.h"

namespace {

// One notification as received. -1 marks an index the dictionary did not carry, and the steps
// below compare for it: an insertion has no newIndex.
struct Note {
  std::string name;
  CfRef item;
  int64_t index = -1, newIndex = -1;
};

// Logs the mixer's four notifications in order of arrival, from construction on. The observer
// captures this, so the destructor has to unregister it before the object goes.
struct MixerNotes {
  std::vector<Note> notes;
  MixerNotes() {
    for (const char* n :
         {kXAudioMixerItemAdded, kXAudioMixerItemRemoved, kXAudioMixerItemMoved, kXAudioMixerRebuildAll})
      NotificationCenter::defaultCenter().addObserver(this, n, nullptr, [this, n](const Notification& note) {
        Note out;
        out.name = n;
        if (auto* d = dynamic_cast<CfDictionary*>(note.object.get())) {
          out.item = CfRef::retain(d->objectForKey("item"));
          if (auto* i = dynamic_cast<CfNumber*>(d->objectForKey("index"))) out.index = i->int64Value();
          if (auto* i = dynamic_cast<CfNumber*>(d->objectForKey("newIndex"))) out.newIndex = i->int64Value();
        }
        notes.push_back(out);
      });
  }
  ~MixerNotes() { NotificationCenter::defaultCenter().removeObserversOf(this); }
};

// Builds a real documents list and takes the mixer from it. list is a plain pointer into project
// and must not be used after project is reset. The app switches are not part of the fixture, so
// they are reset on both sides of a test.
struct MixerModel : ::testing::Test {
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioMixer> mixer;

  void SetUp() override {
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
    mixer = list->audioMixer();
    ASSERT_TRUE(mixer);
  }
  void TearDown() override {
    mixer = {};
    project.reset();
    XAudioDocsListController::resetAppSwitches();
  }
  // Unwraps the mixer's entries into the documents-list items behind them, in strip order, so a
  // result can be compared with children() by identity and order at once. A type without a list
  // gives an empty vector.
  std::vector<XAudioDocsListItem*> strips(int32_t type) const {
    std::vector<XAudioDocsListItem*> out;
    Ref<CfArray> a = mixer->audioMixerRootItemByType(type);
    for (size_t i = 0; a && i < a->count(); ++i)
      out.push_back(dynamic_cast<XAudioMixerArrayItem*>(a->objectAt(i))->audioDocsListItem().get());
    return out;
  }
  std::vector<XAudioDocsListItem*> children(int32_t type) const {
    std::vector<XAudioDocsListItem*> out;
    if (Ref<XOutlineViewRootItem> root = list->rootItemByType(type))
      for (const auto& c : root->children()) out.push_back(dynamic_cast<XAudioDocsListItem*>(c.get()));
    return out;
  }
  Ref<XAudioDocsListItem> addFile(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(brevtest::makeSoxFile(path));
    return Ref<XAudioDocsListItem>(list->addAudioFile(brevtest::fileURL(path).get()));
  }
};

// The list types used here are 1 for inputs, 3 for input recorders, 4 for audio files, 5 for the
// CD layout and 6 for the audio editor. Strips appear as items are added; a rebuild then refills
// the lists from the documents list, except type 4.
TEST_F(MixerModel, ListsFollowTheDocumentsListAndARebuildTakesItsOrderButNoAudioFiles) {
  EXPECT_EQ(mixer->audioMixerArrayItemsList()->count(), 6u);
  EXPECT_FALSE(mixer->audioMixerRootItemByType(7)) << "the batch processor has no strips";
  EXPECT_FALSE(mixer->audioMixerRootItemByType(-1));

  std::vector<Ref<XAudioDocsListItem>> inputs, recorders;
  for (int i = 0; i < 3; ++i) inputs.push_back(list->addDocItem(1));
  for (int i = 0; i < 2; ++i) recorders.push_back(list->addDocItem(3));
  Ref<XAudioDocsListItem> file = addFile("a.wav");
  ASSERT_TRUE(file);

  // Added items got their strips at their positions; the file too.
  EXPECT_EQ(strips(1), children(1));
  EXPECT_EQ(strips(3), children(3));
  EXPECT_EQ(strips(4), std::vector<XAudioDocsListItem*>{file.get()});

  MixerNotes notes;
  mixer->rebuildAllStrips();
  for (int32_t type : {6, 5, 1, 3}) EXPECT_EQ(strips(type), children(type)) << "type " << type;
  EXPECT_TRUE(strips(4).empty()) << "a rebuild leaves the audio-file list empty";
  // notes was built after the items were added, so one entry means the rebuild posts a single
  // notification and no added note per strip.
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0].name, kXAudioMixerRebuildAll);

  // Removal from the documents list takes the strip away.
  list->removeItemByAudioGenerator(inputs[1]->audioGenerator().get());
  EXPECT_EQ(strips(1), (std::vector<XAudioDocsListItem*>{inputs[0].get(), inputs[2].get()}));
}

// A table of steps run in sequence on one list, each starting from the order the previous one
// left; inserting or reordering a step changes what the later ones must expect.
TEST_F(MixerModel, InsertAppendMoveAndRemovePostTheirIndexes) {
  std::vector<Ref<XAudioDocsListItem>> in;
  for (int i = 0; i < 3; ++i) in.push_back(list->addDocItem(1));
  Ref<XAudioDocsListItem> A = in[0], B = in[1], C = in[2];
  // Adding the items made their strips already; they are cleared before notes exists, so nothing
  // this posts is counted.
  mixer->removeAllStrips(false);
  MixerNotes notes;

  // For a step without a note the two index fields are fillers and are not compared.
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<XAudioDocsListItem*> after;
    const char* note;  // nullptr: nothing posted
    int64_t index, newIndex;
  };
  // Looked up when the step runs, not when the table is built, because an entry for the strip
  // exists only after an earlier step has inserted it.
  auto entry = [&](const Ref<XAudioDocsListItem>& i) { return mixer->audioMixerItemBy(i.get(), nullptr); };
  // A move target is a position counted before the strip is taken out. Moving C from 0 to 2 in C A
  // B means in front of B; with C lifted out that is index 1, so newIndex is 1. Moving towards the
  // front needs no shift: B from 2 to 0 reports 0. For insertion, -1 and a position beyond the end
  // both append.
  const std::vector<Step> steps = {
      {"append to empty", [&] { mixer->appendStrip(A); }, {A.get()}, kXAudioMixerItemAdded, 0, -1},
      {"insert past the end appends",
       [&] { mixer->insertStrip(B, 9); },
       {A.get(), B.get()},
       kXAudioMixerItemAdded,
       1,
       -1},
      {"insert at 0", [&] { mixer->insertStrip(C, 0); }, {C.get(), A.get(), B.get()}, kXAudioMixerItemAdded, 0, -1},
      {"insert again answers the entry",
       [&] { EXPECT_TRUE(mixer->insertStrip(A, 0)); },
       {C.get(), A.get(), B.get()},
       nullptr,
       0,
       0},
      {"move first to 2",
       [&] { mixer->moveStrip(entry(C), 2); },
       {A.get(), C.get(), B.get()},
       kXAudioMixerItemMoved,
       0,
       1},
      {"move to the count does nothing",
       [&] { mixer->moveStrip(entry(A), 3); },
       {A.get(), C.get(), B.get()},
       nullptr,
       0,
       0},
      {"move last to 0",
       [&] { mixer->moveStrip(entry(B), 0); },
       {B.get(), A.get(), C.get()},
       kXAudioMixerItemMoved,
       2,
       0},
      {"remove middle", [&] { mixer->removeStrip(A.get()); }, {B.get(), C.get()}, kXAudioMixerItemRemoved, 1, -1},
      {"remove absent does nothing", [&] { mixer->removeStrip(A.get()); }, {B.get(), C.get()}, nullptr, 0, 0},
      {"append at -1", [&] { mixer->insertStrip(A, -1); }, {B.get(), C.get(), A.get()}, kXAudioMixerItemAdded, 2, -1},
  };
  for (const Step& s : steps) {
    const size_t before = notes.notes.size();
    s.run();
    EXPECT_EQ(strips(1), s.after) << s.what;
    EXPECT_EQ(mixer->audioDocsListItemSubIndex(s.after.back()), int64_t(s.after.size() - 1)) << s.what;
    if (!s.note) {
      EXPECT_EQ(notes.notes.size(), before) << s.what;
      continue;
    }
    ASSERT_EQ(notes.notes.size(), before + 1) << s.what;
    const Note& n = notes.notes.back();
    EXPECT_EQ(n.name, s.note) << s.what;
    EXPECT_EQ(n.index, s.index) << s.what;
    EXPECT_EQ(n.newIndex, s.newIndex) << s.what;
    EXPECT_TRUE(dynamic_cast<XAudioMixerArrayItem*>(n.item.get())) << s.what;
  }
  EXPECT_FALSE(mixer->insertStrip({}, 0));
  mixer->removeAllStrips(true);
  EXPECT_EQ(notes.notes.back().name, kXAudioMixerRebuildAll);
  EXPECT_FALSE(mixer->isAudioDocsListItemOnMixer(A.get()));
}

// Walks one source of each listed kind through solo on and off and checks that the mixer, the
// documents list and an unsoloed listener agree. The editor and CD layout cases join only when the
// project has such an item.
TEST_F(MixerModel, SoloOfAStripOfEveryKindButAudioFilesSilencesTheOtherSources) {
  Ref<XAudioDocsListItem> input = list->addDocItem(1);
  Ref<XAudioDocsListItem> other = list->addDocItem(1);
  Ref<XAudioDocsListItem> recorder = list->addDocItem(3);
  struct Case {
    const char* kind;
    Ref<XAudioGenerator> source;
  };
  std::vector<Case> cases = {{"input", input->audioGenerator()}, {"input recorder", recorder->audioGenerator()}};
  if (!children(6).empty() && children(6)[0]->audioGenerator())
    cases.push_back({"audio editor", children(6)[0]->audioGenerator()});
  if (!children(5).empty() && children(5)[0]->audioGenerator())
    cases.push_back({"CD layout", children(5)[0]->audioGenerator()});
  Ref<XAudioGenerator> listener = other->audioGenerator();
  ASSERT_TRUE(listener);
  // On and unmuted, so that neither setting can be the reason for the silence checked below.
  listener->setIsON(true);
  listener->setMuted(false);
  float l[64], r[64];
  float* out[2] = {l, r};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.source) << c.kind;
    EXPECT_FALSE(mixer->hasAStripSoloON());
    c.source->setSoloMode(true);
    EXPECT_TRUE(mixer->hasAStripSoloON()) << c.kind;
    EXPECT_TRUE(list->hasAStripSoloON()) << c.kind << ": the flag the sources read";
    EXPECT_EQ(listener->fillAudioBuffers(out, 2, 64, false), 0u) << c.kind << ": an unsoloed source adds nothing";
    c.source->setSoloMode(false);
    EXPECT_FALSE(list->hasAStripSoloON()) << c.kind;
  }

  // A soloed source without a strip does not count, nor does the audio-file list.
  Ref<XAudioGenerator> loose = makeRef<XAudioGenerator>(2);
  loose->setSoloMode(true);
  EXPECT_FALSE(mixer->hasAStripSoloON());
  loose->setSoloMode(false);

  // Removing the only soloed strip clears the flag.
  recorder->audioGenerator()->setSoloMode(true);
  ASSERT_TRUE(mixer->hasAStripSoloON());
  // The strip goes while still soloed. Unless the removal works the flag out anew, the remaining
  // sources would stay silent with no soloed strip left to release.
  mixer->removeStrip(recorder.get());
  EXPECT_FALSE(mixer->hasAStripSoloON());
  EXPECT_FALSE(list->hasAStripSoloON());
}

// The master transport is reached through a static accessor and outlives the fixture, so the test
// hands it back stopped and at position 0. The mixer reads its position from the master: 12345 set
// there comes back here.
TEST_F(MixerModel, PlayAndStopDriveTheMasterTransportWhosePositionTheMixerFollows) {
  Ref<XMasterTransport> master = XMasterTransport::masterTransport();
  mixer->doPlay(1);
  EXPECT_TRUE(mixer->isPlaying());
  EXPECT_TRUE(master->isPlaying());
  master->setCurrentPosition(12345);
  EXPECT_EQ(mixer->currentPosition(), 12345u);
  mixer->doStop(true);
  EXPECT_FALSE(mixer->isPlaying());
  EXPECT_FALSE(master->isPlaying());
  EXPECT_TRUE(mixer->isValidMasterTransport(master.get()));
  EXPECT_FALSE(mixer->isValidMasterTransport(mixer.get()));
  EXPECT_FALSE(mixer->isValidMasterTransport(nullptr));
  master->doGoTo(0);
}

}  // namespace

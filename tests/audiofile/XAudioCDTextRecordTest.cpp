/*
 * Checks a record of CD text and ID3 fields through its setters, its undo state and its keyed
 * archive. The tests set two ways in against each other: setters normalise values and post
 * notifications, while the constructor, copying and undo restore take values as they are. Archive
 * decoding goes through the setters, so it normalises and announces too. A plain snapshot struct
 * compares whole records, and an observer object collects the notifications a record posts while
 * the observer lives.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "core/CXException.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }
// A null reference becomes "<null>", so a missing text and an empty text stay different in the
// comparisons.
std::string U(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string("<null>"); }

// Local time, and tm_year counts from 1900, so a tm_year of 99 gives 1999.
int64_t thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t.tm_year + 1900;
}

// Records the record's announcements and what the genre was at each one.
struct Announcements {
  // The object is kept as a bare address for comparing with the sender; it holds no reference.
  struct Seen {
    std::string name;
    const CfObject* object;
    int64_t genreCode;
  };
  // The callback captures this, so the object must stay at its address until the destructor has
  // removed the observer. The record must outlive it as well, because the callback reads from the
  // record.
  explicit Announcements(const XAudioCDTextRecord* r) : record(r) {
    NotificationCenter::defaultCenter().addObserver(this, "", r, [this](const Notification& n) {
      // The genre code is read while the notification is delivered. That is what tells a post made
      // before the change from one made after it.
      seen.push_back({n.name, n.object.get(), record->cdTextGenreCode()});
    });
  }
  ~Announcements() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  const XAudioCDTextRecord* record;
  std::vector<Seen> seen;
};

// A snapshot of the eleven fields. The defaulted comparison covers the members declared here, so a
// new field in the record goes unchecked until it is added both here and in fieldsOf.
struct Fields {
  std::string title, performer, songWriter, composer, arranger, message, isrc;
  int64_t genreCode;
  std::string album, genre;
  int64_t year;
  bool operator==(const Fields&) const = default;
};

// The values are matched to the members of Fields by position. Two texts swapped here would still
// compile and would put each value under the wrong name.
Fields fieldsOf(const XAudioCDTextRecord& r) {
  return {U(r.cdTextTitle()),
          U(r.cdTextPerformer()),
          U(r.cdTextSongWriter()),
          U(r.cdTextComposer()),
          U(r.cdTextArranger()),
          U(r.cdTextMessage()),
          U(r.cdTextISRCCode()),
          r.cdTextGenreCode(),
          U(r.id3Album()),
          U(r.id3Genre()),
          r.id3Year()};
}

// Built through the constructor because the setters would alter two of these values: code 40 would
// become 1, and the ISRC would become "US-S1Z9900001". Tests use the record to see whether a path
// bypasses the setters.
Ref<XAudioCDTextRecord> sample() {
  // Deliberately not normalised: blanks in the ISRC, a code outside the table.
  return makeRef<XAudioCDTextRecord>(S("Title"), S("Performer"), S("Writer"), S("Composer"), S("Arranger"),
                                     S("Message"), S("US-S1Z 99 00001"), 40, S("Album"), S("Rock"), 1999);
}

}  // namespace

TEST(XAudioCDTextRecord, FreshRecordHasTheInitialValues) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  // Code 1 and the name "Other" belong together, so a new record already has a matching pair. The
  // year starts as the current one, not as zero.
  EXPECT_EQ(fieldsOf(*r), (Fields{"", "", "", "", "", "", "", 1, "", "Other", thisYear()}));
  EXPECT_STREQ(XAudioCDTextRecord::genreName(14), "Jazz");
  EXPECT_STREQ(XAudioCDTextRecord::genreName(28), "WorldMusic");
  // 28 is the last code with a name; the one after it gives null instead of a text.
  EXPECT_EQ(XAudioCDTextRecord::genreName(29), nullptr);
}

TEST(XAudioCDTextRecord, EverySetterAnnouncesBeforeAndAfterTheChange) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  Announcements a(r.get());
  r->setCdTextGenreCode(14);
  ASSERT_EQ(a.seen.size(), 2u);
  EXPECT_EQ(a.seen[0].name, kXAudioCDTextRecordWillChange);
  EXPECT_EQ(a.seen[0].genreCode, 1);  // not yet changed
  EXPECT_EQ(a.seen[1].name, kXAudioCDTextRecordChanged);
  EXPECT_EQ(a.seen[1].genreCode, 14);
  EXPECT_EQ(a.seen[0].object, r.get());
  EXPECT_EQ(a.seen[1].object, r.get());

  // Each setter posts the pair, also when the value does not change.
  a.seen.clear();
  // The title is set twice to the same text on purpose: a setter that skipped equal values would
  // leave the total below two 24ths short of the expected count.
  r->setCdTextTitle(S("x"));
  r->setCdTextTitle(S("x"));
  r->setCdTextPerformer(S("p"));
  r->setCdTextSongWriter(S("s"));
  r->setCdTextComposer(S("c"));
  r->setCdTextArranger(S("a"));
  r->setCdTextMessage(S("m"));
  r->setCdTextISRCCode(S("i"));
  r->setId3Album(S("al"));
  r->setId3Genre(S("Pop"));
  r->setId3Year(2001);
  r->setCdTextTitle(nullptr);
  // Twelve calls, three of them for the title, with two posts each make 24. Setting the genre name
  // also touches the genre code, yet it adds just one pair.
  EXPECT_EQ(a.seen.size(), 24u);
  // The setter keeps a null title as null. It turns into an empty text only when the record is
  // written to a state or an archive.
  EXPECT_EQ(r->cdTextTitle(), nullptr);
}

// Code and name are set from either side. An out-of-range code such as 0, 29 or -5 is stored as 1
// and sets the name to "Other", while an unknown name sets the code to 1 but is itself kept.
TEST(XAudioCDTextRecord, GenreCodeAndNameStayConsistent) {
  struct Case {
    int64_t code;
    int64_t storedCode;
    const char* genre;
  } codes[] = {{0, 1, "Other"}, {29, 1, "Other"}, {-5, 1, "Other"}, {14, 14, "Jazz"}, {28, 28, "WorldMusic"}};
  for (const Case& c : codes) {
    Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
    r->setCdTextGenreCode(c.code);
    EXPECT_EQ(r->cdTextGenreCode(), c.storedCode) << c.code;
    EXPECT_EQ(U(r->id3Genre()), c.genre) << c.code;
  }

  struct NameCase {
    const char* name;
    int64_t code;
  } names[] = {{"Jazz", 14}, {"jazz", 1}, {"Jazz ", 1}, {"Other", 1}, {"RhythmAndBlues", 24}, {"Krautrock", 1}};
  for (const NameCase& c : names) {
    Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
    // A new record already has code 1, so the test first moves it to 5. Otherwise the fallback to
    // 1 for an unknown name could not be told from no change at all.
    r->setCdTextGenreCode(5);
    r->setId3Genre(S(c.name));
    // The lookup is exact: "jazz" in lower case and "Jazz " with a trailing blank both miss the
    // table and give 1, where "Jazz" gives 14.
    EXPECT_EQ(r->cdTextGenreCode(), c.code) << c.name;
    EXPECT_EQ(U(r->id3Genre()), c.name);
  }
}

TEST(XAudioCDTextRecord, EmptyGenreNameChangesNothingAndPostsNothing) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->setCdTextGenreCode(14);
  // Attached after the genre was set to 14, so the pair posted by that call is not counted.
  Announcements a(r.get());
  r->setId3Genre(S(""));
  r->setId3Genre(nullptr);
  EXPECT_TRUE(a.seen.empty());
  EXPECT_EQ(r->cdTextGenreCode(), 14);
  EXPECT_EQ(U(r->id3Genre()), "Jazz");
}

// Spaces go wherever they stand, at the ends or inside. Hyphens stay, and so does the tab in the
// second text, so the removal does not extend to white space in general.
TEST(XAudioCDTextRecord, IsrcLosesItsBlanksOnly) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->setCdTextISRCCode(S(" US-S1Z 99 00001 "));
  EXPECT_EQ(U(r->cdTextISRCCode()), "US-S1Z9900001");
  r->setCdTextISRCCode(S("4 006381\t333931"));
  EXPECT_EQ(U(r->cdTextISRCCode()), "4006381\t333931");
}

TEST(XAudioCDTextRecord, SettersCopyCdTextButKeepId3Texts) {
  // The second argument makes the text mutable, which the test needs to change it behind the
  // record's back.
  Ref<CfString> title = CfString::fromUTF8("T", true);
  Ref<CfString> album = CfString::fromUTF8("A", true);
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->setCdTextTitle(title);
  r->setId3Album(album);
  // Changes the caller's text after it was handed over. The record still answers "T", so the title
  // setter took a copy, whereas the album is the very object that was passed in.
  title->mutableUtf16() = u"changed";
  EXPECT_EQ(U(r->cdTextTitle()), "T");
  EXPECT_EQ(r->id3Album().get(), album.get());
}

TEST(XAudioCDTextRecord, CopyIsAnExactDuplicate) {
  Ref<XAudioCDTextRecord> r = sample();
  Ref<XAudioCDTextRecord> c = r->copy();
  EXPECT_NE(c.get(), r.get());
  EXPECT_EQ(fieldsOf(*c), fieldsOf(*r));
  // Copying through the setters would have given 1 here and an ISRC without blanks.
  EXPECT_EQ(c->cdTextGenreCode(), 40);
  EXPECT_EQ(U(c->cdTextISRCCode()), "US-S1Z 99 00001");
}

TEST(XAudioCDTextRecord, UndoStateRestoresWithoutSettersOrAnnouncements) {
  Ref<XAudioCDTextRecord> r = sample();
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(r->prepareUndoState(*state, nullptr, nullptr));
  // The state holds one sub-dictionary under the class name, with one entry for each of the eleven
  // fields. The name keeps it apart from what other classes put into the same state.
  auto* entry = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioCDTextRecord"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->count(), 11u);
  auto* code = dynamic_cast<CfNumber*>(entry->objectForKey("cdTextGenreCode"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->int64Value(), 40);

  Ref<XAudioCDTextRecord> other = makeRef<XAudioCDTextRecord>();
  // Watches the record that is about to be restored, not the one that was saved.
  Announcements a(other.get());
  ASSERT_TRUE(other->doUndoState(*state, nullptr, nullptr));
  EXPECT_TRUE(a.seen.empty());
  // Genre 40 and the blanks survive: a restore does not normalise.
  EXPECT_EQ(fieldsOf(*other), fieldsOf(*r));

  // The second way to restore: it builds a new record from the state instead of overwriting an
  // existing one, and must arrive at the same fields.
  Ref<XAudioCDTextRecord> restored = XAudioCDTextRecord::initWithUndoState(*state);
  ASSERT_TRUE(restored);
  EXPECT_EQ(fieldsOf(*restored), fieldsOf(*r));

  Ref<CfDictionary> project = CfDictionary::make(true);
  ASSERT_TRUE(r->prepareProjectRestore(*project, nullptr));
  // Project data and undo data have the same layout, so a change to one format shows up here as a
  // difference.
  EXPECT_TRUE(project->isEqual(state.get()));
}

TEST(XAudioCDTextRecord, EmptyTextReferenceIsRecordedAsEmptyText) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->setCdTextTitle(nullptr);
  r->setCdTextMessage(S("kept"));
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(r->prepareUndoState(*state, nullptr, nullptr));
  auto* entry = dynamic_cast<CfDictionary*>(state->objectForKey("XAudioCDTextRecord"));
  ASSERT_NE(entry, nullptr);
  auto* title = dynamic_cast<CfString*>(entry->objectForKey("cdTextTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->toUTF8(), "");

  // Starts from a record with a title, so a restore that skipped the title would leave "Title"
  // behind and fail the check below.
  Ref<XAudioCDTextRecord> other = sample();
  ASSERT_TRUE(other->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(U(other->cdTextTitle()), "");
  EXPECT_EQ(U(other->cdTextMessage()), "kept");
}

TEST(XAudioCDTextRecord, UndoStateWithoutEntryFails) {
  Ref<CfDictionary> state = CfDictionary::make(true);
  // The state is not empty but has an entry for a different class, so the failure comes from the
  // missing key.
  state->setObject("XAudioFile", CfDictionary::make(true));
  EXPECT_FALSE(XAudioCDTextRecord::initWithUndoState(*state));

  Ref<XAudioCDTextRecord> r = sample();
  Ref<XError> error;
  SystemLogCapture log;
  // The log line expected below names doUndoState although projectRestore was called: both kinds
  // of restore report failure in the same way.
  EXPECT_FALSE(r->projectRestore(*state, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(error->localizedDescription(), "ERROR: XAudioCDTextRecord Unable to restore Undo Data");
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0], "[XAudioCDTextRecord doUndoState] failed - err:'iErr' - 1766158962");
  // A failed restore leaves the record as it was, including its values that are not normalised.
  EXPECT_EQ(fieldsOf(*r), fieldsOf(*sample()));

  // A value of the wrong kind is invalid data too.
  Ref<CfDictionary> bad = CfDictionary::make(true);
  Ref<CfDictionary> entry = CfDictionary::make(true);
  // A number under a key that should hold a text. The restore refuses it instead of converting 3
  // to "3".
  entry->setObject("cdTextTitle", CfNumber::fromInt64(3));
  bad->setObject("XAudioCDTextRecord", entry);
  EXPECT_FALSE(r->doUndoState(*bad, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);
}

class XAudioCDTextRecordCoding : public ::testing::Test {
protected:
  // The unarchiver finds classes by their archived name, so the class has to be registered before
  // anything is decoded.
  void SetUp() override { XAudioCDTextRecord::registerArchiveClass(); }

  // Uses EXPECT because ASSERT needs a function that returns void. After a failure it may return a
  // null reference, so callers assert the result before they read fields.
  static Ref<XAudioCDTextRecord> roundTrip(const Ref<XAudioCDTextRecord>& r) {
    std::string error;
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(r, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    CfRef o = KeyedUnarchiver::unarchive(bytes, {"XAudioCDTextRecord"}, &error);
    EXPECT_TRUE(o) << error;
    return refCast<XAudioCDTextRecord>(o);
  }
};

TEST_F(XAudioCDTextRecordCoding, RoundTripGoesThroughTheSetters) {
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>(S("Title"), S("Perf"), S("W"), S("C"), S("A"), S("M"),
                                                          S("US S1Z 99"), 5, S("Album"), S("Rock"), 1999);
  Ref<XAudioCDTextRecord> d = roundTrip(r);
  ASSERT_TRUE(d);
  // "id3Genre" is decoded after the code, so the name decides: Rock is 23.
  EXPECT_EQ(fieldsOf(*d), (Fields{"Title", "Perf", "W", "C", "A", "M", "USS1Z99", 23, "Album", "Rock", 1999}));

  // Here code 14 and its name "Jazz" already agree and the ISRC has no blanks, so normalising
  // changes nothing and the round trip is exact.
  Ref<XAudioCDTextRecord> plain = makeRef<XAudioCDTextRecord>();
  plain->setCdTextGenreCode(14);
  plain->setId3Year(2020);
  d = roundTrip(plain);
  ASSERT_TRUE(d);
  EXPECT_EQ(fieldsOf(*d), fieldsOf(*plain));
}

TEST_F(XAudioCDTextRecordCoding, DecodingAnnouncesOncePerKey) {
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(sample(), &error);
  int changed = 0;
  // Observes without naming a sender, because the decoded record does not exist yet. The address
  // of the counter serves as the observer's key for the removal afterwards.
  NotificationCenter::defaultCenter().addObserver(&changed, kXAudioCDTextRecordChanged, nullptr,
                                                  [&](const Notification&) { ++changed; });
  CfRef o = KeyedUnarchiver::unarchive(bytes, {"XAudioCDTextRecord"}, &error);
  NotificationCenter::defaultCenter().removeObserversOf(&changed);
  ASSERT_TRUE(o) << error;
  // One change for each of the eleven keys, counting the genre code and the genre name separately
  // although each also affects the other.
  EXPECT_EQ(changed, 11);
}

TEST_F(XAudioCDTextRecordCoding, ArchiveHoldsEveryKeyWithItsKindForAPeer) {
  Ref<XAudioCDTextRecord> r = sample();
  r->setCdTextTitle(nullptr);  // written as the empty text, not left out
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(r, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  brevtest::TempDir dir;
  std::string path = dir.file("record.archive");
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before Python opens the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // Python's plistlib resolves the archive's references and prints key=kind:value.
  std::string script = dir.file("read.py");
  std::ofstream(script) << R"(import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
root = objs[a['$top']['root'].data]
print('class=' + objs[root['$class'].data]['$classname'])
for k in ['cdTextTitle', 'cdTextPerformer', 'cdTextSongWriter', 'cdTextComposer', 'cdTextArranger',
          'cdTextMessage', 'cdTextISRCCode', 'cdTextGenreCode', 'id3Album', 'id3Genre', 'id3Year']:
    v = root[k]
    if isinstance(v, plistlib.UID): v = objs[v.data]
    print('%s=%s:%s' % (k, type(v).__name__, v))
)";
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("python3 " + script + " " + path, &out), 0) << out;
  // Encoding writes the stored values as they are: code 40 and the blanks in the ISRC are still
  // there. Normalising belongs to decoding, so another reader of the archive sees the raw values.
  EXPECT_EQ(out,
            "class=XAudioCDTextRecord\n"
            "cdTextTitle=str:\n"
            "cdTextPerformer=str:Performer\n"
            "cdTextSongWriter=str:Writer\n"
            "cdTextComposer=str:Composer\n"
            "cdTextArranger=str:Arranger\n"
            "cdTextMessage=str:Message\n"
            "cdTextISRCCode=str:US-S1Z 99 00001\n"
            "cdTextGenreCode=int:40\n"
            "id3Album=str:Album\n"
            "id3Genre=str:Rock\n"
            "id3Year=int:1999\n");
}

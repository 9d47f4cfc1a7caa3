// The import against hostile and damaged sets, as one table: each row
// breaks one thing of a good exported set and expects the reader's status
// and text (or a clean import), never a crash and nothing opened outside the
// folder. And the tracks read from descriptor lists, including the lists
// that cannot be read, which give no track at all.

#include <unistd.h>

#include <functional>

#include "DDPImageSetSupport.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

// Opening with both in and out keeps the existing file; out alone would truncate it. The bytes
// overwrite in place, so a patch inside the file leaves its size and the records around it as they
// were, and a row damages just the field it names.
void patch(const fs::path& file, size_t at, const std::string& bytes) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(at));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

void truncateTo(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the reader opens it.
void append(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// Map records: the PQ record, the CD-Text record, the main record.
constexpr size_t kMainRecord = 2 * 128;
// Byte offsets inside one 128-byte map record, from summing the widths of the fields before them.
// DSS follows MPV 4, DST 2, DSP 8 and DSL 8, which makes 22. DSI is 17 bytes wide and must be
// patched with exactly that many, or the old name shows through behind the new one.
constexpr size_t kDSS = 22, kDSI = 74;
// PQ records: the disc's, then track 1 index 0 and index 1.
constexpr size_t kTrack1Start = 2 * 64;
// Offsets inside one 64-byte PQ record: SPV 4, TRK 2, IDX 2, HRS 2 and MIN 2 put SEC at 12. The
// seconds of track 1's start are therefore at byte 128 + 12 = 140 of the file.
constexpr size_t kSEC = 12, kFRM = 14;

// Pads with blanks or cuts, so the result is exactly the given width. An empty text gives a wholly
// blank field.
std::string field(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

}  // namespace

// The good set is exported once and copied afresh for each row, because a row changes its copy on
// disk. A row with code 0 must import with three tracks; the others must give no image, no tracks,
// and exactly the listed code and text.
TEST_F(DDPImageSet, HostileAndDamagedSetsGiveTheirStatusNeverACrash) {
  const fs::path pristine = folder("pristine");
  ASSERT_TRUE(exportSet(pristine, render("disc.raw")));
  // These are good copies, so a reader that followed a name or link out of the set would find
  // valid data and succeed. The rows that lead here can fail only because of where the file lies.
  // The path ../o/IMAGE.DAT takes 14 characters and so fits the 17 bytes of a DSI.
  const fs::path outside = folder("o");
  fs::copy_file(pristine / "IMAGE.DAT", outside / "IMAGE.DAT");
  fs::copy_file(pristine / "DDPID", outside / "DDPID");
  fs::copy_file(pristine / "PQDESCR", outside / "PQDESCR");

  const OSStatus ok = 0;
  const char* idMissing = "ERROR: DDPID file not found into the DDP source folder";
  const char* idBad = "ERROR: the DDPID file is not valid";
  const char* mapMissing = "ERROR: DDPMS file not found into the DDP source folder";
  const char* mapBad = "ERROR: the DDPMS file is not valid";
  // The PQ texts name SUBCODES.DAT even when the map calls the stream PQDESCR. The comparison is
  // exact, so these strings have to change together with the reader's.
  const char* pqMissing = "ERROR: SUBCODES.DAT file not found into the DDP source folder";
  const char* pqBad = "ERROR: the SUBCODES.DAT file is not valid";
  const char* imageMissing = "ERROR: audio data file not found into the DDP source folder";
  const char* imageBad = "ERROR: the audio data file is not valid";
  // A row with code 0 leaves its text unused, and the other rows leave discTitle unused.
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> breakIt;
    OSStatus code;
    const char* text;
    // Rows that give no title expect the exported one. The row that loses its CD-Text overrides
    // this with an empty title.
    std::string discTitle = "Album Title";
  };
  // Codes ending in ? mean that the file is absent, those ending in i that it is there but
  // unusable or not allowed. Trailing bytes short of a whole map record are ignored (44 blanks
  // pass), while a whole foreign record fails the file. The last row cuts the image to 4 * 44100 *
  // 12 = 2116800 bytes, which is 12 seconds and still whole frames, so its length against the
  // track starts is what fails.
  const Row rows[] = {
      {"the set as written", [](const fs::path&) {}, ok, ""},
      {"no DDPID", [](const fs::path& s) { fs::remove(s / "DDPID"); }, FourCharCode("DDP?"), idMissing},
      {"DDPID of another version", [](const fs::path& s) { patch(s / "DDPID", 7, "1"); }, FourCharCode("DDPi"), idBad},
      {"DDPID of another medium", [](const fs::path& s) { patch(s / "DDPID", 87, "DV"); }, FourCharCode("DDPi"), idBad},
      {"DDPID empty", [](const fs::path& s) { truncateTo(s / "DDPID", 0); }, ok, ""},
      {"DDPID oversized", [](const fs::path& s) { append(s / "DDPID", std::string(300, 'x')); }, ok, ""},
      {"DDPID a link leading out",
       [&outside](const fs::path& s) {
         fs::remove(s / "DDPID");
         fs::create_symlink(outside / "DDPID", s / "DDPID");
       },
       FourCharCode("DDPi"), idBad},
      {"no DDPMS", [](const fs::path& s) { fs::remove(s / "DDPMS"); }, FourCharCode("DDs?"), mapMissing},
      {"DDPMS truncated to 127 bytes", [](const fs::path& s) { truncateTo(s / "DDPMS", 127); }, FourCharCode("DDsi"),
       mapBad},
      {"DDPMS with a partial tail", [](const fs::path& s) { append(s / "DDPMS", std::string(44, ' ')); }, ok, ""},
      {"DDPMS ending in a foreign record", [](const fs::path& s) { append(s / "DDPMS", std::string(128, 'X')); },
       FourCharCode("DDsi"), mapBad},
      {"DDPMS a folder",
       [](const fs::path& s) {
         // The name still exists but cannot be read as a file, so the invalid code is expected and
         // not the missing one.
         fs::remove(s / "DDPMS");
         fs::create_directory(s / "DDPMS");
       },
       FourCharCode("DDsi"), mapBad},
      {"no PQ file at all", [](const fs::path& s) { fs::remove(s / "PQDESCR"); }, FourCharCode("DDc?"), pqMissing},
      {"PQ file only under its other name", [](const fs::path& s) { fs::rename(s / "PQDESCR", s / "SUBCODES.DAT"); },
       ok, ""},
      {"map without a PQ record: the stream's other name",
       [](const fs::path& s) {
         // The map must be read completely before the next statement truncates the same file.
         // Dropping the first 128 bytes removes the PQ record and moves the main record from byte
         // 256 to 128, so the import also shows that records are found by content and not by
         // position.
         const std::string map = fileText((s / "DDPMS").string());
         std::ofstream(s / "DDPMS", std::ios::binary | std::ios::trunc) << map.substr(128);
         fs::rename(s / "PQDESCR", s / "SUBCODES.DAT");
       },
       ok, ""},
      {"PQ file truncated to 63 bytes", [](const fs::path& s) { truncateTo(s / "PQDESCR", 63); }, FourCharCode("DDci"),
       pqBad},
      {"PQ file ending in a foreign record", [](const fs::path& s) { append(s / "PQDESCR", std::string(64, 'X')); },
       FourCharCode("DDci"), pqBad},
      {"PQ descriptor with SEC 75", [](const fs::path& s) { patch(s / "PQDESCR", kTrack1Start + kSEC, "75"); },
       FourCharCode("DDci"), pqBad},
      {"PQ descriptor with SEC 60", [](const fs::path& s) { patch(s / "PQDESCR", kTrack1Start + kSEC, "60"); },
       FourCharCode("DDci"), pqBad},
      {"PQ descriptor with FRM 75", [](const fs::path& s) { patch(s / "PQDESCR", kTrack1Start + kFRM, "75"); },
       FourCharCode("DDci"), pqBad},
      {"PQ descriptor with a negative second",
       [](const fs::path& s) { patch(s / "PQDESCR", kTrack1Start + kSEC, "-1"); }, FourCharCode("DDci"), pqBad},
      {"PQ file named outside the folder",
       [](const fs::path& s) {
         // With the inner file gone, the one PQ stream the map leads to lies outside. The PQ
         // record is the first of the map, so its DSI is at kDSI with no record offset added.
         fs::remove(s / "PQDESCR");
         patch(s / "DDPMS", kDSI, field("../o/PQDESCR", 17));
       },
       FourCharCode("DDci"), pqBad},
      {"no image", [](const fs::path& s) { fs::remove(s / "IMAGE.DAT"); }, FourCharCode("DDa?"), imageMissing},
      {"blank DSI", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSI, field("", 17)); },
       FourCharCode("DDai"), imageBad},
      {"no main record", [](const fs::path& s) { truncateTo(s / "DDPMS", kMainRecord); }, FourCharCode("DDai"),
       imageBad},
      {"DSI ..", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSI, field("..", 17)); },
       FourCharCode("DDai"), imageBad},
      {"DSI .", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSI, field(".", 17)); }, FourCharCode("DDai"),
       imageBad},
      {"DSI a path", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSI, field("../o/IMAGE.DAT", 17)); },
       FourCharCode("DDai"), imageBad},
      {"DSI a link leading out",
       [&outside](const fs::path& s) {
         fs::remove(s / "IMAGE.DAT");
         fs::create_symlink(outside / "IMAGE.DAT", s / "IMAGE.DAT");
       },
       FourCharCode("DDai"), imageBad},
      {"DSI a device",
       [](const fs::path& s) {
         // The device gives zeros without end, so a reader that tried to read it through or to
         // measure it by reading would hang the test.
         fs::remove(s / "IMAGE.DAT");
         fs::create_symlink("/dev/zero", s / "IMAGE.DAT");
       },
       FourCharCode("DDai"), imageBad},
      {"DSI a link to a file of the folder",
       [](const fs::path& s) {
         // The link target is relative and resolves against the folder that holds the link, so it
         // stays inside the set. Links as such are accepted; leaving the folder is what gets one
         // refused.
         fs::rename(s / "IMAGE.DAT", s / "DISC.RAW");
         fs::create_symlink("DISC.RAW", s / "IMAGE.DAT");
       },
       ok, ""},
      {"CD-Text a link leading out: read without it",
       [&outside](const fs::path& s) {
         // The copy has to come before the removal, since the set's file is its source. CD-Text is
         // optional: the import still gives its three tracks, with an empty disc title.
         fs::copy_file(s / "CDTEXT.BIN", outside / "CDTEXT.BIN");
         fs::remove(s / "CDTEXT.BIN");
         fs::create_symlink(outside / "CDTEXT.BIN", s / "CDTEXT.BIN");
       },
       ok, "", ""},
      {"DSS -0000001", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSS, "-0000001"); },
       FourCharCode("DDai"), imageBad},
      {"DSS 99999999", [](const fs::path& s) { patch(s / "DDPMS", kMainRecord + kDSS, "99999999"); },
       FourCharCode("DDai"), imageBad},
      {"image not whole frames", [](const fs::path& s) { append(s / "IMAGE.DAT", "xy"); }, FourCharCode("DDai"),
       imageBad},
      {"image ending before the last track start",
       [](const fs::path& s) { truncateTo(s / "IMAGE.DAT", 4 * 44100 * 12); }, FourCharCode("DDai"), imageBad},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path set = dir.path() / "set";
    // Removing the tree deletes links themselves and not what they point to, so the files outside
    // survive for later rows.
    fs::remove_all(set);
    fs::copy(pristine, set);
    row.breakIt(set);
    // A new reader and new outputs for each row keep the records and tracks of one import from
    // showing up in the next.
    auto reader = makeRef<XDDP_DDPFileManager>();
    auto discRecord = makeRef<XAudioCDTextRecord>();
    std::vector<Ref<XAudioCDTrack>> tracks;
    uint64_t offset = 0, length = 0;
    Ref<XError> error;
    Ref<CfURL> image =
        reader->importDDPFiles(url(set, true).get(), discRecord.get(), &tracks, &offset, &length, &error);
    if (row.code == ok) {
      // A failed assertion here ends the whole test, so the rows after it are not run.
      ASSERT_TRUE(image) << (error ? error->localizedDescription() : "");
      // The returned path is compared with the resolved folder, which also holds if the temporary
      // folder is itself reached through a link.
      EXPECT_EQ(fs::path(image->path()).parent_path(), fs::canonical(set));
      EXPECT_EQ(tracks.size(), 3u);
      EXPECT_EQ(U(discRecord->cdTextTitle()), row.discTitle);
      continue;
    }
    EXPECT_FALSE(image);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), row.code);
    EXPECT_EQ(error->localizedDescription(), row.text);
    // A late failure, such as a bad image after a readable PQ file, must not leave a partly filled
    // track list with the caller.
    EXPECT_TRUE(tracks.empty());
  }
}

namespace {

// The cases fill this by position: lead-out flag, track, index, then minutes, seconds and frames.
// A null isrc means that the descriptor carries none.
struct Descriptor {
  bool leadOut;
  uint32_t track, index, mm, ss, ff;
  bool copy;
  const char* isrc;
};

// The temporary string made from isrc lives until the call has returned, so the raw pointer is
// valid throughout it. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
Ref<XDDP_PQDescriptorRecord> descriptor(XDDP_DDPFileManager& m, const Descriptor& d) {
  auto r = makeRef<XDDP_PQDescriptorRecord>();
  EXPECT_EQ(m.initPQDescriptorRecord(r->pqDescriptorRecord(), d.leadOut, d.track, d.index, d.mm, d.ss, d.ff, d.copy,
                                     d.isrc ? S(d.isrc).get() : nullptr, nullptr),
            0);
  return r;
}

// Start and pause are counted in samples at 44100 per second, so 88200 is two seconds.
struct Expected {
  uint64_t start, pause;
  bool copy;
  std::string isrc;
};

}  // namespace

// Descriptors go straight into the manager's list, with no files involved, which allows lists that
// an export would not produce. A failing case expects an empty track vector even if earlier tracks
// were readable.
TEST_F(DDPImageSet, TracksFromDescriptorListsAllOrNone) {
  const char* A = "DEA120000001";
  const char* B = "DEA120000002";
  const Descriptor leadOut{true, 0, 1, 10, 0, 0, false, nullptr};
  struct Case {
    const char* what;
    std::vector<Descriptor> list;
    OSStatus status;
    std::vector<Expected> tracks;
  };
  // All times are shifted so that the first start falls at two seconds. With the first start at 0,
  // the second at 6 s becomes 88200 + 6 * 44100 = 352800, and its pause from 5 s to 6 s stays
  // 44100. With the first start at 4 s, a start at 9 s becomes 7 * 44100 = 308700. Lead-outs may
  // be absent, and lead-outs alone give success with no tracks.
  const Case cases[] = {
      {"pause then start",
       {{false, 1, 0, 0, 0, 0, false, nullptr}, {false, 1, 1, 0, 2, 0, true, A}, leadOut, leadOut},
       0,
       {{88200, 88200, true, A}}},
      {"start only", {{false, 1, 1, 0, 2, 0, false, A}, leadOut}, 0, {{88200, 0, false, A}}},
      {"first start at 0 moves the disc two seconds later",
       {{false, 1, 1, 0, 0, 0, false, nullptr},
        {false, 2, 0, 0, 5, 0, false, nullptr},
        {false, 2, 1, 0, 6, 0, false, nullptr}},
       0,
       {{88200, 0, false, ""}, {88200 + 6 * 44100, 44100, false, ""}}},
      {"first start at 4 s moves the disc two seconds earlier",
       {{false, 1, 1, 0, 4, 0, false, nullptr}, {false, 2, 1, 0, 9, 0, false, nullptr}},
       0,
       {{88200, 0, false, ""}, {7 * 44100, 0, false, ""}}},
      {"blank start ISRC takes the pause's",
       {{false, 1, 0, 0, 0, 0, false, B}, {false, 1, 1, 0, 2, 0, false, nullptr}},
       0,
       {{88200, 88200, false, B}}},
      {"start ISRC wins",
       {{false, 1, 0, 0, 0, 0, false, B}, {false, 1, 1, 0, 2, 0, false, A}},
       0,
       {{88200, 88200, false, A}}},
      {"lead-outs only", {leadOut, leadOut}, 0, {}},
      {"second track begins with index 2",
       {{false, 1, 1, 0, 2, 0, false, nullptr}, {false, 2, 2, 0, 9, 0, false, nullptr}},
       kCXErrAsrt,
       {}},
      {"a track number without descriptors",
       {{false, 1, 1, 0, 2, 0, false, nullptr}, {false, 3, 1, 0, 9, 0, false, nullptr}},
       kCXErrAsrt,
       {}},
      {"a pause without its start",
       {{false, 1, 1, 0, 2, 0, false, nullptr},
        {false, 2, 0, 0, 8, 0, false, nullptr},
        {false, 3, 1, 0, 9, 0, false, nullptr}},
       kCXErrAsrt,
       {}},
      {"third track unreadable, the first two are not handed out either",
       {{false, 1, 1, 0, 2, 0, false, nullptr},
        {false, 2, 1, 0, 8, 0, false, nullptr},
        {false, 3, 0, 0, 9, 0, false, nullptr}},
       kCXErrAsrt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = makeRef<XDDP_DDPFileManager>();
    for (const Descriptor& d : c.list) m->mPQ_DESCR().push_back(descriptor(*m, d));
    std::vector<Ref<XAudioCDTrack>> tracks;
    EXPECT_EQ(m->cdTracksInfo(&tracks), c.status);
    // The loop below indexes both lists with one counter, so differing sizes must stop the test
    // here.
    ASSERT_EQ(tracks.size(), c.tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      EXPECT_EQ(tracks[i]->cdTrackStart(), c.tracks[i].start) << i;
      EXPECT_EQ(tracks[i]->cdTrackPreGap(), c.tracks[i].pause) << i;
      EXPECT_EQ(tracks[i]->copyProtection(), c.tracks[i].copy) << i;
      EXPECT_EQ(U(tracks[i]->audioCDTextRecord()->cdTextISRCCode()), c.tracks[i].isrc) << i;
    }
  }
}

// The lookups are checked on an empty map first, then on one with a single main record, and last
// through a real import.
TEST_F(DDPImageSet, MapLookupsAndTheImageOffset) {
  auto m = makeRef<XDDP_DDPFileManager>();
  DDPMSRecord r;
  // An empty map is reported by a status of its own, while the name lookup below answers with an
  // empty string. A null result pointer is refused with a different status.
  EXPECT_EQ(m->mainDDPMSRecord(&r), 2404);
  EXPECT_EQ(m->mainDDPMSRecord(nullptr), kCXErrNilP);
  EXPECT_EQ(m->audioFileName(), "");
  auto main = makeRef<XDDP_DDPMSRecord>();
  ASSERT_EQ(m->initDDPMSMainRecord(main->ddpmsRecord(), 0, 1000, 150, S("NINECHARS").get(), 0), 0);
  // DSS holds eight ASCII digits without a terminator. Copying exactly 8 bytes keeps the literal's
  // closing zero out of the SUB field that follows.
  std::memcpy(main->ddpmsRecord()->DSS, "00000150", 8);
  m->mDDPMS().push_back(main);
  EXPECT_EQ(m->audioFileName(), "NINECHARS");
  EXPECT_EQ(m->dataStreamStart(), 150u);
  EXPECT_EQ(m->dataStreamPause(), 150u);
  EXPECT_EQ(m->subCodesFileName(), "");

  // A set whose image starts at sector 150 of the disc.
  const fs::path set = folder("offset");
  ASSERT_TRUE(exportSet(set, render("disc.raw")));
  patch(set / "DDPMS", kMainRecord + kDSS, "00000150");
  uint64_t offset = 0;
  // The track list, disc record, length and error are all passed as null, so a caller may ask for
  // the offset alone.
  ASSERT_TRUE(makeRef<XDDP_DDPFileManager>()->importDDPFiles(url(set, true).get(), nullptr, nullptr, &offset, nullptr,
                                                             nullptr));
  // One sector holds 588 samples per channel, so 150 * 588 = 88200.
  EXPECT_EQ(offset, 88200u);
}

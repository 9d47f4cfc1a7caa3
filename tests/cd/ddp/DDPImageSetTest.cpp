// DDP image sets exported from a sox-made disc and read back by peers
// (md5sum, cmp, sox, cdrskin and a reader written from the byte tables),
// imported into the disc record and tracks, exported again unchanged; and
// failed exports, each of which leaves the old set and the data file as
// they were.

#include <sys/mount.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "BurnPeer.h"
#include "DDPImageSetSupport.h"
#include "cd/ddp/XDDP_ChecksumLists.h"
#include "platform/foundation/SafeFileReplace.h"
#include "support/FileStepFaults.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

// Counts in CD sectors of 588 frames and writes them as minutes, seconds and sectors, 75 sectors
// to the second and 4500 to the minute. Frames short of a whole sector are cut off: track 2 starts
// at 442234, which is sector 752 and so 00:10:02, and the disc's 882017 frames end at sector 1500,
// 00:20:00.
std::string msf(uint64_t frames) {
  const uint64_t sector = frames / 588;
  char b[16];
  std::snprintf(b, sizeof b, "%02u:%02u:%02u", unsigned(sector / 4500), unsigned(sector / 75 % 60),
                unsigned(sector % 75));
  return b;
}

// md5sum prints the 32 hex digits first, then the name, so the cut keeps the digest alone. When
// the command fails the test is marked failed but runs on, with whatever short text came back.
std::string md5Of(const fs::path& file) {
  std::string out;
  EXPECT_EQ(RunCommand("md5sum -b '" + file.string() + "'", &out), 0);
  return out.substr(0, 32);
}

// Looks at the folder's direct entries only. The search from position 0 can match nowhere but at
// the start of the name, so a file that merely contains the prefix further on does not count.
bool hasStagingFolder(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".brev-ddp-", 0) == 0) return true;
  return false;
}

// A tmpfs of its own, for a destination that fills up or turns read-only.
class Tmpfs {
public:
  // Mounting needs privileges a test run may lack, so a failure is kept in mounted_ for the test
  // to skip on instead of being raised here.
  Tmpfs(const fs::path& at, const char* size) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~Tmpfs() {
    // The lazy unmount takes the mount out of the tree even while something in it is still open.
    // It has to happen before the surrounding temporary folder is deleted, which holds because the
    // tests declare the TempDir, or own it through the fixture, before the Tmpfs.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Remounting changes the flags of the mount already there, so the files written to it stay and
  // can still be read and compared.
  bool makeReadOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  // Takes every free block.
  void fill() {
    // The file lies in the root of the mount, beside the set's folder and not in it, so snapshots
    // of the set do not see it. It is left there, as deleting it would give the blocks back.
    std::ofstream out(at_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Flushing after each block brings the write error out at once; without it the stream could
    // hold the data in its buffer and the loop would end later than the disk filled up.
    while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {}
  }

private:
  fs::path at_;
  bool mounted_ = false;
};

}  // namespace

TEST_F(DDPImageSet, ExportedSetIsReadByThePeersAsTheDiscWasGiven) {
  const std::string data = render("disc.raw");
  const std::string reference = dir.file("reference.raw");
  // The copy has to be made before the export, which takes the rendered file away; the cmp below
  // needs the original bytes.
  fs::copy_file(data, reference);
  const fs::path set = folder("set");
  Ref<XError> error;
  ASSERT_TRUE(exportSet(set, data, &error)) << (error ? error->localizedDescription() : "");
  EXPECT_FALSE(error);
  EXPECT_FALSE(fs::exists(data)) << "the rendered file is moved, not copied";
  EXPECT_FALSE(hasStagingFolder(set));

  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
  out.clear();
  EXPECT_EQ(RunCommand("cmp '" + reference + "' '" + (set / "IMAGE.DAT").string() + "'", &out), 0) << out;
  out.clear();
  // sox reads the image as the disc's samples: the same count, the same first seconds.
  EXPECT_EQ(RunCommand("sox -t raw -r 44100 -e signed-integer -b 16 -c 2 -L '" + (set / "IMAGE.DAT").string() +
                           "' -n stat 2>&1 | grep 'Samples read'",
                       &out),
            0);
  // sox counts the samples of both channels, so 882017 stereo frames read as 1764034. A header or
  // a cut at a sector boundary would change the number.
  EXPECT_NE(out.find(std::to_string(2 * kDiscFrames)), std::string::npos) << out;

  // The reader of the byte tables.
  out.clear();
  ASSERT_EQ(RunCommand("/usr/bin/python3 '" BREV_DDP_TEST_DIR "/ddp_set_reader.py' '" + set.string() + "'", &out), 0)
      << out;
  const auto& p = threeTrackPlan();
  // The length of the CD-Text is taken from the file itself: the map entry must agree with what
  // lies in the folder, whatever that length is.
  const std::string cdTextSize = std::to_string(fs::file_size(set / "CDTEXT.BIN"));
  std::ostringstream want;
  // The expected text follows the plan by sectors. The 8 * 64 is one 64-byte packet for each of
  // the eight PQ lines: the lead-in, two each for tracks 1 and 2, one for track 3, which has no
  // pause and so no index 00, and the lead-out twice. The image counts 882017 / 588 = 1500
  // sectors, its last 17 frames left out, and the first pause 88237 / 588 = 150. Only track 2 is
  // copy-protected, hence its different CB1.
  want << "ID DDP 2.00 UPC=" << kDiscUPC << " TYPE=CD\n"
       << "MAP S0 SUB=PQ DESCR DSL=" << 8 * 64 << " DSS=- PRE2=- TRK= SIZ=017 DSI=PQDESCR OFS=000000000\n"
       << "MAP S0 SUB=CDTEXT DSL=" << cdTextSize << " DSS=- PRE2=- TRK=00 SIZ=017 DSI=CDTEXT.BIN OFS=000000000\n"
       << "MAP D0 SUB= DSL=" << kDiscFrames / 588 << " DSS=- PRE2=" << p[0].pregap / 588
       << " TRK= SIZ=017 DSI=IMAGE.DAT OFS=000000000\n"
       << "PQ 00 00 00:00:00 CB1=01 ISRC= UPC=" << kDiscUPC << "\n"
       << "PQ 01 00 " << msf(0) << " CB1=01 ISRC=" << p[0].isrc << " UPC=\n"
       << "PQ 01 01 " << msf(p[0].start) << " CB1=01 ISRC=" << p[0].isrc << " UPC=\n"
       << "PQ 02 00 " << msf(p[1].start - p[1].pregap) << " CB1=0S ISRC=" << p[1].isrc << " UPC=\n"
       << "PQ 02 01 " << msf(p[1].start) << " CB1=0S ISRC=" << p[1].isrc << " UPC=\n"
       << "PQ 03 01 " << msf(p[2].start) << " CB1=01 ISRC=" << p[2].isrc << " UPC=\n"
       << "PQ AA 01 " << msf(kDiscFrames) << " CB1=01 ISRC= UPC=\n"
       << "PQ AA 01 " << msf(kDiscFrames) << " CB1=01 ISRC= UPC=\n";
  // The whole output is compared as one string, so these names must stand in the order in which
  // the checksum text lists them.
  for (const char* name : {"IMAGE.DAT", "DDPID", "DDPMS", "CDTEXT.BIN", "PQDESCR"})
    want << "TXT " << name << "=" << md5Of(set / name) << "\n";
  EXPECT_EQ(out, want.str());

  // The skip leaves the test at this point. All the checks above have run by then, and only the
  // cross-check of the CD-Text falls away.
  if (RunCommand("command -v cdrskin >/dev/null") != 0) GTEST_SKIP() << "cdrskin is not installed";
  out.clear();
  ASSERT_EQ(RunCommand("cdrskin textfile_to_v07t='" + (set / "CDTEXT.BIN").string() + "' 2>/dev/null", &out), 0);
  const auto sheet = sheetEntries(out);
  // A sample that touches the disc and each of the three tracks. The UPC comes from the disc
  // record's ISRC field, where disc() puts it.
  const std::pair<std::string, std::string> entries[] = {
      {"Album Title", "Album Title"},
      {"Artist Name", "Album Artist"},
      {"Songwriter", "Album Writer"},
      {"Composer", "Album Composer"},
      {"Arranger", "Album Arranger"},
      {"Album Message", "Album Message"},
      {"UPC / EAN", kDiscUPC},
      {"Last Track Number", "3"},
      {"Track 01 Title", "Track 1 Title"},
      {"Track 02 Artist", "Track 2 Artist"},
      {"Track 03 Message", "Track 3 Message"},
      {"ISRC 02", "DEA123000002"},
  };
  for (const auto& [key, value] : entries) {
    auto it = sheet.find(key);
    EXPECT_EQ(it == sheet.end() ? "<none>" : it->second, value) << key;
  }
}

TEST_F(DDPImageSet, ImportGivesTheDiscBackAndASecondExportIsTheSame) {
  const fs::path first = folder("first"), second = folder("second");
  ASSERT_TRUE(exportSet(first, render("disc.raw")));
  // Taken now because the second export below is given this set's own IMAGE.DAT as its data file,
  // and an export moves its data file away.
  const auto written = snapshot(first);

  auto reader = makeRef<XDDP_DDPFileManager>();
  auto discRecord = makeRef<XAudioCDTextRecord>();
  std::vector<Ref<XAudioCDTrack>> imported;
  // The offset starts at 1 so that the 0 expected below can only come from the import having
  // written it.
  uint64_t offset = 1, length = 0;
  Ref<XError> error;
  Ref<CfURL> image =
      reader->importDDPFiles(url(first, true).get(), discRecord.get(), &imported, &offset, &length, &error);
  ASSERT_TRUE(image) << (error ? error->localizedDescription() : "");
  EXPECT_EQ(image->path(), fs::canonical(first / "IMAGE.DAT").string());
  EXPECT_EQ(offset, 0u);
  const auto& p = threeTrackPlan();
  // The length reported is the start of the last track cut to a whole sector, 705901 down to
  // 705600, and not the 882017 frames of the image.
  EXPECT_EQ(length, p[2].start / 588 * 588);
  EXPECT_EQ(U(discRecord->cdTextISRCCode()), kDiscUPC);
  EXPECT_EQ(U(discRecord->cdTextTitle()), "Album Title");
  EXPECT_EQ(U(discRecord->cdTextMessage()), "Album Message");
  // textRecord() sets no ID3 album, so this value is one the import fills in from the disc's
  // title; the tracks below are expected to carry it too.
  EXPECT_EQ(U(discRecord->id3Album()), "Album Title");
  EXPECT_EQ(discRecord->cdTextGenreCode(), 5);

  ASSERT_EQ(imported.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const XAudioCDTrack& t = *imported[i];
    const uint64_t start = p[i].start / 588 * 588;
    // Both ends of the pause are cut to sectors before they are subtracted. For track 2 the start
    // 442234 becomes 442176 and the pause start 376077 becomes 375732, which gives a pregap of
    // 66444; cutting the planned 66157 directly would give 65856 and fail.
    const uint64_t pauseStart = p[i].pregap ? (p[i].start - p[i].pregap) / 588 * 588 : start;
    EXPECT_EQ(t.cdTrackStart(), start);
    EXPECT_EQ(t.cdTrackPreGap(), start - pauseStart);
    EXPECT_EQ(t.copyProtection(), p[i].copy);
    EXPECT_TRUE(t.cdTrackPauseLocked());
    EXPECT_EQ(U(t.audioCDTextRecord()->cdTextISRCCode()), p[i].isrc);
    EXPECT_EQ(U(t.audioCDTextRecord()->cdTextTitle()), "Track " + std::to_string(i + 1) + " Title");
    EXPECT_EQ(U(t.audioCDTextRecord()->cdTextComposer()), "Track " + std::to_string(i + 1) + " Composer");
    EXPECT_EQ(U(t.audioCDTextRecord()->id3Album()), "Album Title");
  }

  // The imported disc exported again: the same records.
  ASSERT_TRUE(makeRef<XDDP_DDPFileManager>()->exportDDPFiles(url(second, true).get(), image.get(), discRecord.get(),
                                                             &imported, true, 5, &error));
  const auto again = snapshot(second);
  // The records must come out byte for byte the same although the positions were cut to sectors on
  // the way, since they hold whole sectors only. The count is asserted first because at() throws
  // on a missing name.
  for (const char* name : {"DDPID", "DDPMS", "PQDESCR", "CDTEXT.BIN"}) {
    ASSERT_TRUE(again.count(name)) << name;
    EXPECT_TRUE(again.at(name) == written.at(name)) << name;
  }
}

TEST_F(DDPImageSet, ChecksumListsNameEveryFileOrTheFirstOneLeftOut) {
  std::ofstream(dir.file("DDPID")) << "one";
  std::ofstream(dir.file("DDPMS")) << "two";
  std::ofstream(dir.file("DISC\xce\xa9.DAT")) << "three";
  auto md5 = CfData::make(nullptr, 0, true);
  std::string text;
  // An empty answer means that every file got its line. The call fills md5 with the list md5sum
  // can check and text with the name=digest lines, both in the order of the names given.
  EXPECT_EQ(XDDP_ChecksumLists::build(dir.path().string(), {"DDPID", "DDPMS"}, md5.get(), &text), "");
  EXPECT_EQ(text, "DDPID=" + md5Of(dir.path() / "DDPID") + "\nDDPMS=" + md5Of(dir.path() / "DDPMS") + "\n");
  std::ofstream(dir.file("MD5-Checksum.md5"), std::ios::binary)
      .write(reinterpret_cast<const char*>(md5->bytes().data()), std::streamsize(md5->length()));
  std::string out;
  EXPECT_EQ(md5sumCheck(dir.path(), &out), 0) << out;
  // A file that is missing, or whose name the list cannot hold.
  EXPECT_EQ(XDDP_ChecksumLists::build(dir.path().string(), {"DDPID", "PQDESCR", "DDPMS"}, md5.get(), &text), "PQDESCR");
  // This file was written above, so its name, which is not plain ASCII, is the only reason left
  // for the refusal.
  EXPECT_EQ(XDDP_ChecksumLists::build(dir.path().string(), {"DISC\xce\xa9.DAT"}, md5.get(), &text), "DISC\xce\xa9.DAT");
}

TEST_F(DDPImageSet, EncodingsOutsideTheListBecomeISOLatin1) {
  // Only the first pair spells out its type, from which the type of the list is deduced; the
  // braces after it are converted to that type. Of the three, 12 is the one that must be replaced.
  for (const auto& [given, used] : {std::pair<int64_t, int64_t>{12, 5}, {30, 30}, {4, 4}}) {
    const fs::path set = folder("set" + std::to_string(given));
    auto m = makeRef<XDDP_DDPFileManager>();
    auto t = tracks();
    ASSERT_TRUE(m->exportDDPFiles(url(set, true).get(), url(render("disc.raw")).get(), disc().get(), &t, false, given,
                                  nullptr));
    EXPECT_EQ(m->cStringCurrentEncoding(), used) << given;
    // The false passed to the export above is its CD-Text switch, which the manager keeps.
    EXPECT_FALSE(m->writeCDTexts());
  }
}

TEST_F(DDPImageSet, ExportReplacesAnOldSetWhole) {
  const fs::path set = folder("set");
  ASSERT_TRUE(exportSet(set, render("old.raw", 300)));
  // Three kinds of leftovers: a set file the new export does not write and must remove, a checksum
  // list it must replace, and a file that is no part of a set and must stay.
  std::ofstream(set / "SUBCODES.DAT") << "an old stream";
  std::ofstream(set / "MD5-Checksum.txt") << "stale";
  std::ofstream(set / "notes.txt") << "the user's own";
  const std::string data = render("new.raw", 500);
  // The digest is taken before the export, as the data file is gone from its place afterwards.
  const std::string digest = md5Of(data);
  ASSERT_TRUE(exportSet(set, data));
  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
  EXPECT_EQ(md5Of(set / "IMAGE.DAT"), digest);
  EXPECT_FALSE(fs::exists(set / "SUBCODES.DAT"));
  EXPECT_NE(fileText((set / "MD5-Checksum.txt").string()).find("IMAGE.DAT=" + digest), std::string::npos);
  EXPECT_EQ(fileText((set / "notes.txt").string()), "the user's own");
  // The folder is listed only after this call, so that files of the old set still waiting to be
  // released do not count as left behind.
  SafeFileReplace::finishReleases();
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(set)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"CDTEXT.BIN", "DDPID", "DDPMS", "IMAGE.DAT", "MD5-Checksum.md5",
                                          "MD5-Checksum.txt", "PQDESCR", "notes.txt"}))
      << "nothing of the old set or of the replacement is left beside the new set";
}

// Each failure answers no with its error; the old set still checks, the new
// data file is where it was, nothing is left behind.
TEST_F(DDPImageSet, FailedExportsLeaveTheOldSetAndTheDataFile) {
  struct Case {
    const char* what;
    OSStatus code;
    const char* text;
    // Spoils one thing in otherwise good arguments just before the export; the cases that rely on
    // a fault leave everything as it is.
    std::function<void(Ref<XAudioCDTextRecord>&, std::vector<Ref<XAudioCDTrack>>&, XDDP_DDPFileManager&, int64_t&)>
        prepare;
    FileStep failStep = FileStep::open;
    // Which call of failStep fails, counted from 1 within the export; 0 arms no fault.
    int failAt = 0;
  };
  const char* build = "ERROR: It was not possible to build internal DDP data";
  // The numbers of the faults follow the order in which the export writes: DDPID is write 1,
  // PQDESCR 3, and the two checksum lists 5 and 6. A change to that order or to the number of
  // renames means changing them here as well. The 100 tracks are made by adding to the plan's
  // three, each 588 frames after the one before, so the starts keep rising and only the count is
  // out of range.
  const std::vector<Case> cases = {
      {"EAN/UPC of 14 characters", -50, build,
       [](auto& d, auto&, auto&, auto&) { d->setCdTextISRCCode(S("40063813339312")); }},
      {"100 tracks", -50, build,
       [](auto&, auto& t, auto&, auto&) {
         while (t.size() < 100) t.push_back(makeRef<XAudioCDTrack>(t.back()->cdTrackStart() + 588, 0));
       }},
      {"CD-Text that fails its check", FourCharCode("DDcc"),
       "ERROR: CDTEXT Data check failed. It was not possible to write CDTEXT file into DDP Folder.",
       [](auto&, auto&, auto& m, auto&) { m.cdTextsManager()->setCDTextLanguage(3, 9); }},
      {"failing write of MD5-Checksum.md5", EIO,
       "ERROR: It was not possible to write MD5-Checksum.md5 file into DDP Folder", [](auto&, auto&, auto&, auto&) {},
       FileStep::write, 5},
      {"failing write of MD5-Checksum.txt", EIO,
       "ERROR: It was not possible to write MD5-Checksum.txt file into DDP Folder", [](auto&, auto&, auto&, auto&) {},
       FileStep::write, 6},
      {"failing write of DDPID", EIO, "ERROR: It was not possible to write DDPID data file into DDP Folder",
       [](auto&, auto&, auto&, auto&) {}, FileStep::write, 1},
      {"failing write of PQDESCR", EIO, "ERROR: It was not possible to write DDP-SUBCODES data to disc",
       [](auto&, auto&, auto&, auto&) {}, FileStep::write, 3},
      {"failing rename of the new set into place", EIO, "ERROR: It was not possible to write DDP files into DDP Folder",
       [](auto&, auto&, auto&, auto&) {}, FileStep::rename, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The seed is static and shared by all managers, so it is set again for each case to keep the
    // image's name the same throughout the loop.
    XDDP_DDPFileManager::setDefaultAudioFileNameSeed("IMAGE");
    TempDir place;
    const fs::path set = place.path() / "set";
    fs::create_directories(set);
    ASSERT_TRUE(exportSet(set, render("old.raw", 300, kDiscFrames, place.path())));
    const auto old = snapshot(set);
    const std::string data = render("new.raw", 500, kDiscFrames, place.path());
    const std::string dataBytes = fileText(data);

    auto d = disc();
    auto t = tracks();
    auto m = makeRef<XDDP_DDPFileManager>();
    int64_t encoder = 5;
    c.prepare(d, t, *m, encoder);
    Ref<XError> error;
    bool ok;
    {
      // The faults live only as long as this block, so the snapshots and the commands run outside
      // it meet a working file system.
      std::unique_ptr<FileStepFaults> faults;
      if (c.failAt) faults = std::make_unique<FileStepFaults>(c.failStep, c.failAt, FaultAction::fail);
      ok = m->exportDDPFiles(url(set, true).get(), url(data).get(), d.get(), &t, true, encoder, &error);
      if (faults) {
        // Tells a refused export from one that failed for another reason before the chosen step
        // was reached.
        EXPECT_TRUE(faults->fired());
      }
    }
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), c.code);
    EXPECT_EQ(error->localizedDescription(), c.text);
    EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not two images of 3.5
    // MB each. Names count as well as bytes, so an extra file fails the test too.
    EXPECT_TRUE(snapshot(set) == old) << "the old set changed";
    std::string out;
    EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
    EXPECT_EQ(fileText(data), dataBytes) << "the data file is not where it was";
  }
}

TEST_F(DDPImageSet, ExportsOntoAFullOrReadOnlyFileSystemLeaveTheOldSet) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    TempDir place;
    // An image of 150000 frames is 600000 bytes, so the old set fits into the 1536k. It is
    // rendered on the tmpfs itself and can be moved into the set, which leaves no second copy
    // there.
    Tmpfs tmpfs(place.path() / "disk", "1536k");
    if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const fs::path set = place.path() / "disk" / "set";
    fs::create_directories(set);
    // The old set on the small file system, the new data file off it.
    ASSERT_TRUE(exportSet(set, render("old.raw", 300, 150000, set.parent_path())));
    const auto old = snapshot(set);
    const std::string data = render("new.raw", 500, 150000, place.path());
    const std::string dataBytes = fileText(data);
    // Done only after the old set is in place and its snapshot taken, since nothing more can be
    // written there from here on.
    if (readOnly)
      ASSERT_TRUE(tmpfs.makeReadOnly());
    else
      tmpfs.fill();
    Ref<XError> error;
    EXPECT_FALSE(exportSet(set, data, &error));
    ASSERT_TRUE(error);
    // The system's cause, which the layout's alert names.
    EXPECT_EQ(error->code(), readOnly ? EROFS : ENOSPC);
    // The text shows how far the export got: on the read-only disk it stops before any single file
    // is at fault, on the full one at DDPID, the first file it writes.
    EXPECT_EQ(error->localizedDescription(),
              readOnly ? "ERROR: It was not possible to write DDP files into DDP Folder"
                       : "ERROR: It was not possible to write DDPID data file into DDP Folder");
    EXPECT_TRUE(snapshot(set) == old);
    std::string out;
    EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
    EXPECT_EQ(fileText(data), dataBytes);
    EXPECT_FALSE(hasStagingFolder(set));
  }
}

TEST_F(DDPImageSet, ADataFileOnAnotherFileSystemIsCopiedAndRemovedOnceTheSetIsInPlace) {
  Tmpfs tmpfs(dir.path() / "disk", "16m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const fs::path set = dir.path() / "disk" / "set";
  fs::create_directories(set);
  // Rendered outside the mount, so a rename into the set cannot work across the two file systems
  // and the bytes have to be copied. The image takes about 3.5 MB, well within the 16m.
  const std::string data = render("disc.raw");
  const std::string digest = md5Of(data);
  Ref<XError> error;
  ASSERT_TRUE(exportSet(set, data, &error)) << (error ? error->localizedDescription() : "");
  EXPECT_FALSE(fs::exists(data));
  EXPECT_EQ(md5Of(set / "IMAGE.DAT"), digest);
  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
  EXPECT_FALSE(hasStagingFolder(set));
}

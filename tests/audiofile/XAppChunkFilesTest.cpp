// The application chunk, the WAVE ISRC and the tag in real files made by sox,
// read back by plistlib, ffprobe and our own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileAppChunk.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/CXException.h"
#include "core/XFrameworkManager.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace {

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

// gtest makes a new fixture object for each test, so each test gets its own temporary directory
// and file names can repeat between tests.
struct Files : ::testing::Test {
  brevtest::TempDir dir;
  // sox writes 0.1 s of a mono sine at 44100 Hz, which is 4410 frames; the frame checks at the end
  // of this file depend on that. The extension in the name selects the container. EXPECT is used
  // because gtest's ASSERT macros need a function that returns void.
  std::string make(const std::string& name, const std::string& soxArgs) {
    std::string path = dir.file(name);
    std::string out;
    EXPECT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 " + soxArgs + " '" + path + "' synth 0.1 sine 440", &out), 0)
        << out;
    return path;
  }
  // A failed open is recorded here but still returns the null Ref, so a caller that must not go on
  // adds its own ASSERT.
  Ref<XExtAFPhysicalFile> open(const std::string& path) {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 3);
    EXPECT_TRUE(f) << path;
    return f;
  }
  // Asks for the size first, then reads into a buffer of that size. The read can change the size,
  // hence the final resize. A chunk that is not there gives an empty vector, so comparing it with
  // expected bytes fails cleanly.
  static std::vector<uint8_t> chunk(XExtAFPhysicalFile& f, uint32_t id, uint32_t index) {
    uint32_t size = 0;
    if (f.getAudioFileChunkInfo(id, index, &size) != 0) return {};
    std::vector<uint8_t> b(size);
    f.getAudioFileChunk(id, index, &size, b.data());
    b.resize(size);
    return b;
  }
  // The length is explicit because the literals contain zero bytes. Counting up to the first zero
  // would cut the older chunk below to 6 of its 12 bytes.
  static std::vector<uint8_t> bytes(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }
};

TEST_F(Files, AIFFKeepsTheOlderChunkAndLoadsOursBehindIt) {
  std::string path = make("a.aiff", "-b 16");
  // After the four signature bytes, 40 80 00 00 is 4.0 as a big-endian float, and the last four
  // bytes are a marker count of zero.
  std::vector<uint8_t> legacy = bytes("VeN+\x40\x80\x00\x00\x00\x00\x00\x00", 12);  // 4.0, no markers
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    ASSERT_TRUE(f);
    // The older chunk is written first, so it has index 0 and the chunk from saveAppChunk has to
    // go behind it.
    ASSERT_EQ(f->setAudioFileChunk(XAudioFileAppChunk::kAIFFChunkID, 0, uint32_t(legacy.size()), legacy.data()), 0);
    Ref<CfArray> regions = CfArray::make(true);
    regions->appendObject(XAudioRegion::initStartEnd(-1, 10, 100, S("one")));
    regions->appendObject(XAudioRegion::initStartEnd(-1, 200, 300, S("two")));
    f->audioFilePrms()->setRegionsList(regions.get());
    f->audioFilePrms()->audioCDTextRecord()->setCdTextTitle(S("Title"));
    ASSERT_EQ(f->saveAppChunk(), 0);
    ASSERT_EQ(f->saveAppChunk(), 0);  // replaces ours, adds nothing
    // The file is disposed and opened again, so the checks below see what was written to disk and
    // not what the first object still held.
    f->dispose();
  }
  Ref<XExtAFPhysicalFile> f = open(path);
  ASSERT_TRUE(f);
  // One older chunk and one of ours. Had the second save appended instead of replacing, there
  // would be three.
  ASSERT_EQ(f->countAudioFileChunksByID(XAudioFileAppChunk::kAIFFChunkID), 2u);
  EXPECT_EQ(chunk(*f, XAudioFileAppChunk::kAIFFChunkID, 0), legacy);
  EXPECT_EQ(chunk(*f, XAudioFileAppChunk::kAIFFChunkID, 1)[0], 'B');
  // Empties the list first, so that the two regions found below must come from this loadAppChunk
  // call and not from the loading done on open.
  f->audioFilePrms()->setRegionsList(CfArray::make(true).get());
  Ref<CfDictionary> root = refCast<CfDictionary>(f->loadAppChunk());
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->objectForKey("XExtAFPhysicalFile"));
  ASSERT_EQ(f->audioFilePrms()->regionsList()->count(), 2u);
  EXPECT_EQ(static_cast<XAudioRegion*>(f->audioFilePrms()->regionsList()->objectAt(1))->start(), 200u);
  EXPECT_EQ(f->audioFilePrms()->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Title");
}

TEST_F(Files, CAFRealMaterialIdentifierIsNeitherReadNorReplaced) {
  std::string path = make("a.caf", "-b 24");
  // These 64 bytes do not start with the tag that marks our payload, so the chunk has to be
  // treated as a real identifier although it uses the same chunk ID.
  std::vector<uint8_t> umid(64, 0x11);
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->setAudioFileChunk(XAudioFileAppChunk::kCAFChunkID, 0, uint32_t(umid.size()), umid.data()), 0);
    f->dispose();
  }
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    // Nothing of ours to read gives an empty dictionary, not null.
    EXPECT_EQ(refCast<CfDictionary>(f->loadAppChunk())->count(), 0u);
    f->audioFilePrms()->audioCDTextRecord()->setCdTextPerformer(S("Band"));
    ASSERT_EQ(f->saveAppChunk(), 0);
    f->dispose();
  }
  Ref<XExtAFPhysicalFile> f = open(path);
  // The save added a second chunk because the one at index 0 was not ours to replace. The next
  // check shows that its bytes are unchanged.
  ASSERT_EQ(f->countAudioFileChunksByID(XAudioFileAppChunk::kCAFChunkID), 2u);
  EXPECT_EQ(chunk(*f, XAudioFileAppChunk::kCAFChunkID, 0), umid);
  // Puts in an empty record, so that "Band" can only come from the chunk loaded next.
  f->audioFilePrms()->setAudioCDTextRecord(makeRef<XAudioCDTextRecord>());
  f->loadAppChunk();
  EXPECT_EQ(f->audioFilePrms()->audioCDTextRecord()->cdTextPerformer()->toUTF8(), "Band");
}

TEST_F(Files, FlagOffWritesNoApplicationChunkAndGarbageGivesAnEmptyRoot) {
  std::string path = make("a.wav", "-b 16");
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    // With the flag off, saveAppChunk still returns 0. Only the chunk count shows that nothing was
    // written.
    f->setSaveExtendedAudioFilePrms(false);
    EXPECT_EQ(f->saveAppChunk(), 0);
    EXPECT_EQ(f->countAudioFileChunksByID(XAudioFileAppChunk::kWAVEChunkID), 0u);
    // The signature and the property list magic are correct, so the failure comes only when the
    // archive behind them is decoded. 4 + 8 + 6 bytes make the 18.
    std::vector<uint8_t> garbage = bytes("BReVbplist00\xff\xff\xff\xff\x00\x01", 18);
    f->setAudioFileChunk(XAudioFileAppChunk::kWAVEChunkID, 0, uint32_t(garbage.size()), garbage.data());
    f->dispose();
  }
  Ref<XExtAFPhysicalFile> f = open(path);
  Ref<CfDictionary> root = refCast<CfDictionary>(f->loadAppChunk());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->count(), 0u);
}

TEST_F(Files, WAVEISRCRoundTripAndErrors) {
  std::string path = make("i.wav", "-b 24");
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    // A refused code must leave the file as it was: the chunk count on the next line stays 0. A
    // null pointer gets a different error from an empty or unencodable string.
    EXPECT_EQ(f->saveWAVE_ISRCCode(S("").get()), kCXErrAsrt);
    EXPECT_EQ(f->countAudioFileChunksByID(0x61786D6Cu), 0u);
    EXPECT_EQ(f->saveWAVE_ISRCCode(S("\xE2\x82\xAC").get()), kCXErrAsrt);
    EXPECT_EQ(f->saveWAVE_ISRCCode(nullptr), kCXErrNilP);
    // With no ISRC in the file the loader returns an empty string object, so the result can be
    // used without a null check.
    EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "");
    // The ampersand has to be escaped on writing and restored on reading to come back unchanged
    // after the reopen.
    EXPECT_EQ(f->saveWAVE_ISRCCode(S("DEA&120000001").get()), 0);
    f->dispose();
  }
  Ref<XExtAFPhysicalFile> f = open(path);
  EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "DEA&120000001");

  // Two identifiers: the last ISRC wins; pieces are joined trimmed.
  std::string two =
      "<ebucore:ebuCoreMain><ebucore:coreMetadata><dc:identifier>ISRC:AAA</dc:identifier>"
      "<dc:identifier>\n  ISRC:<![CDATA[ BB ]]>\n B </dc:identifier><dc:identifier>UPC:9</dc:identifier>"
      "</ebucore:coreMetadata></ebucore:ebuCoreMain>";
  f->setAudioFileChunk(0x61786D6Cu, 0, uint32_t(two.size()), two.data());
  // The second identifier has three pieces, which trim to "ISRC:", "BB" and "B" and join to
  // "ISRC:BBB". It beats the earlier AAA, and the UPC entry after it does not count because it
  // lacks the prefix.
  EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "BBB");
  std::string other = "<ebucore:coreMetadata><dc:identifier>UPC:1</dc:identifier></ebucore:coreMetadata>";
  f->setAudioFileChunk(0x61786D6Cu, 0, uint32_t(other.size()), other.data());
  EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "");
  std::string entity =
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><ebucore:coreMetadata><dc:identifier>ISRC:&e;"
      "</dc:identifier></ebucore:coreMetadata>";
  f->setAudioFileChunk(0x61786D6Cu, 0, uint32_t(entity.size()), entity.data());
  // The entity is not resolved, so no contents of the named file appear in the code.
  EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "");
}

TEST_F(Files, TagsReachFfprobeAndLeaveTheOtherChunksAlone) {
  std::string path = make("t.wav", "-b 16");
  Ref<XFrameworkManager> settings = makeRef<XFrameworkManager>();
  // The default manager is shared by the whole process. The last line of this test sets it back to
  // null so that later tests do not inherit the tag setting.
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  settings->setID3TagsON(true);
  std::vector<std::vector<uint8_t>> before;
  {
    Ref<XExtAFPhysicalFile> f = open(path);
    // The literal is split before the "e" because a hex escape takes as many hex digits as follow.
    // Unsplit, \x9Fe would be read as one value too large for a char.
    f->audioFilePrms()->audioCDTextRecord()->setCdTextTitle(
        S("Gr\xC3\xBC\xC3\x9F"
          "e"));
    ASSERT_EQ(f->saveAppChunk(), 0);
    ASSERT_EQ(f->saveWAVE_ISRCCode(S("GBAYE0000351").get()), 0);
    f->dispose();
    f = open(path);
    // The snapshot is taken after a reopen, just before the tag is written. The loop further down
    // must use the same IDs in the same order, as it pairs them with the snapshots by index.
    for (uint32_t id : {0x666D7420u, 0x64617461u, XAudioFileAppChunk::kWAVEChunkID, 0x61786D6Cu})
      before.push_back(chunk(*f, id, 0));
    f->dispose();
  }
  Ref<XAudioCDTextRecord> rec = makeRef<XAudioCDTextRecord>();
  rec->setCdTextTitle(
      S("Gr\xC3\xBC\xC3\x9F"
        "e"));
  rec->setCdTextPerformer(S("Artist"));
  rec->setId3Album(S("Album"));
  rec->setId3Genre(S("Jazz"));
  rec->setId3Year(1999);
  Ref<XExtAFPhysicalFile> f = open(path);
  // The file is disposed before the tag is written: saveID3Tag gets the URL and works on the file
  // by itself.
  f->dispose();
  ASSERT_TRUE(f->saveID3Tag(CfURL::fromFilePath(path).get(), rec.get()));

  std::string out;
  ASSERT_EQ(brevtest::RunCommand("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + path + "'", &out),
            0);
  EXPECT_NE(out.find("title=Gr\xC3\xBC\xC3\x9F"
                     "e"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("artist=Artist"), std::string::npos) << out;
  EXPECT_NE(out.find("album=Album"), std::string::npos) << out;

  f = open(path);
  size_t i = 0;
  for (uint32_t id : {0x666D7420u, 0x64617461u, XAudioFileAppChunk::kWAVEChunkID, 0x61786D6Cu})
    EXPECT_EQ(chunk(*f, id, 0), before[i++]) << std::hex << id;
  Ref<XAudioCDTextRecord> back = makeRef<XAudioCDTextRecord>();
  // The local Ref and the file's parameters now share one record, so what loadID3Tag fills in can
  // be checked through the local one.
  f->audioFilePrms()->setAudioCDTextRecord(back);
  ASSERT_TRUE(f->loadID3Tag());
  EXPECT_EQ(back->cdTextPerformer()->toUTF8(), "Artist");
  EXPECT_EQ(back->id3Year(), 1999);
  EXPECT_EQ(back->id3Genre()->toUTF8(), "Jazz");
  EXPECT_EQ(f->loadWAVE_ISRCCode()->toUTF8(), "GBAYE0000351");

  settings->setID3TagsON(false);
  Ref<XAudioCDTextRecord> untouched = makeRef<XAudioCDTextRecord>();
  f->audioFilePrms()->setAudioCDTextRecord(untouched);
  // With tags switched off, loading still reports success but leaves the record alone. The next
  // check accepts either a null or an empty performer.
  EXPECT_TRUE(f->loadID3Tag());
  EXPECT_EQ(untouched->cdTextPerformer() ? untouched->cdTextPerformer()->toUTF8() : "", "");
  XFrameworkManager::setDefaultXFrameworkManager(nullptr);
}

}  // namespace

namespace {

// The hostile lists as application chunks of real files: the chunk is
// ignored, the record keeps what the earlier load steps gave it, and the
// audio opens with all its frames.
TEST_F(Files, HostileApplicationChunksAreIgnoredAndTheAudioOpens) {
  // The id and the framing go together: CAF payloads carry the tag, while WAVE and AIFF payloads
  // carry the signature.
  struct Container {
    const char* name;
    const char* soxArgs;
    uint32_t id;
    bool caf;
  } containers[] = {{"h.wav", "-b 16", XAudioFileAppChunk::kWAVEChunkID, false},
                    {"h.aiff", "-b 16", XAudioFileAppChunk::kAIFFChunkID, false},
                    {"h.caf", "-b 24", XAudioFileAppChunk::kCAFChunkID, true}};
  std::vector<brevtest::HostilePlist> rows = brevtest::HostilePlists();
  // A valid archive as the control row. It takes the same route and must be accepted, which shows
  // that the other rows fail because of their contents and not their framing.
  rows.push_back({"sound", brevtest::SoundArchive(), false});
  for (const auto& c : containers) {
    std::string base = make(c.name, c.soxArgs);
    for (const auto& row : rows) {
      bool sound = row.name == "sound";
      std::string path = dir.file(std::string("copy-") + c.name);
      // Each row starts from a fresh copy, so no chunk is left from the row before. The copy's
      // name is the same for each row of a container, hence overwrite_existing.
      std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
      {
        Ref<XExtAFPhysicalFile> f = open(path);
        ASSERT_TRUE(f);
        std::vector<uint8_t> payload =
            c.caf ? XAudioFileAppChunk::frameWithCAFTag(row.bytes) : XAudioFileAppChunk::frameWithSignature(row.bytes);
        ASSERT_EQ(f->setAudioFileChunk(c.id, 0, uint32_t(payload.size()), payload.data()), 0);
        f->dispose();
      }
      Ref<XExtAFPhysicalFile> f = open(path);  // opening loads the chunk
      ASSERT_TRUE(f) << c.name << " " << row.name;
      // 44100 Hz for 0.1 s gives 4410 frames. A hostile chunk must not alter the length.
      EXPECT_EQ(f->audioFileLength(), 4410u) << c.name << " " << row.name;
      std::vector<float> samples(4410);
      float* channels[] = {samples.data()};
      uint32_t got = 0;
      EXPECT_EQ(f->readSync(channels, 1, 4410, 0, &got, false), 0) << c.name << " " << row.name;
      EXPECT_EQ(got, 4410u) << c.name << " " << row.name;
      // The read could succeed and still deliver silence. A peak above 0.5 shows that the sine
      // itself was decoded.
      EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.5f) << c.name << " " << row.name;

      // Set after opening, so loadAppChunk is the only step that could replace it. The title has
      // to stay for the control row as well as for the hostile ones.
      f->audioFilePrms()->audioCDTextRecord()->setCdTextTitle(S("Kept"));
      Ref<CfDictionary> root = refCast<CfDictionary>(f->loadAppChunk());
      ASSERT_TRUE(root) << c.name << " " << row.name;
      // The control archive has a root with one entry. The hostile ones give an empty dictionary,
      // not null.
      EXPECT_EQ(root->count(), sound ? 1u : 0u) << c.name << " " << row.name;
      EXPECT_EQ(f->audioFilePrms()->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Kept") << c.name << " " << row.name;
      f->dispose();
    }
  }
}

}  // namespace

// The application chunk's payload, the older fixed-layout chunk and the
// ISRC document, on their own (no audio file).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "audiofile/XLegacyAppChunk.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XAudioFileAppChunk.h"
#include "audiofile/XAudioFileInfoChunks.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XChunkBytes.h"
#include "audiofile/XWAVEISRCDocument.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/foundation/KeyedArchiver.h"
#include "support/LegacyAppChunkBuilder.h"
#include "support/TempDir.h"

namespace {

// Returns an owning Ref. Calls that want a raw pointer use S(...).get(), and the temporary lives
// until the end of the full expression, so the pointer stays valid during the call.
Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }
// The cast is unchecked, so the argument has to be a CfString or null. Null becomes "<null>",
// which keeps a missing string apart from an empty one in a failure message.
std::string U(const CfObject* s) { return s ? static_cast<const CfString*>(s)->toUTF8() : "<null>"; }

// ---- the older chunk ('APPL' / 'VeN+'), built from its documented layout ----

using brevtest::LegacyChunk;

// Returns a borrowed pointer through an unchecked cast. The chunk's array keeps the marker alive,
// so callers first assert a successful parse or the count and keep the chunk in scope.
XAudioMarker* markerAt(const XAppSpecificChunk& c, size_t i) {
  return static_cast<XAudioMarker*>(c.markersDataArray()->objectAt(i));
}
XAudioRegion* regionAt(const XAppSpecificChunk& c, size_t i) {
  return static_cast<XAudioRegion*>(c.regionsDataArray()->objectAt(i));
}

// The defaults are compared with a second, newly made record instead of literals, so this test
// holds whatever default genre and year the record class chooses.
TEST(LegacyAppChunk, FreshChunkIsEmptyWithANewDiscRecord) {
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  EXPECT_FALSE(c->dirtyFlag());
  EXPECT_EQ(c->markersCount(), 0u);
  EXPECT_EQ(c->regionsCount(), 0u);
  EXPECT_EQ(c->discImageTrackInfoCount(), 0u);
  ASSERT_TRUE(c->discImageDiscInfo());
  Ref<XAudioCDTextRecord> fresh = makeRef<XAudioCDTextRecord>();
  EXPECT_EQ(c->discImageDiscInfo()->cdTextGenreCode(), fresh->cdTextGenreCode());
  EXPECT_EQ(c->discImageDiscInfo()->id3Year(), fresh->id3Year());
}

TEST(LegacyAppChunk, Version40ReadsMarkersOnlyAndEmptiesRegions) {
  // The builder calls follow the order in which the reader consumes the data. For 4.0 that is one
  // count and its markers, with no region count after them.
  LegacyChunk k(4.0f);
  k.count(2);
  k.marker(100, "one");
  k.marker(2000, "two");
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  // Seeds one region so that the later count of 0 proves the parse cleared the list. Without it an
  // untouched list would pass too.
  c->regionsDataArray()->appendObject(makeRef<XAudioRegion>());
  // Holding a Ref keeps the first disc record alive, so the later pointer comparison can only
  // match if the chunk still has that same object.
  Ref<XAudioCDTextRecord> disc = c->discImageDiscInfo();
  ASSERT_EQ(k.parse(c.get()), 0);
  ASSERT_EQ(c->markersCount(), 2u);
  EXPECT_EQ(markerAt(*c, 0)->position(), 100u);
  EXPECT_EQ(U(markerAt(*c, 1)->markerName().get()), "two");
  // Neither the channel nor the type is passed to the builder's marker call, so these two checks
  // pin what the reader yields for a plain marker.
  EXPECT_EQ(markerAt(*c, 1)->channelCode(), -1);
  EXPECT_EQ(markerAt(*c, 1)->markerType(), kXAudioMarkerTypeGeneric);
  EXPECT_EQ(c->regionsCount(), 0u);
  EXPECT_EQ(c->discImageDiscInfo(), disc);
  EXPECT_EQ(c->discImageTrackInfoCount(), 0u);
}

TEST(LegacyAppChunk, SinglePrecision41ReadsRegions) {
  // 4.1f is about 4.0999999, slightly below the double 4.1. A reader that compared the stored
  // value with a double 4.1 would take this chunk for an older version and skip its regions.
  LegacyChunk k(4.1f);
  // The marker count is present even when it is zero. The next count is then the one for regions.
  k.count(0);
  k.count(1);
  k.region(10, 90, "verse");
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  ASSERT_EQ(k.parse(c.get()), 0);
  ASSERT_EQ(c->regionsCount(), 1u);
  EXPECT_EQ(regionAt(*c, 0)->start(), 10u);
  EXPECT_EQ(regionAt(*c, 0)->end(), 90u);
  EXPECT_EQ(U(regionAt(*c, 0)->regionName().get()), "verse");
}

TEST(LegacyAppChunk, Version45DiscRecordThenTracks) {
  // Version 4.5 carries three counts in a fixed order: markers, regions, then CD-Text records. The
  // first two are zero here, so the CD-Text count follows at once.
  LegacyChunk k(4.5f);
  k.count(0);
  k.count(0);
  // The count includes the disc record. Of the 3 records the first fills the disc info and the
  // other 2 become tracks, hence the track count of 2 below.
  k.count(3);
  // The second argument drives the genre checks: 14 reads back as "Jazz", while 0 and 200 both
  // read back as code 1, so values at either extreme end up on the same code.
  k.cdText("disc", 14);
  k.cdText("track 1", 0);
  k.cdText("track 2", 200);
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  ASSERT_EQ(k.parse(c.get()), 0);
  EXPECT_EQ(U(c->discImageDiscInfo()->cdTextTitle().get()), "disc");
  EXPECT_EQ(U(c->discImageDiscInfo()->cdTextISRCCode().get()), "ABC12");  // blanks removed
  EXPECT_EQ(U(c->discImageDiscInfo()->id3Genre().get()), "Jazz");
  ASSERT_EQ(c->discImageTrackInfoCount(), 2u);
  auto* t1 = static_cast<XAudioCDTextRecord*>(c->discImageTrackInfoArray()->objectAt(0));
  auto* t2 = static_cast<XAudioCDTextRecord*>(c->discImageTrackInfoArray()->objectAt(1));
  EXPECT_EQ(U(t1->cdTextTitle().get()), "track 1");
  EXPECT_EQ(t1->cdTextGenreCode(), 1);
  EXPECT_EQ(U(t1->id3Genre().get()), "Other");
  EXPECT_EQ(t2->cdTextGenreCode(), 1);
  // "comp", like the "ABC12" above, is not given in this test. Both come from the builder, so
  // changing its fixed fields means changing these expectations.
  EXPECT_EQ(U(t2->cdTextComposer().get()), "comp");
}

// 0 and 255 are the smallest and largest values a byte can hold. The empty name comes first on
// purpose: if the reader consumed the wrong number of bytes for it, the second marker would be
// misread.
TEST(LegacyAppChunk, NameLengthsZeroAnd255) {
  LegacyChunk k(4.0f);
  k.count(2);
  k.marker(1, "");
  k.marker(2, std::string(255, 'x'));
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  ASSERT_EQ(k.parse(c.get()), 0);
  EXPECT_EQ(U(markerAt(*c, 0)->markerName().get()), "");
  EXPECT_EQ(U(markerAt(*c, 1)->markerName().get()), std::string(255, 'x'));
}

TEST(LegacyAppChunk, OtherIDsAndSignaturesLeaveTheTargetAlone) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    OSStatus expected;
  };
  // The second constructor argument replaces the default signature. The rest of the chunk stays
  // well formed, so the signature alone decides the outcome.
  LegacyChunk modern(4.0f, 0x42526556u);  // 'BReV'
  modern.count(1);
  modern.marker(5, "m");
  LegacyChunk foreign(4.0f, 0x41424344u);
  foreign.count(1);
  foreign.marker(5, "m");
  // The bytes begin with the chunk ID, so changing byte 0 spoils the ID and leaves the signature
  // and contents as they were.
  std::vector<uint8_t> wrongID = modern.b;
  wrongID[0] = 'X';
  // BReV returns 0 although nothing is read from it: the signature is recognised, but this reader
  // does not parse that payload. The other three rows give -50. The six-byte row ends just past
  // the four-byte ID.
  std::vector<Case> cases = {{"BReV", modern.b, 0},
                             {"other signature", foreign.b, -50},
                             {"not APPL", wrongID, -50},
                             {"truncated header", std::vector<uint8_t>(modern.b.begin(), modern.b.begin() + 6), -50}};
  for (const Case& cs : cases) {
    Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
    c->markersDataArray()->appendObject(makeRef<XAudioMarker>());
    // The region is the telling one. These payloads hold one marker, so a wrongly accepted chunk
    // could still show a marker count of 1, but a version 4.0 parse would bring the regions down
    // to 0.
    c->regionsDataArray()->appendObject(makeRef<XAudioRegion>());
    EXPECT_EQ(XAudioFileAIFFHeader::readDataChunk(cs.bytes.data(), cs.bytes.size(), c.get()), cs.expected) << cs.what;
    EXPECT_EQ(c->markersCount(), 1u) << cs.what;
    EXPECT_EQ(c->regionsCount(), 1u) << cs.what;
  }
  // No data at all counts as success, unlike the truncated header above, which is an error.
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  EXPECT_EQ(XAudioFileAIFFHeader::readDataChunk(nullptr, 0, c.get()), 0);
}

TEST(LegacyAppChunk, CountsPastTheChunkStopAtItsEndAndKeepWhatWasRead) {
  // Three markers claimed, one and a half present.
  LegacyChunk k(4.5f);
  k.count(3);
  k.marker(11, "kept");
  k.marker(22, "cut");
  // Guards the erase below: with fewer than 100 bytes, end() - 100 would lie before the start of
  // the vector, which is undefined behaviour.
  ASSERT_GT(k.b.size(), 100u);
  // Drops the tail of the second marker. The third was claimed by the count but not added.
  k.b.erase(k.b.end() - 100, k.b.end());
  Ref<XAppSpecificChunk> c = makeRef<XAppSpecificChunk>();
  // The error does not roll back. The caller gets -50 and the target still holds the marker that
  // was complete.
  EXPECT_EQ(k.parse(c.get()), -50);
  ASSERT_EQ(c->markersCount(), 1u);
  EXPECT_EQ(markerAt(*c, 0)->position(), 11u);

  // Absurd CD-Text count after valid markers and regions.
  LegacyChunk big(4.5f);
  big.count(1);
  big.marker(1, "a");
  big.count(1);
  big.region(1, 2, "r");
  // The reader has to stop because the data runs out, not because it trusts the count. Reserving
  // space for 0xFFFFFFFF records up front would fail long before that.
  big.count(0xFFFFFFFFu);
  big.cdText("disc", 3);
  Ref<XAppSpecificChunk> d = makeRef<XAppSpecificChunk>();
  EXPECT_EQ(big.parse(d.get()), -50);
  EXPECT_EQ(d->markersCount(), 1u);
  EXPECT_EQ(d->regionsCount(), 1u);
  // The one record present is the disc record, since that comes first. It is stored before the
  // missing second record causes the -50.
  EXPECT_EQ(U(d->discImageDiscInfo()->cdTextTitle().get()), "disc");
}

// ---- the keyed-archive payload ----

Ref<CfDictionary> sampleRoot() {
  Ref<CfDictionary> inner = CfDictionary::make(true);
  inner->setObject("Test", S("Test"));
  Ref<CfArray> regions = CfArray::make(true);
  regions->appendObject(XAudioRegion::initStartEnd(-1, 100, 400, S("chorus")));
  inner->setObject("regionsList", regions);
  Ref<CfArray> markers = CfArray::make(true);
  markers->appendObject(makeRef<XAudioMarker>(50, S("cue"), -1, 2));
  inner->setObject("markersList", markers);
  Ref<XAudioCDTextRecord> cd = makeRef<XAudioCDTextRecord>();
  cd->setCdTextTitle(S("Song"));
  inner->setObject("audioCDTextRecord", cd);
  Ref<CfDictionary> root = CfDictionary::make(true);
  root->setObject("XExtAFPhysicalFile", inner);
  return root;
}

TEST(AppChunkPayload, RoundTripsAndLoadsInPlistlibWithTheClassNames) {
  std::vector<uint8_t> archive = XAudioFileAppChunk::archive(sampleRoot().get());
  ASSERT_FALSE(archive.empty());
  // Framing puts the four signature bytes in front of the archive. The plistlib step further down
  // skips those four to get back to a plain property list.
  std::vector<uint8_t> chunk = XAudioFileAppChunk::frameWithSignature(archive);
  ASSERT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "BReV");

  Ref<CfDictionary> back = XAudioFileAppChunk::rootOfSignedChunk(chunk);
  ASSERT_TRUE(back);
  // dynamic_cast makes the type part of the test: an object restored as another class yields null
  // and fails the assertion instead of being misused.
  auto* inner = dynamic_cast<CfDictionary*>(back->objectForKey("XExtAFPhysicalFile"));
  ASSERT_TRUE(inner);
  auto* regions = dynamic_cast<CfArray*>(inner->objectForKey("regionsList"));
  ASSERT_TRUE(regions && regions->count() == 1);
  auto* region = dynamic_cast<XAudioRegion*>(regions->objectAt(0));
  ASSERT_TRUE(region);
  EXPECT_EQ(region->start(), 100u);
  EXPECT_EQ(region->end(), 400u);
  auto* cd = dynamic_cast<XAudioCDTextRecord*>(inner->objectForKey("audioCDTextRecord"));
  ASSERT_TRUE(cd);
  EXPECT_EQ(U(cd->cdTextTitle().get()), "Song");

  brevtest::TempDir dir;
  std::string path = dir.file("payload.bin");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before Python opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(chunk.data() + 4), chunk.size() - 4);
  std::string out;
  // The C++ "\\$" reaches the shell as "\$". Inside the double-quoted script that keeps the shell
  // from expanding $objects, $classname and $archiver as variables.
  ASSERT_EQ(brevtest::RunCommand(
                "python3 -c \"import plistlib,sys\n"
                "a=plistlib.load(open(sys.argv[1],'rb'))\n"
                "o=a['\\$objects']\n"
                "names=sorted({x['\\$classname'] for x in o if isinstance(x,dict) and '\\$classname' in x})\n"
                "print(a['\\$archiver'], ','.join(names))\" " +
                    path,
                &out),
            0)
      << out;
  EXPECT_NE(out.find("XAudioRegion"), std::string::npos) << out;
  EXPECT_NE(out.find("XAudioMarker"), std::string::npos) << out;
  EXPECT_NE(out.find("XAudioCDTextRecord"), std::string::npos) << out;

  // The same archive in the CAF framing opens only with the CAF reader; the signature reader must
  // refuse it.
  std::vector<uint8_t> caf = XAudioFileAppChunk::frameWithCAFTag(archive);
  EXPECT_TRUE(XAudioFileAppChunk::rootOfCAFChunk(caf));
  EXPECT_FALSE(XAudioFileAppChunk::rootOfSignedChunk(caf));
  // Flipping one bit in the leading bytes is enough to make the tag differ, and the chunk is then
  // left alone as somebody else's.
  caf[3] ^= 1;  // a real material identifier
  EXPECT_FALSE(XAudioFileAppChunk::rootOfCAFChunk(caf));
}

// An archive naming a class of our own that the chunk does not hold.
class Stranger : public CfObject, public ArchiveCoding {
public:
  const char* archiveClassName() const override { return "XStranger"; }
  void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInt32("x", 1); }
};

TEST(AppChunkPayload, AnythingButOurClassesAndPlainCollectionsGivesNil) {
  // Registering a factory means the unarchiver could build a Stranger. The nil result therefore
  // has to come from the chunk's own limit on classes, not from an unknown name.
  ArchiveClassRegistry::registerClass("XStranger", [](KeyedUnarchiver&) -> CfRef { return makeRef<Stranger>(); });
  Ref<CfDictionary> withStranger = sampleRoot();
  withStranger->setObject("extra", makeRef<Stranger>());
  std::vector<uint8_t> strangerArchive = XAudioFileAppChunk::archive(withStranger.get());
  // An empty archive would also unarchive to nil, and the foreign class row would then pass
  // without testing anything.
  ASSERT_FALSE(strangerArchive.empty());

  // Archived with KeyedArchiver directly, because the point is a sound archive whose root is of
  // the wrong type.
  Ref<CfArray> notADictionary = CfArray::make(true);
  notADictionary->appendObject(S("x"));
  std::vector<uint8_t> arrayArchive = KeyedArchiver::archivedData(notADictionary);

  // Nested arrays deeper than the chunk allows.
  CfRef deep = S("leaf");
  for (int i = 0; i < 200; ++i) {
    Ref<CfArray> a = CfArray::make(true);
    a->appendObject(deep);
    deep = a;
  }
  Ref<CfDictionary> deepRoot = CfDictionary::make(true);
  deepRoot->setObject("d", deep);
  std::vector<uint8_t> deepArchive = KeyedArchiver::archivedData(deepRoot);

  std::vector<uint8_t> good = XAudioFileAppChunk::archive(sampleRoot().get());
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
  std::vector<uint8_t> flipped = good;
  // Starts at 8 so that the first eight bytes, the length of "bplist00", stay intact and the
  // damage lies behind the magic. Bytes 8, 15, 22 and so on change, since XOR with a nonzero value
  // alters each one it touches.
  for (size_t i = 8; i < flipped.size(); i += 7) flipped[i] ^= 0x5a;
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>$top</key><string>x</string></dict></plist>";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"foreign class", strangerArchive},
                             {"root is an array", arrayArchive},
                             {"too deep", deepArchive},
                             {"truncated", truncated},
                             {"bytes flipped", flipped},
                             {"xml without objects", std::vector<uint8_t>(xml.begin(), xml.end())},
                             {"bplist magic only", {'b', 'p', 'l', 'i', 's', 't', '0', '0'}},
                             {"zeros", std::vector<uint8_t>(64, 0)}};
  // unarchive takes the bare archive, so none of these rows has a signature or tag in front.
  // EXPECT lets the remaining rows run when one fails.
  for (const Case& c : cases) EXPECT_FALSE(XAudioFileAppChunk::unarchive(c.bytes.data(), c.bytes.size())) << c.what;
  // Undoes the registration, so that tests running later do not find the class.
  ArchiveClassRegistry::unregisterClass("XStranger");
}

// ---- information chunks ----

TEST(InfoChunks, ListInfoRoundTripKeepsUnknownEntriesAndSkipsOverruns) {
  Ref<CfDictionary> info = CfDictionary::make(true);
  info->setObject("title", S("Caf\xC3\xA9"));  // Latin-1 on disk
  info->setObject("year", S("2015"));
  // "ITCH" is used as a key in its raw four-character form, unlike "title" and "year". It must
  // come back under that same key.
  info->setObject("ITCH", S("tech"));
  std::vector<uint8_t> list = XAudioFileInfoChunks::infoList(info.get());
  Ref<CfDictionary> back = XAudioFileInfoChunks::parseInfoList(list);
  EXPECT_EQ(U(back->objectForKey("title")), "Caf\xC3\xA9");
  EXPECT_EQ(U(back->objectForKey("year")), "2015");
  EXPECT_EQ(U(back->objectForKey("ITCH")), "tech");

  std::vector<uint8_t> bad = list;
  // Offset 8 is past the four-byte list type and the four-byte sub-chunk ID. RIFF sizes are
  // little-endian, so this lowest byte makes the size at least 255, more than the whole list. The
  // result is 0 entries, not 2, because the parser cannot find the next entry without a usable
  // size.
  bad[8] = 0xff;  // first sub-chunk size now runs past the list
  EXPECT_EQ(XAudioFileInfoChunks::parseInfoList(bad)->count(), 0u);

  std::vector<uint8_t> caf = XAudioFileInfoChunks::cafInfo(info.get());
  EXPECT_EQ(U(XAudioFileInfoChunks::parseCAFInfo(caf)->objectForKey("title")), "Caf\xC3\xA9");
  caf.pop_back();  // last value loses its terminator
  // Three entries were written. The one that lost its terminator is dropped and the two complete
  // ones remain.
  EXPECT_EQ(XAudioFileInfoChunks::parseCAFInfo(caf)->count(), 2u);
}

// ---- the ISRC document ----

TEST(ISRCDocument, ExactFormAndEscaping) {
  std::vector<uint8_t> doc;
  ASSERT_TRUE(XWAVEISRCDocument::document(S("USRC17607839").get(), &doc));
  std::string text(doc.begin(), doc.end());
  // rfind with position 0 can only match at the very start, so this is a prefix test. The blank
  // before http is part of the expected text.
  EXPECT_EQ(text.rfind("<ebucore:ebuCoreMain xmlns:dc=\" http", 0), 0u) << text;
  EXPECT_NE(text.find("/dc/elements/1.1/\" xmlns:ebucore=\"urn:ebu:metadata-schema:ebuCore_2012\">"),
            std::string::npos);
  EXPECT_NE(text.find("/metadata/cs/ebu_IdentifierTypeCodeCS.xml#3.7\""), std::string::npos);
  EXPECT_NE(text.find("<dc:identifier>ISRC:USRC17607839</dc:identifier></ebucore:identifier>"
                      "</ebucore:coreMetadata></ebucore:ebuCoreMain>"),
            std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_TRUE(XWAVEISRCDocument::isOwnDocument(doc));

  // The ampersand has to be escaped before, or in the same pass as, the other characters.
  // Otherwise the "&lt;" made from "<" would turn into "&amp;lt;".
  ASSERT_TRUE(XWAVEISRCDocument::document(S("A<b>&\"").get(), &doc));
  text.assign(doc.begin(), doc.end());
  EXPECT_NE(text.find("ISRC:A&lt;b&gt;&amp;&quot;</dc:identifier>"), std::string::npos);

  // The euro sign has no Latin-1 code, unlike the accented letter in the list test above. It and
  // the empty code are refused through the return value.
  EXPECT_FALSE(XWAVEISRCDocument::document(S("\xE2\x82\xAC").get(), &doc));  // euro sign
  EXPECT_FALSE(XWAVEISRCDocument::document(S("").get(), &doc));
}

TEST(ISRCDocument, ForeignDocumentKeepsEverythingButTheIdentifier) {
  std::string foreign =
      "<?xml version=\"1.0\"?>\n<ebucore:ebuCoreMain xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:ebucore=\"urn:ebu:metadata-schema:ebuCore_2012\">\n  <ebucore:coreMetadata>\n"
      "    <dc:title>Other program</dc:title>\n"
      "    <ebucore:identifier><dc:identifier>ISRC:OLD000000001</dc:identifier></ebucore:identifier>\n"
      "  </ebucore:coreMetadata>\n</ebucore:ebuCoreMain>\n";
  std::vector<uint8_t> in(foreign.begin(), foreign.end()), out;
  // A document that is not our own takes the update path, which edits the text instead of writing
  // a new document.
  EXPECT_FALSE(XWAVEISRCDocument::isOwnDocument(in));
  ASSERT_TRUE(XWAVEISRCDocument::updateForeignDocument(in, S("NEW000000002").get(), &out));
  std::string expected = foreign;
  // The expected text is the input with only the 12 characters of the code exchanged. Comparing
  // the whole string means the XML declaration, indentation and final newline must survive, which
  // parsing and writing the document afresh would not ensure.
  expected.replace(expected.find("OLD000000001"), 12, "NEW000000002");
  EXPECT_EQ(std::string(out.begin(), out.end()), expected);

  std::string noIsrc =
      "<ebucore:ebuCoreMain><ebucore:coreMetadata><dc:title>T</dc:title></ebucore:coreMetadata></ebucore:ebuCoreMain>";
  in.assign(noIsrc.begin(), noIsrc.end());
  ASSERT_TRUE(XWAVEISRCDocument::updateForeignDocument(in, S("X1").get(), &out));
  std::string o(out.begin(), out.end());
  // Without an existing identifier a new one is inserted. The two searches fix its place: directly
  // after the last child and directly before the closing coreMetadata tag.
  EXPECT_NE(o.find("<dc:title>T</dc:title><ebucore:identifier"), std::string::npos) << o;
  EXPECT_NE(o.find("ISRC:X1</dc:identifier></ebucore:identifier></ebucore:coreMetadata>"), std::string::npos) << o;

  // A document that declares an external entity is refused outright, even though it has a
  // coreMetadata element that could take the identifier.
  std::string entity =
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><ebucore:coreMetadata>&x;</ebucore:coreMetadata>";
  in.assign(entity.begin(), entity.end());
  EXPECT_FALSE(XWAVEISRCDocument::updateForeignDocument(in, S("X1").get(), &out));
  // Without a coreMetadata element there is no place for the identifier, so the update reports
  // failure.
  std::string noCore = "<other><x/></other>";
  in.assign(noCore.begin(), noCore.end());
  EXPECT_FALSE(XWAVEISRCDocument::updateForeignDocument(in, S("X1").get(), &out));
}

}  // namespace

/*
 * Checks the record layer of the DDP manager: how numbers, codes and names go into fixed-width
 * fields, how they read back, and which files count as a set on disk. Records are written out as
 * raw struct bytes and read by a separate Python script with its own layout tables, so an error in
 * the structs cannot cancel itself out. Fields are blank-padded and unterminated, and a value that
 * does not fit leaves its field blank. The image name seed lives in settings shared across tests,
 * so the tests that depend on it reset them first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "cd/ddp/XDDP_DDPFileManager.h"
#include "core/CXException.h"
#include "core/XForwardedSettings.h"
#include "support/TempDir.h"

namespace {

// The result owns the string. Callers take the raw pointer within the same call expression, where
// the temporary is still alive.
Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

// A reader of the three record files written from the layout tables alone:
// prints "FILE.index.FIELD=value" for every field, blanks kept.
const char kPythonReader[] = R"(
import sys, os
tables = {
 'DDPID': (128, [('DDPID',8),('UPC',13),('MSS',8),('MSL',8),('MED',1),('MID',48),('BK',1),('TYPE',2),
                 ('NSIDE',1),('SIDE',1),('NLAYER',1),('LAYER',1),('SIZ',2),('TXT',33)]),
 'DDPMS': (128, [('MPV',4),('DST',2),('DSP',8),('DSL',8),('DSS',8),('SUB',8),('CDM',2),('SSM',1),('SCR',1),
                 ('PRE1',4),('PRE2',4),('PST',4),('MED',1),('TRK',2),('IDX',2),('ISRC',12),('SIZ',3),('DSI',17),
                 ('NEW',1),('PRE1NXT',4),('PAUSEADD',8),('OFS',9),('PAD',15)]),
 'PQDESCR': (64, [('SPV',4),('TRK',2),('IDX',2),('HRS',2),('MIN',2),('SEC',2),('FRM',2),('CB1',2),('CB2',2),
                  ('ISRC',12),('UPC',13),('TXT',19)]),
}
folder = sys.argv[1]
for name, (size, fields) in tables.items():
    data = open(os.path.join(folder, name), 'rb').read()
    assert sum(w for _, w in fields) == size
    if len(data) % size:
        print(name + '.size=bad')
    for i in range(len(data) // size):
        rec, at = data[i * size:(i + 1) * size], 0
        for field, width in fields:
            print('%s.%d.%s=%s' % (name, i, field, rec[at:at + width].hex()))
            at += width
)";

// The loop variable is unsigned because a plain char may be signed, and byte E9 would then be
// widened to ffffffe9 and not fit the two digits. For example, CD becomes 4344.
std::string hexOf(const std::string& s) {
  std::string h;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

// All three record files must already be in the folder, since the script opens each of them and a
// missing one ends it with an error. A failed run puts the script's output into the test message.
// The result maps keys such as DDPMS.2.DSL to the field's bytes in hex.
std::map<std::string, std::string> readRecords(const brevtest::TempDir& dir) {
  std::ofstream(dir.file("reader.py")) << kPythonReader;
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("python3 " + dir.file("reader.py") + " " + dir.path().string(), &out), 0) << out;
  std::map<std::string, std::string> fields;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Values are hex and hold no equals sign, so the first one on a line separates key and value.
    // A wrong file size arrives in the same way, as a key like DDPMS.size.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// Dumps the array exactly as it lies in memory. This matches the file format only while the
// structs have no padding: any extra byte would shift the fields after it or break the record
// size, and the script would show it.
template <class Record>
void writeRecords(const std::string& path, const std::vector<Record>& records) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(Record)));
}

}  // namespace

// Covers the static conversions between numbers or codes and raw bytes, including the null,
// zero-length and oversized inputs they must refuse.
TEST(XDDP_DDPFileManager, NumberAndCodeFields) {
  struct Write {
    uint32_t value;
    uint32_t width;
    bool ok;
    const char* field;  // what the field holds afterwards (it starts blank)
  };
  // Numbers are filled with zeros on the left. One with too many digits is refused without a
  // partial write: 100 in two places leaves both blanks standing.
  const Write writes[] = {
      {5, 2, true, "05"},
      {100, 2, false, "  "},
      {17, 3, true, "017"},
      {0, 9, true, "000000000"},
      {12345678, 8, true, "12345678"},
      {123456789, 8, false, "        "},
      {99, 2, true, "99"},
      {7, 1, true, "7"},
  };
  for (const Write& w : writes) {
    char field[16];
    std::memset(field, ' ', sizeof field);
    EXPECT_EQ(XDDP_DDPFileManager::numToASCIIBuffer(w.value, reinterpret_cast<uint8_t*>(field), w.width, 5), w.ok)
        << w.value << " in " << w.width;
    EXPECT_EQ(std::string(field, w.width), w.field) << w.value << " in " << w.width;
    // The byte behind the field must still be blank, which also proves that no terminating zero is
    // written. In a record that zero would damage the next field.
    EXPECT_EQ(field[w.width], ' ') << "nothing past the field";
  }
  uint8_t b[4];
  EXPECT_FALSE(XDDP_DDPFileManager::numToASCIIBuffer(1, nullptr, 4, 5));
  EXPECT_FALSE(XDDP_DDPFileManager::numToASCIIBuffer(1, b, 0, 5));

  struct Read {
    std::string bytes;
    int32_t value;
  };
  // Leading blanks and a sign are accepted, and reading stops at the first other character, so
  // +3x9 gives 3. Text without a number gives 0, which a caller cannot tell from a real zero. The
  // last entry is 253 blanks and then 11, at 255 bytes the longest input read here.
  const Read reads[] = {{"017", 17},     {"  42", 42},  {"-7", -7},
                        {"+3x9", 3},     {"abc", 0},    {"   ", 0},
                        {"00000000", 0}, {"12 34", 12}, {std::string(255, '1').replace(0, 253, 253, ' '), 11}};
  for (const Read& r : reads)
    EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToNum(reinterpret_cast<const uint8_t*>(r.bytes.data()),
                                                    uint32_t(r.bytes.size())),
              r.value)
        << "'" << r.bytes << "'";
  // One byte more than the longest accepted input gives 0, although every character is a digit.
  const std::string longField(256, '1');
  EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToNum(reinterpret_cast<const uint8_t*>(longField.data()), 256), 0);
  EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToNum(reinterpret_cast<const uint8_t*>("5"), 0), 0);
  EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToNum(nullptr, 3), 0);

  struct Code {
    std::string bytes;
    OSStatus status;
    const char* out;
  };
  // Lengths 12 and 13 are accepted; 11 and 14 give one status and an empty result. A character
  // that is neither letter nor digit gives another status, and the part before it stays in the
  // output: DE-123000001 leaves DE. The entry with an embedded zero splits its literal because
  // \023 would be read as one octal escape, and it passes the length 12 because the string would
  // otherwise end at the zero.
  const Code codes[] = {
      {"DEA123000001", 0, "DEA123000001"},
      {"4006381333931", 0, "4006381333931"},
      {"abcDEF123456", 0, "abcDEF123456"},
      {"DEA12300000", kCXErrAsrt, ""},
      {"40063813339310", kCXErrAsrt, ""},
      {"DEA12300000 ", kCXErrParam, "DEA12300000"},
      {"DE-123000001", kCXErrParam, "DE"},
      {std::string("DEA\0"
                   "23000001",
                   12),
       kCXErrParam, "DEA"},
  };
  for (const Code& c : codes) {
    char out[32];
    // The fill has no zero in it, so the string comparison below holds only if the function
    // terminates its output itself, on failure too.
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                             uint32_t(c.bytes.size()), out),
              c.status)
        << c.bytes;
    EXPECT_STREQ(out, c.out) << c.bytes;
  }
  char out[300];
  EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(nullptr, 12, out), kCXErrParam);
  // Lengths 0 and 256 are refused as bad parameters, unlike the wrong code lengths 11 and 14
  // above.
  EXPECT_EQ(XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(reinterpret_cast<const uint8_t*>("x"), 0, out), kCXErrParam);
  EXPECT_EQ(
      XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(reinterpret_cast<const uint8_t*>(longField.data()), 256, out),
      kCXErrParam);
  EXPECT_EQ(
      XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(reinterpret_cast<const uint8_t*>("DEA123000001"), 12, nullptr),
      kCXErrParam);

  // Here the size includes the terminating zero, unlike the field writer's width: 123 fills four
  // bytes, and 1234 would need five.
  char digits[4];
  EXPECT_TRUE(XDDP_DDPFileManager::numToCString(123, digits, 4, 5));
  EXPECT_STREQ(digits, "123");
  EXPECT_FALSE(XDDP_DDPFileManager::numToCString(1234, digits, 4, 5));
  EXPECT_FALSE(XDDP_DDPFileManager::numToCString(1, digits, 0, 5));
  EXPECT_FALSE(XDDP_DDPFileManager::numToCString(1, nullptr, 4, 5));
}

// Writes one file of each kind into a temporary folder and checks the fields the script finds
// there. Some inputs do not fit their fields, to show that a record is still written, with just
// those fields blank.
TEST(XDDP_DDPFileManager, RecordsReadBackByTheirLayout) {
  brevtest::TempDir dir;
  XDDP_DDPFileManager m;
  std::vector<DDPMSRecord> map(3);
  // The map has the same order as an exported one: PQ stream, CD-Text, then the image.
  ASSERT_EQ(m.initDDPMSSubcodeRecord(&map[0], 128, 0, 0, S("PQDESCR").get(), 0), 0);
  ASSERT_EQ(m.initDDPMSSubcodeRecord(&map[1], 1332, 0, 11, S("CDTEXT.BIN").get(), 0), 0);
  // At 75 sectors per second, 22500 sectors are five minutes. The 150 is the pause and ends up in
  // PRE2 as 0150.
  ASSERT_EQ(m.initDDPMSMainRecord(&map[2], 0, 22500, 150, S("IMAGE.DAT").get(), 0), 0);
  writeRecords(dir.file("DDPMS"), map);
  std::vector<PQDescriptorRecord> pq(4);
  ASSERT_EQ(
      m.initPQDescriptorRecord(&pq[0], false, 1, 1, 0, 2, 0, true, S("DEA123000001").get(), S("4006381333931").get()),
      0);
  // An ISRC of 11 characters and a UPC of 14 do not make the call fail. Both fields stay blank.
  ASSERT_EQ(m.initPQDescriptorRecord(&pq[1], false, 2, 0, 3, 59, 74, false, S("DEA12300000").get(),
                                     S("40063813339310").get()),
            0);
  // Minute 100 does not fit two digits, so MIN is left blank while SEC and FRM are still written,
  // and the call reports success.
  ASSERT_EQ(m.initPQDescriptorRecord(&pq[2], false, 2, 1, 100, 5, 6, false, nullptr, nullptr), 0);
  // A lead-out ignores the track and index it is given: 9 and 9 come out as AA and 01.
  ASSERT_EQ(m.initPQDescriptorRecord(&pq[3], true, 9, 9, 5, 0, 0, false, nullptr, nullptr), 0);
  writeRecords(dir.file("PQDESCR"), pq);
  writeRecords(dir.file("DDPID"), std::vector<DDPID>{*m.mDDPID()->ddpi()});

  auto f = readRecords(dir);
  struct Field {
    const char* key;
    std::string value;
  };
  // The values are compared with their blanks, so a field filled with zeros or cut short does not
  // pass. CB1 shows the copy flag: 0S for the first descriptor, which has it set, and 01 for the
  // second.
  const Field expected[] = {
      {"DDPID.0.DDPID", "DDP 2.00"},
      {"DDPID.0.UPC", blanks(13)},
      {"DDPID.0.MID", blanks(48)},
      {"DDPID.0.TYPE", "CD"},
      {"DDPID.0.TXT", blanks(33)},
      {"DDPMS.0.MPV", "VVVM"},
      {"DDPMS.0.DST", "S0"},
      {"DDPMS.0.DSL", "00000128"},
      {"DDPMS.0.DSS", blanks(8)},
      {"DDPMS.0.SUB", "PQ DESCR"},
      {"DDPMS.0.CDM", "  "},
      {"DDPMS.0.SSM", " "},
      {"DDPMS.0.TRK", "  "},
      {"DDPMS.0.SIZ", "017"},
      {"DDPMS.0.DSI", "PQDESCR          "},
      {"DDPMS.0.OFS", "000000000"},
      {"DDPMS.0.PAD", blanks(15)},
      {"DDPMS.1.SUB", "CDTEXT  "},
      {"DDPMS.1.TRK", "00"},
      {"DDPMS.1.DSL", "00001332"},
      {"DDPMS.1.DSI", "CDTEXT.BIN       "},
      {"DDPMS.2.DST", "D0"},
      {"DDPMS.2.DSP", blanks(8)},
      {"DDPMS.2.DSL", "00022500"},
      {"DDPMS.2.SUB", blanks(8)},
      {"DDPMS.2.CDM", "DA"},
      {"DDPMS.2.SSM", "0"},
      {"DDPMS.2.SCR", "0"},
      {"DDPMS.2.PRE1", blanks(4)},
      {"DDPMS.2.PRE2", "0150"},
      {"DDPMS.2.DSI", "IMAGE.DAT        "},
      {"DDPMS.2.OFS", "000000000"},
      {"DDPMS.2.PAUSEADD", blanks(8)},
      {"PQDESCR.0.SPV", "VVVS"},
      {"PQDESCR.0.TRK", "01"},
      {"PQDESCR.0.IDX", "01"},
      {"PQDESCR.0.HRS", "00"},
      {"PQDESCR.0.MIN", "00"},
      {"PQDESCR.0.SEC", "02"},
      {"PQDESCR.0.FRM", "00"},
      {"PQDESCR.0.CB1", "0S"},
      {"PQDESCR.0.CB2", "  "},
      {"PQDESCR.0.ISRC", "DEA123000001"},
      {"PQDESCR.0.UPC", "4006381333931"},
      {"PQDESCR.0.TXT", blanks(19)},
      {"PQDESCR.1.IDX", "00"},
      {"PQDESCR.1.MIN", "03"},
      {"PQDESCR.1.SEC", "59"},
      {"PQDESCR.1.FRM", "74"},
      {"PQDESCR.1.CB1", "01"},
      {"PQDESCR.1.ISRC", blanks(12)},
      {"PQDESCR.1.UPC", blanks(13)},
      {"PQDESCR.2.MIN", "  "},
      {"PQDESCR.2.SEC", "05"},
      {"PQDESCR.3.TRK", "AA"},
      {"PQDESCR.3.IDX", "01"},
      {"PQDESCR.3.MIN", "05"},
  };
  // A key the script did not print yields an empty string here. No expected value is empty, so a
  // missing field fails as well.
  for (const Field& e : expected) EXPECT_EQ(f[e.key], hexOf(e.value)) << e.key;
  // There must be one identifier record and no more, and the map file must divide into whole
  // records.
  EXPECT_EQ(f.count("DDPID.1.DDPID"), 0u);
  EXPECT_EQ(f.count("DDPMS.size"), 0u);

  // A disc without EAN/UPC: "DDP 2.00", 79 blanks, "CD", 39 blanks.
  const std::string ddpid(reinterpret_cast<const char*>(m.mDDPID()->ddpi()), 128);
  // The widths add up to the full record: 8 + 79 + 2 + 39 = 128.
  EXPECT_EQ(ddpid, "DDP 2.00" + blanks(79) + "CD" + blanks(39));
  // A lead-out descriptor: "VVVS", "AA", "01", "00", MIN, SEC, FRM, "01" and 46 blanks.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pq[3]), 64),
            "VVVSAA0100050000"
            "01" +
                blanks(46));
}

// Covers refused arguments first, then the conversion of file names into the DSI field under
// different encodings.
TEST(XDDP_DDPFileManager, RecordFailuresAndIdentifiers) {
  XDDP_DDPFileManager m;
  DDPMSRecord r;
  EXPECT_EQ(m.initDDPMSMainRecord(nullptr, 0, 1, 1, S("A").get(), 0), kCXErrNilP);
  EXPECT_EQ(m.initDDPMSSubcodeRecord(nullptr, 1, 0, 0, S("A").get(), 0), kCXErrNilP);
  EXPECT_EQ(m.initPQDescriptorRecord(nullptr, true, 0, 0, 0, 0, 0, false, nullptr, nullptr), kCXErrNilP);
  EXPECT_EQ(m.initDDPMSMainRecord(&r, 4, 1, 1, S("A").get(), 0), kCXErrParam);
  // Subcode kinds are accepted one by one and not as a range. Kinds 0, 6 to 9 and 11 are used
  // successfully in these tests.
  for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 10u, 12u})
    EXPECT_EQ(m.initDDPMSSubcodeRecord(&r, 1, 0, id, S("A").get(), 0), kCXErrParam) << id;
  // TRK stays blank for these kinds, whereas the CD-Text record, kind 11, carries 00 there.
  for (auto [id, sub] : {std::pair{6u, "WR24XX  "}, {7u, "WR24XI  "}, {8u, "WR24PI  "}, {9u, "WR24PX  "}}) {
    ASSERT_EQ(m.initDDPMSSubcodeRecord(&r, 1, 0, id, S("A").get(), 0), 0);
    EXPECT_EQ(std::string(r.SUB, 8), sub);
    EXPECT_EQ(std::string(r.TRK, 2), "  ");
  }
  // A start of 42 is written out in full, while the start of 0 in the layout test leaves DSS
  // blank.
  ASSERT_EQ(m.initDDPMSSubcodeRecord(&r, 1, 42, 0, S("A").get(), 0), 0);
  EXPECT_EQ(std::string(r.DSS, 8), "00000042");

  // A null identifier: fields before DSI written, OFS not.
  std::memset(&r, 'Q', sizeof r);
  // The record was filled with Q beforehand, so a blank OFS shows that the record is cleared
  // before its fields are written. After this failure it is partly filled and must not be used.
  EXPECT_EQ(m.initDDPMSMainRecord(&r, 1, 7, 2, nullptr, 3), kCXErrAsrt);
  EXPECT_EQ(std::string(r.DST, 2), "D2");
  EXPECT_EQ(std::string(r.PRE2, 4), "0002");
  EXPECT_EQ(std::string(r.OFS, 9), blanks(9));
  EXPECT_EQ(m.setDataStreamIdentifier(nullptr, S("A").get()), kCXErrNilP);

  struct Id {
    int64_t encoding;
    std::string text;
    std::string dsi;
    const char* siz;
  };
  // DSI and SIZ go together: SIZ is 017 when a name was written and blank when none was. Names are
  // cut by bytes and not by characters, so 16 letters and a two-byte letter leave half of that
  // letter in the last place. A 256-character name does not fit the buffer together with its
  // terminator and is dropped, not cut.
  const Id ids[] = {
      {5, "", blanks(17), "   "},
      {1, "\xC3\xA9t\xC3\xA9", blanks(17), "   "},                               // no ASCII form: left blank
      {4, "\xC3\xA9t\xC3\xA9.DAT", "\xC3\xA9t\xC3\xA9.DAT" + blanks(8), "017"},  // every UTF-8 byte copied
      {5, "\xC3\xA9t\xC3\xA9", "\xE9t\xE9" + blanks(14), "017"},
      {30, "\xC3\xA9", "\x8E" + blanks(16), "017"},
      {9, "\xC5\x82", "\xB3" + blanks(16), "017"},
      {7, "\xC3\xA9", "\\u00e9" + blanks(11), "017"},
      {5, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQ", "017"},  // cut to the field
      {4, "ABCDEFGHIJKLMNOP\xC3\xA9", "ABCDEFGHIJKLMNOP\xC3", "017"},
      {5, std::string(256, 'A'), blanks(17), "   "},  // over the 256-byte buffer
      {99, "\xC3\xA9", "\xE9" + blanks(16), "017"},   // an unknown encoding is Latin 1
  };
  for (const Id& id : ids) {
    // The encoding is kept in the manager and applies to later calls, so it has to be set before
    // each record is filled.
    m.setCStringCurrentEncoding(id.encoding);
    // The call succeeds even when the name cannot be converted. The blank DSI is the one sign of
    // it.
    ASSERT_EQ(m.initDDPMSSubcodeRecord(&r, 1, 0, 0, S(id.text.c_str()).get(), 0), 0) << id.text;
    EXPECT_EQ(std::string(r.DSI, 17), id.dsi) << id.encoding << " " << id.text;
    EXPECT_EQ(std::string(r.SIZ, 3), id.siz) << id.encoding << " " << id.text;
    EXPECT_EQ(std::string(r.NEW, 1), " ") << "nothing past DSI";
  }
}

// The seed is the image file's name without its .DAT ending. It is kept in shared settings, hence
// the reset at both ends of the test.
TEST(XDDP_DDPFileManager, ImageNameSeed) {
  XForwardedSettings::resetForTesting();
  EXPECT_EQ(XDDP_DDPFileManager::defaultAudioFileName(), "IMAGE.DAT");
  struct Case {
    std::string name;
    bool accepted;
    const char* seed;  // the seed afterwards
  };
  // The rows run in order on one stored seed, and a refused name must leave the previous one
  // standing, so they cannot be reordered freely. Blanks, dots, slashes and colons become
  // underscores. The ending is removed only in capitals: Album 1.DAT gives Album_1, but x.dat
  // gives x_dat. The limit comes to 17 bytes with the ending, the width of the DSI field.
  const Case cases[] = {
      {"Album 1.DAT", true, "Album_1"},
      {"a/b:c.d e", true, "a_b_c_d_e"},
      {"x.dat", true, "x_dat"},
      {"", false, "x_dat"},
      {"ABCDEFGHIJKLM", true, "ABCDEFGHIJKLM"},    // 13 + ".DAT" = 17 bytes
      {"ABCDEFGHIJKLMN", false, "ABCDEFGHIJKLM"},  // 18 bytes
      {"ABCDEFGHIJKLM.DAT", true, "ABCDEFGHIJKLM"},
      {"Disc-2_b", true, "Disc-2_b"},
      {"Caf\xC3\xA9", false, "Disc-2_b"},  // not ASCII
      {"a*b", false, "Disc-2_b"},
      {".DAT", false, "Disc-2_b"},  // nothing left
      {"IMAGE", true, "IMAGE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XDDP_DDPFileManager::setDefaultAudioFileNameSeed(c.name), c.accepted) << c.name;
    EXPECT_EQ(XDDP_DDPFileManager::defaultAudioFileNameSeed(), c.seed) << c.name;
  }
  // The last accepted seed was IMAGE, so the full name is built from it with the ending added
  // again.
  EXPECT_EQ(XDDP_DDPFileManager::defaultAudioFileName(), "IMAGE.DAT");
  XForwardedSettings::resetForTesting();
}

// The reset brings the image name back to IMAGE.DAT, which the file lists below rely on.
TEST(XDDP_DDPFileManager, SetsOnDisk) {
  XForwardedSettings::resetForTesting();
  brevtest::TempDir dir;
  Ref<CfURL> folder = CfURL::fromFilePath(dir.path().string(), true);
  auto touch = [&](const char* name) { std::ofstream(dir.file(name)) << "x"; };
  EXPECT_FALSE(XDDP_DDPFileManager::DDPFilesExistOnDisk(folder.get()));
  EXPECT_FALSE(XDDP_DDPFileManager::DDPFilesExistOnDisk(nullptr));
  // A checksum file and a PQDESCR do not make a set by themselves. Both stay in the folder during
  // the loop that follows.
  touch("MD5-Checksum.txt");
  touch("PQDESCR");
  EXPECT_FALSE(XDDP_DDPFileManager::DDPFilesExistOnDisk(folder.get()));
  // Any one of these names is enough. Each is removed again before the next, so that it is tested
  // without the others.
  for (const char* name : {"IMAGE.DAT", "DDPID", "DDPMS", "CDTEXT.BIN", "SUBCODES.DAT"}) {
    touch(name);
    EXPECT_TRUE(XDDP_DDPFileManager::DDPFilesExistOnDisk(folder.get())) << name;
    std::filesystem::remove(dir.file(name));
  }
  // PQDESCR is still there from above and must be deleted too. Of the two checksum names the .md5
  // one goes and the .txt one stays, as does a file the set does not know.
  for (const char* name : {"IMAGE.DAT", "DDPID", "DDPMS", "CDTEXT.BIN", "SUBCODES.DAT", "MD5-Checksum.md5", "other"})
    touch(name);
  EXPECT_EQ(XDDP_DDPFileManager::deleteDDPFiles(folder.get()), 0);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"MD5-Checksum.txt", "other"}));
  // Deleting from a folder that holds no set files any more is a success, so the call can be
  // repeated. A null folder and one that does not exist are errors with different codes.
  EXPECT_EQ(XDDP_DDPFileManager::deleteDDPFiles(folder.get()), 0);
  EXPECT_EQ(XDDP_DDPFileManager::deleteDDPFiles(nullptr), kCXErrNilP);
  EXPECT_EQ(XDDP_DDPFileManager::deleteDDPFiles(CfURL::fromFilePath(dir.file("none"), true).get()), kCXErrAsrt);
}

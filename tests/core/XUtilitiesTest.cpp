/*
 * Covers time and CD-time text, tempo formulas, naming, code validation, text conversion and
 * running a command. Most tests feed literal inputs and compare exact results, including what
 * comes back for malformed text, zero rates and null pointers. The CD tests rest on 75 sectors per
 * second, which at 44100 Hz makes 588 frames per sector. The command tests read the program's
 * output from the captured system log, since the call itself returns only a status.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CXException.h"
#include "core/XUtilities.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr int64_t kH1M2S3ms4 = 3600000 + 2 * 60000 + 3 * 1000 + 4;

// The flag only changes the separator before the milliseconds. The sign goes in front of the whole
// text, and hours grow past two digits instead of wrapping.
TEST(XUtilitiesTimeText, MsecsToTimeForms) {
  EXPECT_EQ(XUtilities::msecsToTime(kH1M2S3ms4, true), "01:02:03.004");
  EXPECT_EQ(XUtilities::msecsToTime(kH1M2S3ms4), "01:02:03:004");
  EXPECT_EQ(XUtilities::msecsToTime(-kH1M2S3ms4), "-01:02:03:004");
  EXPECT_EQ(XUtilities::msecsToTime(-kH1M2S3ms4, true), "-01:02:03.004");
  EXPECT_EQ(XUtilities::msecsToTime(100LL * 3600000), "100:00:00:000");
  EXPECT_EQ(XUtilities::msecsToTime(0), "00:00:00:000");
}

// Either a bare number, taken as milliseconds, or exactly four parts; any other count gives 0, the
// same answer as for text that isn't a number.
TEST(XUtilitiesTimeText, TimeToMSecsParts) {
  EXPECT_EQ(XUtilities::timeToMSecs("01:02:03:004"), kH1M2S3ms4);
  EXPECT_EQ(XUtilities::timeToMSecs("1500"), 1500);
  EXPECT_EQ(XUtilities::timeToMSecs("02:03"), 0);
  EXPECT_EQ(XUtilities::timeToMSecs("1:2:3"), 0);
  EXPECT_EQ(XUtilities::timeToMSecs("1:2:3:4:5"), 0);
  EXPECT_EQ(XUtilities::timeToMSecs("abc"), 0);
  // The text form round-trips through the parser.
  EXPECT_EQ(XUtilities::timeToMSecs(XUtilities::msecsToTime(kH1M2S3ms4)), kH1M2S3ms4);
}

TEST(XUtilitiesTimeText, FramesToTimeUnits) {
  struct Case {
    int64_t frames;
    float rate;
    int64_t unit;
    const char* text;
  };
  // Unit 1 gives frames, 2 milliseconds, 3 seconds with three decimals and 4 CD time; 0 and the
  // unlisted 7 give the clock form. For unit 4, 62 seconds plus 588 frames is 01:02 and one
  // sector. A zero rate yields 0 rather than a division.
  const Case cases[] = {
      {44100, 44100.f, 3, "1.000"},
      {66150, 44100.f, 3, "1.500"},
      {44100, 44100.f, 1, "44100"},
      {44100, 44100.f, 2, "1000"},
      {44100, 0.f, 2, "0"},
      {44100, 44100.f, 0, "00:00:01:000"},
      {44100, 44100.f, 7, "00:00:01:000"},
      {44100 * 62 + 588, 44100.f, 4, "01:02:01"},
      {588, 44100.f, 4, "00:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XUtilities::framesToTime(c.frames, c.rate, c.unit), c.text);
  }
  EXPECT_EQ(XUtilities::framesToTime(66150, 44100.f, 0, true), "00:00:01.500");
  EXPECT_EQ(XUtilities::framesToTime(66150, 44100.0), "00:00:01:500");
}

TEST(XUtilitiesCDTime, NumericForms) {
  uint32_t m, s, f;
  // The 4 ms left over are 0.3 of a sector and are cut to 0. Hours fold into the minutes: 60 + 2 =
  // 62.
  XUtilities::msecToCDTime(kH1M2S3ms4, m, s, f);
  EXPECT_EQ(std::tie(m, s, f), std::make_tuple(62u, 3u, 0u));
  XUtilities::framesToCDTime(44100, 44100, m, s, f);
  EXPECT_EQ(std::tie(m, s, f), std::make_tuple(0u, 1u, 0u));
  XUtilities::framesToCDTime(588, 44100, m, s, f);
  EXPECT_EQ(std::tie(m, s, f), std::make_tuple(0u, 0u, 1u));
  XUtilities::framesToCDTime(588, 0, m, s, f);
  EXPECT_EQ(std::tie(m, s, f), std::make_tuple(0u, 0u, 0u));
  EXPECT_EQ(XUtilities::cdTimeToFrames(0, 2, 0), 88200u);
  EXPECT_EQ(XUtilities::cdTimeToFrames(0, 0, 1), 588u);
  EXPECT_EQ(XUtilities::cdSectorsToFrames(150), 88200u);
  // The only conversion here that keeps a fraction: 882 / 588 = 1.5.
  EXPECT_DOUBLE_EQ(XUtilities::framesToCDSectors(882), 1.5);
  EXPECT_EQ(XUtilities::cdTimeToMSecs(1, 2, 0), 62000u);
}

TEST(XUtilitiesCDTime, TextForms) {
  EXPECT_EQ(XUtilities::msecToCDTime(kH1M2S3ms4), "62:03:00");
  EXPECT_EQ(XUtilities::msecToCDTime(101ULL * 60000), "101:00:00");
  // Every sector boundary shows its own CD frame, as the numeric form does.
  for (uint64_t sector : {1ULL, 2ULL, 74ULL, 75ULL, 4499ULL}) {
    // The sectors sit on carry edges: 74 is the last of the first second, 75 starts the next, and
    // 4499 is 00:59:74. Text and numeric forms must round alike there.
    uint32_t m, s, f;
    XUtilities::framesToCDTime(sector * 588, 44100, m, s, f);
    char expect[16];
    snprintf(expect, sizeof expect, "%02u:%02u:%02u", m, s, f);
    EXPECT_EQ(XUtilities::framesToCDTime(sector * 588, 44100.0), expect) << sector;
  }
  EXPECT_EQ(XUtilities::framesToCDTime(588, 0.0), "00:00:00");
  EXPECT_EQ(XUtilities::cdTimeToMSecs("01:02:00"), 62000);
  EXPECT_EQ(XUtilities::cdTimeToMSecs("01:02"), 0);
  // The text form takes the sample rate: 2 s at 48000 Hz is 96000 frames.
  EXPECT_EQ(XUtilities::cdTimeToFrames("00:02:00", 48000.0), 96000);
  EXPECT_EQ(XUtilities::cdTimeToFrames("2", 48000.0), 0);
}

TEST(XUtilitiesTempo, FormulasAndZeroGuards) {
  // Four beats at 120 per minute last 2 s, hence 88200 frames. A zero tempo or length answers 0
  // instead of dividing by it.
  EXPECT_DOUBLE_EQ(XUtilities::bpmToFrames(44100, 4, 120), 88200);
  EXPECT_DOUBLE_EQ(XUtilities::bpmToFrames(44100, 4, 0), 0);
  EXPECT_DOUBLE_EQ(XUtilities::framesToBpm(44100, 4, 88200), 120);
  EXPECT_DOUBLE_EQ(XUtilities::framesToBpm(44100, 4, 0), 0);
  EXPECT_DOUBLE_EQ(XUtilities::bpmToMSecs(4, 120), 2000);
  EXPECT_DOUBLE_EQ(XUtilities::msecsToBpm(4, 2000), 120);
  EXPECT_DOUBLE_EQ(XUtilities::msecsToBpm(4, 0), 0);
}

TEST(XUtilitiesNames, UniqueIDsAndNames) {
  const uint64_t a = XUtilities::requestUniqueID();
  EXPECT_GE(a, 1000u);
  // IDs are consecutive, so this expects no other request between the two calls.
  EXPECT_EQ(XUtilities::requestUniqueID(), a + 1);

  const std::vector<std::string> names{"Take", "Take - 1"};
  // A free name comes back unchanged when the number is 0. A taken one gets the first free suffix,
  // here 2 because "Take - 1" exists.
  EXPECT_EQ(XUtilities::itemUniqueName(names, "Take", 0), "Take - 2");
  EXPECT_EQ(XUtilities::itemUniqueName(names, "Kick", 0), "Kick");
  EXPECT_EQ(XUtilities::itemUniqueName(names, "Take", 1), "Take - 2");
  // With a non-zero number the name gets a suffix even though plain "Take" is free, and the search
  // passes 5 because it is taken.
  EXPECT_EQ(XUtilities::itemUniqueName({"Take - 5"}, "Take", 5), "Take - 6");

  EXPECT_EQ(XUtilities::checkForDuplicateNames({"A", "A", "A"}), (std::vector<std::string>{"A", "A - 2", "A - 3"}));
  // The repeated "A" skips to 3, since "A - 2" is already in the list.
  EXPECT_EQ(XUtilities::checkForDuplicateNames({"A", "A - 2", "A"}), (std::vector<std::string>{"A", "A - 2", "A - 3"}));
}

TEST(XUtilitiesCodes, Isrc) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Blank text passes as no code at all. Otherwise it takes two letters, three letters or digits,
  // then seven digits, in either case: GB, A1B, 0700001.
  const Case cases[] = {
      {"", true},
      {" ", true},
      {"USRC17607839", true},
      {"usrc17607839", true},
      {"GBA1B0700001", true},
      {"USRC1760783", false},
      {"USRC176078390", false},
      {"1SRC17607839", false},
      {"USRC1760783A", false},
      {"USR-17607839", false},
      // Only ASCII: a non-ASCII letter first, punctuation in the designation.
      {"\xC3\x84SRC1760783", false},
      {"USRC17-07839", false},
      {"USRC17 07839", false},
  };
  // The entry with the non-ASCII letter is 12 bytes long and fits in its other places, so only the
  // letter test can reject it.
  for (const auto& c : cases) EXPECT_EQ(XUtilities::checkIsrcCode(c.text), c.ok) << c.text;
}

TEST(XUtilitiesCodes, EanUpc) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"123456789012", true},
      {"1234567890123", true},
      {"12345678901", false},
      {"12345678901234", false},
      {"123456 789012", false},
      {"", false},
      {"12345678901A", false},
      // Decimal digits of other scripts have no BCD value: Arabic-Indic
      // (twelve of them), fullwidth, and one Devanagari digit among ASCII.
      {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9\xD9\xA0\xD9\xA1\xD9\xA2", false},
      {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96"
       "\xEF\xBC\x97\xEF\xBC\x98\xEF\xBC\x99\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x92",
       false},
      {"12345678901\xE0\xA5\xA8", false},
  };
  // Length (12 or 13) and ASCII digits decide; the last digit is not compared with a checksum of
  // the others.
  for (const auto& c : cases) EXPECT_EQ(XUtilities::checkCDEanUpcCode(c.text), c.ok) << c.text;
}

TEST(XUtilitiesText, NumbersErrorsHexAndChannelLetters) {
  char buf[8];
  EXPECT_TRUE(XUtilities::numToCString(-1234, buf, sizeof buf));
  EXPECT_STREQ(buf, "-1234");
  // "-1234" needs six bytes with its terminator, so five are refused rather than filled with a cut
  // number.
  EXPECT_FALSE(XUtilities::numToCString(-1234, buf, 5));
  EXPECT_FALSE(XUtilities::numToCString(1, nullptr, 8));
  EXPECT_EQ(XUtilities::cStringToNum("  -42xyz"), -42);
  EXPECT_EQ(XUtilities::cStringToNum(nullptr), 0);
  // Values beyond 32 bits stop at the limit instead of wrapping.
  EXPECT_EQ(XUtilities::cStringToNum("99999999999"), INT32_MAX);

  char err[16];
  // A code whose four bytes are printable shows as quoted characters, any other as a decimal
  // number.
  EXPECT_STREQ(XUtilities::formatError(err, FourCharCode("asrt")), "'asrt'");
  EXPECT_STREQ(XUtilities::formatError(err, -50), "-50");

  const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  EXPECT_EQ(XUtilities::hexBufferToString(bytes, 3), "00ab7f");
  EXPECT_EQ(XUtilities::hexBufferToString(bytes, 0), "");

  // A final capital L or R goes, along with the separators before it. No separator is required, so
  // TIGER loses its R; lower case stays, and a lone L leaves an empty name.
  const std::pair<const char*, const char*> lr[] = {
      {"Kick L", "Kick"}, {"Kick-R", "Kick"}, {"Kick - L", "Kick"}, {"Kick.R", "Kick"},
      {"Lead", "Lead"},   {"TIGER", "TIGE"},  {"tiger", "tiger"},   {"L", ""},
  };
  for (const auto& [in, out] : lr) EXPECT_EQ(XUtilities::stringByDeletingLR(in), out) << in;
}

TEST(XUtilitiesSystem, RunTerminalCommandWaitsAndAnswersExitStatus) {
  SystemLogCapture log;
  EXPECT_EQ(XUtilities::runTerminalCommand("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}), 3);
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("command returned:"), std::string::npos);
  // Standard output and standard error both end up in the one line logged after the run.
  EXPECT_NE(lines.back().find("out"), std::string::npos);
  EXPECT_NE(lines.back().find("err"), std::string::npos);

  // Arguments are passed as they stand: no shell sees them.
  EXPECT_EQ(XUtilities::runTerminalCommand("/bin/echo", {"$(exit 7); false"}), 0);
  EXPECT_NE(log.lines().back().find("$(exit 7); false"), std::string::npos);
  // A program that can't be started answers -1.
  EXPECT_EQ(XUtilities::runTerminalCommand("/nonexistent/program", {}), -1);
}

TEST(XUtilitiesSystem, RunTerminalCommandBoundsTheLoggedOutput) {
  SystemLogCapture log;
  // The status is that of tr, the last in the pipe. Output beyond the logged part must still be
  // read, or tr would fail on a closed pipe or block on a full one.
  EXPECT_EQ(XUtilities::runTerminalCommand("/bin/sh", {"-c", "head -c 1000000 /dev/zero | tr '\\0' x"}), 0);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_LT(log.lines().back().size(), 20000u);
}

}  // namespace

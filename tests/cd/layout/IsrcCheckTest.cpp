// The layout's ISRC check is the core's: one answer for the CD tracks, the
// audio-CD settings page and the core.
#include <gtest/gtest.h>

#include "cd/layout/XAudioCDLayout.h"
#include "core/XUtilities.h"

namespace {

TEST(AudioCDLayoutIsrc, TheLayoutAnswersAsTheCore) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {" ", true},
      {"USABC1234567", true},
      {"usabc1234567", true},
      {"USABC12-4567", false},         // the last seven are digits only
      {"\xC3\x84SABC1234567", false},  // ASCII letters only
      {"US-AB-12-34567", false},       // 14 characters
      {"USABC123456", false},
      {"USABC12345678", false},
      {"1SABC1234567", false},
      {"USAB-1234567", false},
      {"USABC12345A7", false},
      {"  ", false},
      {"US\xC3\x84"
       "BC1234567",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XAudioCDLayout::checkIsrcCode(c.text), c.ok) << c.text;
    EXPECT_EQ(XUtilities::checkIsrcCode(c.text), c.ok) << c.text;
  }
}

}  // namespace

// The ISRC check the audio-CD settings and the CD tracks rely on.
#include <gtest/gtest.h>

#include "cd/layout/XAudioCDLayout.h"

namespace {

TEST(AudioCDLayoutIsrc, TheFormIsTwoLettersThreeLettersOrDigitsAndNoLetterInTheLastSeven) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {" ", true},
      {"USABC1234567", true},
      {"usabc1234567", true},
      {"USABC12-4567", true},      // only letters are refused in the last seven
      {"\xC3\x84SABC1234567", true},  // any letter first: 12 characters, 13 bytes
      {"US-AB-12-34567", false},   // 14 characters
      {"USABC123456", false},
      {"USABC12345678", false},
      {"1SABC1234567", false},
      {"USAB-1234567", false},
      {"USABC12345A7", false},
      {"  ", false},
      {"US\xC3\x84" "BC1234567", false},  // a non-ASCII letter among characters 3 to 5
  };
  for (const Case& c : cases) EXPECT_EQ(XAudioCDLayout::checkIsrcCode(c.text), c.ok) << c.text;
}

}  // namespace

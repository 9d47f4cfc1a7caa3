/*
 * Captures log lines and checks that they arrive in order, formatted, and uncut even at 2000
 * characters.
 */
#include <gtest/gtest.h>

#include "platform/foundation/SystemLog.h"

TEST(SystemLog, CaptureCollectsLines) {
  SystemLogCapture cap;
  SystemLog("first");
  SystemLogf("n=%d %s", 5, "x");
  std::string longText(2000, 'a');
  SystemLogf("%s", longText.c_str());
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "n=5 x");
  EXPECT_EQ(lines[2], longText);
}

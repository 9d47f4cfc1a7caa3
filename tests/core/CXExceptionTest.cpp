/*
 * Pins the log format of ReportError and the way CXException carries a status code and a message.
 * Platform errors are turned into CXException at the boundary by CXTranslatingStatus, so callers
 * need only one catch type.
 */
#include <gtest/gtest.h>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

// The code appears as four characters, high byte first, and then in decimal. For -50 the bytes are
// FF FF FF CE. For 1000, or 0x3E8, the high byte is zero and the quoted text comes out empty.
TEST(ReportError, LogsTwoLinesInTheFixedForm) {
  struct Case {
    const char* where;
    OSStatus code;
    const char* line;
  } cases[] = {
      {"XAudioEffect init", kCXErrNilP, "[XAudioEffect init] failed - err:'nilP' - 1852402768"},
      {"CMeter::Initialize", -50, "[CMeter::Initialize] failed - err:'\xFF\xFF\xFF\xCE' - -50"},
      {"[XAHDEnvelope setTable]", kCXErrAsrt, "[[XAHDEnvelope setTable]] failed - err:'asrt' - 1634955892"},
      {"x", 1000, "[x] failed - err:'' - 1000"},
      {"y", 2400, "[y] failed - err:'' - 2400"},
  };
  for (const Case& c : cases) {
    SystemLogCapture cap;
    ReportError(c.where, c.code);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u) << c.where;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], "");
  }
}

// Zero and -128 are not treated as failures, so not even the empty second line is written.
TEST(ReportError, SilentForZeroAndCancel) {
  SystemLogCapture cap;
  ReportError("anything", 0);
  ReportError("anything", -128);
  EXPECT_TRUE(cap.lines().empty());
}

TEST(CXException, CopyKeepsCodeAndMessage) {
  CXException* first = new CXException(kCXErrAsrt, "ExtAudioFileWrite");
  CXException copy(*first);
  // Deleting the original first proves that the copy has its own message and does not point into
  // the old object.
  delete first;
  EXPECT_EQ(copy.GetCode(), kCXErrAsrt);
  EXPECT_EQ(copy.GetMessage(), "ExtAudioFileWrite");
  CXException plain(-50);
  EXPECT_TRUE(plain.GetMessage().empty());
  try {
    ThrowCX(kCXErrIErr);
  } catch (const CXException& e) {
    EXPECT_EQ(e.GetCode(), 1766158962);
  }
}

TEST(CXException, PlatformStatusesLeaveTheirCallsAsOurs) {
  try {
    CXTranslatingStatus([] { ThrowStatus(FourCharCode("dta?"), "ExtAudioFileRead failed"); });
    // Without this line a call that throws nothing would pass unnoticed.
    ADD_FAILURE() << "nothing was thrown";
  } catch (const CXException& e) {
    EXPECT_EQ(e.GetCode(), FourCharCode("dta?"));
    EXPECT_EQ(e.GetMessage(), "ExtAudioFileRead failed");
  }
  // Ours pass through unchanged; a value comes back as it was.
  try {
    CXTranslatingStatus([] { ThrowCX(kCXErrParam, "ours"); });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const CXException& e) {
    EXPECT_EQ(e.GetCode(), kCXErrParam);
    EXPECT_EQ(e.GetMessage(), "ours");
  }
  EXPECT_EQ(CXTranslatingStatus([] { return 7; }), 7);
  EXPECT_EQ(FourCharText(FourCharCode("wht?")), "wht?");
}

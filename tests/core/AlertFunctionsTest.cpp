/*
 * Runs the alert helpers against a RecordingAlertPresenter, which takes the place of real dialogs
 * while it is in scope, keeps what each alert would have shown, and answers with the button code
 * given to its constructor. The cases pin the exact message, informative text and button list,
 * since callers depend on small differences in spacing and return value between the helpers.
 * Localized tables are state shared by the whole process, so tests that load one unload it again.
 * The OS error tests cover the lookup from status code to text that the error alert relies on.
 */
#include <gtest/gtest.h>

#include "core/AlertFunctions.h"
#include "core/RecordingAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

using brevtest::RecordingAlertPresenter;

// The informative text has two independent parts. A non-null explanation brings its own blank line
// even when no ID follows, so "x" with code 0 ends in two newlines, while the ID part appears only
// for a nonzero code. With three null titles the alert still gets a single "OK", and its answer is
// 1000.
TEST(ShowAlertWithErrorID, BuildsInformativeTextAndButtons) {
  struct Case {
    const char* explanation;
    OSStatus code;
    const char* informative;
  } cases[] = {
      {nullptr, 0, ""},
      {"x", -50, "x\n\n[ ErrorID=-50 ]"},
      {nullptr, -50, "[ ErrorID=-50 ]"},
      {"x", 0, "x\n\n"},
  };
  for (const Case& c : cases) {
    RecordingAlertPresenter rec;
    EXPECT_EQ(ShowAlertWithErrorID("Message", c.explanation, c.code, nullptr, nullptr, nullptr), 1000);
    ASSERT_EQ(rec.alerts.size(), 1u);
    EXPECT_EQ(rec.alerts[0].message, "Message");
    EXPECT_EQ(rec.alerts[0].informativeText, c.informative) << c.code;
    EXPECT_EQ(rec.alerts[0].buttons, std::vector<std::string>{"OK"});
  }
}

// Answers count up from 1000 for the first button, so 1002 stands for the third, "Don't Save". The
// presenter's answer must come back unchanged.
TEST(ShowAlertWithErrorID, AnswersTheButtonPressed) {
  RecordingAlertPresenter rec(1002);
  EXPECT_EQ(ShowAlertWithErrorID("m", nullptr, 0, "Save", "Cancel", "Don't Save"), 1002);
  EXPECT_EQ(rec.alerts.at(0).buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
  // A missing cancel title adds no button, the third still comes after the first.
  ShowAlertWithErrorID("m", nullptr, 0, "Save", nullptr, "Other");
  EXPECT_EQ(rec.alerts.at(1).buttons, (std::vector<std::string>{"Save", "Other"}));
}

// No recorder exists here, so the text goes to the system log and the first button counts as
// pressed. Both newlines of the separator turn into spaces, which keeps the explanation and the ID
// on one log line with two spaces between them.
TEST(ShowAlertWithErrorID, WithoutPresenterLogsAndAnswersFirstButton) {
  SystemLogCapture cap;
  EXPECT_EQ(ShowAlertWithErrorID("No device", "Check the cable", -50, nullptr, "Cancel", nullptr), 1000);
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Alert: No device");
  EXPECT_EQ(lines[1], "Alert: Check the cable  [ ErrorID=-50 ]");
}

// A key without a table entry is shown as it stands. This helper returns 0 and not the button
// code, and it writes the ID with a space after the equals sign, unlike ShowAlertWithErrorID.
TEST(ShowLocalizedAlert, LooksKeysUpAndFallsBackToThem) {
  RecordingAlertPresenter rec;
  LoadLocalizedTable("CoreAudioDevice", {{"devChanged", "The device changed."}});
  EXPECT_EQ(ShowLocalizedAlert("CoreAudioDevice", "devChanged", -50, "unknown key", nullptr), 0);
  // Unloading comes before the ASSERT lines because a failed ASSERT leaves the test at once and
  // would let the table leak into later tests.
  UnloadLocalizedTables();
  ASSERT_EQ(rec.alerts.size(), 1u);
  EXPECT_EQ(rec.alerts[0].message, "The device changed.");
  EXPECT_EQ(rec.alerts[0].informativeText, "unknown key\n\n[ ErrorID= -50 ]");
  EXPECT_EQ(rec.alerts[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(rec.alerts[0].err, -50);

  // The key ends in a space, which must survive the fallback: the message is compared with the
  // whole key.
  const char* key =
      "Audio Input Device changed. Input Recorders will switch to a new file to adopt the new sample rate. ";
  EXPECT_EQ(ShowLocalizedAlert("CoreAudioDevice", key, 0, nullptr, "Fine"), 0);
  EXPECT_EQ(rec.alerts.at(1).message, key);
  EXPECT_EQ(rec.alerts.at(1).informativeText, "");
  EXPECT_EQ(rec.alerts.at(1).buttons, std::vector<std::string>{"Fine"});
}

// Unlike ShowLocalizedAlert, this variant hands back the button code, and with code 0 it keeps the
// two newlines after the explanation.
TEST(ShowLocalizedAlertWithButtons, PassesLookedUpTextsAndButtons) {
  RecordingAlertPresenter rec(1001);
  LoadLocalizedTable("Docs", {{"save?", "Save changes?"}, {"lost", "Your changes will be lost."}});
  EXPECT_EQ(ShowLocalizedAlertWithButtons("Docs", "save?", 0, "lost", "Save", "Cancel", nullptr), 1001);
  UnloadLocalizedTables();
  ASSERT_EQ(rec.alerts.size(), 1u);
  EXPECT_EQ(rec.alerts[0].message, "Save changes?");
  EXPECT_EQ(rec.alerts[0].informativeText, "Your changes will be lost.\n\n");
  EXPECT_EQ(rec.alerts[0].buttons, (std::vector<std::string>{"Save", "Cancel"}));
}

// The result tells whether the code is known, not whether an alert appeared: 0, -128 and 2408 are
// known but have no text, so they answer true and show nothing.
TEST(ShowOSErrorAlert, ShowsKnownTextsOnly) {
  RecordingAlertPresenter rec;
  EXPECT_TRUE(ShowOSErrorAlert(0));
  EXPECT_TRUE(ShowOSErrorAlert(-128));
  EXPECT_TRUE(ShowOSErrorAlert(2408));
  EXPECT_FALSE(ShowOSErrorAlert(12345));
  EXPECT_TRUE(rec.alerts.empty());

  EXPECT_TRUE(ShowOSErrorAlert(-43));
  ASSERT_EQ(rec.alerts.size(), 1u);
  EXPECT_EQ(rec.alerts[0].message, "Error: File not found");
  EXPECT_EQ(rec.alerts[0].informativeText, "\n\n[ ErrorID= -43 ]");
}

TEST(GetOSErrorMessage, TableRows) {
  struct Case {
    OSStatus code;
    bool known;
    const char* text;
  } cases[] = {
      {-39, true, "Error: End of file"},
      {-45, true, "Error: file is locked"},
      {-5031, true, "Error: Volume is Read-Only."},
      {-5039, true, "Error: AFP Protocol Error."},
      {-5034, true, "Error: AFP Protocol Error."},
      {-124, true, "Error: Server volume has been disconnected."},
      {-120, true, "Error: Directory not found"},
      {-108, true, "Sorry, memory is getting low. It is not possible to complete this operation."},
      {-61, true, "Error: write permissions error"},
      {-50, true, "Error in user parameter list"},
      {-43, true, "Error: File not found"},
      {-34, true, "Error: Disk is full"},
      {-33, true, "Error: Directory is full"},
      {2396, true, "Unknown Internal Error"},
      {0, true, ""},
      {-128, true, ""},
      {2408, true, ""},
      {-56, false, ""},
      {-32, false, ""},
      {-5049, false, ""},
      {12345, false, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that the lookup overwrites the string even for unknown codes, which
    // must leave it empty.
    std::string text = "stale";
    EXPECT_EQ(GetOSErrorMessage(c.code, &text), c.known) << c.code;
    EXPECT_EQ(text, c.text) << c.code;
  }
  // A known code with no place to put its text still answers false.
  EXPECT_FALSE(GetOSErrorMessage(-39, nullptr));
}

// The ranges add up to 49 + 8 + 23 + 4 = 84 codes. The neighbours -5049, -56 and -32 lie outside
// them and are checked as unknown in TableRows.
TEST(GetOSErrorMessage, EveryOtherKnownCodeHasAnErrorText) {
  std::vector<OSStatus> codes;
  for (OSStatus c = -5048; c <= -5000; ++c) codes.push_back(c);
  for (OSStatus c : {-124, -120, -108, -61, -60, -59, -58, -57}) codes.push_back(c);
  for (OSStatus c = -55; c <= -33; ++c) codes.push_back(c);
  for (OSStatus c : {2396, 0, -128, 2408}) codes.push_back(c);
  EXPECT_EQ(codes.size(), 84u);
  for (OSStatus c : codes) {
    std::string text;
    ASSERT_TRUE(GetOSErrorMessage(c, &text)) << c;
    if (c == 0 || c == -128 || c == 2408) continue;
    // These three have a text, but it does not begin with the usual prefix.
    if (c == -108 || c == -50 || c == 2396) continue;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Error: ", 0), 0u) << c << " " << text;
  }
}

TEST(ShowAlert, ForwardsTextsUnchanged) {
  RecordingAlertPresenter rec;
  // The percent sign must reach the alert literally, so the message may not be used as a format
  // string.
  EXPECT_EQ(ShowAlert("%d message", "why", 7, "Go"), 0);
  ASSERT_EQ(rec.alerts.size(), 1u);
  EXPECT_EQ(rec.alerts[0].message, "%d message");
  EXPECT_EQ(rec.alerts[0].informativeText, "why\n\n[ ErrorID= 7 ]");
  EXPECT_EQ(rec.alerts[0].buttons, std::vector<std::string>{"Go"});
}

// Entries belong to the table they were loaded into: "OK" is found through the default table,
// while asking for it in "T" gives only the key back.
TEST(LocalizedString, FallbackAndKey) {
  EXPECT_EQ(LocalizedString("T", "k", "fallback"), "fallback");
  EXPECT_EQ(LocalizedString("T", "k", ""), "k");
  LoadLocalizedTable("", {{"OK", "Okay"}});
  EXPECT_EQ(LocalizedString(kDefaultLocalizationTable, "OK", ""), "Okay");
  EXPECT_EQ(LocalizedString("T", "OK", ""), "OK");
  UnloadLocalizedTables();
  EXPECT_EQ(LocalizedString("", "OK", ""), "OK");
}

/*
 * Exercises small application services: stopwatch, keyboard modifiers, rectangles, bundle names
 * and URL launching. Several of them keep process-wide state (the timer, the modifier source, the
 * main bundle info, the installed opener). The tests that install a source, bundle or opener
 * therefore take it out again at the end.
 */
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include "core/CXApplicationUtilities.h"
#include "core/CXException.h"
#include "core/CXInternetUtilities.h"
#include "core/CXNumericalUtilities.h"
#include "core/XApplicationUtilities.h"
#include "core/XBundleInfo.h"
#include "core/XGraphicsUtilities.h"
#include "core/XKeyboardUtilities.h"
#include "core/XTimeUtilities.h"
#include "core/XURLOpener.h"
#include "platform/foundation/SystemLog.h"

namespace {

TEST(XTimeUtilities, StopwatchAndWait) {
  XTimeUtilities::resetTimer();
  XTimeUtilities::wait(2);
  // False reads the stopwatch and lets it run on; true reads it and then restarts it, which is why
  // the next reading is below b. Readings are in nanoseconds: 2 ms is 2000000.
  const uint64_t a = XTimeUtilities::timerInterval(false);
  EXPECT_GE(a, 2000000u);
  const uint64_t b = XTimeUtilities::timerInterval(true);
  EXPECT_GE(b, a);
  EXPECT_LT(XTimeUtilities::timerInterval(false), b);
  const auto d = XTimeUtilities::date();
  EXPECT_GE(d.year, 2024);
  EXPECT_TRUE(d.month >= 1 && d.month <= 12);
}

// Global because the source is installed as a plain function pointer, which can't carry captured
// state.
int gQtModifiers = 0;
int currentModifiers() { return gQtModifiers; }

TEST(XKeyboardUtilities, QtModifiersMapToCommandOptionControlShift) {
  struct Case {
    int qt;
    uint64_t flags;
  };
  // Qt's Control maps to the command bit and Meta to the control bit. A key without a counterpart,
  // such as the keypad flag, adds nothing.
  const Case cases[] = {
      {Qt::ControlModifier, 1u << 20},
      {Qt::AltModifier, 1u << 19},
      {Qt::MetaModifier, 1u << 18},
      {Qt::ShiftModifier, 1u << 17},
      {Qt::ControlModifier | Qt::ShiftModifier, (1u << 20) | (1u << 17)},
      {Qt::KeypadModifier, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(XKeyboardUtilities::modifierFlagsFromQt(c.qt), c.flags);

  EXPECT_EQ(XKeyboardUtilities::keyboardModifiers(), 0u);
  XKeyboardUtilities::setModifierSource(&currentModifiers);
  gQtModifiers = Qt::ControlModifier | Qt::MetaModifier;
  EXPECT_TRUE(XKeyboardUtilities::isCmdKeyPressed());
  EXPECT_TRUE(XKeyboardUtilities::isCtrlKeyPressed());
  EXPECT_FALSE(XKeyboardUtilities::isAltKeyPressed());
  EXPECT_TRUE(CXNumericalUtilities::IsCommandKeyDown());
  EXPECT_FALSE(CXNumericalUtilities::IsShiftKeyDown());
  XKeyboardUtilities::setModifierSource(nullptr);
  EXPECT_FALSE(XKeyboardUtilities::isCmdKeyPressed());
}

TEST(XGraphicsUtilities, Rectangles) {
  // The 3 is half the side, so the square is 6 wide.
  EXPECT_EQ(XGraphicsUtilities::squareAround(QPointF(10, 10), 3), QRectF(7, 7, 6, 6));
  EXPECT_EQ(XGraphicsUtilities::centerRectOnPoint(QRectF(0, 0, 4, 2), QPointF(10, 10)), QRectF(8, 9, 4, 2));
}

TEST(XApplicationUtilities, NamesAndSignature) {
  XBundleInfo b;
  b.name = "Brevane";
  b.signature = "BReV";
  XBundleInfo::setMain(b);
  EXPECT_EQ(XApplicationUtilities::appName(), "Brevane");
  EXPECT_EQ(CXApplicationUtilities::GetApplicationSignature(), static_cast<uint32_t>(FourCharCode("BReV")));
  EXPECT_FALSE(CXApplicationUtilities::GetExecutabletName().empty());
  // An empty name falls back to the executable's name, and an empty signature reads as 0.
  b.name.clear();
  b.signature.clear();
  XBundleInfo::setMain(b);
  EXPECT_EQ(XApplicationUtilities::appName(), CXApplicationUtilities::GetExecutabletName());
  EXPECT_EQ(CXApplicationUtilities::GetApplicationSignature(), 0u);
  XBundleInfo::resetMain();
}

struct RecordingOpener : XURLOpener {
  std::string last;
  bool openURL(const std::string& url) override {
    last = url;
    return true;
  }
};

TEST(CXInternetUtilities, LaunchURLThroughTheInstalledOpener) {
  SystemLogCapture log;
  EXPECT_EQ(CXInternetUtilities::LaunchURL("https://example.org/x"), kCXErrNilP);  // no opener
  RecordingOpener opener;
  XURLOpener::install(&opener);
  EXPECT_EQ(CXInternetUtilities::LaunchURL("https://example.org/x"), 0);
  EXPECT_EQ(opener.last, "https://example.org/x");
  // Text that is no URL is refused before the opener is called, so last keeps the earlier address.
  EXPECT_EQ(CXInternetUtilities::LaunchURL("not a url"), kCXErrNilP);
  EXPECT_EQ(opener.last, "https://example.org/x");
  // The opener is a local object, so it must be uninstalled before the test returns.
  XURLOpener::install(nullptr);
  EXPECT_NE(log.lines().at(0).find("[CXInternetUtilities::LaunchURL()] failed"), std::string::npos);
}

}  // namespace

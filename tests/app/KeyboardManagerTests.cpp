// Which typed keys drive the transport bar, and the switch dialogs use.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/XKeyboardManager.h"

namespace {

struct KeyCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers mods;
  const char* text;
  bool transport;
};

struct KeyboardManagerTest : ::testing::Test {
  void TearDown() override {
    XKeyboardManager::deallocKeyboardManager();
    XKeyboardManager::disableTrasportBarKeys(false);
  }
  static bool isTransport(const KeyCase& c) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    return XKeyboardManager::keyboardManager().isTransportBarKey(e);
  }
};

TEST_F(KeyboardManagerTest, TransportKeysAreThePlainKeysAndTheNumericPad) {
  const KeyCase cases[] = {
      {"space", Qt::Key_Space, Qt::NoModifier, " ", true},
      {"return", Qt::Key_Return, Qt::NoModifier, "\r", true},
      {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true},
      {"digit", Qt::Key_7, Qt::NoModifier, "7", true},
      {"comma", Qt::Key_Comma, Qt::NoModifier, ",", true},
      {"shift-space", Qt::Key_Space, Qt::ShiftModifier, " ", false},
      {"control-1", Qt::Key_1, Qt::ControlModifier, "1", false},
      {"keypad plus with shift", Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, "+", true},
      {"shifted plus on the main keys", Qt::Key_Plus, Qt::ShiftModifier, "+", false},
      {"letter", Qt::Key_A, Qt::NoModifier, "a", false},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(isTransport(c), c.transport) << c.what;
}

TEST_F(KeyboardManagerTest, TheRegistryHoldsEachKeyOnce) {
  XKeyboardManager& m = XKeyboardManager::keyboardManager();
  EXPECT_EQ(m.transportBarKeys().size(), 16);
  m.registerTransportBarKey(" ");
  m.registerTransportBarKey("\r");
  m.registerTransportBarKey("5");
  EXPECT_EQ(m.transportBarKeys().size(), 16);
  m.registerTransportBarKey("a");
  EXPECT_EQ(m.transportBarKeys().size(), 17);
  EXPECT_TRUE(isTransport({"a", Qt::Key_A, Qt::NoModifier, "a", true}));
  XKeyboardManager::deallocKeyboardManager();
  EXPECT_EQ(XKeyboardManager::keyboardManager().transportBarKeys().size(), 16);
}

TEST_F(KeyboardManagerTest, NestedDialogsLeaveTheKeysOffUntilTheOutermostEnds) {
  const KeyCase space{"space", Qt::Key_Space, Qt::NoModifier, " ", true};
  bool outerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  EXPECT_FALSE(isTransport(space));
  bool innerWasOff = XKeyboardManager::disableTrasportBarKeys(true);
  if (!innerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(XKeyboardManager::trasportBarKeysDisabled());
  XKeyboardManager::deallocKeyboardManager();  // the switch outlives the manager
  EXPECT_FALSE(isTransport(space));
  if (!outerWasOff) XKeyboardManager::disableTrasportBarKeys(false);
  EXPECT_TRUE(isTransport(space));
}

}  // namespace

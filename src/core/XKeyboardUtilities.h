#pragma once
// The modifier keys of the current event, as the flag bits the rest of the
// system tests: Command (bit 20) is Ctrl, Option (bit 19) is Alt, Control
// (bit 18) is Meta, Shift (bit 17) is Shift. The GUI installs the source of
// Qt's current modifiers; core never includes a Gui header.

#include <cstdint>

class XKeyboardUtilities {
public:
  XKeyboardUtilities() = delete;

  static constexpr uint64_t kShiftKeyFlag = 1ull << 17;
  static constexpr uint64_t kControlKeyFlag = 1ull << 18;
  static constexpr uint64_t kOptionKeyFlag = 1ull << 19;
  static constexpr uint64_t kCommandKeyFlag = 1ull << 20;

  // Qt::KeyboardModifiers as an integer to our flag bits.
  static uint64_t modifierFlagsFromQt(int qtModifiers);

  // Answers Qt's current modifiers; null removes it.
  using ModifierSource = int (*)();
  static void setModifierSource(ModifierSource source);

  // 0 when no source is installed.
  static uint64_t keyboardModifiers();
  static bool isCtrlKeyPressed();
  static bool isAltKeyPressed();
  static bool isCmdKeyPressed();
  static bool isShiftKeyPressed();
};

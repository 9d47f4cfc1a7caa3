#pragma once
// One key press as the model sees it: the characters of the key without the
// modifiers applied (Shift still applied, as the keyboard map gives it) and
// the flag bits of XKeyboardUtilities. The widget that receives the Qt event
// builds it; model code never includes a Gui header.

#include <cstdint>
#include <string>

struct XKeyEvent {
  std::string charactersIgnoringModifiers;
  uint64_t modifierFlags = 0;
  // The characters the Home and End keys type.
  static constexpr char kHomeCharacter = 0x01;
  static constexpr char kEndCharacter = 0x04;
};

#pragma once
// The CD layout's commands as its buttons and menus send them: which
// selectors go to the layout, the ones handled here (track jumps, the older
// image import, the burns) and the enabling of their menu items.
//
// Main thread only.

#include <string_view>

class QWidget;
class XAudioCDLayout;

class XAudioCDLayoutCommands {
public:
  // Whether the selector is a layout command (passed through or handled here).
  static bool isLayoutCommand(std::string_view selector);
  // Runs a layout command; the window is the one dialogs are shown on.
  static void perform(XAudioCDLayout& layout, std::string_view selector, QWidget* window);
  // The layout's answer for the selector.
  static bool validate(const XAudioCDLayout& layout, std::string_view selector);
};

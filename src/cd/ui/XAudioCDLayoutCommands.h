#pragma once
// The CD layout's commands as its buttons and menus send them: which
// selectors go to the layout, the ones handled here (track and region jumps,
// the imports, the burns) and the enabling of their menu items.
//
// Main thread only.

#include <cstdint>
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

  // Playback to the offset relative to the item of the kind (0 the disc, 1
  // the region at the playback position, 2 its CD track); moved only when
  // the target differs from the position.
  static void goToRelativeTo(XAudioCDLayout& layout, uint64_t offset, int32_t kind);
  static void goToCurrentAudioCDRegion(XAudioCDLayout& layout);
  static void goToCDTrackByIndex(XAudioCDLayout& layout, uint64_t index);
  // To the next track's start, the disc's end after the last track.
  static void goToNextCDTrack(XAudioCDLayout& layout, uint64_t frame);
  // Back one track within half a second of a track's start (when allowed),
  // else to the start of the track at the frame; 0 without one.
  static void goToPrevCDTrack(XAudioCDLayout& layout, uint64_t frame, bool allowDoubleClick);
};

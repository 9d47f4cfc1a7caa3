#pragma once
// The scroll areas as a screen reader sees them: the viewport, the shown
// scroll bars' containers and the shown corner widget, as the toolkit's own
// interface lists them, but an index a client kept from before a scroll bar
// hid answers no child instead of reading past the list.

class XScrollAreaAccessible {
public:
  // Installs the interface for every QAbstractScrollArea and QScrollArea
  // that has no interface of its own (item views and text edits keep
  // theirs). Once per process; later calls do nothing.
  static void install();
};

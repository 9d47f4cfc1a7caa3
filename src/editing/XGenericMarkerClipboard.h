#pragma once
// The application's one generic-marker clipboard: the markers last copied
// from a transport, held as they are (not copied), so a marker moved after
// the copy pastes at its new place. Created at start-up, dropped at the end.

#include <cstddef>

#include "core/XLockable.h"
#include "platform/corefoundation/CfArray.h"

class XGenericMarkerClipboard : public XLockable {
public:
  XGenericMarkerClipboard();

  // Replaces any previous instance.
  static void createCommonGenericMarkerClipboard();
  // Created on first use.
  static Ref<XGenericMarkerClipboard> commonGenericMarkerClipboard();
  static void deallocCommonGenericMarkerClipboard();

  // A new array of the same markers; empty for null.
  void fillClipboardWith(const CfArray* markers);
  Ref<CfArray> genericMarkersArray() const;
  size_t clipboardLength() const;
  bool isClipboardEmpty() const { return clipboardLength() == 0; }

protected:
  ~XGenericMarkerClipboard() override = default;

private:
  Ref<CfArray> genericMarkersArray_;
};

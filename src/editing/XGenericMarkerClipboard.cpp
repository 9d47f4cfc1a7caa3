/*
 * Keeps one shared marker clipboard behind a mutex, created on first request or replaced
 * explicitly. Each clipboard has its own lock for its array, and filling it swaps in a new array
 * instead of editing the old one, so an array handed out earlier is not altered by a later fill.
 */
#include "editing/XGenericMarkerClipboard.h"

#include <mutex>

namespace {
std::mutex gSharedGuard;
Ref<XGenericMarkerClipboard>& shared() {
  static Ref<XGenericMarkerClipboard> s;
  return s;
}
}  // namespace

XGenericMarkerClipboard::XGenericMarkerClipboard() : genericMarkersArray_(CfArray::make(false)) {}

void XGenericMarkerClipboard::createCommonGenericMarkerClipboard() {
  Ref<XGenericMarkerClipboard> fresh = makeRef<XGenericMarkerClipboard>();
  std::lock_guard<std::mutex> g(gSharedGuard);
  shared() = fresh;
}

Ref<XGenericMarkerClipboard> XGenericMarkerClipboard::commonGenericMarkerClipboard() {
  std::lock_guard<std::mutex> g(gSharedGuard);
  if (!shared()) shared() = makeRef<XGenericMarkerClipboard>();
  return shared();
}

void XGenericMarkerClipboard::deallocCommonGenericMarkerClipboard() {
  // Declared outside the locked block so that the last reference, if this is it, is dropped after
  // the mutex is released.
  Ref<XGenericMarkerClipboard> old;
  {
    std::lock_guard<std::mutex> g(gSharedGuard);
    old = std::move(shared());
  }
}

void XGenericMarkerClipboard::fillClipboardWith(const CfArray* markers) {
  Ref<CfArray> copy = markers ? markers->copy() : CfArray::make(false);
  XLockGuard g(*this);
  genericMarkersArray_ = copy;
}

Ref<CfArray> XGenericMarkerClipboard::genericMarkersArray() const {
  XLockGuard g(*const_cast<XGenericMarkerClipboard*>(this));
  return genericMarkersArray_;
}

size_t XGenericMarkerClipboard::clipboardLength() const {
  Ref<CfArray> a = genericMarkersArray();
  return a ? a->count() : 0;
}

/*
 * Holds the one manager in a function-local static; making another replaces it, and callers get a
 * plain pointer that owns nothing.
 */
#include "effects/XBREVEffectsManager.h"

namespace {
Ref<XBREVEffectsManager>& instance() {
  static Ref<XBREVEffectsManager> m;
  return m;
}
}  // namespace

XBREVEffectsManager* XBREVEffectsManager::allocBREVEffectsManager() {
  instance() = makeRef<XBREVEffectsManager>();
  return instance().get();
}

void XBREVEffectsManager::deallocBREVEffectsManager() { instance() = {}; }

XBREVEffectsManager* XBREVEffectsManager::defaultBREVEffectsManager() { return instance().get(); }

/*
 * Holds one maker's components in the order given by its callers. The first component sets the
 * maker's name, and both ways of adding check later ones against it through accept.
 */
#include "effects/XAUPluginsList.h"

#include "core/ReportError.h"

namespace {
constexpr OSStatus kIErr = 0x69457272;  // 'iErr'
}

XAUPluginsList::XAUPluginsList(const Ref<XCAComponent>& first) {
  if (!first) return;
  manName_ = first->manufacturerName();
  items_.push_back(first);
}

Ref<XCAComponent> XAUPluginsList::item(uint32_t index) const {
  return index < items_.size() ? items_[index] : Ref<XCAComponent>();
}

std::string XAUPluginsList::itemName(uint32_t index) const {
  return index < items_.size() ? items_[index]->itemName() : std::string();
}

OSStatus XAUPluginsList::accept(const Ref<XCAComponent>& component, const char* where) const {
  // The match is exact, so a name that differs only in case is refused.
  if (component->manufacturerName() == manName_) return 0;
  ReportError(where, kIErr);
  return kIErr;
}

OSStatus XAUPluginsList::addItem(const Ref<XCAComponent>& component) {
  if (!component) return 0;
  if (OSStatus err = accept(component, "XAUPluginsList addItem")) return err;
  items_.push_back(component);
  return 0;
}

OSStatus XAUPluginsList::insertItem(const Ref<XCAComponent>& component, uint32_t index) {
  if (!component) return 0;
  if (OSStatus err = accept(component, "XAUPluginsList insertItem")) return err;
  // An index past the end is clamped and appends: with 3 items, index 9 inserts at position 3.
  items_.insert(items_.begin() + std::min<size_t>(index, items_.size()), component);
  return 0;
}

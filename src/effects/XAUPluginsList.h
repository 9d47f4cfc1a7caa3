#pragma once
// The installed plug-ins of one maker, in the order the manager sorted them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "effects/XCAComponent.h"
#include "platform/corefoundation/CfRef.h"

class XAUPluginsList : public CfObject {
public:
  XAUPluginsList() = default;
  explicit XAUPluginsList(const Ref<XCAComponent>& first);

  uint32_t numOfItems() const noexcept { return static_cast<uint32_t>(items_.size()); }
  // Null beyond the list.
  Ref<XCAComponent> item(uint32_t index) const;
  std::string itemName(uint32_t index) const;
  const std::string& manName() const noexcept { return manName_; }

  // Only a component of this list's maker is taken; another is refused
  // with a log line. A null component is ignored.
  OSStatus addItem(const Ref<XCAComponent>& component);
  OSStatus insertItem(const Ref<XCAComponent>& component, uint32_t index);

private:
  OSStatus accept(const Ref<XCAComponent>& component, const char* where) const;

  std::vector<Ref<XCAComponent>> items_;
  std::string manName_;
};

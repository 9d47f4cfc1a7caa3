#pragma once
// One installed plug-in as the host sees it: its description words and
// names, with a unique ID taken when the wrapper is made.

#include <cstdint>
#include <string>

#include "platform/corefoundation/CfObject.h"

// Plug-in kinds, as four-character codes.
inline constexpr uint32_t kXPluginTypeEffect = 0x61756678;       // 'aufx'
inline constexpr uint32_t kXPluginTypeMusicEffect = 0x61756d66;  // 'aumf'
inline constexpr uint32_t kXPluginTypeInstrument = 0x61756d75;   // 'aumu'

// The installed component: five description words, its full name
// ("Maker: Name") and, for LV2, the plug-in URI the host loads it by.
struct CAComponent {
  uint32_t type = 0;
  uint32_t subType = 0;
  uint32_t manufacturer = 0;
  uint32_t flags = 0;
  uint32_t flagsMask = 0;
  std::string fullName;
  std::string uri;
};

class XCAComponent : public CfObject {
public:
  XCAComponent();
  explicit XCAComponent(CAComponent component);

  const CAComponent& component() const noexcept { return component_; }
  int64_t componentID() const noexcept { return componentID_; }

  // The first piece of the full name before ":" (the whole name without one).
  const std::string& manufacturerName() const noexcept { return manName_; }
  // The second piece, trimmed; empty when the name has no ":".
  const std::string& unitName() const noexcept { return unitName_; }
  // The unit name, else the full name.
  const std::string& itemName() const noexcept { return unitName_.empty() ? component_.fullName : unitName_; }

private:
  CAComponent component_;
  int64_t componentID_;
  std::string manName_;
  std::string unitName_;
};

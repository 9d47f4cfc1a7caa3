/*
 * Splits a component's full name into maker and unit once, at construction; the default
 * constructor goes the same way and so takes an ID too.
 */
#include "effects/XCAComponent.h"

#include "core/XUtilities.h"

namespace {

std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n\f\v";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

}  // namespace

XCAComponent::XCAComponent() : XCAComponent(CAComponent{}) {}

XCAComponent::XCAComponent(CAComponent component)
    : component_(std::move(component)), componentID_(static_cast<int64_t>(XUtilities::requestUniqueID())) {
  const std::string& full = component_.fullName;
  size_t colon = full.find(':');
  if (colon == std::string::npos) {
    manName_ = full;
    return;
  }
  manName_ = full.substr(0, colon);
  size_t next = full.find(':', colon + 1);
  // "Maker: Big Verb : v2" gives "Maker" and "Big Verb"; whatever follows a second colon is
  // dropped.
  unitName_ = trimmed(full.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
}

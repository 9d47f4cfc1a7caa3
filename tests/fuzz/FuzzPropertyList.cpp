// Binary and XML property lists: parsed with the default limits, and a value
// that parses is written again in both forms and read back.
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfObject.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzPropertyList(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  std::string error;
  PropertyList::Format format = PropertyList::Format::XML;
  CfRef value = PropertyList::parse(data, size, &error, &format);
  if (!value) return 0;
  (void)value->description();
  (void)PropertyList::deepCopy(value.get());
  for (PropertyList::Format f : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
    const std::vector<uint8_t> again = PropertyList::serialize(value.get(), f);
    if (!again.empty()) (void)PropertyList::parse(again);
  }
  return 0;
}

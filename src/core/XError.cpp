#include "core/XError.h"

#include "platform/corefoundation/CfString.h"

XError::XError(std::string_view domain, OSStatus code, const Ref<CfDictionary>& userInfo)
    : domain_(domain), code_(code), userInfo_(userInfo) {}

Ref<XError> XError::make(OSStatus code, std::string_view description) {
  Ref<CfDictionary> info = CfDictionary::make(true);
  info->setObject(kXLocalizedDescriptionKey, CfString::fromUTF8(description));
  return makeRef<XError>(kXErrorDomain, code, info);
}

std::string XError::localizedDescription() const {
  if (!userInfo_) return {};
  auto* s = dynamic_cast<CfString*>(userInfo_->objectForKey(kXLocalizedDescriptionKey));
  return s ? s->toUTF8() : std::string();
}

std::string XError::description() const {
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

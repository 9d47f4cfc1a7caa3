/*
 * Builds error objects whose texts live in the user-info dictionary and are read back from there
 * on request.
 */
#include "core/XError.h"

#include "platform/corefoundation/CfString.h"

XError::XError(std::string_view domain, OSStatus code, const Ref<CfDictionary>& userInfo)
    : domain_(domain), code_(code), userInfo_(userInfo) {}

Ref<XError> XError::make(OSStatus code, std::string_view description) {
  Ref<CfDictionary> info = CfDictionary::make(true);
  info->setObject(kXLocalizedDescriptionKey, CfString::fromUTF8(description));
  return makeRef<XError>(kXErrorDomain, code, info);
}

Ref<XError> XError::make(OSStatus code, std::string_view description, std::string_view reason) {
  Ref<XError> e = make(code, description);
  // The constructor stored a reference to the dictionary made by the shorter overload, so the
  // reason joins the description in it.
  if (!reason.empty()) e->userInfo_->setObject(kXLocalizedFailureReasonKey, CfString::fromUTF8(reason));
  return e;
}

namespace {
// A null dictionary, a missing key and a value that is no string give the same empty text.
std::string textUnder(const Ref<CfDictionary>& info, const char* key) {
  if (!info) return {};
  auto* s = dynamic_cast<CfString*>(info->objectForKey(key));
  return s ? s->toUTF8() : std::string();
}
}  // namespace

std::string XError::localizedDescription() const { return textUnder(userInfo_, kXLocalizedDescriptionKey); }

std::string XError::localizedFailureReason() const { return textUnder(userInfo_, kXLocalizedFailureReasonKey); }

std::string XError::description() const {
  // Domain D, code -50 and the text Disk full give: Error Domain=D Code=-50 "Disk full".
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

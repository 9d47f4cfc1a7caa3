#pragma once
// The error object handed back through an operation's error out-argument:
// a domain, the status code and a user-info dictionary whose
// localised-description entry says what failed.

#include <string>
#include <string_view>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

inline constexpr const char kXErrorDomain[] = "com.BREV.app.ErrorDomain";
inline constexpr const char kXLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr const char kXLocalizedFailureReasonKey[] = "NSLocalizedFailureReason";

class XError : public CfObject {
public:
  XError(std::string_view domain, OSStatus code, const Ref<CfDictionary>& userInfo);
  // An error of the application's domain with the description under the
  // localised-description key.
  static Ref<XError> make(OSStatus code, std::string_view description);
  // With the cause under the failure-reason key (none when empty).
  static Ref<XError> make(OSStatus code, std::string_view description, std::string_view reason);

  const std::string& domain() const noexcept { return domain_; }
  OSStatus code() const noexcept { return code_; }
  const Ref<CfDictionary>& userInfo() const noexcept { return userInfo_; }
  // Empty when the user info holds no description.
  std::string localizedDescription() const;
  // Why it failed, where the failing step knew; empty otherwise.
  std::string localizedFailureReason() const;

  std::string description() const override;

private:
  std::string domain_;
  OSStatus code_;
  Ref<CfDictionary> userInfo_;
};

#pragma once
// A numeric object's strong reference to a model object (its delegate).

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class CXCocoaDelegateWrapper {
public:
  CXCocoaDelegateWrapper() = default;
  explicit CXCocoaDelegateWrapper(CfRef delegate) : delegate_(std::move(delegate)) {}
  // Releases the delegate.
  virtual ~CXCocoaDelegateWrapper() = default;

  // Holds the new delegate and releases the old one.
  virtual OSStatus SetDelegate(CfRef delegate);
  const CfRef& GetDelegate() const noexcept { return delegate_; }

private:
  CfRef delegate_;
};

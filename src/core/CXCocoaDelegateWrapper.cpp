/*
 * Replaces the held delegate by moving the new reference in; the answer is 0.
 */
#include "core/CXCocoaDelegateWrapper.h"

OSStatus CXCocoaDelegateWrapper::SetDelegate(CfRef delegate) {
  delegate_ = std::move(delegate);
  return 0;
}

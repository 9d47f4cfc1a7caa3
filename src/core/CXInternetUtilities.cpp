#include "core/CXInternetUtilities.h"

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XURLOpener.h"

OSStatus CXInternetUtilities::LaunchURL(const char* url) {
  try {
    ThrowIfNil(url);
    bool valid = false;
    const bool opened = XURLOpener::open(url, &valid);
    ThrowIf(!valid, kCXErrNilP);
    // Without an installed opener (no GUI) there is nothing to open with.
    ThrowIf(!opened, kCXErrNilP);
    return 0;
  } catch (const CXException& e) {
    ReportError("CXInternetUtilities::LaunchURL()", e.GetCode());
    return e.GetCode();
  }
}

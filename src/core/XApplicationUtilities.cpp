/*
 * Picks the display name from one copy of the bundle record.
 */
#include "core/XApplicationUtilities.h"

#include "core/XBundleInfo.h"

std::string XApplicationUtilities::appName() {
  const XBundleInfo b = XBundleInfo::main();
  return b.name.empty() ? b.executableName : b.name;
}

/*
 * Checks an address and passes it to one process-wide opener, held in an atomic pointer.
 */
#include "core/XURLOpener.h"

#include <atomic>

#include <QString>
#include <QUrl>

namespace {
std::atomic<XURLOpener*> gOpener{nullptr};
}

void XURLOpener::install(XURLOpener* opener) { gOpener.store(opener); }

XURLOpener* XURLOpener::installed() { return gOpener.load(); }

bool XURLOpener::open(const std::string& url, bool* wasValidURL) {
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  // A relative text such as "page.html" can parse as valid but has no scheme, so it is refused.
  const bool valid = u.isValid() && !u.scheme().isEmpty();
  if (wasValidURL) *wasValidURL = valid;
  if (!valid) return false;
  XURLOpener* opener = installed();
  return opener && opener->openURL(url);
}

/*
 * Parses the address strictly and hands only a valid one to the desktop.
 */
#include "ui/controls/XDesktopURLOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool XDesktopURLOpener::openURL(const std::string& url) {
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  return u.isValid() && QDesktopServices::openUrl(u);
}

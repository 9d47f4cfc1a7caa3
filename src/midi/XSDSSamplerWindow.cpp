/*
 * Keeps one process-wide window factory in a function-local static, created on first use and empty
 * until one is installed.
 */
#include "midi/XSDSSamplerWindow.h"

namespace {
XSDSSamplerWindow::Factory& installed() {
  static XSDSSamplerWindow::Factory f;
  return f;
}
}  // namespace

void XSDSSamplerWindow::installFactory(Factory factory) { installed() = std::move(factory); }
const XSDSSamplerWindow::Factory& XSDSSamplerWindow::factory() { return installed(); }

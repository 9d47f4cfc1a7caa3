/*
 * Keeps a pointer to the installed panels host, returns the previous one when it is replaced, and
 * answers the parameter dialog as cancelled unless overridden.
 */
#include "cd/layout/XAudioCDLayoutPanels.h"

namespace {
XAudioCDLayoutPanels* installed = nullptr;
}

XAudioCDLayoutPanels::~XAudioCDLayoutPanels() = default;

bool XAudioCDLayoutPanels::runExportPrmsDialog(bool, ExportChoice*) { return false; }

XAudioCDLayoutPanels* XAudioCDLayoutPanels::Installed() noexcept { return installed; }

XAudioCDLayoutPanels* XAudioCDLayoutPanels::Install(XAudioCDLayoutPanels* host) noexcept {
  XAudioCDLayoutPanels* previous = installed;
  installed = host;
  return previous;
}

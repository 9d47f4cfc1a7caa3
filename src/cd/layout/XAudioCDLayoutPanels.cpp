#include "cd/layout/XAudioCDLayoutPanels.h"

namespace {
XAudioCDLayoutPanels* installed = nullptr;
}

XAudioCDLayoutPanels::~XAudioCDLayoutPanels() = default;

XAudioCDLayoutPanels* XAudioCDLayoutPanels::Installed() noexcept { return installed; }

XAudioCDLayoutPanels* XAudioCDLayoutPanels::Install(XAudioCDLayoutPanels* host) noexcept {
  XAudioCDLayoutPanels* previous = installed;
  installed = host;
  return previous;
}

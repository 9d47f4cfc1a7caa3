/*
 * Passes panel requests to one process-wide object that is not owned here; with none installed,
 * the completion runs before run() returns, so callers must have their state ready beforehand.
 */
#include "effects/XAudioEffectFilePanels.h"

namespace {
XAudioEffectFilePanels* gPanels = nullptr;
}

XAudioEffectFilePanels::~XAudioEffectFilePanels() = default;

XAudioEffectFilePanels* XAudioEffectFilePanels::installed() noexcept { return gPanels; }

XAudioEffectFilePanels* XAudioEffectFilePanels::install(XAudioEffectFilePanels* panels) noexcept {
  XAudioEffectFilePanels* previous = gPanels;
  gPanels = panels;
  return previous;
}

void XAudioEffectFilePanels::run(const XFilePanelRequest& request, Completion done) {
  if (gPanels)
    gPanels->runPanel(request, std::move(done));
  else
    done(kXFilePanelCancelButton, {});
}

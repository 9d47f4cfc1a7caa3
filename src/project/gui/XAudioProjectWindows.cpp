/*
 * Installs a lambda that builds the concrete window controller for a given document, so users of
 * the interface need not name the gui class.
 */
#include "project/gui/XAudioProjectWindows.h"

#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindowController.h"

void XAudioProjectWindows::install() {
  static bool done = false;
  if (done) return;
  done = true;
  XAudioProjectMainWindowControllerInterface::installFactory(
      [](XAudioProjectDocument& document) -> Ref<XAudioProjectMainWindowControllerInterface> {
        return makeRef<XAudioProjectMainWindowController>(document);
      });
}

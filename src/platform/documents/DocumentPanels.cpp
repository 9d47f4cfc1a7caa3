/*
 * Holds an unowned pointer to the panels in use; destroying another instance leaves it alone.
 */
#include "platform/documents/DocumentPanels.h"

namespace {
DocumentPanels* gPanels = nullptr;
}

DocumentPanels::~DocumentPanels() {
  if (gPanels == this) gPanels = nullptr;
}

DocumentPanels* DocumentPanels::installed() { return gPanels; }

void DocumentPanels::install(DocumentPanels* panels) { gPanels = panels; }

/*
 * Keeps one unowned, process-wide controller pointer; install returns the previous one, so a
 * caller can put it back.
 */
#include "app/XAppDocumentController.h"

namespace {
XAppDocumentController* gController = nullptr;
}

XAppDocumentController* XAppDocumentController::installed() noexcept { return gController; }

XAppDocumentController* XAppDocumentController::install(XAppDocumentController* controller) noexcept {
  XAppDocumentController* previous = gController;
  gController = controller;
  return previous;
}

/*
 * Holds the one installed presenter as a plain pointer; Install() swaps it and returns the
 * previous one, so callers can restore it.
 */
#include "export/XExportPanelPresenter.h"

namespace {
XExportPanelPresenter* gPresenter = nullptr;
}

XExportPanelPresenter::~XExportPanelPresenter() = default;

XExportPanelPresenter* XExportPanelPresenter::Installed() noexcept { return gPresenter; }

XExportPanelPresenter* XExportPanelPresenter::Install(XExportPanelPresenter* presenter) noexcept {
  XExportPanelPresenter* previous = gPresenter;
  gPresenter = presenter;
  return previous;
}

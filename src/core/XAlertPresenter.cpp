/*
 * Keeps the installed presenter in one atomic pointer, which Install swaps and Installed reads,
 * and builds the fixed alert texts. The pointer is not owned: nothing here deletes a presenter.
 */
#include "core/XAlertPresenter.h"

#include <atomic>

#include "platform/foundation/LocalizedStrings.h"

namespace {
std::atomic<XAlertPresenter*> gPresenter{nullptr};
}

XAlertPresenter::~XAlertPresenter() = default;

std::string XAlertPresenter::InformativeText(std::string_view explanation, OSStatus err) {
  std::string text(explanation);
  if (err != 0) text.append("\n\n[ ErrorID= ").append(std::to_string(err)).append(" ]");
  return text;
}

std::string XAlertPresenter::DefaultOKTitle() { return LocalizedString({}, "OK", ""); }

XAlertPresenter* XAlertPresenter::Installed() noexcept { return gPresenter.load(std::memory_order_acquire); }

XAlertPresenter* XAlertPresenter::Install(XAlertPresenter* presenter) noexcept {
  // Handing back the previous pointer lets a caller reinstall it later.
  return gPresenter.exchange(presenter, std::memory_order_acq_rel);
}

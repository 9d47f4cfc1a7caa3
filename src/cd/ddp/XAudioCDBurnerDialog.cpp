/*
 * Holds the process's one dialog factory in a function-local static, created on first use, so even
 * a static initialiser can install it.
 */
#include "cd/ddp/XAudioCDBurnerDialog.h"

namespace {
XAudioCDBurnerDialog::Factory& factory() {
  static XAudioCDBurnerDialog::Factory f;
  return f;
}
}  // namespace

XAudioCDBurnerDialog::~XAudioCDBurnerDialog() = default;

void XAudioCDBurnerDialog::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<XAudioCDBurnerDialog> XAudioCDBurnerDialog::make(const std::string& interfaceFile) {
  return factory() ? factory()(interfaceFile) : nullptr;
}

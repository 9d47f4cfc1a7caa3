/*
 * Keeps the sheet's registered factory and the stored answer as process-wide state: the static
 * setters replace them, and `create` calls whichever factory is set at that moment.
 */
#include "cd/layout/XAudioCDImportCustomDLG.h"

#include <atomic>
#include <utility>

namespace {
// A function-local static is built on first use, so a factory registered during static
// initialisation finds it ready.
XAudioCDImportCustomDLG::Factory& factorySlot() {
  static XAudioCDImportCustomDLG::Factory factory;
  return factory;
}
std::atomic<int> gUserChoice{XAudioCDImportCustomDLG::kAppend};
std::atomic<bool> gDoNotShowAgain{false};
}  // namespace

void XAudioCDImportCustomDLG::setFactory(Factory factory) { factorySlot() = std::move(factory); }

Ref<XAudioCDImportCustomDLG> XAudioCDImportCustomDLG::create() {
  const Factory& f = factorySlot();
  return f ? f() : Ref<XAudioCDImportCustomDLG>();
}

int XAudioCDImportCustomDLG::userChoice() { return gUserChoice.load(); }
void XAudioCDImportCustomDLG::setUserChoice(int choice) { gUserChoice.store(choice); }
bool XAudioCDImportCustomDLG::doNotShowAgain() { return gDoNotShowAgain.load(); }
void XAudioCDImportCustomDLG::setDoNotShowAgain(bool flag) { gDoNotShowAgain.store(flag); }

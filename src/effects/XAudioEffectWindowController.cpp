/*
 * Holds one process-wide window factory and one table of view factories, both filled at run time,
 * and turns a slot or an effect ID into a window or view on request. Both answer null when nothing
 * was registered.
 */
#include "effects/XAudioEffectWindowController.h"

#include <map>

namespace {
// Built on first use, so a factory can be set during static initialization.
XAudioEffectWindowController::Factory& windowFactory() {
  static XAudioEffectWindowController::Factory f;
  return f;
}
std::map<int32_t, XAudioEffectViewRegistry::Factory>& views() {
  static std::map<int32_t, XAudioEffectViewRegistry::Factory> v;
  return v;
}
}  // namespace

XAudioEffectWindowController::~XAudioEffectWindowController() = default;

void XAudioEffectWindowController::setFactory(Factory factory) { windowFactory() = std::move(factory); }

std::unique_ptr<XAudioEffectWindowController> XAudioEffectWindowController::make(XAudioEffectControl& slot) {
  return windowFactory() ? windowFactory()(slot) : nullptr;
}

void XAudioEffectViewRegistry::registerView(int32_t effectID, Factory factory) {
  views()[effectID] = std::move(factory);
}

void XAudioEffectViewRegistry::unregisterAll() { views().clear(); }

CfRef XAudioEffectViewRegistry::makeView(int32_t effectID, XAudioEffect& effect) {
  auto it = views().find(effectID);
  return it == views().end() ? CfRef() : it->second(effect);
}

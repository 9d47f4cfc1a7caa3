#include "players/XNewAudioFileSettingsDLG.h"

#include <utility>

namespace {
XNewAudioFileSettingsDLG::Factory& factorySlot() {
  static XNewAudioFileSettingsDLG::Factory factory;
  return factory;
}
}  // namespace

void XNewAudioFileSettingsDLG::setFactory(Factory factory) { factorySlot() = std::move(factory); }

Ref<XNewAudioFileSettingsDLG> XNewAudioFileSettingsDLG::create() {
  const Factory& f = factorySlot();
  return f ? f() : Ref<XNewAudioFileSettingsDLG>();
}

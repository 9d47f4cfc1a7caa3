// A single effect's preset file: the first byte picks the slot that loads
// the rest, one holding MDA DubDelay (a property list with the plug-in's
// state) or one holding the nested chain effect (a keyed archive with its
// nested slots).
#include <memory>

#include "core/XFrameworkManager.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XLV2ComponentSource.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace {
struct Slots {
  Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
  Ref<XAudioEffectControl> plugin = makeRef<XAudioEffectControl>(2, 0);
  Ref<XAudioEffectControl> nested = makeRef<XAudioEffectControl>(2, 0);
  Slots() {
    XFrameworkManager::setDefaultXFrameworkManager(framework);
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    if (XAUPluginsManager* m = XAUPluginsManager::allocDefaultAUPluginsManager()) m->buildPluginList();
    const std::string maker = "David Robillard", name = "MDA DubDelay";
    plugin->setSampleRate(44100);
    plugin->loadEffectAUPlugIn(&maker, &name);
    nested->loadInternalEfx(XAudioEffectControl::kNestedChainID, false);
  }
};
}  // namespace

int brevFuzzEffectPreset(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  static Slots slots;
  if (size == 0) return 0;
  XAudioEffectControl& slot = data[0] % 2 ? *slots.nested : *slots.plugin;
  const std::string path = brevFuzzWriteFile("preset.aupreset", data + 1, size - 1);
  if (Ref<XAudioEffect> effect = slot.audioEffect()) effect->loadPreset(CfURL::fromFilePath(path).get());
  return 0;
}

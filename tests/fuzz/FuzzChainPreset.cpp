// A chain preset file loaded into a fresh chain of eight slots, with the
// installed LV2 plug-ins listed, so that the slots it names are built.
#include <memory>

#include "core/XFrameworkManager.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

int brevFuzzChainPreset(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  static const bool ready = [] {
    static Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(framework);
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    XAUPluginsManager* m = XAUPluginsManager::allocDefaultAUPluginsManager();
    return m && m->buildPluginList() == 0;
  }();
  (void)ready;
  const std::string path = brevFuzzWriteFile("chain.brevFxPreset", data, size);
  Ref<XAudioSendsManager> chain = makeRef<XAudioSendsManager>(2, 8);
  chain->setSampleRate(44100);
  chain->loadPreset(CfURL::fromFilePath(path).get());
  chain->dispose();
  return 0;
}

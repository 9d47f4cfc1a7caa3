// The user-defaults file: the bytes become the settings file, which a fresh
// settings object reads at first use; the typed getters then read what it
// holds under a few keys.
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfObject.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"

int brevFuzzUserDefaults(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  UserDefaults defaults;
  const std::filesystem::path file = defaults.filePath();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  for (const char* key : {"Volume", "Name", "Flag", "Rate", "List", "Table", "Blob", "K"}) {
    if (CfRef v = defaults.objectForKey(key)) (void)v->description();
    (void)defaults.boolForKey(key);
    (void)defaults.integerForKey(key);
    (void)defaults.floatForKey(key);
    (void)defaults.doubleForKey(key);
    (void)defaults.utf8StringForKey(key);
    (void)defaults.dataForKey(key);
    (void)defaults.arrayForKey(key);
    (void)defaults.dictionaryForKey(key);
  }
  std::filesystem::remove(file, ec);
  return 0;
}

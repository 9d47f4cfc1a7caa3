/*
 * Finds the encoders' shared library on disk, opens it at the first request and hands out its
 * functions by name. Calls to entry go through loadedModule, which keeps the one handle for the
 * whole process; path only decides which file to open.
 */
#include "platform/audiotoolbox/CodecModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/foundation/SystemLog.h"

namespace {

// call_once lets concurrent first callers wait for a single dlopen. A failed load is remembered
// too: module stays null and later calls don't try again.
void* loadedModule() {
  static std::once_flag once;
  static void* module = nullptr;
  std::call_once(once, [] {
    const std::string path = CodecModule::path();
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      SystemLogf("[CodecModule] the encoders' module %s could not be loaded: %s", path.c_str(), why ? why : "");
    }
  });
  return module;
}

}  // namespace

std::string CodecModule::path() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = program.parent_path();
    for (const std::filesystem::path& p :
         {dir / BREV_ENCODERS_MODULE, dir / BREV_ENCODERS_MODULE_INSTALLED_DIR / BREV_ENCODERS_MODULE})
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  // Reached when the link cannot be read or neither folder beside the program holds the module.
  return BREV_ENCODERS_MODULE_BUILT;
}

void* CodecModule::entry(const char* name) {
  void* module = loadedModule();
  if (!module) return nullptr;
  void* e = dlsym(module, name);
  if (!e) SystemLogf("[CodecModule] the encoders' module has no entry %s", name);
  return e;
}

// A project package folder opened as a project and closed again. The input
// is a flags byte, then members, each a 4-byte big-endian length and its
// bytes: "MetaData.plist", "projectDocumentData.plist", "AudioFiles/a.wav".
// Flag 1 makes "AudioFiles" a link to a folder outside the package, flag 2
// makes "AudioFiles/b.wav" a link to a file outside it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioProjectDocument.h"

namespace fs = std::filesystem;

int brevFuzzProjectPackage(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  if (size == 0) return 0;
  const fs::path root = fs::path(brevFuzzScratchFolder()) / "package-run";
  const fs::path package = root / "Fuzz.brevproject", outside = root / "outside";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(package);
  fs::create_directories(outside);
  std::ofstream(outside / "secret.wav") << "outside";
  const uint8_t flags = data[0];
  if (flags & 1)
    fs::create_directory_symlink(outside, package / "AudioFiles", ec);
  else
    fs::create_directories(package / "AudioFiles");
  if (flags & 2) fs::create_symlink(outside / "secret.wav", package / "AudioFiles" / "b.wav", ec);
  const char* members[] = {"MetaData.plist", "projectDocumentData.plist", "AudioFiles/a.wav"};
  size_t at = 1;
  for (const char* member : members) {
    const uint8_t* bytes = nullptr;
    size_t n = 0;
    if (!brevFuzzTakeMember(data, size, at, &bytes, &n)) break;
    std::ofstream(package / member, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
  }
  std::string error;
  if (Ref<XAudioProjectDocument> project =
          XAudioProjectDocument::openProject(CfURL::fromFilePath(package.string(), true).get(), &error))
    project->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  // Nothing outside the package was touched.
  std::ifstream in(outside / "secret.wav");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  if (s != "outside" || !fs::exists(outside)) std::abort();
  return 0;
}

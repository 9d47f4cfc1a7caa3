// A DDP folder read by the DDP reader. The input is up to eight members,
// each a name-length byte, the name (letters, digits, '.', '-' and '_'
// only; anything else becomes '_'), a 4-byte big-endian length and its
// bytes, written into a fresh folder.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XError.h"
#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

int brevFuzzDDPFolder(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  brevFuzzUseFrameworkManager();
  const fs::path folder = fs::path(brevFuzzScratchFolder()) / "ddp-run";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  size_t at = 0;
  for (int member = 0; member < 8 && at < size; ++member) {
    const size_t wanted = data[at++];
    const size_t nameLength = std::min(wanted, size - at);
    std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    for (char& c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) c = '_';
    if (name.empty() || name == "." || name == "..") name = "_";
    const uint8_t* bytes = nullptr;
    size_t n = 0;
    if (!brevFuzzTakeMember(data, size, at, &bytes, &n)) break;
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
  }
  Ref<XDDP_DDPFileManager> manager = makeRef<XDDP_DDPFileManager>();
  Ref<XAudioCDTextRecord> disc = makeRef<XAudioCDTextRecord>();
  std::vector<Ref<XAudioCDTrack>> tracks;
  uint64_t offset = 0, frames = 0;
  Ref<XError> error;
  Ref<CfURL> image = manager->importDDPFiles(CfURL::fromFilePath(folder.string(), true).get(), disc.get(), &tracks,
                                             &offset, &frames, &error);
  (void)disc->description();
  for (const auto& t : tracks) (void)t->description();
  // The image named lies inside the folder.
  if (image && fs::weakly_canonical(image->path()).parent_path() != fs::weakly_canonical(folder)) std::abort();
  return 0;
}

/*
 * Gives the harnesses a scratch folder with file writing, input splitting, a bounded frame reader
 * and the table that lists them. The folder is made when its path is first asked for, which also
 * registers its removal at exit. Failing to make the folder or to write a file throws, so a broken
 * environment does not pass as a quiet run.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/XFrameworkManager.h"
#include "fuzz/FuzzHarnesses.h"

namespace fs = std::filesystem;

namespace {

void removeScratch();

std::string makeScratch() {
  std::string pattern = (fs::temp_directory_path() / ("brevfuzz-" + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make the fuzz scratch folder");
  // Exit handlers run in reverse order, so static objects completed after this point are destroyed
  // while the folder is still there.
  std::atexit(removeScratch);
  return std::string(buf.data());
}

void removeScratch() {
  std::error_code ec;
  fs::remove_all(brevFuzzScratchFolder(), ec);
}

}  // namespace

const std::string& brevFuzzScratchFolder() {
  // Never destroyed: the exit handler that removes it runs after static destructors would.
  static const std::string* folder = new std::string(makeScratch());
  return *folder;
}

std::string brevFuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (fs::path(brevFuzzScratchFolder()) / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Empty input still leaves an empty file, and the data pointer, which may then be null, is not
  // used.
  if (size) out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

void brevFuzzUseFrameworkManager() {
  static const bool ready = [] {
    static Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(framework);
    return true;
  }();
  (void)ready;
}

bool brevFuzzTakeMember(const uint8_t* data, size_t size, size_t& at, const uint8_t** member, size_t* length) {
  // The first test guards the second: with at past the end, size - at would wrap round to a huge
  // value.
  if (at > size || size - at < 4) return false;
  const size_t wanted =
      (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) | data[at + 3];
  at += 4;
  *member = data + at;
  *length = std::min(wanted, size - at);
  // A length of 5 with 3 bytes left yields 3 and puts at on size, so the next call answers false.
  at += *length;
  return true;
}

// A new harness needs a row here and a corpus folder of the same name with at least one file,
// since the replay test fails on an empty corpus.
const BrevFuzzHarness* brevFuzzHarnesses(size_t* count) {
  static const BrevFuzzHarness all[] = {
      {"container_chunks", brevFuzzContainerChunks},
      {"wave_chunks", brevFuzzWaveChunks},
      {"aiff_chunks", brevFuzzAiffChunks},
      {"caf_chunks", brevFuzzCafChunks},
      {"info_chunks", brevFuzzInfoChunks},
      {"app_chunk", brevFuzzAppChunk},
      {"legacy_app_chunk", brevFuzzLegacyAppChunk},
      {"property_list", brevFuzzPropertyList},
      {"keyed_archive", brevFuzzKeyedArchive},
      {"user_defaults", brevFuzzUserDefaults},
      {"raw_coders", brevFuzzRawCoders},
      {"aiff_header", brevFuzzAiffHeader},
      {"headerless_file", brevFuzzHeaderlessFile},
      {"id3_tags", brevFuzzId3Tags},
      {"physical_file", brevFuzzPhysicalFile},
      {"project_archive", brevFuzzProjectArchive},
      {"lv2_state", brevFuzzLv2State},
      {"effect_preset", brevFuzzEffectPreset},
      {"chain_preset", brevFuzzChainPreset},
      {"project_package", brevFuzzProjectPackage},
      {"cdtext_packs", brevFuzzCDTextPacks},
      {"batch_preset", brevFuzzBatchPreset},
      {"ddp_folder", brevFuzzDDPFolder},
      {"disc_image", brevFuzzDiscImage},
      {"mp3_import", brevFuzzMp3Import},
      {"layout_entry", brevFuzzLayoutEntry},
      {"batch_entry", brevFuzzBatchEntry},
      {"decoded_audio_file", brevFuzzDecodedAudioFile},
  };
  *count = sizeof all / sizeof all[0];
  return all;
}

uint64_t brevFuzzReadFrames(XPhysicalAudioFile& file, uint64_t maxSamples) {
  const uint32_t channels = file.numOfChannels();
  // Zero would break the division below; the upper bound keeps the buffers to at most 1024 * 1024
  // floats, or 4 MiB.
  if (channels == 0 || channels > 1024) return 0;
  constexpr uint32_t kBlock = 1024;
  std::vector<std::vector<float>> buffers(channels, std::vector<float>(kBlock));
  std::vector<float*> ptrs(channels);
  for (uint32_t c = 0; c < channels; ++c) ptrs[c] = buffers[c].data();
  // The limit is tested between blocks, so the last one may pass it: 2^20 samples in 3 channels
  // allow 349525 frames, but full blocks end at 350208.
  const uint64_t maxFrames = maxSamples / channels;
  uint64_t at = 0;
  // Past the frames the header claims, until the reader stops.
  while (at < maxFrames) {
    uint32_t got = 0;
    const OSStatus s = file.readSync(ptrs.data(), channels, kBlock, at, &got, false);
    // End of file may come with frames, which still count; a read of zero frames must stop the
    // loop, since at would no longer advance.
    if ((s != 0 && s != kCXErrEOF) || got == 0) break;
    at += got;
  }
  return at;
}

#pragma once
// The fuzz harnesses: one function per reader of outside input. Each takes
// arbitrary bytes, runs them through the reader and answers 0; a crash, a
// sanitizer report, a leak or a hang is the only failure. The same functions
// run under libFuzzer (FuzzMain.cpp) and in the corpus replay test.

#include <cstddef>
#include <cstdint>
#include <string>

int brevFuzzContainerChunks(const uint8_t* data, size_t size);
int brevFuzzWaveChunks(const uint8_t* data, size_t size);
int brevFuzzAiffChunks(const uint8_t* data, size_t size);
int brevFuzzCafChunks(const uint8_t* data, size_t size);
int brevFuzzInfoChunks(const uint8_t* data, size_t size);
int brevFuzzAppChunk(const uint8_t* data, size_t size);
int brevFuzzLegacyAppChunk(const uint8_t* data, size_t size);
int brevFuzzPropertyList(const uint8_t* data, size_t size);
int brevFuzzKeyedArchive(const uint8_t* data, size_t size);
int brevFuzzUserDefaults(const uint8_t* data, size_t size);
int brevFuzzRawCoders(const uint8_t* data, size_t size);
int brevFuzzAiffHeader(const uint8_t* data, size_t size);
int brevFuzzHeaderlessFile(const uint8_t* data, size_t size);
int brevFuzzId3Tags(const uint8_t* data, size_t size);
int brevFuzzPhysicalFile(const uint8_t* data, size_t size);
int brevFuzzProjectArchive(const uint8_t* data, size_t size);
int brevFuzzLv2State(const uint8_t* data, size_t size);
int brevFuzzEffectPreset(const uint8_t* data, size_t size);
int brevFuzzChainPreset(const uint8_t* data, size_t size);
int brevFuzzProjectPackage(const uint8_t* data, size_t size);
int brevFuzzCDTextPacks(const uint8_t* data, size_t size);
int brevFuzzBatchPreset(const uint8_t* data, size_t size);
int brevFuzzDDPFolder(const uint8_t* data, size_t size);
int brevFuzzDiscImage(const uint8_t* data, size_t size);
int brevFuzzMp3Import(const uint8_t* data, size_t size);
int brevFuzzLayoutEntry(const uint8_t* data, size_t size);
int brevFuzzBatchEntry(const uint8_t* data, size_t size);
int brevFuzzDecodedAudioFile(const uint8_t* data, size_t size);

struct BrevFuzzHarness {
  const char* name;  // also the folder of its corpus
  int (*run)(const uint8_t* data, size_t size);
};

// Every harness, in a fixed order; *count receives their number.
const BrevFuzzHarness* brevFuzzHarnesses(size_t* count);

// Writes the bytes to `name` in this process's scratch folder (made at first
// use, removed at exit) and answers the file's path.
std::string brevFuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);
// The scratch folder itself.
const std::string& brevFuzzScratchFolder();
// Settings of their own for the harnesses that need the framework manager.
void brevFuzzUseFrameworkManager();
// A member of the input at `at`: a 4-byte big-endian length, then that many
// bytes (fewer at the end of the input); `at` moves past it. False when
// fewer than 4 bytes are left.
bool brevFuzzTakeMember(const uint8_t* data, size_t size, size_t& at, const uint8_t** member, size_t* length);

class XPhysicalAudioFile;
// Reads the file's frames from the start in blocks until the reader stops or
// maxSamples (frames times channels) are read; answers the frames read.
uint64_t brevFuzzReadFrames(XPhysicalAudioFile& file, uint64_t maxSamples);

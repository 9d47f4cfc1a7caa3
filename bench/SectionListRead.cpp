// Sequential reads through a section list of 1000 sections against the same
// reads of the plain file, in the same run. The goal is at least 90 % of the
// plain speed and under 20 us of overhead per read. Wall time throughout: a
// read that hands work to another thread must not look cheap.
//
// Also the non-blocking side: what an asynchronous request costs its caller,
// and the audio thread's give while another thread edits and saves the file
// (mean and longest, in microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XMultiAudioFileManager.h"
#include "export/XAudioFileEditingServices.h"
#include "platform/corefoundation/CfURL.h"

namespace {

// A cut fills the common clipboard, as in the program.
const bool kEditingLinked = (XAudioFileEditingServices::install(), true);

using Clock = std::chrono::steady_clock;

std::string makeFile(const std::string& path, int seconds) {
  const std::string cmd =
      "sox -n -r 44100 -c 2 -b 16 " + path + " synth " + std::to_string(seconds) + " sine 440 vol 0.5 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) std::abort();
  return path;
}

const std::string& benchFile() {
  static const std::string path = makeFile("/tmp/brev-bench-section-list.wav", 120);
  return path;
}

constexpr uint32_t kBlock = 8192;

Ref<XExtAFPhysicalFile> plainFile() {
  return XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(benchFile()).get(), 1);
}

// 999 one-frame cuts spread over the file leave 1000 sections.
Ref<XMultiAudioFileManager> thousandSections() {
  Ref<XMultiAudioFileManager> list = makeRef<XMultiAudioFileManager>(CfURL::fromFilePath(benchFile()).get());
  const uint64_t step = list->numOfFrames() / 1000;
  for (uint64_t i = 999; i >= 1; --i) list->cut(i * step, i * step + 1);
  return list;
}

void BM_PlainFileSequentialRead(benchmark::State& state) {
  Ref<XExtAFPhysicalFile> f = plainFile();
  std::vector<float> l(kBlock), r(kBlock);
  float* at[2] = {l.data(), r.data()};
  const uint64_t n = f->numOfFrames() - kBlock;
  uint64_t pos = 0;
  for (auto _ : state) {
    uint32_t got = 0;
    f->readSync(at, 2, kBlock, pos, &got, false);
    benchmark::DoNotOptimize(l.data());
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_SectionListSequentialRead(benchmark::State& state) {
  Ref<XMultiAudioFileManager> list = thousandSections();
  if (list->numOfAudioSectionItems() != 1000) state.SkipWithError("not 1000 sections");
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, kBlock);
  const uint64_t n = list->numOfFrames() - kBlock;
  uint64_t pos = 0;
  for (auto _ : state) {
    req->setIoMarker(pos);
    req->setIoReqCount(kBlock);
    list->readSync(req.get());
    benchmark::DoNotOptimize(req->bufferArray()[0]);
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

// Both reads in every iteration, so drift of the machine hits them alike:
// `ratio` is the section list's speed in % of the plain file's, `overhead_us`
// what it adds per read.
void BM_SectionListAgainstPlainFile(benchmark::State& state) {
  Ref<XExtAFPhysicalFile> f = plainFile();
  Ref<XMultiAudioFileManager> list = thousandSections();
  if (list->numOfAudioSectionItems() != 1000) state.SkipWithError("not 1000 sections");
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, kBlock);
  std::vector<float> l(kBlock), r(kBlock);
  float* at[2] = {l.data(), r.data()};
  const uint64_t n = list->numOfFrames() - kBlock;
  uint64_t pos = 0;
  Clock::duration plain{}, sections{};
  bool turn = false;
  for (auto _ : state) {
    // Whichever reads second finds the frames warm: take turns.
    auto readPlain = [&] {
      uint32_t got = 0;
      const auto t0 = Clock::now();
      f->readSync(at, 2, kBlock, pos, &got, false);
      plain += Clock::now() - t0;
    };
    auto readSections = [&] {
      req->setIoMarker(pos);
      req->setIoReqCount(kBlock);
      const auto t0 = Clock::now();
      list->readSync(req.get());
      sections += Clock::now() - t0;
    };
    if (turn) {
      readPlain();
      readSections();
    } else {
      readSections();
      readPlain();
    }
    turn = !turn;
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(req->bufferArray()[0]);
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
  const double k = double(state.iterations());
  const double p = std::chrono::duration<double, std::micro>(plain).count() / k;
  const double s = std::chrono::duration<double, std::micro>(sections).count() / k;
  state.counters["plain_us"] = p;
  state.counters["sections_us"] = s;
  state.counters["ratio"] = 100.0 * p / s;
  state.counters["overhead_us"] = s - p;
}

// What an asynchronous request costs the caller: it is queued and answers.
void BM_SectionListAsyncRequest(benchmark::State& state) {
  Ref<XMultiAudioFileManager> list = thousandSections();
  Ref<XAudioFileBuffers> req = makeRef<XAudioFileBuffers>(2u, kBlock);
  const uint64_t n = list->numOfFrames() - kBlock;
  uint64_t pos = 0;
  for (auto _ : state) {
    req->setIoMarker(pos);
    req->setIoReqCount(kBlock);
    const auto t0 = Clock::now();
    list->readASync(req.get());
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    list->waitForReading();
    pos = pos + kBlock > n ? 0 : pos + kBlock;
  }
}

// The audio thread's give (512 frames, non-blocking) at about ten times real
// time, while another thread cuts, re-inserts and saves the same file.
void BM_AsyncGiveWhileEditingAndSaving(benchmark::State& state) {
  static const std::string file = makeFile("/tmp/brev-bench-section-list-edited.wav", 60);
  static const std::string piece = [] {
    const std::string p = "/tmp/brev-bench-section-list-piece.wav";
    if (std::system(("sox " + file + " " + p + " trim 1000000s 10000s 2>/dev/null").c_str()) != 0) std::abort();
    return p;
  }();
  Ref<XEditableAudioFile> a = XEditableAudioFile::audioFile(CfURL::fromFilePath(file).get());
  Ref<XEditableAudioFile> b = XEditableAudioFile::audioFile(CfURL::fromFilePath(piece).get());
  if (!a || !b) {
    state.SkipWithError("open failed");
    return;
  }
  std::atomic<bool> done{false};
  std::thread editor([&] {
    while (!done.load()) {
      Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 1000000, 10000);
      a->cut(sel.get(), false);
      a->insert(1000000, b.get(), false);
      a->resetAudioBuffers();
      a->saveChanges(nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  constexpr uint32_t kFrames = 512;
  std::vector<float> l(kFrames), r(kFrames);
  float* at[2] = {l.data(), r.data()};
  const uint64_t n = a->numOfFrames() - kFrames;
  uint64_t pos = 0;
  double longest = 0;
  auto next = Clock::now();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    a->XSampleGiverGive(nullptr, at, 2, kFrames, pos, true);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    longest = std::max(longest, s);
    pos = pos + kFrames > n ? 0 : pos + kFrames;
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
  }
  done.store(true);
  editor.join();
  state.counters["longest_us"] = longest * 1e6;
}

}  // namespace

BENCHMARK(BM_PlainFileSequentialRead)->UseRealTime();
BENCHMARK(BM_SectionListSequentialRead)->UseRealTime();
BENCHMARK(BM_SectionListAgainstPlainFile)->UseRealTime();
BENCHMARK(BM_SectionListAsyncRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsyncGiveWhileEditingAndSaving)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// The windowed-sinc converter and the partitioned convolvers, each timed in
// alternation with a peer on the same samples, printed as the median ratio of
// the pairs:
//   - 10 s of a stereo sweep from 44.1 to 48 kHz at each quality (the
//     converter made anew each time), against the sox process converting the
//     same raw samples (`rate -v`, output discarded), start-up included;
//   - 10 s of stereo at 48 kHz through a two-second stereo impulse response
//     in 512-frame blocks, against scipy's `fftconvolve` of the same samples
//     (float32, one FFT over the whole signal) timed inside a Python process
//     kept running beside this one.
// All on the first core the process may use.
//   brev_bench_SincAndConvolution [pairs]     (default 7)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CorePinning.h"
#include "PairedTiming.h"
#include "dsp/CNotUniformConvolver.h"
#include "dsp/CSampleRateConverter.h"
#include "dsp/CUniformConvolver.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kInRate = 44100, kOutRate = 48000;
constexpr int kSeconds = 10;
constexpr uint32_t kBlock = 512;

double nanosSince(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

using Channels = std::vector<std::vector<float>>;

bool writeInterleaved(const std::string& path, const Channels& ch) {
  std::vector<float> inter(ch[0].size() * 2);
  for (size_t i = 0; i < ch[0].size(); ++i) {
    inter[2 * i] = ch[0][i];
    inter[2 * i + 1] = ch[1][i];
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(inter.data()), std::streamsize(inter.size() * sizeof(float)));
  return bool(f);
}

bool readInterleaved(const std::string& path, Channels& ch) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  std::vector<float> inter(size_t(f.tellg()) / sizeof(float));
  f.seekg(0);
  f.read(reinterpret_cast<char*>(inter.data()), std::streamsize(inter.size() * sizeof(float)));
  ch.assign(2, std::vector<float>(inter.size() / 2));
  for (size_t i = 0; i < inter.size() / 2; ++i) {
    ch[0][i] = inter[2 * i];
    ch[1][i] = inter[2 * i + 1];
  }
  return !inter.empty();
}

const float kAttenuation[] = {50.0f, 60.0f, 70.0f, 90.0f};
const float kWidth[] = {0.0340136066f, 0.0226757377f, 0.0113378689f, 0.0113378689f};

// The whole sweep through a converter made for it; the nanoseconds.
double convert(const Channels& in, int quality, std::vector<std::vector<float>>& out) {
  const auto t0 = Clock::now();
  std::unique_ptr<CSampleRateConverter> src(CSampleRateConverter::MakeConverter(
      2, 160, 147, kInRate, nullptr, kAttenuation[quality], float(kOutRate) * kWidth[quality]));
  const uint32_t n = uint32_t(in[0].size());
  uint32_t pos = 0;
  bool ended = false;
  for (;;) {
    const uint32_t want = std::min(src->NumOfRequiredFrames(4096), n - pos);
    if (pos == n && !ended) {
      src->SetEndOfInput();
      ended = true;
    }
    const float* ip[2] = {in[0].data() + pos, in[1].data() + pos};
    float* op[2] = {out[0].data(), out[1].data()};
    uint32_t produced = 0;
    src->Process(ip, 2, want, op, 4096, produced, false, nullptr);
    pos += want - src->GetLeftoverInputFrames();
    if (ended && produced < 4096) break;
  }
  return nanosSince(t0);
}

Channels response(uint32_t frames) {
  Channels h(2, std::vector<float>(frames));
  uint32_t seed = 7;
  for (auto& ch : h)
    for (uint32_t i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      ch[i] = (float(seed >> 8) / float(1 << 24) - 0.5f) * std::exp(-3.0f * float(i) / float(frames));
    }
  return h;
}

// The whole input through a convolver in 512-frame blocks; the nanoseconds.
template <typename Conv>
double convolve(Conv& conv, const Channels& in, Channels& out) {
  const auto t0 = Clock::now();
  const uint32_t n = uint32_t(in[0].size());
  for (uint32_t at = 0; at + kBlock <= n; at += kBlock) {
    const float* ip[2] = {in[0].data() + at, in[1].data() + at};
    float* op[2] = {out[0].data() + at, out[1].data() + at};
    uint32_t produced = 0;
    conv.Process(ip, 2, kBlock, op, kBlock, produced, false, nullptr);
  }
  return nanosSince(t0);
}

// A Python process that convolves the same files each time it is asked and
// answers the nanoseconds its convolution took.
class ScipyConvolver {
public:
  ScipyConvolver(const std::string& x, const std::string& h) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      const char* script =
          "import sys, time, numpy as np\n"
          "from scipy.signal import fftconvolve\n"
          "x = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2)\n"
          "h = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 2)\n"
          "print('ready', flush=True)\n"
          "for line in sys.stdin:\n"
          "    t0 = time.perf_counter_ns()\n"
          "    y = [fftconvolve(x[:, c], h[:, c])[:len(x)] for c in range(2)]\n"
          "    print(time.perf_counter_ns() - t0, flush=True)\n";
      ::execl("/usr/bin/python3", "python3", "-c", script, x.c_str(), h.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = ::fdopen(toChild[1], "w");
    out_ = ::fdopen(fromChild[0], "r");
    char line[64];
    ready_ = out_ && std::fgets(line, sizeof line, out_) && std::string(line) == "ready\n";
  }
  ~ScipyConvolver() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  // The nanoseconds of one convolution, 0 on failure.
  double operator()() {
    char line[64];
    if (!ready_ || std::fputs("go\n", in_) < 0 || std::fflush(in_) != 0 || !std::fgets(line, sizeof line, out_))
      return 0.0;
    return std::atof(line);
  }

private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  // Ours and the peers (sox, Python) on one core, the children by inheritance.
  for (int core : allowedCores(1)) pinThisThread(core);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("brev-bench-sinc-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string sweepRaw = (dir / "sweep.f32").string(), xRaw = (dir / "x.f32").string(),
                    hRaw = (dir / "h.f32").string();
  int rc = 0;
  Channels sweep;
  const std::string make = "sox -n -r 44100 -c 2 -e float -b 32 -t raw " + sweepRaw + " synth " +
                           std::to_string(kSeconds) + " sine 20:20000 sine 20000:20 vol 0.5 2>/dev/null";
  if (std::system(make.c_str()) != 0 || !readInterleaved(sweepRaw, sweep)) {
    std::fprintf(stderr, "sox could not make the sweep\n");
    fs::remove_all(dir);
    return 1;
  }

  printPairHeader("sox rate -v, whole process");
  const std::string sox = "sox -r 44100 -c 2 -e float -b 32 -t raw " + sweepRaw +
                          " -e float -b 32 -t raw /dev/null rate -v 48000 2>/dev/null";
  bool soxFailed = false;
  auto soxRun = [&] {
    const auto t0 = Clock::now();
    soxFailed |= std::system(sox.c_str()) != 0;
    return nanosSince(t0);
  };
  Channels converted(2, std::vector<float>(4096));
  char name[64];
  for (int q = 0; q <= 3; ++q) {
    const PairedTiming t = timeSelfTimedPairs([&] { return convert(sweep, q, converted); }, soxRun, pairs, 1);
    std::snprintf(name, sizeof name, "sinc 44.1-48k q%d/10 s", q);
    printPair(name, t, 1.0);
    if (t.ratio > 1.0) rc = 2;
  }
  if (soxFailed) {
    std::fprintf(stderr, "sox failed\n");
    rc = 1;
  }

  // The convolvers' input: 10 s of a 512-frame sine block, repeated.
  Channels x(2, std::vector<float>(size_t(kSeconds) * kOutRate)), y = x;
  for (size_t i = 0; i < x[0].size(); ++i) x[0][i] = x[1][i] = float(std::sin(0.01 * double(i % kBlock)));
  const Channels h = response(2 * kOutRate);
  const float* hp[2] = {h[0].data(), h[1].data()};
  if (!writeInterleaved(xRaw, x) || !writeInterleaved(hRaw, h)) {
    std::fprintf(stderr, "could not write the convolution's input\n");
    fs::remove_all(dir);
    return 1;
  }
  ScipyConvolver scipy(xRaw, hRaw);
  if (!scipy.ready()) {
    std::fprintf(stderr, "/usr/bin/python3 with numpy and scipy did not start\n");
    fs::remove_all(dir);
    return 1;
  }
  printPairHeader("scipy.signal.fftconvolve, float32, in a Python process");
  struct Case {
    const char* what;
    uint32_t partition;
    bool uniform;
    double goal;
  };
  // The shorter the partition, the more transforms and multiply-adds a
  // block costs: the peer has the whole signal at once and no latency bound.
  for (const Case& c :
       {Case{"uniform", 512, true, 3.0}, Case{"uniform", 2048, true, 1.0}, Case{"uniform", 8192, true, 1.0},
        Case{"non-uniform", 64, false, 2.0}, Case{"non-uniform", 512, false, 1.0}}) {
    CUniformConvolver uniform;
    CNotUniformConvolver nonUniform;
    const bool ok =
        c.uniform ? uniform.Initialization(2, c.partition, hp, 2 * kOutRate, nullptr, 1.0f, kOutRate) == 0
                  : nonUniform.Initialization(2, c.partition, 8192, hp, 2 * kOutRate, 1.0f, nullptr, kOutRate) == 0;
    if (!ok) {
      std::fprintf(stderr, "the %s convolver did not initialise\n", c.what);
      rc = 1;
      continue;
    }
    bool peerFailed = false;
    const PairedTiming t =
        timeSelfTimedPairs([&] { return c.uniform ? convolve(uniform, x, y) : convolve(nonUniform, x, y); },
                           [&] {
                             const double ns = scipy();
                             peerFailed |= ns <= 0.0;
                             return ns > 0.0 ? ns : 1.0;
                           },
                           pairs, 1);
    if (peerFailed) {
      std::fprintf(stderr, "the Python convolution failed\n");
      rc = 1;
      continue;
    }
    std::snprintf(name, sizeof name, "%s convolver %u/2 s response", c.what, c.partition);
    printPair(name, t, c.goal);
    if (rc == 0 && t.ratio > c.goal) rc = 2;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}

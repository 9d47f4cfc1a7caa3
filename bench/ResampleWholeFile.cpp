// 44.1 -> 48 kHz at the top quality, 60 s of stereo float WAV, as whole
// processes: brev_bench_ResampleFileTool against `sox in.wav out.wav rate -v
// 48000`, alternated in pairs in one run (the first of a pair swaps each time).
// Prints wall and CPU (user + system) seconds of each, sox's start-up on an
// empty input beside them, the median ratios, and how far the two outputs are
// apart away from the edges.
//   brev_bench_ResampleWholeFile [pairs, at least 5; default 7]

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CorePinning.h"
#include "PairedTiming.h"

extern char** environ;

namespace {

struct Times {
  double wall = 0.0;
  double cpu = 0.0;
};

// Runs argv[0] with the arguments, output to /dev/null; false on any failure.
bool Run(const std::vector<std::string>& args, Times& t) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = double(ru.ru_utime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec) + double(ru.ru_stime.tv_sec) +
          1e-6 * double(ru.ru_stime.tv_usec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool Read(const std::string& path, SF_INFO& info, std::vector<float>& data) {
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  data.resize(size_t(info.frames) * size_t(info.channels));
  const bool ok = sf_readf_float(f, data.data(), info.frames) == info.frames;
  sf_close(f);
  return ok;
}

// RMS of the difference in dB, both channels, one second from either edge,
// at the best of a few frame offsets.
double DifferenceDb(const std::string& a, const std::string& b, int& bestShift) {
  SF_INFO ia, ib;
  std::vector<float> da, db;
  if (!Read(a, ia, da) || !Read(b, ib, db) || ia.channels != ib.channels) return 0.0;
  const long ch = ia.channels, n = long(std::min(ia.frames, ib.frames));
  const long from = ia.samplerate, to = n - ia.samplerate;
  double best = 1e300;
  bestShift = 99;
  for (long shift = -3; shift <= 3 && to > from; ++shift) {
    double s = 0.0;
    for (long i = from; i < to; ++i)
      for (long c = 0; c < ch; ++c) {
        const double d = double(da[size_t(i * ch + c)]) - double(db[size_t((i + shift) * ch + c)]);
        s += d * d;
      }
    const double dbv = 10.0 * std::log10(s / double((to - from) * ch) + 1e-30);
    if (dbv < best) {
      best = dbv;
      bestShift = int(shift);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
  // Both tools on one core: the children inherit it.
  for (int core : allowedCores(1)) pinThisThread(core);
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string tool = (self.parent_path() / "brev_bench_ResampleFileTool").string();
  const fs::path dir = fs::temp_directory_path() / ("brev-bench-resample-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), ours = (dir / "ours.wav").string(),
                    theirs = (dir / "sox.wav").string(), empty = (dir / "empty.wav").string(),
                    emptyOut = (dir / "empty48.wav").string();
  const std::string sox = "/usr/bin/sox";
  Times t;
  // A sweep up on the left, one down on the right, inside both filters' pass bands.
  if (!Run({sox, "-n", "-r", "44100", "-c", "2", "-e", "float", "-b", "32", in, "synth", "60", "sine", "20:20000",
            "sine", "20000:20", "vol", "0.5"},
           t) ||
      !Run({sox, "-n", "-r", "44100", "-c", "2", "-e", "float", "-b", "32", empty, "trim", "0", "0"}, t)) {
    std::fprintf(stderr, "sox could not make the input files\n");
    return 1;
  }
  const std::vector<std::string> oursCmd = {tool, in, ours, "48000", "3"};
  const std::vector<std::string> soxCmd = {sox, in, theirs, "rate", "-v", "48000"};
  const std::vector<std::string> soxEmpty = {sox, empty, emptyOut, "rate", "-v", "48000"};
  const std::vector<std::string> oursEmpty = {tool, empty, emptyOut, "48000", "3"};

  std::printf("44.1 -> 48 kHz, top quality, 60 s stereo float WAV, whole process\n");
  std::printf("%4s %10s %10s %10s %10s %8s %8s %12s %12s\n", "pair", "ours_wall", "ours_cpu", "sox_wall", "sox_cpu",
              "r_wall", "r_cpu", "sox_empty", "ours_empty");
  std::vector<double> rw, rc, ow, oc, sw, sc;
  for (int p = 0; p < pairs; ++p) {
    Times a, b, e, f;
    bool ok = true;
    if (p % 2 == 0)
      ok = Run(oursCmd, a) && Run(soxCmd, b);
    else
      ok = Run(soxCmd, b) && Run(oursCmd, a);
    ok = ok && Run(soxEmpty, e) && Run(oursEmpty, f);
    if (!ok) {
      std::fprintf(stderr, "a run failed (%s)\n", tool.c_str());
      return 1;
    }
    rw.push_back(a.wall / b.wall);
    rc.push_back(a.cpu / b.cpu);
    ow.push_back(a.wall);
    oc.push_back(a.cpu);
    sw.push_back(b.wall);
    sc.push_back(b.cpu);
    std::printf("%4d %10.3f %10.3f %10.3f %10.3f %8.3f %8.3f %12.3f %12.3f\n", p + 1, a.wall, a.cpu, b.wall, b.cpu,
                rw.back(), rc.back(), e.wall, f.wall);
    std::fflush(stdout);
  }
  std::printf("median %9.3f %10.3f %10.3f %10.3f %8.3f %8.3f\n", Median(ow), Median(oc), Median(sw), Median(sc),
              Median(rw), Median(rc));
  std::printf("median ratio ours/sox: wall %.3f, cpu %.3f (goal <= 1.0)\n", Median(rw), Median(rc));
  printRatio("wall", Median(rw));
  printRatio("cpu", Median(rc));
  int shift = 0;
  const double db = DifferenceDb(ours, theirs, shift);
  std::printf("ours - sox away from the edges: %.1f dB RMS at offset %d\n", db, shift);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

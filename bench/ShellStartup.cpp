// Start-up to the main window: the real program on the null device against a
// reference that loads the same LV2 world (the installed plug-ins, as the
// scan reads them) and shows an empty window. Both start as fresh processes,
// offscreen with a home of their own and no sound server, one after the
// other in each round; the time runs from the spawn to the line each prints
// once its window is shown (ours: the untitled project's window, which holds
// the main menu). Goal: brevane at most 1.5 times the reference.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/audiounit/LV2PluginScanner.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr char kReferenceArg[] = "--reference";
constexpr char kReferenceReady[] = "reference: ready";
constexpr char kBrevaneReady[] = "[BREVApplication] launched:";

int runReference(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<LV2PluginInfo> plugIns = LV2PluginScanner::installedPlugins();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Reference"));
  window.resize(560, 240);
  window.show();
  QCoreApplication::processEvents();
  std::fprintf(stderr, "%s (%zu plug-ins)\n", kReferenceReady, plugIns.size());
  std::fflush(stderr);
  return app.exec();
}

std::string selfPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Milliseconds from the spawn to the ready line; the process is then ended.
double timeToReady(const std::vector<std::string>& args, const char* ready, const fs::path& scratch) {
  const fs::path home = scratch / "home";
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path log = scratch / "log.txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("HOME=", 0) == 0 || v.rfind("BREV_HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 ||
        v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("JACK_", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_RUNTIME_DIR=" + home.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("JACK_NO_START_SERVER=1");
  env.push_back("JACK_DEFAULT_SERVER=brev-bench-none");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = args;
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  double ms = -1;
  // Bounded: a program that never gets ready counts as a failure.
  for (int i = 0; pid > 0 && i < 60000; ++i) {
    if (readFile(log).find(ready) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StartupToMainWindow(benchmark::State& state) {
  const fs::path scratch = fs::temp_directory_path() / ("brev-bench-shell-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    const double r = timeToReady({selfPath(), kReferenceArg}, kReferenceReady, scratch);
    const double b = timeToReady({BREV_APP_BINARY}, kBrevaneReady, scratch);
    if (r < 0 || b < 0) {
      state.SkipWithError("a program did not get ready");
      break;
    }
    reference.push_back(r);
    ours.push_back(b);
    state.SetIterationTime(b / 1000.0);
  }
  fs::remove_all(scratch);
  state.counters["brevane_ms"] = median(ours);
  state.counters["reference_ms"] = median(reference);
  state.counters["ratio"] = median(reference) > 0 ? median(ours) / median(reference) : 0;
}
BENCHMARK(BM_StartupToMainWindow)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kReferenceArg) == 0) return runReference(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

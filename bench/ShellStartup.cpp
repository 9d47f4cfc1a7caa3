// Start-up to the main window: the real program against a mainstream audio
// editor (Audacity, an optional package) or, where that is not installed, a
// bare Qt Widgets program (this program with --bare-window: an empty main
// window), both on an X server of their own (Xvfb) with a used home, no sound
// server and no session bus, one after the other in each round (the order
// swapped every other round). The time runs from the spawn to the mapping of
// the program's main window as the X server reports it: ours the untitled
// project's window, the peer's its project window or its empty window. Each
// program starts once before the rounds, so both homes hold their settings
// and caches. Goal: at most 1.0 x Audacity; at most 10 x the bare window.
// Without Xvfb the benchmark says so and is skipped.
//
//   brev_bench_ShellStartup [rounds]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "PairedTiming.h"

#include <QApplication>
#include <QMainWindow>

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPeerBinary[] = "/usr/bin/audacity";
constexpr char kPeerWindow[] = "Audacity";
constexpr char kBareWindow[] = "Bare Qt window";
constexpr char kXvfbBinary[] = "/usr/bin/Xvfb";
// A program that shows no main window within this counts as failed.
constexpr double kTimeoutSeconds = 60;

struct Program {
  const char* label;
  std::vector<std::string> args;
  std::string windowName;  // a top-level window whose name begins with it
  fs::path home;
};

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* out) {
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// An X server of its own, on the display it picks.
class XServer {
public:
  bool start(const fs::path& log) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    const std::string fd = std::to_string(ends[1]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    pid_ = spawn({kXvfbBinary, "-displayfd", fd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, env, log.c_str());
    close(ends[1]);
    std::string number;
    char c = 0;
    pollfd p{ends[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    return true;
  }

  ~XServer() {
    if (connection_) xcb_disconnect(connection_);
    end(pid_);
  }

  const std::string& display() const { return display_; }

  // Drops what happened before the spawn.
  void drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) free(e);
  }

  // The moment a top-level window whose name begins with `name` is mapped
  // (a window named only after its mapping counts when it is named); nothing
  // when the process ends first (it is then reaped) or at the time-out.
  std::optional<Clock::time_point> waitForMappedWindow(const std::string& name, pid_t pid, bool* ended) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(kTimeoutSeconds);
    const int fd = xcb_get_file_descriptor(connection_);
    while (Clock::now() < deadline) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        *ended = true;
        return std::nullopt;
      }
      xcb_generic_event_t* e = xcb_poll_for_event(connection_);
      if (!e) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
        continue;
      }
      const auto at = Clock::now();
      const uint8_t type = e->response_type & 0x7f;
      xcb_window_t window = 0;
      bool check = false;
      if (type == XCB_MAP_NOTIFY) {
        window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        check = true;
      } else if (type == XCB_PROPERTY_NOTIFY) {
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        window = p->window;
        check = p->atom == XCB_ATOM_WM_NAME && isViewable(window);
      }
      free(e);
      if (check && nameOf(window).rfind(name, 0) == 0) return at;
    }
    return std::nullopt;
  }

private:
  bool isViewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return viewable;
  }

  std::string nameOf(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string s;
    if (r) s.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    free(r);
    return s;
  }

  pid_t pid_ = -1;
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

std::vector<std::string> environmentFor(const Program& p, const std::string& display) {
  auto ours = [](const std::string& v) {
    for (const char* set : {"HOME=", "BREV_HOME=", "XDG_", "QT_", "JACK_", "DISPLAY=", "WAYLAND_", "DBUS_"})
      if (v.rfind(set, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!ours(*e)) env.emplace_back(*e);
  env.push_back("HOME=" + p.home.string());
  env.push_back("XDG_RUNTIME_DIR=" + p.home.string());
  env.push_back("DISPLAY=" + display);
  // No session bus or accessibility bus is started for either program.
  env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
  env.push_back("NO_AT_BRIDGE=1");
  env.push_back("JACK_NO_START_SERVER=1");
  env.push_back("JACK_DEFAULT_SERVER=brev-bench-none");
  return env;
}

// Milliseconds from the spawn to the main window's mapping; the program is
// then ended. Negative when it never showed its window.
double timeToWindow(XServer& x, const Program& p, const fs::path& log) {
  const std::vector<std::string> env = environmentFor(p, x.display());
  x.drain();
  const auto start = Clock::now();
  const pid_t pid = spawn(p.args, env, log.c_str());
  if (pid <= 0) return -1;
  bool ended = false;
  const std::optional<Clock::time_point> shown = x.waitForMappedWindow(p.windowName, pid, &ended);
  if (!ended) end(pid);
  return shown ? std::chrono::duration<double, std::milli>(*shown - start).count() : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The fallback peer: a Qt Widgets program's start to its empty main window.
int bareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QString::fromLatin1(kBareWindow));
  window.resize(1280, 720);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare-window") return bareWindow(argc, argv);
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 11;
  if (access(kXvfbBinary, X_OK) != 0) {
    std::printf("ShellStartup skipped: %s is not installed\n", kXvfbBinary);
    return 0;
  }
  const bool audacity = access(kPeerBinary, X_OK) == 0;
  if (!audacity)
    std::printf(
        "ShellStartup: %s is not installed (scripts/install-deps bench installs it): the peer is a bare Qt "
        "window\n",
        kPeerBinary);
  const fs::path scratch = fs::temp_directory_path() / ("brev-bench-shell-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  XServer x;
  if (!x.start(scratch / "xvfb.txt")) {
    std::printf("ShellStartup: the X server did not start\n");
    return 1;
  }
  Program ours{"brevane", {BREV_APP_BINARY}, "Untitled", scratch / "brevane-home"};
  const fs::path self = fs::read_symlink("/proc/self/exe");
  Program peer = audacity
                     ? Program{"audacity", {kPeerBinary}, kPeerWindow, scratch / "audacity-home"}
                     : Program{"bare-window", {self.string(), "--bare-window"}, kBareWindow, scratch / "bare-home"};
  const double goal = audacity ? 1.0 : 10.0;
  int status = 0;
  std::vector<double> o, p, r;
  // The first start of each fills its home.
  for (Program* prog : {&ours, &peer}) {
    fs::create_directories(prog->home);
    if (timeToWindow(x, *prog, scratch / (std::string(prog->label) + "-first.txt")) < 0) {
      std::printf("ShellStartup: %s showed no window named \"%s\" (log in %s)\n", prog->label, prog->windowName.c_str(),
                  scratch.c_str());
      return 1;
    }
  }
  for (int k = 0; k < rounds && status == 0; ++k) {
    double a = 0, b = 0;
    if (k & 1) {
      b = timeToWindow(x, peer, scratch / (std::string(peer.label) + ".txt"));
      a = timeToWindow(x, ours, scratch / "brevane.txt");
    } else {
      a = timeToWindow(x, ours, scratch / "brevane.txt");
      b = timeToWindow(x, peer, scratch / (std::string(peer.label) + ".txt"));
    }
    if (a < 0 || b < 0) {
      std::printf("ShellStartup: a program showed no main window in round %d (logs in %s)\n", k, scratch.c_str());
      status = 1;
      break;
    }
    o.push_back(a);
    p.push_back(b);
    r.push_back(a / b);
  }
  if (status == 0) {
    const double ratio = median(r);
    std::printf("%-24s %12s %12s %8s %6s  (peer: %s, %d rounds)\n", "benchmark", "ours ms", "peer ms", "ratio", "goal",
                peer.label, rounds);
    std::printf("%-24s %12.1f %12.1f %8.3f %6.1f %s\n", "StartupToMainWindow", median(o), median(p), ratio, goal,
                ratio <= goal ? "met" : "MISSED");
    printRatio(audacity ? "start to window, Audacity" : "start to window, bare Qt window", ratio);
    if (ratio > goal) status = 2;
    fs::remove_all(scratch);
  }
  return status;
}

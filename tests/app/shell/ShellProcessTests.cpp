// The built program as a person starts it: offscreen with a fresh home and no
// sound server, quit by SIGTERM; two instances sharing a home; no display.
// And the desktop files as `cmake --install` puts them, checked by the
// desktop's own tools.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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

#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kLaunched[] = "[BREVApplication] launched:";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program with the test's environment: a home of its own, no BREV_HOME,
// no XDG folders, no JACK server, offscreen unless told otherwise.
class Program {
public:
  Program(const fs::path& home, const fs::path& log, bool display = true) : log_(log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("HOME=", 0) == 0 || v.rfind("BREV_HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 ||
          v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          v.rfind("JACK_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_RUNTIME_DIR=" + home.string());
    env.push_back("JACK_NO_START_SERVER=1");
    env.push_back("JACK_DEFAULT_SERVER=brev-none-" + std::to_string(getpid()));
    if (display) env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const char* argv[] = {BREV_APP_BINARY, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool waitForLog(const std::string& text, int seconds = 30) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (log().find(text) != std::string::npos) return true;
      if (exited()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The exit status, -1 when it did not exit in time or died of a signal.
  int stop(int signal = SIGTERM, int seconds = 20) {
    if (pid_ <= 0) return -1;
    if (signal) kill(pid_, signal);
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string log() const { return readFile(log_); }

private:
  bool exited() const {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG | WNOWAIT) == pid_;
  }
  pid_t pid_ = -1;
  fs::path log_;
};

struct ProcessTest : ::testing::Test {
  brevtest::TempDir dir;
  fs::path home = dir.path() / "home";
  fs::path support() const { return home / ".local/share/Brevane"; }
  std::vector<fs::path> tempFolders() const {
    return {support() / "Temporary Files", support() / "Overview Files", support() / "Temporary Projects"};
  }
  void SetUp() override { fs::create_directories(home); }
  void leaveFiles() const {
    for (const fs::path& f : tempFolders()) std::ofstream(f / "left.tmp") << "x";
  }
  size_t leftThere() const {
    size_t n = 0;
    for (const fs::path& f : tempFolders()) n += fs::exists(f / "left.tmp") ? 1 : 0;
    return n;
  }
  size_t filesLeft() const {
    size_t n = 0;
    for (const fs::path& f : tempFolders())
      for ([[maybe_unused]] auto& e : fs::directory_iterator(f)) ++n;
    return n;
  }
};

TEST_F(ProcessTest, StartsOnTheNullDeviceAndSigtermQuitsWithTheFoldersEmpty) {
  Program brevane(home, dir.path() / "log.txt");
  ASSERT_TRUE(brevane.waitForLog(kLaunched)) << brevane.log();
  const std::string log = brevane.log();
  EXPECT_NE(log.find("Audio output: Null Audio Device"), std::string::npos) << log;
  EXPECT_NE(log.find(", running"), std::string::npos) << log;
  for (const fs::path& f : tempFolders()) ASSERT_TRUE(fs::is_directory(f)) << f;
  // It runs on an untitled project whose package lies in the temporary projects folder.
  ASSERT_TRUE(brevane.waitForLog("projectLoaded called")) << brevane.log();
  const fs::path package = support() / "Temporary Projects" / "Untitled.brevproject";
  for (int i = 0; i < 100 && !fs::is_regular_file(package / "MetaData.plist"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::is_regular_file(package / "MetaData.plist")) << brevane.log();
  leaveFiles();
  EXPECT_EQ(brevane.stop(SIGTERM), 0) << brevane.log();
  EXPECT_EQ(filesLeft(), 0u);
  // The settings reached the disk at the quit.
  std::string out;
  const fs::path plist = home / ".config/Brevane/Brevane.plist";
  ASSERT_EQ(brevtest::RunCommand("plistutil -i '" + plist.string() + "' -f xml", &out), 0);
  EXPECT_NE(out.find("kXFrameworkManagerDefaultAutoZeroKey"), std::string::npos);
}

TEST_F(ProcessTest, OnlyTheFirstInstanceEmptiesTheSharedTemporaryFolders) {
  Program first(home, dir.path() / "first.txt");
  ASSERT_TRUE(first.waitForLog(kLaunched)) << first.log();
  leaveFiles();
  Program second(home, dir.path() / "second.txt");
  ASSERT_TRUE(second.waitForLog(kLaunched)) << second.log();
  EXPECT_EQ(leftThere(), 3u) << "the second instance's start empties nothing";
  EXPECT_EQ(second.stop(SIGTERM), 0);
  EXPECT_EQ(leftThere(), 3u) << "nor does its quit";
  EXPECT_EQ(first.stop(SIGTERM), 0);
  EXPECT_EQ(filesLeft(), 0u);
}

// The main road's first half as a person sees it: the program on a virtual
// X display, handed a sox WAV, lists it in the documents pane (its own log
// says what the pane shows) and the screen is captured.
TEST_F(ProcessTest, UnderXvfbAHandedOverWavIsListedInTheDocumentsPane) {
  if (brevtest::RunCommand("command -v xvfb-run && command -v import && command -v identify") != 0)
    GTEST_SKIP() << "xvfb-run or ImageMagick is missing (scripts/install-deps)";
  const fs::path wav = dir.path() / "tone.wav", log = dir.path() / "xvfb.log", shot = dir.path() / "screen.png";
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 48000 -c 2 -b 16 '" + wav.string() + "' synth 2 sine 1000 gain -6"), 0);
  // The program in the background; the screen once the pane has been logged
  // (bounded), the capture's status the script's.
  const fs::path script = dir.path() / "road.sh";
  std::ofstream(script)
      << "\"$1\" \"$2\" 2>\"$3\" & pid=$!\n"
         "i=0; while [ $i -lt 600 ] && ! grep -q 'documents pane:' \"$3\"; do sleep 0.1; i=$((i+1)); done\n"
         "sleep 0.5; import -window root \"$4\"; status=$?\n"
         // The project took a file in: the quit asks whether to save it.
         "kill -KILL $pid; wait $pid; exit $status\n";
  const std::string command =
      "env -u QT_QPA_PLATFORM -u BREV_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u WAYLAND_DISPLAY "
      "HOME='" +
      home.string() + "' XDG_RUNTIME_DIR='" + home.string() +
      "' JACK_NO_START_SERVER=1 "
      "JACK_DEFAULT_SERVER=brev-none-" +
      std::to_string(getpid()) + " timeout 120 xvfb-run -a -s '-screen 0 1600x1000x24' sh '" + script.string() +
      "' '" BREV_APP_BINARY "' '" + wav.string() + "' '" + log.string() + "' '" + shot.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(brevtest::RunCommand(command), 0) << readFile(log);
  const std::string out = readFile(log);
  const size_t pane = out.find("[BREVApplication] documents pane:");
  ASSERT_NE(pane, std::string::npos) << out;
  const std::string rows = out.substr(pane, out.find('\n', pane) - pane);
  EXPECT_NE(rows.find(", tone"), std::string::npos) << rows;
  std::string info;
  ASSERT_EQ(brevtest::RunCommand("identify -format '%w %h %k' '" + shot.string() + "'", &info), 0);
  int w = 0, h = 0, colours = 0;
  std::istringstream(info) >> w >> h >> colours;
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 1000);
  EXPECT_GT(colours, 16) << "the screen shows the window, not an empty root";
  if (const char* keep = std::getenv("BREV_TEST_OUTPUT_DIR"))
    fs::copy_file(shot, fs::path(keep) / "main-road-xvfb.png", fs::copy_options::overwrite_existing);
}

TEST_F(ProcessTest, WithoutADisplayItSaysSoAndFails) {
  Program brevane(home, dir.path() / "log.txt", false);
  EXPECT_EQ(brevane.stop(0, 10), 1);
  EXPECT_NE(brevane.log().find("needs a display"), std::string::npos) << brevane.log();
}

TEST(DesktopFiles, TheInstalledFilesPassTheDesktopsTools) {
  brevtest::TempDir dir;
  const fs::path prefix = dir.path() / "prefix";
  std::string out;
  auto run = [&out](const std::string& command) {
    out.clear();
    return brevtest::RunCommand(command, &out);
  };
  ASSERT_EQ(run(std::string("'") + BREV_CMAKE_COMMAND + "' --install '" + BREV_BUILD_DIR + "' --prefix '" +
                prefix.string() + "' 2>&1"),
            0)
      << out;
  const fs::path share = prefix / "share";
  const fs::path desktop = share / "applications/brevane.desktop";
  const fs::path mime = share / "mime/packages/brevane.xml";
  const fs::path icon = share / "icons/hicolor/scalable/apps/brevane.svg";
  EXPECT_TRUE(fs::exists(prefix / "bin/brevane"));
  // The version check's fetch module, where the program looks for it.
  EXPECT_TRUE(fs::exists(prefix / "bin" / BREV_HTTPS_MODULE_INSTALLED_DIR / "brevane_https.so"));
  ASSERT_TRUE(fs::exists(desktop) && fs::exists(mime) && fs::exists(icon));

  EXPECT_EQ(run("desktop-file-validate '" + desktop.string() + "' 2>&1"), 0) << out;
  EXPECT_TRUE(out.empty()) << out;  // not even a hint
  const std::string entry = readFile(desktop);
  EXPECT_NE(entry.find("Exec=brevane %F\n"), std::string::npos);
  for (const char* type : {"audio/x-wav", "audio/x-aiff", "audio/flac", "audio/mpeg", "application/x-brevane-project"})
    EXPECT_NE(entry.find(type), std::string::npos) << type;

  EXPECT_EQ(run("xmllint --noout '" + mime.string() + "' '" + icon.string() + "' 2>&1"), 0) << out;
  // The file-type database takes the package and answers our globs, case kept.
  ASSERT_EQ(run("update-mime-database '" + (share / "mime").string() + "' >/dev/null 2>&1"), 0) << out;
  const std::string globs = readFile(share / "mime/globs2");
  EXPECT_NE(globs.find("application/x-brevane-project:*.brevproject:cs"), std::string::npos) << globs;
  EXPECT_NE(globs.find("application/x-brevane-fx-preset:*.brevFxPreset:cs"), std::string::npos) << globs;
  EXPECT_NE(globs.find("application/x-brevane-batch-preset:*.brevBatchPreset:cs"), std::string::npos) << globs;
  // The icon renders.
  const fs::path png = dir.path() / "icon.png";
  ASSERT_EQ(run("convert -background none '" + icon.string() + "' '" + png.string() + "' 2>&1"), 0) << out;
  ASSERT_EQ(run("identify -format '%w %h' '" + png.string() + "'"), 0);
  EXPECT_EQ(out, "128 128");
}

}  // namespace

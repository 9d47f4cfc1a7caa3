// The installed plug-ins' list as the launcher's lister hands it over: the
// pipe's format, the handover in the environment, and the component source
// taking the list from the real lister program or reading it itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/XLV2ComponentSource.h"
#include "platform/audiounit/LV2PluginListPipe.h"
#include "platform/audiounit/LV2PluginScanner.h"

// Checks the plug-in list's path from one process to another, first in parts and then end to end.
// The first tests push bytes through a Pipe and compare what the reader accepts, then check which
// environment values are taken as a handover. The later ones give XLV2ComponentSource a read end
// and a child's pid, and compare its names with those of a source that read the plug-ins in this
// process. Throughout, the writing end must be closed before a read to the end can finish.
extern char** environ;

namespace {

// A closed end is marked -1, so the destructor skips it. A test that gives an end away sets it to
// -1 itself, or the descriptor would be closed twice.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (ends[0] >= 0) close(ends[0]);
    ends[0] = -1;
  }
  void closeWrite() {
    if (ends[1] >= 0) close(ends[1]);
    ends[1] = -1;
  }
  void put(const std::string& bytes) {
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

std::vector<LV2PluginInfo> sampleList() {
  LV2PluginInfo a{"urn:a", "Delay", "Maker: One", LV2PluginKind::Effect};
  // The explicit length keeps the zero byte inside the name, so a format that stopped at the first
  // zero would lose "me". The empty author covers a text of length 0.
  LV2PluginInfo b{"urn:b", std::string("Na\0me", 5), "", LV2PluginKind::Instrument};
  LV2PluginInfo c{"urn:c", "Arp \xc3\xa9", "Maker", LV2PluginKind::MusicEffect};
  return {a, b, c};
}

bool sameList(const std::vector<LV2PluginInfo>& x, const std::vector<LV2PluginInfo>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].uri != y[i].uri || x[i].name != y[i].name || x[i].author != y[i].author || x[i].kind != y[i].kind)
      return false;
  return true;
}

// The bytes the writer puts in the pipe for a list.
std::string bytesOf(const std::vector<LV2PluginInfo>& list) {
  // Nothing reads until the writer has returned, so the list must fit in the pipe's buffer or the
  // write would block for good.
  Pipe p;
  EXPECT_TRUE(LV2PluginListPipe::write(p.ends[1], list));
  p.closeWrite();
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(p.ends[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Closing the write end before the read lets the reader tell a short stream from one still being
// written. An empty string gives an immediate end of file.
std::optional<std::vector<LV2PluginInfo>> readBack(const std::string& bytes) {
  Pipe p;
  p.put(bytes);
  p.closeWrite();
  return LV2PluginListPipe::read(p.ends[0]);
}

TEST(LV2PluginListPipe, AListComesBackWholeAndAnythingElseIsRefused) {
  const std::vector<LV2PluginInfo> list = sampleList();
  const std::string good = bytesOf(list);
  std::optional<std::vector<LV2PluginInfo>> back = readBack(good);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameList(*back, list));
  // An empty list is a valid answer: the optional is set and holds no entries, unlike a refusal,
  // where it is unset.
  ASSERT_TRUE(readBack(bytesOf({})));
  EXPECT_TRUE(readBack(bytesOf({}))->empty());

  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badKind = good;
  // The kind sits at offset 12, behind 8 leading bytes and the 4-byte count, and the uri's length
  // follows at 13.
  badKind[12] = '\7';  // the first entry's kind
  std::string hugeCount = good;
  hugeCount.replace(8, 4, std::string("\xff\xff\xff\x7f", 4));
  std::string hugeText = good;
  // The low byte comes first, so 00 00 10 00 reads as 0x00100000, which is 1048576.
  hugeText.replace(13, 4, std::string("\x00\x00\x10\x00", 4));  // the first uri's length: 1 MiB
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case refused[] = {
      {"nothing", ""},
      {"another stream", badMagic},
      {"cut short", good.substr(0, good.size() - 3)},
      {"the count alone", good.substr(0, 12)},
      {"bytes after the list", good + "x"},
      {"an unknown kind", badKind},
      {"more entries than any set", hugeCount},
      {"a text past the limit", hugeText},
  };
  for (const Case& c : refused) EXPECT_FALSE(readBack(c.bytes)) << c.what;
}

TEST(LV2PluginListPipe, TheHandoverIsTakenOutOfTheEnvironmentOnlyForAPipe) {
  Pipe p;
  auto name = [](int fd, pid_t writer) {
    setenv(LV2PluginListPipe::kFdVariable, std::to_string(fd).c_str(), 1);
    setenv(LV2PluginListPipe::kWriterVariable, std::to_string(writer).c_str(), 1);
  };
  name(p.ends[0], 4242);
  std::optional<LV2PluginListPipe::Handover> taken = LV2PluginListPipe::take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->fd, p.ends[0]);
  EXPECT_EQ(taken->writer, 4242);
  // pipe() leaves this flag clear, so finding it set shows that take() set it.
  EXPECT_EQ(fcntl(p.ends[0], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "the program's children do not inherit it";
  EXPECT_FALSE(getenv(LV2PluginListPipe::kFdVariable));
  EXPECT_FALSE(getenv(LV2PluginListPipe::kWriterVariable));
  EXPECT_FALSE(LV2PluginListPipe::take()) << "taken once";

  // An open descriptor that is no pipe, so its refusal rests on the type and not on a failed
  // lookup.
  const int file = open("/dev/null", O_RDONLY);
  struct Case {
    const char* what;
    std::string fd, writer;
  };
  const Case refused[] = {
      {"not a pipe", std::to_string(file), "4242"},
      {"closed", "987", "4242"},
      {"not a number", "3x", "4242"},
      {"no writer", std::to_string(p.ends[0]), "0"},
      {"no descriptor", "", "4242"},
  };
  for (const Case& c : refused) {
    setenv(LV2PluginListPipe::kFdVariable, c.fd.c_str(), 1);
    setenv(LV2PluginListPipe::kWriterVariable, c.writer.c_str(), 1);
    EXPECT_FALSE(LV2PluginListPipe::take()) << c.what;
    // A refused value is removed from the environment too, so it cannot be picked up by a later
    // call.
    EXPECT_FALSE(getenv(LV2PluginListPipe::kFdVariable)) << c.what;
  }
  close(file);
}

// Names are grouped by type in a fixed order, so two sources compare equal only if their order
// matches as well.
std::vector<std::string> fullNames(XLV2ComponentSource& source) {
  std::vector<std::string> names;
  for (uint32_t type : {kXPluginTypeEffect, kXPluginTypeMusicEffect, kXPluginTypeInstrument})
    for (const CAComponent& c : source.components(type)) names.push_back(c.uri + " " + c.fullName);
  return names;
}

std::vector<std::string> readInProcess() {
  XLV2ComponentSource source;
  return fullNames(source);
}

// The real lister writing into a pipe, as the launcher starts it.
LV2PluginListPipe::Handover startLister() {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  const std::string fd = std::to_string(ends[1]);
  char* const args[] = {const_cast<char*>("brevane-lv2-list"), const_cast<char*>(fd.c_str()), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, BREV_LV2_LISTER_BINARY, &actions, nullptr, args, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy stayed open the reader would never see the end of the stream, even after the
  // lister had exited.
  close(ends[1]);
  return {ends[0], pid};
}

TEST(LV2ListHandover, TheListersListIsTheOneTheProgramWouldRead) {
  const std::vector<std::string> own = readInProcess();
  // Without this floor, two empty lists would compare equal and the test would prove nothing.
  ASSERT_GT(own.size(), 10u) << "mda-lv2 is installed";
  const LV2PluginListPipe::Handover handover = startLister();
  {
    XLV2ComponentSource source;
    source.prefetchFrom(handover);
    EXPECT_EQ(fullNames(source), own);
    EXPECT_TRUE(source.ready());
  }
  // The reading thread (joined with the source) reaped the lister.
  EXPECT_EQ(waitpid(handover.writer, nullptr, WNOHANG), -1);
  // ECHILD means that no such child is left to wait for; one still running would have made waitpid
  // return 0.
  EXPECT_EQ(errno, ECHILD);
}

TEST(LV2ListHandover, AListerThatDiesListsNothingOneThatFailsIsReadAgainHere) {
  const std::vector<std::string> own = readInProcess();
  {
    // Killed before it writes: what crashed it would crash the program.
    Pipe p;
    const pid_t child = fork();
    if (child == 0) {
      close(p.ends[0]);
      pause();
      _exit(0);
    }
    p.closeWrite();
    // The signal ends the child whether or not it has reached pause(). That closes the last write
    // end, and the wait status shows a death by signal, not an exit.
    kill(child, SIGSEGV);
    XLV2ComponentSource source;
    source.prefetchFrom({p.ends[0], child});
    p.ends[0] = -1;  // the source closes it
    EXPECT_TRUE(fullNames(source).empty());
  }
  {
    // Garbage, then a plain exit: the program reads the plug-ins itself.
    Pipe p;
    const pid_t child = fork();
    if (child == 0) {
      close(p.ends[0]);
      const char junk[] = "not a list";
      (void)!write(p.ends[1], junk, sizeof junk);
      // _exit skips the exit handlers and buffered output that the fork copied from the test
      // program.
      _exit(0);
    }
    p.closeWrite();
    XLV2ComponentSource source;
    source.prefetchFrom({p.ends[0], child});
    p.ends[0] = -1;
    EXPECT_EQ(fullNames(source), own);
  }
}

}  // namespace

// Two exports into one folder commit in turns: the second waits on the
// folder while the first is between its renames, and the set left is the
// second's whole. The first export (a child process) is held inside its
// commit, after its first file went into the folder, until the test lets it
// go; the second (another child) tells when its own commit starts.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "DDPImageSetSupport.h"
#include "platform/foundation/SafeFileReplace.h"

namespace fs = std::filesystem;
using namespace brevtest;

namespace {

// The child's side: the folder its commit renames into, the pipe it tells
// on and the pipe it waits on (-1: it does not wait).
std::string gFolder;
int gTell = -1, gWait = -1;
bool gTold = false;

int renameAndTell(const char* from, const char* to) {
  const int r = SafeFileReplace::systemCalls().rename(from, to);
  if (!gTold && fs::path(to).parent_path() == fs::path(gFolder) &&
      std::strncmp(fs::path(to).filename().c_str(), ".", 1)) {
    gTold = true;
    const char byte = 1;
    (void)!::write(gTell, &byte, 1);
    char go = 0;
    if (gWait >= 0) (void)!::read(gWait, &go, 1);
  }
  return r;
}

}  // namespace

TEST_F(DDPImageSet, TwoExportsIntoOneFolderCommitInTurnsAndTheLaterSetStandsWhole) {
  const fs::path set = folder("set");
  const JournalFolder noted(dir.path() / "journal");
  const std::string first = render("first.raw", 300), second = render("second.raw", 700);
  const std::string secondImage = fileText(second);
  int firstTells[2], firstGo[2], secondTells[2];
  ASSERT_EQ(::pipe(firstTells), 0);
  ASSERT_EQ(::pipe(firstGo), 0);
  ASSERT_EQ(::pipe(secondTells), 0);
  auto exportIn = [&](const std::string& data, int tell, int wait) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      gFolder = set.string();
      gTell = tell;
      gWait = wait;
      SafeFileReplace::calls().rename = renameAndTell;
      ::_exit(exportSet(set, data) ? 0 : 1);
    }
    return pid;
  };
  const pid_t a = exportIn(first, firstTells[1], firstGo[0]);
  ASSERT_GT(a, 0);
  char byte = 0;
  ASSERT_EQ(::read(firstTells[0], &byte, 1), 1) << "the first export ended before its commit";
  const pid_t b = exportIn(second, secondTells[1], -1);
  ASSERT_GT(b, 0);
  // The second may not put a file in while the first is inside its commit;
  // it is given time enough to reach its own.
  pollfd started{secondTells[0], POLLIN, 0};
  EXPECT_EQ(::poll(&started, 1, 2000), 0) << "the second commit ran inside the first";
  ASSERT_EQ(::write(firstGo[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(a, &status, 0), a);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(::waitpid(b, &status, 0), b);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {firstTells[0], firstTells[1], firstGo[0], firstGo[1], secondTells[0], secondTells[1]}) ::close(fd);

  std::string out;
  EXPECT_EQ(md5sumCheck(set, &out), 0) << out;
  EXPECT_EQ(fileText((set / "IMAGE.DAT").string()), secondImage);
}

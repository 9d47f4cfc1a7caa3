// A DDP set's md5sum list is read as "md5sum -c" reads it: the forms other
// programs and systems write (blank lines, a last line without its end, a
// tab after the digest, CR LF, upper-case digits, the tagged form) make a
// sound set sound, and every row's answer is md5sum's own, asked in the
// test. A list that cannot be read and a file that differs are told apart.
// A list that names one file again and again has it read once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_ChecksumLists.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using brevtest::RunCommand;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  return s;
}

// Bytes this process has read through read() so far, as the kernel counts them.
uint64_t bytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    uint64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return 0;
}

class ChecksumListForms : public ::testing::Test {
protected:
  void SetUp() override {
    writeFile(set / "IMAGE.DAT", std::string(70000, '\x5a') + "end");
    writeFile(set / "DDPID", "DDP 2.00 an identifier");
    writeFile(set / "A\\B.DAT", "a name with a backslash");
    image = digestByMd5sum("IMAGE.DAT");
    id = digestByMd5sum("DDPID");
    slashed = digestByMd5sum("A\\B.DAT");
  }
  std::string digestByMd5sum(const std::string& name) {
    std::string out;
    EXPECT_EQ(RunCommand("md5sum < '" + (set / name).string() + "'", &out), 0);
    return out.substr(0, 32);
  }
  // The list with {I}, {D} and {S} standing for the digests of IMAGE.DAT,
  // DDPID and "A\B.DAT".
  std::string list(const std::string& form) const {
    return replaced(replaced(replaced(form, "{I}", image), "{D}", id), "{S}", slashed);
  }
  bool md5sumAccepts() const {
    return RunCommand("cd '" + set.string() + "' && md5sum -c MD5-Checksum.md5 >/dev/null 2>&1") == 0;
  }

  brevtest::TempDir dir;
  const fs::path set = dir.path() / "set";
  std::string image, id, slashed;
  bool made = fs::create_directories(set);
};

TEST_F(ChecksumListForms, EachFormIsReadAsMd5sumReadsIt) {
  struct Row {
    const char* what;
    const char* lines;
    bool sound;
    const char* told;  // what the damaged-set text names ("" for a sound set)
  };
  const Row rows[] = {
      {"binary marker", "{I} *IMAGE.DAT\n{D} *DDPID\n", true, ""},
      {"text marker", "{I}  IMAGE.DAT\n{D}  DDPID\n", true, ""},
      {"blank line at the end", "{I} *IMAGE.DAT\n{D} *DDPID\n\n", true, ""},
      {"blank lines in the middle", "{I} *IMAGE.DAT\n\n\r\n{D} *DDPID\n", true, ""},
      {"no end after the last line", "{I} *IMAGE.DAT\n{D} *DDPID", true, ""},
      {"a tab after the digest", "{I}\tIMAGE.DAT\n{D}\tDDPID\n", true, ""},
      {"a tab and the binary marker", "{I}\t*IMAGE.DAT\n{D}\t*DDPID\n", true, ""},
      {"a blank without marker", "{I} IMAGE.DAT\n{D} DDPID\n", true, ""},
      {"CR LF", "{I} *IMAGE.DAT\r\n{D} *DDPID\r\n", true, ""},
      {"CR LF without the last end", "{I} *IMAGE.DAT\r\n{D} *DDPID", true, ""},
      {"leading blanks and a comment", "# made elsewhere\n  {I} *IMAGE.DAT\n\t{D} *DDPID\n", true, ""},
      {"tagged form", "MD5 (IMAGE.DAT) = {I}\nMD5(DDPID) = {D}\n", true, ""},
      {"escaped name", "\\{S}  A\\\\B.DAT\n{D}  DDPID\n", true, ""},
      {"a name listed twice", "{I} *IMAGE.DAT\n{D} *DDPID\n{I} *IMAGE.DAT\n", true, ""},
      {"a line of no known form among good ones", "{I} *IMAGE.DAT\nnot a checksum line\n{D} *DDPID\n", true, ""},
      {"a blank line of a tab among good ones", "{I} *IMAGE.DAT\n\t\n{D} *DDPID\n", true, ""},
      {"a digest that differs", "{D} *IMAGE.DAT\n{D} *DDPID\n", false, "IMAGE.DAT does not match"},
      {"a file that is missing", "{I} *IMAGE.DAT\n{D} *DDPID\n{D} *CDTEXT.BIN\n", false, "CDTEXT.BIN does not match"},
      {"the name's blanks count", "{I}   IMAGE.DAT\n{D}  DDPID\n", false, " IMAGE.DAT does not match"},
      {"a trailing blank counts", "{I}  IMAGE.DAT \n{D}  DDPID\n", false, "IMAGE.DAT  does not match"},
      {"two CRs", "{I} *IMAGE.DAT\r\r\n{D} *DDPID\n", false, "does not match"},
      {"forms mixed", "{I} IMAGE.DAT\n{D}  DDPID\n", false, " DDPID does not match"},
      {"only lines of no known form", "not a checksum line\n", false, "cannot be read"},
      {"an empty list", "", false, "cannot be read"},
      {"a short digest", "0123456789abcdef *IMAGE.DAT\n", false, "cannot be read"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(set / "MD5-Checksum.md5", list(row.lines));
    std::vector<std::string> failing;
    ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
    EXPECT_EQ(failing.empty(), row.sound) << XDDP_ChecksumLists::namesText(failing);
    EXPECT_EQ(md5sumAccepts(), row.sound) << "md5sum -c answers otherwise";
    const std::string text = XDDP_StagedImageSet::damagedSetText(set.string());
    if (row.sound)
      EXPECT_EQ(text, "");
    else
      EXPECT_NE(text.find(row.told), std::string::npos) << text;
  }
  // Upper-case digits of the right files.
  writeFile(set / "MD5-Checksum.md5", upper(list("{I} *IMAGE.DAT\n{D} *DDPID\n")));
  EXPECT_TRUE(md5sumAccepts());
  EXPECT_EQ(XDDP_StagedImageSet::damagedSetText(set.string()), "");
}

TEST_F(ChecksumListForms, AListThatCannotBeReadIsToldApartFromAFileThatDiffers) {
  writeFile(set / "MD5-Checksum.md5", "garbage only\n");
  EXPECT_EQ(
      XDDP_StagedImageSet::damagedSetText(set.string()),
      "The DDP set in \"" + set.string() + "\" is damaged: its MD5 checksum list MD5-Checksum.md5 cannot be read.");
  writeFile(set / "MD5-Checksum.md5", list("{I} *IMAGE.DAT\n{I} *DDPID\n"));
  EXPECT_EQ(XDDP_StagedImageSet::damagedSetText(set.string()),
            "The DDP set in \"" + set.string() + "\" is damaged: DDPID does not match its MD5 checksum list.");
}

// IMAGE.DAT named 21 times is read once: the process's read count grows by
// the set's bytes, not 21 times the image.
TEST_F(ChecksumListForms, AFileNamedAgainAndAgainIsHashedOnce) {
  constexpr uint64_t kImageBytes = 16u << 20;
  writeFile(set / "IMAGE.DAT", std::string(kImageBytes, '\x33'));
  image = digestByMd5sum("IMAGE.DAT");
  std::string lines = list("{D} *DDPID\n");
  for (int i = 0; i < 21; ++i) lines += list("{I} *IMAGE.DAT\n");
  writeFile(set / "MD5-Checksum.md5", lines);
  ASSERT_TRUE(md5sumAccepts());
  const uint64_t before = bytesReadByProcess();
  std::vector<std::string> failing;
  ASSERT_TRUE(XDDP_ChecksumLists::verify(set.string(), &failing));
  const uint64_t read = bytesReadByProcess() - before;
  EXPECT_TRUE(failing.empty());
  EXPECT_GE(read, kImageBytes);
  EXPECT_LT(read, 2 * kImageBytes) << "the image was read " << double(read) / double(kImageBytes) << " times";
}

}  // namespace

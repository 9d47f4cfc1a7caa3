/*
 * Checks the settings store: typed values over registered defaults, kept in a property list file
 * that other programs can read too. The tests change values in memory, call synchronize to write
 * them, and reload to prove that what they read came from the file. Later tests damage the file,
 * or let several copies write to it, and check which entries survive. The configuration folder is
 * shared by the tests in this process, so the fixture clears it before each one.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNull.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/SystemLog.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
class UserDefaultsTest : public ::testing::Test {
protected:
  // The folder goes first and the reload second; the other way round, the copy under test could
  // still hold what an earlier test had written.
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(StandardPaths::configFolder(), ec);
    ud.reloadForTesting();
  }
  bool anyLineHas(const SystemLogCapture& cap, const char* text) {
    for (const auto& l : cap.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The folder is created here because SetUp has removed it. The stream is a temporary that closes
  // at the end of its statement, so a reload that follows sees all the bytes.
  void writeFile(const std::string& bytes) {
    fs::create_directories(StandardPaths::configFolder());
    std::ofstream(ud.filePath(), std::ios::binary) << bytes;
  }
  UserDefaults ud;
};
}  // namespace

TEST_F(UserDefaultsTest, StoredValueOverRegisteredDefaultOverNull) {
  auto defs = CfDictionary::make();
  defs->setObject("Volume", CfNumber::fromInt64(5));
  ud.registerDefaults(*defs);
  EXPECT_EQ(ud.integerForKey("Volume"), 5);
  ud.setInteger("Volume", 9);
  EXPECT_EQ(ud.integerForKey("Volume"), 9);
  // Removing the stored 9 uncovers the registered 5 again; the default itself is not touched.
  ud.removeObjectForKey("Volume");
  EXPECT_EQ(ud.integerForKey("Volume"), 5);
  EXPECT_FALSE(ud.objectForKey("Missing"));
  EXPECT_FALSE(ud.stringForKey("Missing"));
  EXPECT_EQ(ud.utf8StringForKey("Missing", "fallback"), "fallback");
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform) {
  // The three readings of one value are independent. "42abc" gives its leading number 42 and
  // counts as true, "2.5" is cut to 2 as an integer, and "YES" is true yet 0 as a number.
  struct Case {
    CfRef value;
    bool b;
    int64_t i;
    double d;
  } cases[] = {
      {CfString::fromUTF8("YES"), true, 0, 0},     {CfString::fromUTF8("true"), true, 0, 0},
      {CfString::fromUTF8("1"), true, 1, 1},       {CfString::fromUTF8("no"), false, 0, 0},
      {CfString::fromUTF8("42abc"), true, 42, 42}, {CfString::fromUTF8("2.5"), true, 2, 2.5},
      {CfNumber::fromInt64(0), false, 0, 0},       {CfNumber::fromDouble(3.75), true, 3, 3.75},
      {CfBoolean::from(true), true, 1, 1},
  };
  for (const auto& c : cases) {
    ud.setObject("K", c.value);
    EXPECT_EQ(ud.boolForKey("K"), c.b) << c.value->description();
    EXPECT_EQ(ud.integerForKey("K"), c.i) << c.value->description();
    EXPECT_DOUBLE_EQ(ud.doubleForKey("K"), c.d) << c.value->description();
  }
  ud.setInteger("N", 12);
  EXPECT_EQ(ud.utf8StringForKey("N"), "12");
  // A number converts to text but not to an array, so this getter answers null.
  EXPECT_FALSE(ud.arrayForKey("N"));
}

TEST_F(UserDefaultsTest, SynchronizeKeepsTypesAcrossAReloadAndNeverWritesDefaults) {
  auto defs = CfDictionary::make();
  defs->setObject("OnlyDefault", CfBoolean::from(true));
  ud.registerDefaults(*defs);
  ud.setBool("Flag", true);
  ud.setFloat("Gain", 0.1f);
  ud.setDouble("Rate", 0.1);
  ud.setInteger("Count", -3);
  ud.setString("Name", "Take \xE2\x99\xAA");
  auto list = CfArray::make();
  list->appendObject(CfString::fromUTF8("a"));
  ud.setObject("List", list);
  ASSERT_TRUE(ud.synchronize());
  EXPECT_TRUE(fs::exists(ud.filePath()));

  // From here on the getters answer from the file, not from the values set above.
  ud.reloadForTesting();
  EXPECT_EQ(ud.objectForKey("Flag")->kind(), CfTypeKind::Boolean);
  auto gain = refCast<CfNumber>(ud.objectForKey("Gain"));
  ASSERT_TRUE(gain);
  // The width must survive the file: 0.1f and 0.1 are different numbers once widened to double, so
  // a Gain stored as 64 bits would no longer be the same kind of value.
  EXPECT_EQ(gain->numberType(), CfNumberType::Float32);
  EXPECT_EQ(ud.floatForKey("Gain"), 0.1f);
  EXPECT_EQ(refCast<CfNumber>(ud.objectForKey("Rate"))->numberType(), CfNumberType::Float64);
  EXPECT_EQ(ud.integerForKey("Count"), -3);
  EXPECT_EQ(ud.utf8StringForKey("Name"), "Take \xE2\x99\xAA");
  ASSERT_TRUE(ud.arrayForKey("List"));
  EXPECT_EQ(ud.arrayForKey("List")->count(), 1u);

  // Another process reads the same file.
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(sorted(d), d['Flag'] is True, type(d['Count']).__name__, d['Count'])\" '" +
                                     ud.filePath().string() + "'",
                                 &out),
            0)
      << out;
  // "is True" tells a real boolean from an integer 1, and the sorted keys show that OnlyDefault
  // was not written.
  EXPECT_EQ(out, "['Count', 'Flag', 'Gain', 'List', 'Name', 'Rate'] True int -3\n");
  out.clear();
  ASSERT_EQ(brevtest::RunCommand("plistutil -i '" + ud.filePath().string() + "' -o -", &out), 0) << out;
  EXPECT_NE(out.find("<key>Flag</key>\n\t<true/>"), std::string::npos) << out;
  EXPECT_EQ(out.find("OnlyDefault"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(StandardPaths::configFolder()) == false);
  // The lock file may stay beside the settings file; another name here would be a leftover of the
  // write.
  for (const auto& e : fs::directory_iterator(StandardPaths::configFolder()))
    EXPECT_TRUE(e.path().filename() == "Brevane.plist" || e.path().filename() == "Brevane.plist.lock")
        << "temporary file left behind: " << e.path();
}

TEST_F(UserDefaultsTest, DamagedFilesAndEntriesFallBackToDefaultsWithAWarning) {
  auto defs = CfDictionary::make();
  defs->setObject("Flag", CfBoolean::from(true));
  ud.registerDefaults(*defs);

  // The stored false is the opposite of the default, so reading true later proves that the file
  // was not used.
  ud.setBool("Flag", false);
  ASSERT_TRUE(ud.synchronize());
  std::ifstream in(ud.filePath(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  // Three kinds of damage: a file cut short by ten bytes, bytes that are no property list, and a
  // well-formed list whose root is an array where a dictionary is needed.
  const std::string files[] = {good.substr(0, good.size() - 10), "garbage",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"};
  for (const auto& f : files) {
    writeFile(f);
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(ud.boolForKey("Flag"));
    EXPECT_TRUE(anyLineHas(cap, "WARNING")) << f;
  }

  {
    // A file that has disappeared is reported as well.
    fs::remove(ud.filePath());
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(anyLineHas(cap, "WARNING"));
  }

  // A stored entry of the wrong type yields to its default.
  writeFile(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Flag</key><array/>"
      "<key>Other</key><integer>4</integer></dict></plist>");
  SystemLogCapture cap;
  ud.reloadForTesting();
  EXPECT_TRUE(ud.boolForKey("Flag"));
  // The bad Flag entry does not take its neighbour with it.
  EXPECT_EQ(ud.integerForKey("Other"), 4);
  EXPECT_TRUE(anyLineHas(cap, "WARNING"));
}

TEST_F(UserDefaultsTest, RefusesValuesThatCannotBeStoredAndKeepsTheRest) {
  ud.setInteger("Keep", 1);
  SystemLogCapture cap;
  // The value is refused when it is set, not when the file is written, so the synchronize below
  // still succeeds and Keep reaches the file.
  EXPECT_FALSE(ud.setObject("Bad", CfNull::null()));
  EXPECT_TRUE(anyLineHas(cap, "WARNING"));
  EXPECT_FALSE(ud.objectForKey("Bad"));
  EXPECT_TRUE(ud.synchronize());
  ud.reloadForTesting();
  EXPECT_EQ(ud.integerForKey("Keep"), 1);
}

// A file whose structure is damaged is ignored whole; one whose only fault
// is a bad text loses just the entry that holds it.
TEST_F(UserDefaultsTest, HostileFilesKeepTheDefaultsAndTheirSoundEntries) {
  auto defs = CfDictionary::make();
  defs->setObject("Flag", CfBoolean::from(true));
  ud.registerDefaults(*defs);
  for (const auto& h : brevtest::HostilePlists()) {
    writeFile(std::string(h.bytes.begin(), h.bytes.end()));
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(ud.boolForKey("Flag")) << h.name;
    EXPECT_TRUE(anyLineHas(cap, "WARNING")) << h.name;
    EXPECT_FALSE(ud.objectForKey("$objects")) << h.name;
    // With a damaged structure nothing is loaded, and a key with neither value nor default reads
    // as 0 or the given fallback. With just a bad text, the sound entries beside it still load.
    EXPECT_EQ(ud.integerForKey("$version"), h.onlyATextIsBad ? 100000 : 0) << h.name;
    EXPECT_EQ(ud.utf8StringForKey("$archiver"), h.onlyATextIsBad ? "NSKeyedArchiver" : "") << h.name;
  }
  // Bad texts alone: the entry whose value holds one, and the one whose key
  // is one, fall back; the others load.
  brevtest::BinaryPlistWriter w;
  // The lengths 3 and 5 are needed: built from the literal alone, a string would end at its first
  // U+0000 and the bad character would never reach the file.
  auto good = w.dict({{w.ascii("Volume"), w.integer(7)},
                      {w.ascii("Name"), w.utf16(std::u16string(u"a\0b", 3))},
                      {w.utf16(std::u16string(u"Fl\0ag", 5)), w.integer(0)},
                      {w.ascii("Flag"), w.ascii("NO")}});
  std::vector<uint8_t> partly = w.build(good);
  writeFile(std::string(partly.begin(), partly.end()));
  {
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(anyLineHas(cap, "\"Name\": property list string holds U+0000"));
    // The damaged key is named by its place, counted from one: it is the third pair of the
    // dictionary above.
    EXPECT_TRUE(anyLineHas(cap, "entry 3: property list key holds U+0000"));
  }
  EXPECT_EQ(ud.integerForKey("Volume"), 7);
  EXPECT_FALSE(ud.objectForKey("Name"));
  // The registered default is true, so false shows that the stored "NO" was loaded under the
  // intact key.
  EXPECT_FALSE(ud.boolForKey("Flag"));

  std::vector<uint8_t> sound = brevtest::SoundArchive();
  writeFile(std::string(sound.begin(), sound.end()));
  ud.reloadForTesting();
  // An intact archive loads like another dictionary, which shows that the refusals above come from
  // the damage and not from the archive's keys.
  EXPECT_EQ(ud.integerForKey("$version"), 100000);
}

namespace {
// The file as another program reads it: key=value lines, sorted.
std::string fileAsPython(const fs::path& file) {
  std::string out;
  const int rc = brevtest::RunCommand(
      "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
      "print(' '.join(f'{k}={d[k]}' for k in sorted(d)))\" '" +
          file.string() + "'",
      &out);
  // On failure the tool's own output becomes the answer, so the failed comparison shows the cause.
  return rc == 0 ? out : "python3 failed: " + out;
}
}  // namespace

// Two copies on one file: each writes its own changes over what the other
// left, however often the whole set of settings is handed over again.
TEST_F(UserDefaultsTest, TwoCopiesKeepEachOthersChangesAndTheLastFrameWritten) {
  auto defs = CfDictionary::make();
  defs->setObject("Muted", CfBoolean::from(true));
  ud.setBool("Updates", true);
  ud.setInteger("Gone", 3);
  ud.setString("Frame", "0 0 10 10");
  ASSERT_TRUE(ud.synchronize());

  // Both copies load the same file, with Updates true and Gone 3, before either one writes. What a
  // copy changes later is judged against what it already holds.
  UserDefaults a, b;
  for (UserDefaults* copy : {&a, &b}) {
    copy->registerDefaults(*defs);
    copy->reloadForTesting();
  }
  // Each copy saves every setting it holds, as the settings manager does.
  auto saveAll = [](UserDefaults& copy, bool updates, bool muted, const char* frame) {
    copy.setBool("Updates", updates);
    copy.setBool("Muted", muted);
    // This merge mode writes the frame even when the copy holds the same text already; the two
    // settings above are merged by change instead.
    copy.setObject("Frame", CfString::fromUTF8(frame), UserDefaults::Merge::lastWriterWins);
    return copy.synchronize();
  };
  a.removeObjectForKey("Gone");
  ASSERT_TRUE(saveAll(a, false, true, "1 1 10 10"));
  EXPECT_EQ(fileAsPython(ud.filePath()), "Frame=1 1 10 10 Muted=True Updates=False\n")
      << "a default no copy has written is filled in";
  // B hands over Updates=true, the value it loaded, so that is no change of its own and A's False
  // stays in the file. Muted=false differs from the default and is written.
  ASSERT_TRUE(saveAll(b, true, false, "2 2 10 10"));
  EXPECT_EQ(fileAsPython(ud.filePath()), "Frame=2 2 10 10 Muted=False Updates=False\n")
      << "A's unticked box and removed key survive B's save; B's frame is the last written";
  // A quits after B: its frame wins, B's preference stays.
  ASSERT_TRUE(saveAll(a, false, true, "1 1 10 10"));
  // A repeats its earlier values. Muted=true is no change for A, so B's False stays, while the
  // frame is written regardless and replaces B's.
  EXPECT_EQ(fileAsPython(ud.filePath()), "Frame=1 1 10 10 Muted=False Updates=False\n");

  // Once written, a change is the other copy's to make again.
  a.setInteger("Count", 1);
  ASSERT_TRUE(a.synchronize());
  b.setInteger("Count", 2);
  ASSERT_TRUE(b.synchronize());
  // A already holds 1 from its own write, so setting 1 again is no change and B's 2 remains.
  a.setInteger("Count", 1);
  ASSERT_TRUE(saveAll(a, false, true, "1 1 10 10"));
  EXPECT_EQ(fileAsPython(ud.filePath()), "Count=2 Frame=1 1 10 10 Muted=False Updates=False\n");

  // A damaged file takes everything the writer holds.
  writeFile("garbage");
  // With no readable file to merge into, all of A's settings are written, not just its latest
  // changes. The reload below finds Updates and Frame although A did not set them again.
  ASSERT_TRUE(a.synchronize());
  ud.reloadForTesting();
  EXPECT_FALSE(ud.boolForKey("Updates"));
  EXPECT_EQ(ud.utf8StringForKey("Frame"), "1 1 10 10");
}

// Copies writing at the same moment: the lock beside the file keeps each
// one's read and write together, so no copy's key is lost.
TEST_F(UserDefaultsTest, CopiesWritingAtOnceLoseNoKey) {
  // Three processes write 30 times each. Every write reads the file, adds a key and replaces it,
  // so two overlapping writers without a lock would drop one another's keys.
  constexpr int kCopies = 3, kWrites = 30;
  ASSERT_TRUE(ud.synchronize());
  std::vector<pid_t> children;
  for (int c = 0; c < kCopies; ++c) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A copy made in the child loads and merges by itself, as a separately started program
      // would.
      UserDefaults mine;
      for (int i = 0; i < kWrites; ++i) {
        // The key holds both the copy and the round, as in "copy2-17", so no two writes share a
        // key and the final number of entries shows whether one was lost.
        mine.setInteger("copy" + std::to_string(c) + "-" + std::to_string(i), i);
        // _exit leaves at once, without running the test framework's or the parent's exit handlers
        // in the child; code 2 tells the parent that a write failed.
        if (!mine.synchronize()) _exit(2);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // Waiting for each child by its own id makes sure that the writers have ended before the file
    // is counted.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string out;
  ASSERT_EQ(
      brevtest::RunCommand("python3 -c \"import plistlib,sys; print(len(plistlib.load(open(sys.argv[1],'rb'))))\" '" +
                               ud.filePath().string() + "'",
                           &out),
      0)
      << out;
  // 3 copies times 30 writes must leave exactly 90 entries; the fixture's own copy set none.
  EXPECT_EQ(out, std::to_string(kCopies * kWrites) + "\n");
}

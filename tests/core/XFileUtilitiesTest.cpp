/*
 * Runs the file helpers against real temporary folders: finding and claiming free names, creating,
 * moving, copying and deleting, file types, standard folders, property lists and audio stream
 * descriptions. A taken name gets " - 1", " - 2" and so on before its extension, and the creating
 * calls claim a name in the same step that finds it free. The naming tests check this with
 * competing processes and with a file that appears at the worst moment. Failures come back as
 * false, null or an error code, and some are also logged.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "core/CXException.h"
#include "core/XFileUtilities.h"
#include "core/XReservedFile.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using XF = XFileUtilities;

Ref<CfURL> dirURL(const brevtest::TempDir& d) { return CfURL::fromFilePath(d.path().string(), true); }

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(XFileUtilitiesNames, SanitizeAndFreeNames) {
  // A colon and a slash each become one blank, so the result is a single path component.
  EXPECT_EQ(XF::sanitizeFileNameString("a:b/c"), "a b c");
  brevtest::TempDir d;
  Ref<CfURL> folder = dirURL(d);
  touch(d.path() / "Take.aif");
  touch(d.path() / "Take - 1.aif");
  // "Take.aif" and "Take - 1.aif" both exist, so 2 is the first free number.
  EXPECT_EQ(XF::fileName(XF::getUnexistingURL(folder.get(), "Take.aif", "", false).get()), "Take - 2.aif");
  EXPECT_EQ(XF::fileName(XF::getUnexistingURL(folder.get(), "Take.aif", "", true).get()), "Take - 2.aif");
  EXPECT_EQ(XF::fileName(XF::getUnexistingURL(folder.get(), "a/b.wav", "", false).get()), "a b.wav");
  // With the last argument true a number is added even if the plain name is free: nothing called
  // New exists, yet the result is "New - 1". The extension passed in replaces the one in the name.
  EXPECT_EQ(XF::fileName(XF::getUnexistingURL(folder.get(), "New.aif", "wav", true).get()), "New - 1.wav");

  Ref<CfURL> t1 = XF::newTempFileURL(folder.get(), "caf");
  Ref<CfURL> t2 = XF::newTempFileURL(folder.get(), "caf");
  ASSERT_TRUE(t1 && t2);
  EXPECT_NE(t1->path(), t2->path());
  EXPECT_EQ(t1->pathExtension(), "caf");
  EXPECT_EQ(XF::parentFolder(t1.get())->path(), folder->path());
  EXPECT_EQ(XF::fileNameDeletingExtension(t1.get()) + ".caf", XF::fileName(t1.get()));

  SystemLogCapture log;
  EXPECT_FALSE(XF::urlFromFolderURLAndFileName(nullptr, "x"));
  EXPECT_NE(log.lines().at(0).find("[XFileUtilities urlFromFolderURLAndFileName] failed - err:'nilP'"),
            std::string::npos);
  // Unlike the call above, these accept null and answer with an empty string or false.
  EXPECT_EQ(XF::fileName(nullptr), "");
  EXPECT_FALSE(XF::compareURLs(folder.get(), nullptr));
}

// Every file a creator is given is its own: made empty in the step that
// finds its name free, never one another creator (a thread, a process) got
// or made meanwhile, and never a file that was there, truncated.
TEST(XFileUtilitiesNames, CreatorsRacingOnOneFolderEachGetAFileOfTheirOwn) {
  brevtest::TempDir d;
  Ref<CfURL> folder = dirURL(d);
  XF::fileUtilitiesSeed();  // the children of the fork start from one counter
  constexpr int kCreators = 4, kFiles = 100;
  std::vector<pid_t> children;
  for (int c = 0; c < kCreators; ++c) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child ends with _exit, so it runs neither the destructors it copied from the parent nor
    // the rest of the test program.
    if (pid == 0) {
      // Each writes its mark into what it was given; a shared file ends
      // with two marks or another creator's.
      bool ok = true;
      for (int i = 0; i < kFiles && ok; ++i)
        for (Ref<CfURL> url :
             {XF::newTempFileURL(folder.get(), "DAT"), XF::createUnexistingFile(folder.get(), "Take.wav", "", false)}) {
          // A file just handed out must exist and be empty; any content means that somebody else
          // had it before.
          ok = url && fs::exists(url->path()) && fs::file_size(url->path()) == 0;
          if (!ok) break;
          // Append mode keeps an earlier mark, so a file given out twice ends up with two lines
          // instead of hiding the first.
          std::ofstream(url->path(), std::ios::app) << "c" << c << "\n";
        }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All children must have finished before the folder is counted, or files would still be
  // arriving.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code means something only if the child ended normally, so that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a creator was given a file that was not new";
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(d.path())) {
    ++files;
    std::ifstream in(e.path());
    std::string first, second;
    std::getline(in, first);
    // A second line would be the mark of another creator.
    EXPECT_FALSE(std::getline(in, second)) << e.path() << " was given to two creators";
  }
  // Each child makes 100 temporary and 100 named files, so four of them leave 800. A smaller
  // number would mean that files were shared.
  EXPECT_EQ(files, size_t(2 * kCreators * kFiles));
}

TEST(XFileUtilitiesNames, ANameTakenBetweenTheCheckAndTheCreateIsPassedOverAndKept) {
  brevtest::TempDir d;
  Ref<CfURL> folder = dirURL(d);
  std::ofstream(d.path() / "Take.wav") << "the user's take";
  // Another program makes the next free name just as it is looked at.
  auto theirs = [&](const CfURL* url) {
    // Called with each candidate name. Returning false lets the candidate go ahead, although by
    // now a file may exist there.
    if (XF::fileName(url) == "Take - 1.wav") std::ofstream(url->path()) << "another program's file";
    return false;
  };
  int error = -1;
  // "Take.wav" exists from the start and "Take - 1.wav" appears after the check, so creating it
  // must fail on the existing file and move on to 2.
  Ref<CfURL> mine = XF::createUnexistingFile(folder.get(), "Take.wav", "", false, theirs, &error);
  ASSERT_TRUE(mine);
  // error starts at -1, so 0 shows that success writes it too.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(XF::fileName(mine.get()), "Take - 2.wav");
  EXPECT_EQ(fs::file_size(mine->path()), 0u);
  std::ifstream user(d.path() / "Take.wav"), other(d.path() / "Take - 1.wav");
  std::string a, b;
  std::getline(user, a);
  std::getline(other, b);
  // Neither passed-over file may be truncated or overwritten.
  EXPECT_EQ(a, "the user's take");
  EXPECT_EQ(b, "another program's file");

  // A folder is made the same way; a folder that refuses files says why.
  Ref<CfURL> package = XF::createUnexistingFolder(folder.get(), "Take", "wav");
  ASSERT_TRUE(package);
  // Files and folders share one set of names: the plain name, 1 and 2 are taken by files, so the
  // folder gets 3.
  EXPECT_EQ(XF::fileName(package.get()), "Take - 3.wav");
  EXPECT_TRUE(fs::is_directory(package->path()));
  fs::permissions(d.path() / "Take - 3.wav", fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not bound by the permission bits, so the refusal can be checked only for an ordinary
  // user.
  if (::geteuid() != 0) {
    EXPECT_FALSE(XF::createUnexistingFile(package.get(), "x.wav", "", false, &error));
    EXPECT_EQ(error, EACCES);
  }
  // Gives the owner full rights again, so that the folder can be removed.
  fs::permissions(d.path() / "Take - 3.wav", fs::perms::owner_all);
}

// A held name goes with its holder only while it is the empty file made for
// it: a file renamed over it, written into it or put in its place stays.
TEST(XFileUtilitiesNames, AHeldNameTakesAwayOnlyItsOwnEmptyFile) {
  brevtest::TempDir d;
  Ref<CfURL> folder = dirURL(d);
  const auto text = [](const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
  };
  // Each case changes the held file while its holder is alive; stays tells whether the name must
  // still exist once the holder is gone.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> after;  // what happens to the held file
    bool stays;
  } cases[] = {
      {"nothing (a failed export)", [](const fs::path&) {}, false},
      {"a finished file renamed over it",
       [&](const fs::path& p) {
         // The rename puts a different file at the held path, so the name alone does not show
         // whether the empty file is still there.
         std::ofstream(d.path() / ".aside") << "finished";
         fs::rename(d.path() / ".aside", p);
       },
       true},
      {"written in place", [](const fs::path& p) { std::ofstream(p) << "finished"; }, true},
      {"another program's file in its place",
       [](const fs::path& p) {
         // The same name again, but the file made for the holder has been deleted and a new one
         // created.
         fs::remove(p);
         std::ofstream(p) << "finished";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path held;
    {
      // The inner block ends both holders before the checks that follow it.
      const XReservedFile file(folder.get(), "Track.wav", "", false);
      ASSERT_TRUE(file.url());
      held = file.url()->path();
      EXPECT_EQ(held.filename(), "Track.wav");
      EXPECT_TRUE(fs::is_regular_file(held));
      // Another holder in the same folder gets the next name.
      const XReservedFile next(folder.get(), "Track.wav", "", false);
      ASSERT_TRUE(next.url());
      EXPECT_EQ(fs::path(next.url()->path()).filename(), "Track - 1.wav");
      c.after(held);
    }
    // Nobody touched the second holder's file, so it goes away in every case.
    EXPECT_FALSE(fs::exists(d.path() / "Track - 1.wav"));
    EXPECT_EQ(fs::exists(held), c.stays);
    if (c.stays && fs::file_size(held) > 0) {
      EXPECT_EQ(text(held), "finished");
    }
    // Clears the name for the next case, which would otherwise be given "Track - 1.wav". Removing
    // a file that is already gone does no harm.
    fs::remove(held);
  }
}

TEST(XFileUtilitiesFiles, CreateMoveCopyDelete) {
  brevtest::TempDir d;
  Ref<CfURL> folder = dirURL(d);
  EXPECT_TRUE(XF::createNewFile(folder.get(), "a.txt"));
  Ref<CfURL> a = XF::urlFromFolderURLAndFileName(folder.get(), "a.txt");
  EXPECT_TRUE(XF::existsOnDisk(a.get()));
  EXPECT_TRUE(XF::existsOnDisk(folder.get(), "a.txt"));
  EXPECT_FALSE(XF::existsOnDisk(a.get(), "a.txt"));  // not a folder
  EXPECT_EQ(XF::fileSize(a.get()), 0u);
  EXPECT_GT(XF::createDate(a.get()), 1.0e9);

  Ref<CfURL> b = XF::urlFromFolderURLAndFileName(folder.get(), "b.txt");
  EXPECT_TRUE(XF::copyFile(a.get(), b.get()));
  EXPECT_FALSE(XF::copyFile(a.get(), b.get()));  // destination exists
  EXPECT_FALSE(XF::moveFile(a.get(), b.get()));
  Ref<CfURL> c = XF::urlFromFolderURLAndFileName(folder.get(), "c.txt");
  // The refused move left a.txt in place, so it can still be moved to a free name.
  EXPECT_TRUE(XF::moveFile(a.get(), c.get()));
  EXPECT_FALSE(XF::existsOnDisk(a.get()));

  int err = -1;
  Ref<CfURL> sub = XF::createFolder(folder.get(), "x", &err);
  ASSERT_TRUE(sub);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(XF::isAFolder(sub.get()));
  EXPECT_TRUE(XF::verifyDirRdWrPrivileges(sub.get()));

  // A hidden file is left out of the listing and also survives deleteDirectoryContents.
  touch(d.path() / ".hidden");
  Ref<CfArray> items = XF::contentsOfDirectoryAtURL(folder.get());
  ASSERT_TRUE(items);
  EXPECT_EQ(items->count(), 3u);  // b.txt, c.txt, x
  // Asking for the contents of a plain file gives null, not an empty array.
  EXPECT_FALSE(XF::contentsOfDirectoryAtURL(b.get()));

  // Deleting a file that does not exist counts as success.
  EXPECT_EQ(XF::deleteFile(XF::urlFromFolderURLAndFileName(folder.get(), "missing").get()), 0);
  EXPECT_EQ(XF::deleteFile(b.get()), 0);
  EXPECT_FALSE(XF::existsOnDisk(b.get()));
  // Removes the visible files and the folder x, but not the folder it was given.
  EXPECT_EQ(XF::deleteDirectoryContents(folder.get()), 0);
  EXPECT_TRUE(fs::exists(d.path() / ".hidden"));
  EXPECT_FALSE(fs::exists(d.path() / "c.txt"));
  EXPECT_FALSE(fs::exists(d.path() / "x"));

  SystemLogCapture log;
  EXPECT_EQ(XF::deleteFile(nullptr), kCXErrNilP);
  // The two calls report null differently: deleteFile with kCXErrNilP, this one with kCXErrParam.
  EXPECT_EQ(XF::deleteDirectoryContents(nullptr), kCXErrParam);
  EXPECT_NE(log.lines().at(0).find("[XFileUtilities deleteFile] failed"), std::string::npos);
  // The first failure took up two log lines, so this message is at index 2.
  EXPECT_NE(log.lines().at(2).find("[XFileUtilities deleteDirectoryContents] failed"), std::string::npos);
}

TEST(XFileUtilitiesFiles, SpaceTypesAndFolders) {
  // Null is accepted here and still gives a usable figure.
  EXPECT_GT(XF::freeSpaceOnHD(nullptr), 0u);
  brevtest::TempDir d;
  touch(d.path() / "t.WAV");
  touch(d.path() / "n.txt");
  Ref<CfURL> wav = CfURL::fromFilePath((d.path() / "t.WAV").string());
  // The upper-case extension shows that the type lookup ignores case.
  EXPECT_EQ(XF::fileUTI(wav.get()), "com.microsoft.waveform-audio");
  EXPECT_TRUE(XF::fileConformsToType(wav.get(), "public.audio"));
  // Conformance follows the type hierarchy: a waveform file is audio and also data, but not text.
  EXPECT_TRUE(XF::fileConformsToType(wav.get(), "public.data"));
  EXPECT_FALSE(XF::fileConformsToType(wav.get(), "public.text"));
  Ref<CfURL> txt = CfURL::fromFilePath((d.path() / "n.txt").string());
  EXPECT_FALSE(XF::fileConformsToType(txt.get(), "public.audio"));
  EXPECT_TRUE(XF::fileConformsToType(dirURL(d).get(), "public.folder"));
  EXPECT_EQ(XF::fileUTI(CfURL::fromFilePath((d.path() / "none").string()).get()), "");

  // The shared folder is the absolute stand-in folder, whatever the working folder.
  const fs::path saved = fs::current_path();
  // With the working folder moved here, a shared folder built from a relative path would show up
  // as "Users" inside the temporary folder.
  fs::current_path(d.path());
  Ref<CfURL> shared = XF::userSharedFolderURL();
  // Restored before the next assertion, since a failed ASSERT returns at once and would leave the
  // whole process in the temporary folder.
  fs::current_path(saved);
  ASSERT_TRUE(shared);
  EXPECT_EQ(fs::path(shared->path()), StandardPaths::sharedSupportFolder());
  EXPECT_TRUE(fs::is_directory(shared->path()));
  EXPECT_FALSE(fs::exists(d.path() / "Users"));
  Ref<CfURL> support = XF::appSupportFolderURL();
  ASSERT_TRUE(support);
  EXPECT_EQ(fs::path(support->path()), StandardPaths::applicationSupportFolder());
  ASSERT_TRUE(XF::musicFolderURL());
}

TEST(XFileUtilitiesPlist, WriteReadRoundTripAndErrors) {
  brevtest::TempDir d;
  Ref<CfURL> url = CfURL::fromFilePath(d.file("p.plist"));
  Ref<CfDictionary> dict = CfDictionary::make();
  dict->setObject("name", CfString::fromUTF8("Brevane"));
  dict->setObject("count", CfNumber::fromInt64(3));
  // The file already has other content, which the write must replace completely.
  std::ofstream(d.file("p.plist")) << "old content that is longer than nothing at all";
  ASSERT_EQ(XF::writePropertyListToFile(dict.get(), url.get()), 0);
  std::string out;
  // Python's plistlib reads the file independently, so an error shared by the writer and reader
  // under test would not go unnoticed.
  ASSERT_EQ(brevtest::RunCommand("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(d['name'], d['count'])\" " +
                                     d.file("p.plist"),
                                 &out),
            0);
  EXPECT_EQ(out, "Brevane 3\n");

  // Starts at 1, so the 0 checked below must have been written by the call.
  OSStatus code = 1;
  CfRef back = XF::createPropertyListFromXMLFile(url.get(), &code);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(dict.get()));

  EXPECT_EQ(XF::writePropertyListToFile(nullptr, url.get()), kCXErrNilP);
  // A null URL is reported as kCXErrParam, while a missing file and a malformed one both give
  // kCXErrNilP.
  EXPECT_FALSE(XF::createPropertyListFromXMLFile(nullptr, &code));
  EXPECT_EQ(code, kCXErrParam);
  EXPECT_FALSE(XF::createPropertyListFromXMLFile(CfURL::fromFilePath(d.file("none")).get(), &code));
  EXPECT_EQ(code, kCXErrNilP);
  std::ofstream(d.file("bad.plist")) << "<plist><dict><key>a";
  EXPECT_FALSE(XF::createPropertyListFromXMLFile(CfURL::fromFilePath(d.file("bad.plist")).get(), &code));
  EXPECT_EQ(code, kCXErrNilP);
}

TEST(XFileUtilitiesASBD, FillTable) {
  struct Case {
    const char type[5];
    int32_t depth;
    const char format[5];
    uint32_t flags, bytesPerFrame, bits;
  };
  // A negative depth asks for floating point. AIFF at -32 gives flags 11 = float 1 + big endian 2
  // + packed 8, and a frame of 2 channels x 4 bytes = 8. Sd2f at -32 keeps the integer flags 14 =
  // 2 + signed 4 + 8, so the sign does not count for every type.
  const Case cases[] = {
      {"AIFF", 16, "lpcm", 14, 4, 16},  {"AIFF", -32, "lpcm", 11, 8, 32}, {"WAVE", 24, "lpcm", 12, 6, 24},
      {"Sd2f", -32, "lpcm", 14, 8, 32}, {"caff", -64, "lpcm", 9, 16, 64}, {"flac", 24, "flac", 24, 6, 24},
      {"MPG3", 16, ".mp3", 14, 4, 16},  {"m4af", 16, "aac ", 14, 4, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    AudioStreamBasicDescription a;
    XF::fillASBD(static_cast<uint32_t>(FourCharCode(c.type)), 2, 44100, c.depth, &a);
    EXPECT_EQ(a.mFormatID, static_cast<uint32_t>(FourCharCode(c.format)));
    EXPECT_EQ(a.mFormatFlags, c.flags);
    EXPECT_EQ(a.mBytesPerFrame, c.bytesPerFrame);
    EXPECT_EQ(a.mBytesPerPacket, c.bytesPerFrame);
    EXPECT_EQ(a.mBitsPerChannel, c.bits);
    EXPECT_EQ(a.mFramesPerPacket, 1u);
    EXPECT_EQ(a.mSampleRate, 44100.0);
  }
  SystemLogCapture log;
  // A null description is logged as a failure instead of being written through.
  XF::fillASBD(FourCharCode("WAVE"), 2, 44100, 16, nullptr);
  EXPECT_NE(log.lines().at(0).find("[ERROR: [XUtilities fillASBD] FAILED] failed"), std::string::npos);
  AudioStreamBasicDescription a;
  XF::fillASBD(FourCharCode("WAVE"), 2, 48000, 16, &a);
  // Drops the lines of the failure above, so the eight counted next come from printASBD alone.
  log.clear();
  XF::printASBD(a);
  ASSERT_EQ(log.lines().size(), 8u);
  EXPECT_EQ(log.lines()[0], "  Sample Rate:              48000");
  EXPECT_EQ(log.lines()[1], "  Format ID:                 lpcm");
  // The flags are printed in hexadecimal: C is 12, signed integer 4 + packed 8.
  EXPECT_EQ(log.lines()[2], "  Format Flags:                 C");
}

}  // namespace

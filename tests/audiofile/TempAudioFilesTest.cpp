// New and temporary files of the audio-file factory: names in the temporary
// folders, empty audio files that sox can read, and the project guard.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audiofile/XAudioFileEditingLink.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XFile.h"
#include "audiofile/XTemporaryFileLease.h"
#include "core/XFileUtilities.h"
#include "support/TempDir.h"

namespace {

// Zeroes the description before fillASBD fills it in for two channels, 44100 frames a second and
// 16 bits. The container type goes into the description too, so each test passes the same type
// here and to the factory call that uses the result.
AudioStreamBasicDescription stereo16(uint32_t type) {
  AudioStreamBasicDescription d{};
  XFileUtilities::fillASBD(type, 2, 44100, 16, &d);
  return d;
}

// The extension comes from the container type, not from the preferred name: "Take.wav" asked for
// as CAF becomes "Take.caf". A second request for the same name gets " - 1" before the extension.
// Both expected names presume that Take.caf was free beforehand.
TEST(TempAudioFilesTest, NamesFollowTheTypeAndThePreferredName) {
  const AudioStreamBasicDescription caf = stereo16(kXAudioFileTypeCAF);
  Ref<XExtAFPhysicalFile> a = XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeCAF, &caf, "Take.wav");
  Ref<XExtAFPhysicalFile> b = XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeCAF, &caf, "Take.wav");
  ASSERT_TRUE(a && b);
  EXPECT_EQ("Take.caf", XFileUtilities::fileName(a->sourceFileURL().get()));
  EXPECT_EQ("Take - 1.caf", XFileUtilities::fileName(b->sourceFileURL().get()));
  EXPECT_TRUE(XFileUtilities::compareURLs(XFileUtilities::parentFolder(a->sourceFileURL().get()).get(),
                                          XAudioFileFactory::tempFolderURL().get()));

  const AudioStreamBasicDescription aifc = stereo16(kXAudioFileTypeAIFC);
  // Without a preferred name the factory picks one, so only its last four characters are compared.
  // AIFF-C gets ".aif", not ".aifc".
  Ref<XExtAFPhysicalFile> c = XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeAIFC, &aifc);
  ASSERT_TRUE(c);
  const std::string name = XFileUtilities::fileName(c->sourceFileURL().get());
  EXPECT_EQ(".aif", name.substr(name.size() - 4));
  EXPECT_EQ(0u, c->numOfFrames());
  EXPECT_EQ(2u, c->numOfChannels());

  // A null description gives an empty reference, not a file in some default format.
  EXPECT_FALSE(XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeCAF, nullptr));
}

TEST(TempAudioFilesTest, HeaderlessFileGetsTwoDotsBeforeBIN) {
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  Ref<XAudioFilePrms> prms = makeRef<XAudioFilePrms>();
  Ref<XBinaryPhysicalFile> f = factory->newTempBinaryPhysicalFile(prms.get(), {}, {}, false, 3);
  ASSERT_TRUE(f);
  const std::string name = XFileUtilities::fileName(f->sourceFileURL().get());
  // Five characters are compared, so that both dots count: a name ending in a plain ".BIN" would
  // fail here.
  EXPECT_EQ("..BIN", name.substr(name.size() - 5)) << name;
  EXPECT_NE(std::string::npos, name.find_first_of("0123456789"));
}

TEST(TempAudioFilesTest, SilentFileHoldsTheFramesAskedFor) {
  const AudioStreamBasicDescription wav = stereo16(kXAudioFileTypeWAVE);
  Ref<XExtAFPhysicalFile> none = XAudioFileFactory::dummyExtAFPhysicalFile(kXAudioFileTypeWAVE, &wav, "empty", 0);
  // Zero frames is a valid request: it still gives a file object, just one of length zero.
  ASSERT_TRUE(none);
  EXPECT_EQ(0u, none->numOfFrames());
  Ref<XExtAFPhysicalFile> f = XAudioFileFactory::dummyExtAFPhysicalFile(kXAudioFileTypeWAVE, &wav, "quiet", 10000);
  ASSERT_TRUE(f);
  // The path is copied first, because the file object is disposed of before sox opens the file by
  // name. The check thus reads what is on disk, not the object's own view of it.
  const std::string path = f->sourceFileURL()->path();
  f->dispose();
  std::string out;
  // sox prints its stat report to stderr, hence the redirection. The quotes keep a path with
  // spaces in one piece.
  ASSERT_EQ(0, brevtest::RunCommand("sox '" + path + "' -n stat 2>&1", &out));
  // stat counts samples over all channels: 10000 frames of 2 channels are 20000. The match
  // includes sox's column spacing.
  EXPECT_NE(std::string::npos, out.find("Samples read:             20000")) << out;
  EXPECT_NE(std::string::npos, out.find("Maximum amplitude:     0.000000")) << out;
}

TEST(TempAudioFilesTest, NewAudioFileRespectsOpenFilesAndNeedsADescription) {
  brevtest::TempDir dir;
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  Ref<CfURL> folder = CfURL::fromFilePath(dir.path().string(), true);
  const AudioStreamBasicDescription wav = stereo16(kXAudioFileTypeWAVE);
  Ref<CfURL> u = factory->createNewAudioFileByURL(folder.get(), "new.wav", kXAudioFileTypeWAVE, &wav);
  ASSERT_TRUE(u);
  std::string out;
  ASSERT_EQ(0, brevtest::RunCommand("soxi -c '" + u->path() + "'", &out));
  EXPECT_EQ(2, std::stoi(out));
  // This overload takes the complete file URL instead of a folder and a name. Without a
  // description it answers nothing.
  EXPECT_FALSE(factory->createNewAudioFileByURL(u.get(), kXAudioFileTypeWAVE, nullptr));

  ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + dir.file("open.wav") + " synth 0.1 sine 440"));
  Ref<CfURL> open = CfURL::fromFilePath(dir.file("open.wav"));
  // Opening the file through this same factory is what makes it count as open below. The reference
  // is held to the end of the test.
  Ref<XPhysicalAudioFile> registered = factory->physicalFileByURL(open.get(), false, true);
  ASSERT_TRUE(registered);
  const uint64_t size = XFileUtilities::fileSize(open.get());
  // Creating a file over an open one is refused, and the unchanged size shows that it was not
  // truncated first: the tone has 4410 frames of 2 bytes, which an empty replacement would lose.
  EXPECT_FALSE(factory->createNewAudioFileByURL(open.get(), kXAudioFileTypeWAVE, &wav));
  EXPECT_EQ(size, XFileUtilities::fileSize(open.get()));
}

TEST(TempAudioFilesTest, TempProjectsAndTempFileList) {
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  // Clears leftovers of earlier runs; otherwise the last project would not be empty and "Song"
  // could already be taken.
  factory->deleteAllTempProjects();
  EXPECT_FALSE(factory->lastTempProjectURL());
  Ref<CfURL> p = XAudioFileFactory::newTempProjectURL("brev", "Song");
  ASSERT_TRUE(p);
  EXPECT_EQ("Song.brev", XFileUtilities::fileName(p.get()));
  // The package's folder is made with its name: no other copy takes it.
  EXPECT_TRUE(XFileUtilities::isAFolder(p.get()));
  Ref<CfURL> last = factory->lastTempProjectURL();
  ASSERT_TRUE(last);
  EXPECT_TRUE(XFileUtilities::compareURLs(p.get(), last.get()));
  // The first package still exists, so the same name gets a number.
  EXPECT_EQ("Song - 1.brev", XFileUtilities::fileName(XAudioFileFactory::newTempProjectURL("brev", "Song").get()));
  factory->deleteAllTempProjects();
  EXPECT_FALSE(XFileUtilities::existsOnDisk(p.get()));

  Ref<XTempFile> t = factory->createTempFile("tmp", 3, true);
  ASSERT_TRUE(t);
  EXPECT_EQ(1u, factory->tempAudioFilesArray()->count());
}

// An adopted scratch file stays while any object on it lives and goes with
// the last one; a scratch file nobody adopted waits for its folder's emptying.
TEST(TempAudioFilesTest, AnAdoptedFileGoesWithItsLastHolder) {
  const AudioStreamBasicDescription caf = stereo16(kXAudioFileTypeCAF);
  Ref<XExtAFPhysicalFile> first = XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeCAF, &caf, "held");
  ASSERT_TRUE(first);
  const Ref<CfURL> url = first->sourceFileURL();
  // Leases are counted across the process, so the test compares with the count at the start
  // instead of expecting zero.
  const size_t before = XTemporaryFileLease::numOfLeases();
  first->adoptAsTemporaryFile();
  EXPECT_EQ(before + 1, XTemporaryFileLease::numOfLeases());
  // Adopting again, or asking by URL, answers the same lease.
  Ref<XTemporaryFileLease> lease = XTemporaryFileLease::of(url.get());
  ASSERT_TRUE(lease);
  EXPECT_EQ(lease, XTemporaryFileLease::adopt(url->path()));

  // A reader opened by URL, a file object and the lease itself all hold it.
  first->dispose();
  Ref<XExtAFPhysicalFile> reader = XExtAFPhysicalFile::physicalFileByURL(url.get(), 1);
  ASSERT_TRUE(reader);
  Ref<XFile> bytes = makeRef<XFile>(url.get(), 1);
  // Dropping the first object and the lease leaves two holders, the reader and the XFile. The file
  // must outlast each until the second of them goes.
  first = {};
  lease = {};
  EXPECT_TRUE(XFileUtilities::existsOnDisk(url.get()));
  reader = {};
  EXPECT_TRUE(XFileUtilities::existsOnDisk(url.get()));
  bytes = {};
  EXPECT_FALSE(XFileUtilities::existsOnDisk(url.get()));
  // Once the file is gone its URL leads to no lease, and the count is back where it began.
  EXPECT_FALSE(XTemporaryFileLease::of(url.get()));
  EXPECT_EQ(before, XTemporaryFileLease::numOfLeases());

  Ref<XExtAFPhysicalFile> kept = XAudioFileFactory::newTempExtAFPhysicalFile(kXAudioFileTypeCAF, &caf, "kept");
  ASSERT_TRUE(kept);
  const Ref<CfURL> keptURL = kept->sourceFileURL();
  // This file was never adopted, so dropping its only object leaves it on disk.
  kept = {};
  EXPECT_TRUE(XFileUtilities::existsOnDisk(keptURL.get()));
  EXPECT_FALSE(XTemporaryFileLease::adopt(""));
}

// Only an item of the temporary-projects folder goes: never the folder, a
// package elsewhere, or a path that leads out of the folder.
TEST(TempAudioFilesTest, DeletesOnlyItemsOfTheTemporaryProjectsFolder) {
  brevtest::TempDir dir;
  Ref<CfURL> untitled = XAudioFileFactory::newTempProjectURL("brevproject", "Untitled");
  ASSERT_TRUE(untitled);
  ASSERT_TRUE(XFileUtilities::isAFolder(untitled.get()));
  // Puts an item into the package, so the deletion below has to remove a folder that is not empty.
  std::ofstream(untitled->path() + "/MetaData.plist") << "x";
  const std::string own = dir.file("Own.brevproject");
  std::filesystem::create_directories(own);
  const Ref<CfURL> folder = XAudioFileFactory::tempProjectFolderURL();
  // The text of this path starts with the folder's own path, yet ".." leads to its sibling.
  // Comparing prefixes alone would let it through.
  const Ref<CfURL> outside = CfURL::fromFilePath(folder->path() + "/../Support Files", true);
  EXPECT_FALSE(XAudioFileFactory::deleteTempProject(CfURL::fromFilePath(own, true).get()));
  EXPECT_FALSE(XAudioFileFactory::deleteTempProject(folder.get()));
  EXPECT_FALSE(XAudioFileFactory::deleteTempProject(outside.get()));
  EXPECT_FALSE(XAudioFileFactory::deleteTempProject(nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(own));
  EXPECT_TRUE(XFileUtilities::isAFolder(folder.get()));
  EXPECT_TRUE(XFileUtilities::existsOnDisk(outside.get()));
  // A trailing slash still names the same package, so this deletion succeeds.
  EXPECT_TRUE(XAudioFileFactory::deleteTempProject(CfURL::fromFilePath(untitled->path() + "/", true).get()));
  EXPECT_FALSE(XFileUtilities::existsOnDisk(untitled.get()));
}

// The silence of a new file comes from the editing layer through its link;
// without one the file is still answered, empty.
class RecordingEditingLink final : public XAudioFileEditingLink {
public:
  OSStatus fillClipboardWith(XPhysicalAudioFile*, const XAudioSelection*) override { return 0; }
  OSStatus resample(XPhysicalAudioFile*, XPhysicalAudioFile*, int64_t) override { return 0; }
  // Notes the arguments and reports success without writing a frame, so the test sees just what
  // the factory asked for.
  OSStatus fillDummyAudioFile(XPhysicalAudioFile* out, uint64_t numOfFrames) override {
    filled = out;
    frames = numOfFrames;
    return 0;
  }
  bool importMP3(const CfURL*, const CfURL*, uint32_t, Ref<XError>*) override { return false; }
  // Not an owning pointer: it serves for comparison while the test holds the file.
  XPhysicalAudioFile* filled = nullptr;
  uint64_t frames = 0;
};

TEST(TempAudioFilesTest, SilenceIsAskedOfTheInstalledEditingLink) {
  const AudioStreamBasicDescription wav = stereo16(kXAudioFileTypeWAVE);
  RecordingEditingLink link;
  // install answers the link it replaces, which is kept to be put back later.
  XAudioFileEditingLink* previous = XAudioFileEditingLink::install(&link);
  Ref<XExtAFPhysicalFile> f = XAudioFileFactory::dummyExtAFPhysicalFile(kXAudioFileTypeWAVE, &wav, "asked", 500);
  ASSERT_TRUE(f);
  EXPECT_EQ(link.filled, f.get());
  EXPECT_EQ(link.frames, 500u);

  XAudioFileEditingLink::install(nullptr);
  Ref<XExtAFPhysicalFile> unlinked = XAudioFileFactory::dummyExtAFPhysicalFile(kXAudioFileTypeWAVE, &wav, "alone", 500);
  // Put back before the next ASSERT, which returns from the test when it fails and would leave
  // later tests without a link.
  XAudioFileEditingLink::install(previous);
  ASSERT_TRUE(unlinked);
  // 500 frames were asked for, but with no link to write the silence the file stays at 0.
  EXPECT_EQ(unlinked->numOfFrames(), 0u);
  f->dispose();
  unlinked->dispose();
}

}  // namespace

/*
 * Exercises the factory that answers questions about audio files and hands out objects for reading
 * and writing them. Files are made with sox in a temporary folder, so the expected rate, depth and
 * length come from an independent program. The central rule is the factory's list of open files: a
 * registered file is shared and answers from its object in memory, while an unregistered one is
 * opened afresh for the question. Further tests cover file replacement, new files, ID3 tags, the
 * link to the project and the standard folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

class AudioFileFactoryTest : public ::testing::Test {
protected:
  // A new factory for each test, so its list of registered files starts empty.
  void SetUp() override { factory = makeRef<XAudioFileFactory>(); }

  // Makes one second of a 440 Hz tone at half volume; the arguments set rate, channels and sample
  // format. The file name's extension picks the container.
  Ref<CfURL> sox(const std::string& name, const std::string& args) {
    const std::string path = dir.file(name);
    std::string out;
    EXPECT_EQ(brevtest::RunCommand("sox -n " + args + " '" + path + "' synth 1 sine 440 vol 0.5", &out), 0) << out;
    return CfURL::fromFilePath(path);
  }
  // Builds the URL without creating a file, which is also how tests name a missing file.
  Ref<CfURL> url(const std::string& name) const { return CfURL::fromFilePath(dir.file(name)); }

  brevtest::TempDir dir;
  Ref<XAudioFileFactory> factory;
};

TEST_F(AudioFileFactoryTest, QueriesOfUnregisteredSoxFiles) {
  struct Row {
    const char* name;
    const char* args;
    float rate;
    uint32_t type;
    // Negative for floating point samples: 32-bit float is -32, 24-bit integer is 24.
    int32_t bits;
    uint32_t channels;
  };
  const Row rows[] = {
      {"s16.wav", "-r 44100 -c 2 -b 16", 44100, kXAudioFileTypeWAVE, 16, 2},
      {"f32.caf", "-r 48000 -c 1 -e float -b 32", 48000, kXAudioFileTypeCAF, -32, 1},
      {"s24.aiff", "-r 96000 -c 2 -b 24", 96000, kXAudioFileTypeAIFF, 24, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Ref<CfURL> u = sox(r.name, r.args);
    // The tone lasts one second, so the frame count equals the sample rate, for example 44100.
    const uint64_t frames = uint64_t(r.rate);  // one second
    EXPECT_FLOAT_EQ(factory->audioFileSampleRate(u.get()), r.rate);
    EXPECT_EQ(factory->audioFileLength(u.get()), frames);
    EXPECT_EQ(factory->audioFileTypeID(u.get()), r.type);
    EXPECT_FALSE(factory->audioFileFormat(u.get()).empty());
    EXPECT_TRUE(factory->isPCMAudioFile(u.get()));
    EXPECT_EQ(factory->genericMarkersList(u.get())->count(), 0u);

    uint32_t type = 0, channels = 0;
    int32_t bits = 0;
    int64_t rate = 0;
    uint64_t length = 0;
    ASSERT_TRUE(factory->audioFileInfo(u.get(), &type, &bits, &rate, &channels, &length));
    EXPECT_EQ(type, r.type);
    EXPECT_EQ(bits, r.bits);
    EXPECT_EQ(rate, int64_t(r.rate));
    EXPECT_EQ(channels, r.channels);
    EXPECT_EQ(length, frames);
    std::string format;
    // Any result that is not wanted may be passed as null. This variant reports the type as a
    // format name, where the call before it gives the type code.
    ASSERT_TRUE(factory->audioFileInfoFormat(u.get(), &format, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(format, XAudioFileFactory::audioFileTypeToFileFormat(r.type));
    EXPECT_NE(format, "-");
  }
  // None of the queries may leave the file registered.
  EXPECT_FALSE(factory->isOnPhysicalFilesList(url("s16.wav").get()));
}

TEST_F(AudioFileFactoryTest, NonAudioAndMissingFilesGiveTheDefaults) {
  std::ofstream(dir.file("notes.txt")) << "not audio";
  std::ofstream(dir.file("fake.wav")) << "not audio either";
  // Three different failures: a file with no audio extension, a path with no file, and an audio
  // extension on text content. The last one shows that the content counts, not the name.
  for (const char* name : {"notes.txt", "missing.wav", "fake.wav"}) {
    SCOPED_TRACE(name);
    Ref<CfURL> u = url(name);
    EXPECT_EQ(factory->genericMarkersList(u.get())->count(), 0u);
    EXPECT_EQ(factory->regionsList(u.get())->count(), 0u);
    EXPECT_EQ(factory->audioFileSampleRate(u.get()), 0.0f);
    EXPECT_EQ(factory->audioFileLength(u.get()), 0u);
    EXPECT_EQ(factory->audioFileFormat(u.get()), "");
    EXPECT_EQ(factory->audioFileTypeID(u.get()), 0u);
    EXPECT_FALSE(factory->isPCMAudioFile(u.get()));
    EXPECT_FALSE(factory->fileReader(u.get()));
    EXPECT_FALSE(factory->fileReader(u.get(), true));
    // An arbitrary start value that shows whether a failed query writes to its outputs.
    uint32_t channels = 77;
    EXPECT_FALSE(factory->audioFileInfo(u.get(), nullptr, nullptr, nullptr, &channels, nullptr));
    EXPECT_EQ(channels, 77u);  // nothing written
  }
  EXPECT_EQ(factory->physicalFilesArray()->count(), 0u);
  // A null URL gives an empty list, not a null one, so callers can count without a check.
  EXPECT_FALSE(factory->genericMarkersList(nullptr)->count());
}

TEST_F(AudioFileFactoryTest, MarkersComeInPositionOrderAndRegionsAsStored) {
  Ref<CfURL> u = sox("marked.wav", "-r 44100 -c 2 -b 16");
  {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(u.get(), 3);
    ASSERT_TRUE(f);
    Ref<XAudioFilePrms> p = f->audioFilePrms();
    // Added out of order on purpose, with 30000 first, so the sorted result below cannot come from
    // the order of insertion.
    for (uint64_t pos : {30000u, 100u, 20000u}) p->addGenericMarker(makeRef<XAudioMarker>(pos, S("m"), -1, 0));
    Ref<CfArray> regions = CfArray::make();
    regions->appendObject(makeRef<XAudioRegion>(-1, 5000, 1000, S("B")));
    regions->appendObject(makeRef<XAudioRegion>(-1, 10, 20, S("A")));
    p->setRegionsList(regions.get());
    // The markers and regions exist only in memory until this save. The file object is then
    // disposed of, so the factory has to read them back from disk.
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
    f->dispose();
  }
  Ref<CfArray> markers = factory->genericMarkersList(u.get());
  ASSERT_EQ(markers->count(), 3u);
  std::vector<uint64_t> positions;
  for (size_t i = 0; i < markers->count(); ++i)
    positions.push_back(dynamic_cast<XAudioMarker*>(markers->objectAt(i))->position());
  EXPECT_EQ(positions, (std::vector<uint64_t>{100, 20000, 30000}));
  Ref<CfArray> regions = factory->regionsList(u.get());
  ASSERT_EQ(regions->count(), 2u);
  // The region at 5000 was stored first and stays first: regions are not sorted by start, unlike
  // markers.
  EXPECT_EQ(dynamic_cast<XAudioRegion*>(regions->objectAt(0))->start(), 5000u);
  EXPECT_EQ(dynamic_cast<XAudioRegion*>(regions->objectAt(1))->start(), 10u);
}

TEST_F(AudioFileFactoryTest, EachFileIsOpenedOnceAndShared) {
  Ref<CfURL> u = sox("shared.wav", "-r 44100 -c 2 -b 16");
  // The second argument asks for an editable file, which is also put on the list. Later requests
  // get this same object, even those made without the flag.
  Ref<XPhysicalAudioFile> first = factory->fileReader(u.get(), true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(dynamic_cast<XEditablePhysicalAudioFile*>(first.get()));
  EXPECT_TRUE(factory->isOnPhysicalFilesList(u.get()));
  // Another URL object for the same file finds the same physical file.
  Ref<CfURL> again = CfURL::fromFilePath(dir.file("shared.wav"));
  EXPECT_EQ(factory->fileReader(again.get()).get(), first.get());
  EXPECT_EQ(factory->fileReader(again.get(), true).get(), first.get());
  EXPECT_EQ(factory->physicalFileByURL(again.get(), true, true).get(), first.get());
  EXPECT_EQ(factory->physicalFilesArray()->count(), 1u);
  // The editable file's own factory method asks the registry too.
  EXPECT_EQ(XEditablePhysicalAudioFile::physicalFileByURL(again.get(), factory.get()).get(), first.get());

  // Adding a file that is already listed is refused and leaves the list at one entry; null is
  // refused too.
  EXPECT_FALSE(factory->addPhysicalFileToList(first));
  EXPECT_FALSE(factory->addPhysicalFileToList(nullptr));
  EXPECT_EQ(factory->physicalFilesArray()->count(), 1u);

  // Unregistered readers are separate objects each time.
  Ref<CfURL> other = sox("other.wav", "-r 22050 -c 1 -b 16");
  Ref<XPhysicalAudioFile> r1 = factory->fileReader(other.get());
  Ref<XPhysicalAudioFile> r2 = factory->fileReader(other.get());
  ASSERT_TRUE(r1 && r2);
  // A plain read request registers nothing, so two requests give two objects for the caller to
  // manage.
  EXPECT_NE(r1.get(), r2.get());
  EXPECT_FALSE(factory->isOnPhysicalFilesList(other.get()));

  EXPECT_TRUE(factory->removePhysicalFileFromListByURL(again.get()));
  // The entry is already gone after the removal by URL, so removing it again, by object or by URL,
  // reports false.
  EXPECT_FALSE(factory->removePhysicalFileFromList(first));
  EXPECT_FALSE(factory->removePhysicalFileFromListByURL(again.get()));
  EXPECT_FALSE(factory->isOnPhysicalFilesList(u.get()));
}

TEST_F(AudioFileFactoryTest, UnregisteredReadersCannotWrite) {
  Ref<CfURL> u = sox("ro.wav", "-r 44100 -c 1 -b 16");
  // Taken before the reader is opened, so that a change made by merely opening the file would show
  // as well.
  const auto before = fs::last_write_time(dir.file("ro.wav"));
  const uintmax_t size = fs::file_size(dir.file("ro.wav"));
  Ref<XPhysicalAudioFile> reader = factory->fileReader(u.get());
  ASSERT_TRUE(reader);
  std::vector<float> samples(64, 0.25f);
  float* channels[] = {samples.data()};
  uint32_t written = 0;
  SystemLogCapture log;
  EXPECT_NE(reader->writeSync(channels, 1, 64, &written), 0);
  EXPECT_EQ(written, 0u);
  // Disposed of before the file is compared, so anything written while closing would be caught
  // too.
  reader->dispose();
  EXPECT_EQ(fs::file_size(dir.file("ro.wav")), size);
  EXPECT_EQ(fs::last_write_time(dir.file("ro.wav")), before);
}

TEST_F(AudioFileFactoryTest, RegisteredFilesAnswerFromTheObjectNotTheDisk) {
  Ref<CfURL> u = sox("edited.wav", "-r 44100 -c 2 -b 16");
  Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(u.get(), 3);
  ASSERT_TRUE(f);
  ASSERT_TRUE(factory->addPhysicalFileToList(f));
  // Changes the object only; the file on disk still says 44100. An answer of 22050 therefore
  // proves that the factory asked the registered object.
  f->setSampleRate(22050);  // unsaved
  f->audioFilePrms()->addGenericMarker(makeRef<XAudioMarker>(7, S("new"), -1, 0));
  EXPECT_FLOAT_EQ(factory->audioFileSampleRate(u.get()), 22050);
  EXPECT_EQ(factory->genericMarkersList(u.get())->count(), 1u);
  int64_t rate = 0;
  ASSERT_TRUE(factory->audioFileInfo(u.get(), nullptr, nullptr, &rate, nullptr, nullptr));
  EXPECT_EQ(rate, 22050);

  // Once the file is gone from disk the registry no longer finds it.
  fs::remove(dir.file("edited.wav"));
  // The object is still open and was never taken off the list, yet the search fails because the
  // file itself no longer exists.
  EXPECT_FALSE(factory->searchForPhysicalFile(u.get()));
  EXPECT_FALSE(factory->searchForPhysicalFile(nullptr));
  f->dispose();
}

// A registered file answers its depth as the unregistered one does (negative
// for floats), and a file replaced in its own depth stays float.
TEST_F(AudioFileFactoryTest, ARegisteredFloatFileKeepsItsNegativeDepthAndIsReplacedAsFloat) {
  Ref<CfURL> target = sox("target.wav", "-r 44100 -c 2 -e float -b 32");
  Ref<CfURL> source = sox("source.wav", "-r 44100 -c 2 -b 16");
  int32_t unregistered = 0, registered = 0;
  // Asked before the file is opened for editing, to have the answer from disk for comparison with
  // the one from the registered object.
  ASSERT_TRUE(factory->audioFileInfo(target.get(), nullptr, &unregistered, nullptr, nullptr, nullptr));
  Ref<XPhysicalAudioFile> open = factory->fileReader(target.get(), true);
  ASSERT_TRUE(open);
  ASSERT_TRUE(factory->isOnPhysicalFilesList(target.get()));
  ASSERT_TRUE(factory->audioFileInfo(target.get(), nullptr, &registered, nullptr, nullptr, nullptr));
  EXPECT_EQ(-32, unregistered);
  EXPECT_EQ(-32, registered);

  Ref<XPhysicalAudioFile> reader = factory->fileReader(source.get());
  ASSERT_TRUE(reader);
  // The source is 16-bit integer and the target 32-bit float. The result has to follow the
  // target's depth, not that of the source.
  ASSERT_TRUE(factory->exportAudioFile(reader.get(), target.get()));
  std::string encoding;
  // The encoding is read by soxi, independent of the code under test.
  ASSERT_EQ(0, brevtest::RunCommand("soxi -V1 -e '" + dir.file("target.wav") + "'", &encoding));
  EXPECT_EQ("Floating Point PCM\n", encoding);
  reader->dispose();
  open->dispose();
}

TEST_F(AudioFileFactoryTest, FileWriterCreatesAFileSoxReads) {
  AudioStreamBasicDescription asbd{};
  // Describes two channels at 48000 Hz with 24 bits; the soxi options further down check these
  // same values in the finished file.
  XFileUtilities::fillASBD(kXAudioFileTypeWAVE, 2, 48000, 24, &asbd);
  Ref<CfURL> u = url("new.wav");
  Ref<XPhysicalAudioFile> w = XAudioFileFactory::fileWriter(u.get(), kXAudioFileTypeWAVE, &asbd);
  ASSERT_TRUE(w);
  std::vector<float> l(1000, 0.5f), r(1000, -0.5f);
  float* channels[] = {l.data(), r.data()};
  uint32_t written = 0;
  ASSERT_EQ(w->writeSync(channels, 2, 1000, &written), 0);
  // Ends the writing with the final length in frames, matching the 1000 frames written above.
  ASSERT_EQ(w->endWriting(1000), 0);
  w->dispose();
  // The leading std::pair fixes the element type, which lets the rows after it be plain braces.
  for (auto [option, expected] : {std::pair{"-r", "48000\n"}, {"-c", "2\n"}, {"-s", "1000\n"}, {"-b", "24\n"}}) {
    std::string out;
    ASSERT_EQ(brevtest::RunCommand(std::string("soxi ") + option + " '" + dir.file("new.wav") + "'", &out), 0) << out;
    EXPECT_EQ(out, expected) << option;
  }

  SystemLogCapture log;
  // Without a stream description there is nothing to create: the result is a null reference and
  // the reason goes to the log as 'nilP'.
  EXPECT_FALSE(XAudioFileFactory::fileWriter(u.get(), kXAudioFileTypeWAVE, nullptr));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].find("[fileWriter] failed - err:'nilP'"), std::string::npos) << log.lines()[0];
}

TEST_F(AudioFileFactoryTest, ID3TagFillsOnlyTheFieldsItHolds) {
  Ref<CfURL> u = sox("tagged.aiff", "-r 44100 -c 2 -b 16");
  Ref<XAudioCDTextRecord> written = makeRef<XAudioCDTextRecord>();
  // Only the performer and the year are set. The title stays empty, and the load below must not
  // replace "Kept" with that empty title.
  written->setCdTextPerformer(S("Artist"));
  written->setId3Year(1999);
  ASSERT_TRUE(XAudioFileID3Tags::write(dir.file("tagged.aiff"), written.get()));

  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  record->setCdTextTitle(S("Kept"));
  ASSERT_TRUE(XAudioFileFactory::loadID3Tag(u.get(), record.get()));
  EXPECT_EQ(record->cdTextTitle()->toUTF8(), "Kept");
  EXPECT_EQ(record->cdTextPerformer()->toUTF8(), "Artist");
  EXPECT_EQ(record->id3Year(), 1999);
  // A missing file is reported as false, so a caller can tell it from a tag that was loaded.
  EXPECT_FALSE(XAudioFileFactory::loadID3Tag(url("missing.aiff").get(), record.get()));
}

TEST_F(AudioFileFactoryTest, TheProjectOwnsItsFactoryWeakly) {
  Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
  // Holds a reference of its own, so the factory outlives the project further down.
  Ref<XAudioFileFactory> f = project->audioFileFactory();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->audioProject().lock().get(), project.get());
  EXPECT_GT(f->fileExtNamesForImport()->count(), 0u);
  // Drops the last reference to the project. If the factory held a strong one back, the two would
  // keep each other alive and expired() would stay false.
  project = nullptr;
  EXPECT_TRUE(f->audioProject().expired());
}

TEST_F(AudioFileFactoryTest, FoldersComeFromTheMasterFactory) {
  // Compares paths, not URL objects, since the two calls may return different objects for one
  // folder.
  EXPECT_EQ(XAudioFileFactory::tempFolderURL()->path(), XAudioFileMasterFactory::tempFolderURL()->path());
  EXPECT_EQ(XAudioFileFactory::projectDefaultFolder()->path(), XAudioFileMasterFactory::projectDefaultFolder()->path());
  Ref<CfURL> shared = XAudioFileFactory::userSharedSuppFolderURL();
  ASSERT_TRUE(shared);
  EXPECT_TRUE(fs::is_directory(shared->path()));
  EXPECT_EQ(shared->lastPathComponent(), "Support Files");
}

}  // namespace

// The tag an export leaves in its file, read back by ffprobe: every type the
// driver writes that has a tag TagLib keeps, the same six fields of the
// source's CD-Text record; the tag writer itself on the Ogg, Opus and ALAC
// files ffmpeg makes; and an MP3 source's cover in its MP3 export, compared
// with the source's by a small reader of ID3v2 frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "export/XAudioFileExportPrms.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/UserDefaults.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// The tags ffprobe finds, keys in lower case: the format's, and an Ogg
// stream's (where a Vorbis comment belongs to its stream).
std::map<std::string, std::string> exportedTags(const std::string& path) {
  const std::string out =
      brevtest::outputOf("ffprobe -v error -show_entries format_tags:stream_tags -of default=nw=1 '" + path + "'");
  std::map<std::string, std::string> tags;
  const std::regex line("TAG:([^=\\n]+)=([^\\n]*)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    std::string key = (*it)[1];
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    tags.emplace(key, (*it)[2]);
  }
  return tags;
}

// A reader of ID3v2.3 and 2.4 frames written apart from our code: prints the
// MD5 of each APIC frame's picture bytes with its MIME type.
constexpr const char kPythonID3Pictures[] = R"(
import hashlib, struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:3] == b'ID3', 'no ID3v2 tag'
major = data[3]
synch = lambda b: b[0] << 21 | b[1] << 14 | b[2] << 7 | b[3]
end = 10 + synch(data[6:10])
at = 10
while at + 10 <= end and data[at] != 0:
    fid = data[at:at + 4]
    size = synch(data[at + 4:at + 8]) if major == 4 else struct.unpack('>I', data[at + 4:at + 8])[0]
    body = data[at + 10:at + 10 + size]
    if fid == b'APIC':
        enc, rest = body[0], body[1:]
        mime, rest = rest.split(b'\0', 1)
        rest = rest[1:]
        term = b'\0\0' if enc in (1, 2) else b'\0'
        i = 0
        while rest[i:i + len(term)] != term:
            i += len(term)
        print(mime.decode(), hashlib.md5(rest[i + len(term):]).hexdigest())
    at += 10 + size
)";

class ExportTagsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings as the program registers them at start-up.
    Ref<CfDictionary> registered = CfDictionary::make(true);
    XFrameworkManager::registerDefaultSettings(*registered);
    UserDefaults::standard().registerDefaults(*registered);
    settings_ = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(settings_);
    ASSERT_TRUE(settings_->ID3TagsON());
    ASSERT_EQ(0, brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + dir_.file("src.wav") +
                                      "' synth 1 sine 300 sine 500 vol 0.5 2>/dev/null"));
    source_ = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(dir_.file("src.wav")).get(), 1);
    ASSERT_TRUE(source_ && source_->audioFilePrms());
    record_ = makeRef<XAudioCDTextRecord>();
    record_->setCdTextTitle(CfString::fromUTF8("River Theme"));
    record_->setCdTextPerformer(CfString::fromUTF8("Studio Band"));
    record_->setId3Album(CfString::fromUTF8("Night Drives"));
    record_->setCdTextMessage(CfString::fromUTF8("Take two"));
    record_->setId3Genre(CfString::fromUTF8("Ambient"));
    record_->setId3Year(2024);
    source_->audioFilePrms()->setAudioCDTextRecord(record_);
  }
  void TearDown() override {
    if (source_) source_->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<CfURL> url(const std::string& name) const { return CfURL::fromFilePath(dir_.file(name)); }
  std::string picturesOf(const std::string& path) const {
    const std::string script = dir_.file("pictures.py");
    std::ofstream(script) << kPythonID3Pictures;
    return brevtest::outputOf("/usr/bin/python3 '" + script + "' '" + path + "'");
  }

  static void expectRecordsTags(const std::string& path) {
    const std::map<std::string, std::string> tags = exportedTags(path);
    std::string all;
    for (const auto& [key, value] : tags) all += key + "=" + value + "\n";
    SCOPED_TRACE(all);
    auto tag = [&tags](const char* key) {
      const auto it = tags.find(key);
      return it == tags.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(tag("title"), "River Theme");
    EXPECT_EQ(tag("artist"), "Studio Band");
    EXPECT_EQ(tag("album"), "Night Drives");
    EXPECT_EQ(tag("comment"), "Take two");
    EXPECT_EQ(tag("genre"), "Ambient");
    EXPECT_EQ(tag("date").substr(0, 4), "2024");
  }

  brevtest::TempDir dir_;
  Ref<XFrameworkManager> settings_;
  Ref<XExtAFPhysicalFile> source_;
  Ref<XAudioCDTextRecord> record_;
};

}  // namespace

TEST_F(ExportTagsTest, EveryTaggedTypeTheDriverWritesCarriesTheRecord) {
  constexpr uint32_t kPCM = 0;
  struct Case {
    uint32_t type;
    uint32_t format;  // the data format, or kPCM for the type's PCM
    const char* file;
  };
  const uint32_t aac = uint32_t(FourCharCode("aac "));
  const Case cases[] = {
      {uint32_t(FourCharCode("WAVE")), kPCM, "t.wav"},
      {uint32_t(FourCharCode("AIFF")), kPCM, "t.aif"},
      {uint32_t(FourCharCode("AIFC")), kPCM, "t.aifc"},
      {uint32_t(FourCharCode("MPG3")), kPCM, "t.mp3"},
      {uint32_t(FourCharCode("flac")), uint32_t(FourCharCode("flac")), "t.flac"},
      {uint32_t(FourCharCode("m4af")), aac, "t.m4a"},
      {uint32_t(FourCharCode("m4bf")), aac, "t.m4b"},
      {uint32_t(FourCharCode("mp4f")), aac, "t.mp4"},
      {uint32_t(FourCharCode("iTn+")), kPCM, "plus.m4a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const uint32_t type = c.type;
    AudioStreamBasicDescription d{};
    XFileUtilities::fillASBD(type, 2, 44100, 16, &d);
    if (c.format != kPCM) d.mFormatID = c.format;
    Ref<XError> error;
    ASSERT_TRUE(
        XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url(c.file).get(), type, &d, nullptr, &error))
        << (error ? error->localizedDescription() : std::string());
    expectRecordsTags(dir_.file(c.file));
  }

  // An export that leaves the extended parameters out writes no tag of its own.
  Ref<XAudioFileExportPrms> bare = makeRef<XAudioFileExportPrms>();
  bare->setSaveExtendedAudioFilePrms(false);
  AudioStreamBasicDescription flac{};
  flac.mFormatID = uint32_t(FourCharCode("flac"));
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("bare.flac").get(),
                                                 uint32_t(FourCharCode("flac")), &flac, bare.get(), nullptr));
  EXPECT_EQ(exportedTags(dir_.file("bare.flac")).count("title"), 0u);
}

// The types this build does not encode but reads, as ffmpeg writes them: the
// tag writer gives them the record all the same.
TEST_F(ExportTagsTest, TheTagWriterTagsOggOpusAndALACFiles) {
  const struct {
    const char* file;
    const char* codec;
  } cases[] = {{"v.ogg", "libvorbis"}, {"o.opus", "libopus"}, {"a.m4a", "alac"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -i '" + dir_.file("src.wav") + "' -c:a " + c.codec + " '" +
                                      dir_.file(c.file) + "'"));
    ASSERT_TRUE(XAudioFileFactory::saveID3Tag(url(c.file).get(), record_.get()));
    expectRecordsTags(dir_.file(c.file));
  }
  // With the tags setting off nothing is written.
  settings_->setID3TagsON(false);
  ASSERT_EQ(
      0, brevtest::RunCommand("ffmpeg -v error -y -i '" + dir_.file("src.wav") + "' '" + dir_.file("off.flac") + "'"));
  EXPECT_TRUE(XAudioFileFactory::saveID3Tag(url("off.flac").get(), record_.get()));
  EXPECT_EQ(exportedTags(dir_.file("off.flac")).count("title"), 0u);
}

TEST_F(ExportTagsTest, AnMP3SourcesCoverSurvivesItsMP3Export) {
  const std::string cover = dir_.file("cover.png"), mp3 = dir_.file("covered.mp3");
  ASSERT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x64 -frames:v 1 '" + cover + "'"));
  ASSERT_EQ(0, brevtest::RunCommand("ffmpeg -v error -y -i '" + dir_.file("src.wav") + "' -i '" + cover +
                                    "' -map 0:a -map 1:v -c:a libmp3lame -c:v copy -id3v2_version 3 "
                                    "-metadata title='Old Title' -metadata:s:v comment='Cover (front)' '" +
                                    mp3 + "'"));
  const std::string pictures = picturesOf(mp3);
  ASSERT_NE(pictures.find("image/png "), std::string::npos) << pictures;

  Ref<XExtAFPhysicalFile> source = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(mp3).get(), 1);
  ASSERT_TRUE(source && source->audioFilePrms());
  Ref<XAudioCDTextRecord> record = source->audioFilePrms()->audioCDTextRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cdTextTitle() ? record->cdTextTitle()->toUTF8() : std::string(), "Old Title");
  record->setCdTextTitle(CfString::fromUTF8("New Title"));
  Ref<XError> error;
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source.get(), nullptr, url("again.mp3").get(),
                                                 uint32_t(FourCharCode("MPG3")), nullptr, nullptr, &error));
  source->dispose();

  const std::string again = dir_.file("again.mp3");
  EXPECT_EQ(picturesOf(again), pictures);
  EXPECT_EQ(exportedTags(again)["title"], "New Title");
  EXPECT_EQ(brevtest::outputOf("ffprobe -v error -show_entries stream=codec_name:stream_disposition=attached_pic "
                               "-of csv=p=0 '" +
                               again + "'"),
            "mp3,0\npng,1\n");
  // A copy of the MP3 (a project's) exported with the MP3 as the file its
  // tag came from: the same pictures.
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  prms->setTagSourceURL(CfURL::fromFilePath(mp3));
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(source_.get(), nullptr, url("copy.mp3").get(),
                                                 uint32_t(FourCharCode("MPG3")), nullptr, prms.get(), &error));
  EXPECT_EQ(picturesOf(dir_.file("copy.mp3")), pictures);
  EXPECT_EQ(exportedTags(dir_.file("copy.mp3"))["title"], "River Theme");

  // The audio is still read whole by a decoder of its own.
  ASSERT_EQ(0, brevtest::RunCommand("mpg123 -q -w '" + dir_.file("dec.wav") + "' '" + again + "'"));
  EXPECT_EQ(brevtest::soxInfo("-s", dir_.file("dec.wav")), 44100);
}

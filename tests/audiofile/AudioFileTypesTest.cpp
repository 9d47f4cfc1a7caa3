/*
 * Checks what XAudioFileFactory answers about audio files: which files it accepts, which
 * extensions the panels offer, and which type codes it can read, write and name. The file tests
 * run on files made in a temporary folder, most of them real audio from sox and lame, while the
 * list and name tests need no files and compare against libsndfile or fixed tables. Type codes are
 * written as four-character strings and packed into integers before they reach the factory. The
 * CfArray results are copied into standard vectors first, so that order, duplicates and membership
 * can be checked with plain comparisons.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "support/TempDir.h"

namespace {

// Packs four characters into one code, the first in the highest byte: "WAVE" gives 0x57415645.
// Going through uint8_t keeps a character above 0x7F from sign-extending into the other bytes. The
// string must hold at least four characters, as nothing checks its length.
uint32_t T(const char* code) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
         uint32_t(uint8_t(code[3]));
}

// A null list gives an empty vector. An element of another type becomes a marker instead of being
// dropped, so the positions stay true and a comparison with the expected list fails visibly.
std::vector<std::string> strings(const CfArray* list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (size_t i = 0; i < list->count(); ++i) {
    const auto* s = dynamic_cast<const CfString*>(list->objectAt(i));
    out.push_back(s ? s->toUTF8() : std::string("<not a string>"));
  }
  return out;
}

// The list must not be null here. An element that is not a number becomes 0, which is no valid
// code in these tests, so it shows up in a comparison.
std::vector<uint32_t> codes(const CfArray* list) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < list->count(); ++i) {
    const auto* n = dynamic_cast<const CfNumber*>(list->objectAt(i));
    out.push_back(n ? uint32_t(n->int64Value()) : 0u);
  }
  return out;
}

template <class V, class E>
bool has(const V& v, const E& e) {
  return std::find(v.begin(), v.end(), e) != v.end();
}

// Position of the first match, or -1 when there is none; with duplicates, order checks therefore
// compare first occurrences.
template <class V, class E>
ptrdiff_t indexIn(const V& v, const E& e) {
  auto it = std::find(v.begin(), v.end(), e);
  return it == v.end() ? -1 : it - v.begin();
}

// libsndfile's own word on a major format, asked without our layer.
bool sndfileReads(int major) {
  int count = 0;
  // The format queries concern the library and not an open file, hence the null handle.
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO fi{};
    // The format field works both ways: it goes in as the index to ask about and comes back as the
    // format code. It must be set anew on each turn, and the mask then leaves only the container
    // part to compare.
    fi.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &fi, sizeof(fi)) == 0 && (fi.format & SF_FORMAT_TYPEMASK) == major)
      return true;
  }
  return false;
}

bool sndfileWrites(int major, int subtype) {
  SF_INFO info{};
  // The check judges the whole description, so a rate and a channel count are filled in; with zero
  // channels it would refuse any format.
  info.samplerate = 44100;
  info.channels = 1;
  info.format = major | subtype;
  return sf_format_check(&info) != 0;
}

class AudioFileTypesTest : public ::testing::Test {
protected:
  // Writes a tenth of a second of a 440 Hz tone. The extension in the name picks the container,
  // and args stand before the output path, so sox takes them as options of the output file, as
  // with "-e u-law". A failure is recorded but does not end the test, and the URL is returned
  // either way.
  Ref<CfURL> sox(const std::string& name, const std::string& args = "") {
    const std::string path = dir.file(name);
    std::string out;
    EXPECT_EQ(brevtest::RunCommand("sox -n " + args + " '" + path + "' synth 0.1 sine 440 vol 0.5 2>&1", &out), 0)
        << name << ": " << out;
    return CfURL::fromFilePath(path);
  }

  // Each test gets its own fixture object and so its own folder, which is why several tests can
  // use the same file names.
  brevtest::TempDir dir;
};

TEST_F(AudioFileTypesTest, UrlTestsAndPanelFilterOnRealFiles) {
  sox("a.wav");
  sox("a.aiff");
  sox("b.aif");
  sox("a.aifc");
  sox("a.caf");
  sox("a.au", "-e u-law");
  sox("a.flac");
  sox("a.sd2", "-b 16");
  std::string out;
  // lame encodes the WAV written above, so a.wav has to exist before this step.
  ASSERT_EQ(brevtest::RunCommand("lame --quiet '" + dir.file("a.wav") + "' '" + dir.file("a.mp3") + "' 2>&1", &out), 0)
      << out;
  { std::ofstream(dir.file("notes.txt")) << "not audio\n"; }
  // A folder is not an audio file, yet the panel filter must let it through so that it can be
  // entered.
  std::filesystem::create_directory(dir.path() / "folder");

  struct Row {
    const char* name;
    bool acceptable, aiff, wave, mp3, sdii, panel;
  };
  const Row rows[] = {
      {"a.wav", true, false, true, false, false, true},
      {"a.aiff", true, true, false, false, false, true},
      {"b.aif", true, true, false, false, false, true},
      {"a.aifc", true, true, false, false, false, true},  // AIFC alone counts as AIFF
      {"a.caf", true, false, false, false, false, true},
      {"a.au", true, false, false, false, false, true},
      {"a.flac", true, false, false, false, false, true},
      {"a.sd2", true, false, false, false, true, true},
      {"a.mp3", true, false, false, true, false, true},
      {"notes.txt", false, false, false, false, false, false},
      {"folder", false, false, false, false, false, true},
      {"missing.wav", false, false, false, false, false, false},
  };
  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = dir.file(r.name);
    // The second argument marks the URL as a folder. For missing.wav it is false, and that row
    // shows that a good extension alone is not enough when no file is there.
    Ref<CfURL> url = CfURL::fromFilePath(path, std::filesystem::is_directory(path));
    EXPECT_EQ(XAudioFileFactory::isAcceptableAudioFile(url.get()), r.acceptable);
    EXPECT_EQ(XAudioFileFactory::isAIFFAudioFile(url.get()), r.aiff);
    EXPECT_EQ(XAudioFileFactory::isWAVEAudioFile(url.get()), r.wave);
    EXPECT_EQ(XAudioFileFactory::isMP3AudioFile(url.get()), r.mp3);
    EXPECT_EQ(XAudioFileFactory::isSDIIAudioFile(url.get()), r.sdii);
    EXPECT_EQ(factory->panel(nullptr, url.get()), r.panel);
  }
  EXPECT_FALSE(XAudioFileFactory::isAcceptableAudioFile(nullptr));
  EXPECT_FALSE(XAudioFileFactory::isSDIIAudioFile(nullptr));
  EXPECT_FALSE(factory->panel(nullptr, nullptr));
}

TEST_F(AudioFileTypesTest, DropTargetsAndImportAcceptWhatTheFileLayerReads) {
  // A dragged file is taken when its type identifier is listed; an imported
  // one when its extension is.
  Ref<CfArray> utiList = XAudioFileFactory::audioFileUTIsArray();
  ASSERT_TRUE(utiList);
  const std::vector<std::string> utis = strings(utiList.get());
  const std::vector<std::string> extensions = strings(XAudioFileFactory::AFReadableTypes().get());
  for (const char* name : {"a.wav", "a.aiff", "a.aifc", "a.caf", "a.au", "a.flac"}) {
    SCOPED_TRACE(name);
    Ref<CfURL> url = sox(name);
    const std::string uti = XFileUtilities::fileUTI(url.get());
    EXPECT_TRUE(has(utis, uti)) << uti;
    // extension() keeps the dot, so substr(1) turns ".wav" into "wav", the form the lists use.
    EXPECT_TRUE(has(extensions, std::filesystem::path(name).extension().string().substr(1)));
  }
  EXPECT_FALSE(has(extensions, std::string("txt")));
  for (const std::string& e : extensions) EXPECT_EQ(e.find('.'), std::string::npos) << e;

  Ref<XAudioFileFactory> factory = makeRef<XAudioFileFactory>();
  // Compares the whole lists, so the import list must match in order and duplicates too.
  EXPECT_EQ(strings(factory->fileExtNamesForImport().get()), extensions);
}

TEST_F(AudioFileTypesTest, ThePanelsOfferEveryTypeFileOpenReadsAndNothingItRefuses) {
  const std::vector<std::string> offered = XAudioFileFactory::openPanelExtensions();
  // What people bring, each in the one list the panels and drops share.
  for (const char* ext :
       {"wav", "wave", "aif", "aiff", "aifc", "caf", "rf64", "flac", "mp3", "ogg", "oga", "opus", "m4a", "aac", "adts"})
    EXPECT_TRUE(has(offered, std::string(ext))) << ext;
  // A file of every offered extension is taken as audio, as File > Open takes it.
  for (const std::string& ext : offered) {
    SCOPED_TRACE(ext);
    const std::string path = dir.file("a." + ext);
    // The content is a single letter, so acceptance here can only come from the name. The
    // temporary stream closes at the end of the statement, which puts the file on disk before it
    // is asked about.
    std::ofstream(path) << "x";
    EXPECT_TRUE(XAudioFileFactory::isAcceptableAudioFile(CfURL::fromFilePath(path).get()));
  }
  // A name the file layer lists but that is not audio by its name (MPEG video) is not offered.
  EXPECT_FALSE(has(offered, std::string("mpeg")));
  EXPECT_FALSE(has(offered, std::string("txt")));
  std::string patterns;
  // Builds the expected text in the order offered: "wav" then "aif" would give "*.wav *.aif", with
  // no space in front of the first.
  for (const std::string& ext : offered) patterns += (patterns.empty() ? "*." : " *.") + ext;
  EXPECT_EQ(XAudioFileFactory::openPanelNamePatterns(), patterns);
  EXPECT_EQ(XAudioFileFactory::audioFilesNameFilter(), "Audio files (" + patterns + ")");
}

TEST(AudioFileTypeLists, HoldWhatLibsndfileHandlesInAStableOrder) {
  Ref<CfArray> readable = XAudioFileFactory::readableAudioFileTypesArray();
  Ref<CfArray> writable = XAudioFileFactory::writableAudioFileTypesArray();
  // Cached: the same object on every call.
  EXPECT_EQ(readable.get(), XAudioFileFactory::readableAudioFileTypesArray().get());
  EXPECT_EQ(writable.get(), XAudioFileFactory::writableAudioFileTypesArray().get());

  const std::vector<uint32_t> r = codes(readable.get());
  const std::vector<uint32_t> w = codes(writable.get());
  struct Row {
    const char* code;
    int major;
  };
  // AIFF and AIFC share one libsndfile major format but are two codes in the factory's lists.
  const Row rows[] = {{"AIFF", SF_FORMAT_AIFF}, {"AIFC", SF_FORMAT_AIFF}, {"WAVE", SF_FORMAT_WAV},
                      {"caff", SF_FORMAT_CAF},  {"NeXT", SF_FORMAT_AU},   {"flac", SF_FORMAT_FLAC}};
  // Starts at -1, the value for an absent code, so the strict comparison below also fails when the
  // first code is missing.
  ptrdiff_t lastR = -1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // Asserted first: if libsndfile lacks the format, the test stops here and does not blame the
    // factory's lists.
    ASSERT_TRUE(sndfileReads(row.major));
    ASSERT_TRUE(sndfileWrites(row.major, SF_FORMAT_PCM_16));
    EXPECT_TRUE(XAudioFileFactory::isAudioFileTypeReadable(T(row.code)));
    EXPECT_TRUE(XAudioFileFactory::isAudioFileTypeWritable(T(row.code)));
    // The file layer's order, not a sorted one (the writable order is
    // fixed, below).
    EXPECT_GT(indexIn(r, T(row.code)), lastR);
    lastR = indexIn(r, T(row.code));
  }
  for (uint32_t code : r) EXPECT_EQ(std::count(r.begin(), r.end(), code), 1) << code;
  // AC-3, which the encoders write, is not read back here; every other
  // writable type is readable (the MPEG-4 and ADTS types through the module).
  const std::vector<uint32_t> encoded = {T("ac-3")};
  for (uint32_t code : w) {
    EXPECT_EQ(std::count(w.begin(), w.end(), code), 1) << code;
    // Unequal booleans mean exactly one is true: "WAVE" is readable and not in encoded, "ac-3" the
    // reverse. A code that is in both or in neither fails.
    EXPECT_NE(has(r, code), has(encoded, code)) << code;
  }
  EXPECT_EQ(XAudioFileFactory::canExportAsFLAC(), XAudioFileFactory::isAudioFileTypeWritable(T("flac")));
  EXPECT_TRUE(XAudioFileFactory::canExportAsFLAC());

  // Our own export type and an unknown code are in neither list.
  for (const char* code : {"iTn+", "zzzz"}) {
    EXPECT_FALSE(XAudioFileFactory::isAudioFileTypeReadable(T(code))) << code;
    EXPECT_FALSE(XAudioFileFactory::isAudioFileTypeWritable(T(code))) << code;
  }
  EXPECT_FALSE(XAudioFileFactory::isAudioFileTypeReadable(0));
  // The queries above must leave the cached list as it was.
  EXPECT_EQ(codes(XAudioFileFactory::readableAudioFileTypesArray().get()), r);
}

TEST(AudioFileTypeLists, WritableTypesComeInTheirFixedOrderWithoutTheAMRTypes) {
  std::vector<uint32_t> expected;
  for (const char* code :
       {"AIFF", "AIFC", "WAVE", "caff", "MPG3", "m4af", "m4bf", "mp4f", "adts", "flac", "NeXT", "Sd2f", "ac-3", "RF64"})
    expected.push_back(T(code));
  // Compares the full list, so adding, dropping or moving a writable type means changing the
  // expected codes too.
  EXPECT_EQ(codes(XAudioFileFactory::writableAudioFileTypesArray().get()), expected);
  for (const char* code : {"3gp2", "3gpp", "amrf", "MPG1", "MPG2"})
    EXPECT_FALSE(XAudioFileFactory::isAudioFileTypeWritable(T(code))) << code;
  // Their extensions are in the writable extensions; AC-3's alone is not
  // in the readable.
  const std::vector<std::string> writable = strings(XAudioFileFactory::AFWritableTypes().get());
  const std::vector<std::string> readable = strings(XAudioFileFactory::AFReadableTypes().get());
  for (const char* e : {"m4a", "m4b", "mp4", "aac", "ac3"}) {
    EXPECT_TRUE(has(writable, std::string(e))) << e;
    // The right side is false for "ac3" alone, so this expects the other four to be readable and
    // "ac3" not to be.
    EXPECT_EQ(has(readable, std::string(e)), std::string(e) != "ac3") << e;
  }
  // These follow the type order above: MPG3 comes before m4af, and adts before flac.
  EXPECT_LT(indexIn(writable, std::string("mp3")), indexIn(writable, std::string("m4a")));
  EXPECT_LT(indexIn(writable, std::string("aac")), indexIn(writable, std::string("flac")));
}

TEST(AudioFileTypeNames, NamesAndExtensionsOfEveryCode) {
  struct Row {
    const char* code;
    const char* name;  // null: any real name
    std::vector<std::string> extensions;
  };
  const Row rows[] = {
      {"AIFF", nullptr, {"aif"}},         {"AIFC", nullptr, {"aif"}},
      {"NeXT", nullptr, {"au"}},          {"iTn+", "iTunes Plus AAC", {"m4a"}},
      {"WAVE", nullptr, {"wav", "wave"}}, {"caff", nullptr, {"caf"}},
      {"flac", nullptr, {"flac"}},        {"Sd2f", nullptr, {"sd2"}},
      {"m4af", nullptr, {"m4a"}},         {"m4bf", nullptr, {"m4b"}},
      {"mp4f", nullptr, {"mp4"}},         {"adts", nullptr, {"aac", "adts"}},
      {"ac-3", nullptr, {"ac3"}},         {"zzzz", "-", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const std::string name = XAudioFileFactory::audioFileTypeToFileFormat(T(r.code));
    // Without a fixed name the test only asks for some text other than "-", the answer for an
    // unknown code.
    if (r.name) {
      EXPECT_EQ(name, r.name);
    } else {
      EXPECT_FALSE(name.empty());
      EXPECT_NE(name, "-");
    }
    // The order counts as well, since the first extension is the one returned on its own: "WAVE"
    // lists "wav", "wave" and gives "wav". An unknown code gives an empty list and an empty
    // string.
    EXPECT_EQ(strings(XAudioFileFactory::audioFileExtensionsForType(T(r.code)).get()), r.extensions);
    EXPECT_EQ(XAudioFileFactory::firstAudioFileExtensionsForType(T(r.code)),
              r.extensions.empty() ? std::string() : r.extensions.front());
  }
  EXPECT_EQ(XAudioFileFactory::audioFileTypeToFileFormat(0), "-");

  // Every readable type has a name and an extension to save under.
  for (uint32_t code : codes(XAudioFileFactory::readableAudioFileTypesArray().get())) {
    EXPECT_NE(XAudioFileFactory::audioFileTypeToFileFormat(code), "-") << code;
    EXPECT_FALSE(XAudioFileFactory::firstAudioFileExtensionsForType(code).empty()) << code;
  }
}

TEST(AudioFileTypeNames, WritableExtensionsComeTypeByTypeFromTheFileLayer) {
  const std::vector<std::string> all = strings(XAudioFileFactory::AFWritableTypes().get());
  // The file layer's own lists, not the fixed "aif": AIFF and AIFC both name
  // "aiff", and both contribute it.
  EXPECT_GE(std::count(all.begin(), all.end(), std::string("aiff")), 2);
  EXPECT_TRUE(has(all, std::string("aifc")));
  EXPECT_TRUE(has(all, std::string("snd")));
  for (const char* e : {"wav", "caf", "au", "flac"}) EXPECT_TRUE(has(all, std::string(e))) << e;
  // "aif" and its like may occur more than once, so these compare where each extension first
  // appears.
  EXPECT_LT(indexIn(all, std::string("aif")), indexIn(all, std::string("wav")));
  EXPECT_LT(indexIn(all, std::string("wav")), indexIn(all, std::string("flac")));
}

}  // namespace

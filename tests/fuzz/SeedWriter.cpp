// Writes the fuzz seeds with our own writers: metadata chunk payloads,
// application chunks, property lists, archives, a settings file, raw sample
// blocks, and small containers (made by sox, see make-seeds.sh) with every
// metadata chunk added. Usage: brev_fuzz_seed_writer <sox-folder> <corpus-folder>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audiofile/RawSampleCoders.h"
#include "audiofile/XAIFFMetadataChunks.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileAppChunk.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFileInfoChunks.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XCAFMetadataChunks.h"
#include "audiofile/XChunkBytes.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "batch/XBatchProcessor.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/LegacyAppChunkBuilder.h"
#include "support/LayerLinks.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds sample values with the program's own writers, turns them into bytes and stores each
// result as a file in a folder named after the harness that reads it. main fills gSox and gCorpus,
// installs the layer links and redirects the settings folder, then runs the seed functions in
// turn. They take their audio from gSox, keep working copies there too, and hand finished bytes to
// put. Both folders must be set before they run, and a failure they detect ends the program with
// status 1.
fs::path gCorpus;
fs::path gSox;

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

// A file that cannot be opened gives an empty vector, not an error, because the iterator on a
// failed stream equals the end iterator at once. Where a file is optional, callers test that it
// exists first.
Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The harness is the folder and the name is the file, so one name can serve several harnesses,
// while a name repeated inside one harness replaces the earlier seed.
void put(const std::string& harness, const std::string& name, const Bytes& bytes) {
  fs::create_directories(gCorpus / harness);
  std::ofstream out(gCorpus / harness / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s/%s\n", harness.c_str(), name.c_str());
    std::exit(1);
  }
}

void fail(const std::string& what) {
  std::fprintf(stderr, "seed writer: %s\n", what.c_str());
  std::exit(1);
}

// Builds a new tree on each call, so callers share no containers. The root holds a single key; the
// regions, markers and CD-Text record sit one level below it.
Ref<CfDictionary> appRoot() {
  Ref<CfDictionary> inner = CfDictionary::make(true);
  inner->setObject(XAudioFileAppChunk::kTestKey, S("Test"));
  Ref<CfArray> regions = CfArray::make(true);
  regions->appendObject(XAudioRegion::initStartEnd(-1, 10, 40, S("chorus")));
  inner->setObject(XAudioFileAppChunk::kRegionsKey, regions);
  Ref<CfArray> markers = CfArray::make(true);
  markers->appendObject(makeRef<XAudioMarker>(5, S("cue"), -1, 2));
  markers->appendObject(makeRef<XAudioMarker>(25, S("\xc3\xa9t\xc3\xa9"), -1, 2));
  inner->setObject(XAudioFileAppChunk::kMarkersKey, markers);
  Ref<XAudioCDTextRecord> cd = makeRef<XAudioCDTextRecord>();
  cd->setCdTextTitle(S("Song"));
  cd->setCdTextPerformer(S("Band"));
  inner->setObject(XAudioFileAppChunk::kCDTextKey, cd);
  Ref<CfDictionary> root = CfDictionary::make(true);
  root->setObject(XAudioFileAppChunk::kRootKey, inner);
  return root;
}

// The seven keys are the ones the user-defaults harness asks for, apart from K, which
// propertyLists adds itself. A key renamed here would leave that harness asking for an absent
// entry.
Ref<CfDictionary> plainValues() {
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("Volume", CfNumber::fromInt64(9));
  d->setObject("Name", S("Brevane \xe2\x99\xab"));
  d->setObject("Flag", CfBoolean::from(true));
  d->setObject("Rate", CfNumber::fromDouble(44100.5));
  Ref<CfArray> list = CfArray::make(true);
  list->appendObject(CfNumber::fromInt64(-3));
  list->appendObject(S("two"));
  list->appendObject(CfNumber::fromDouble(0.25, CfNumberType::Float32));
  d->setObject("List", list);
  Ref<CfDictionary> table = CfDictionary::make(true);
  table->setObject("when", CfDate::fromAbsoluteTime(123456.5));
  // The cast comes before the shift, since shifting a 32-bit int by 40 is undefined. The result,
  // 1099511627776, does not fit in 32 bits.
  table->setObject("big", CfNumber::fromInt64(int64_t(1) << 40));
  d->setObject("Table", table);
  const uint8_t blob[] = {0, 1, 2, 0xfe, 0xff};
  d->setObject("Blob", CfData::make(blob, sizeof blob));
  return d;
}

void metadataChunks() {
  // WAVE.
  put("wave_chunks", "cue.bin", XWAVEMetadataChunks::cueChunk({{1, 5}, {2, 25}, {3, 60}}));
  // The four letters of the list type come first; the store calls then add their entries to the
  // same vector. The IDs 1, 2 and 3 are those of the three cue points written above.
  Bytes adtl = {'a', 'd', 't', 'l'};
  XWAVEMetadataChunks::storeMarkerLabel(adtl, 1, S("intro").get());
  XWAVEMetadataChunks::storeMarkerLabel(adtl, 2, S("caf\xc3\xa9").get());
  XWAVEMetadataChunks::storeLabeledText(adtl, 3, 20, S("verse").get());
  put("wave_chunks", "adtl.bin", adtl);
  put("wave_chunks", "smpl.bin", XWAVEMetadataChunks::smplChunk(8000.0f, 60, true, 0, 10, 70));
  Ref<XAudioMIDIPrms> midi = makeRef<XAudioMIDIPrms>();
  put("wave_chunks", "inst.bin", XWAVEMetadataChunks::instChunk(*midi));

  // AIFF.
  XAIFFMarker m1, m2;
  m1.markerID = 1;
  m1.position = 10;
  m1.name = S("begin");
  m2.markerID = 2;
  m2.position = 70;
  m2.name = S("end");
  const Bytes mark = XAIFFMetadataChunks::markChunk({m1, m2});
  put("aiff_chunks", "mark.bin", mark);
  const Bytes aiffInst = XAIFFMetadataChunks::instChunk(*midi, 0.5f, 1);
  put("aiff_chunks", "inst.bin", aiffInst);

  // CAF.
  XCAFInstrument ci;
  ci.baseNote = 60;
  ci.highNote = 127;
  ci.highVelocity = 127;
  // Must equal the regionID set below, since the instrument refers to its sustain region only by
  // this number.
  ci.sustainRegionID = 6789;
  put("caf_chunks", "inst.bin", XCAFMetadataChunks::instChunk(ci));
  XAudioFileMarkerEntry a, b;
  a.framePosition = 10;
  a.markerID = 1;
  a.type = kAudioFileMarkerTypeSustainLoopStart;
  b.framePosition = 70;
  b.markerID = 2;
  b.type = kAudioFileMarkerTypeSustainLoopEnd;
  put("caf_chunks", "mark.bin", XCAFMetadataChunks::markChunk({a, b}));
  XAudioFileRegionEntry r;
  r.regionID = 6789;
  r.flags = kAudioFileRegionFlagLoopEnable | kAudioFileRegionFlagPlayForward;
  r.markers = {a, b};
  put("caf_chunks", "regn.bin", XCAFMetadataChunks::regnChunk({r}));
  // CAF markers have no text of their own; the strings chunk supplies it by ID, so 1 and 2 here
  // repeat the marker IDs of a and b.
  put("caf_chunks", "strg.bin", XCAFMetadataChunks::strgChunk({{1, S("begin")}, {2, S("\xc3\xa9nd")}}));

  // Information dictionaries.
  Ref<CfDictionary> info = CfDictionary::make(true);
  info->setObject("title", S("Song"));
  info->setObject("artist", S("Band"));
  info->setObject("year", S("2024"));
  info->setObject("comments", S("made for the fuzzer"));
  info->setObject("ISRC", S("USABC2400001"));
  put("caf_chunks", "info.bin", XAudioFileInfoChunks::cafInfo(info.get()));
  put("info_chunks", "info-list.bin", XAudioFileInfoChunks::infoList(info.get()));
  put("info_chunks", "aiff-text.bin", XAudioFileInfoChunks::aiffText(S("Song name").get()));
}

void applicationChunks() {
  const Bytes archive = XAudioFileAppChunk::archive(appRoot().get());
  // An empty vector is treated as failure, since otherwise put would store two frames with nothing
  // inside and an empty archive seed.
  if (archive.empty()) fail("no archive");
  put("app_chunk", "signed.bin", XAudioFileAppChunk::frameWithSignature(archive));
  put("app_chunk", "caf-tag.bin", XAudioFileAppChunk::frameWithCAFTag(archive));
  put("keyed_archive", "app-root.bin", archive);
  put("keyed_archive", "plain-values.bin", KeyedArchiver::archivedData(CfRef(plainValues())));

  // The older chunk, version 4.5: a marker, a region and two CD-Text records.
  Bytes legacy;
  XChunkBytes::putID(legacy, XAIFFMetadataChunks::kApplID);
  // A placeholder for the chunk size, which is known only at the end; it sits at offset 4, where
  // the loop below overwrites it.
  XChunkBytes::putU32BE(legacy, 0);
  XChunkBytes::putID(legacy, XAudioFileAppChunk::kLegacySignature);
  XChunkBytes::putF32BE(legacy, 4.5f);
  auto text = [&](const char* s) {
    // A fixed 256-byte field: one length byte, the characters, then zeros. "marker" gives 6, six
    // letters and 249 zeros. The text may have at most 255 characters, or the length byte and the
    // copy would both overflow.
    uint8_t field[256] = {};
    const size_t n = std::strlen(s);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, s, n);
    legacy.insert(legacy.end(), field, field + 256);
  };
  XChunkBytes::putU32BE(legacy, 1);
  XChunkBytes::putU16BE(legacy, 7);
  XChunkBytes::putU32BE(legacy, 12);
  text("marker");
  XChunkBytes::putU32BE(legacy, 1);
  XChunkBytes::putU32BE(legacy, 10);
  XChunkBytes::putU32BE(legacy, 40);
  text("region");
  // Has to match the number of titles in the loop below. Each record is seven text fields and four
  // single bytes, 7 * 256 + 4 = 1796 bytes.
  XChunkBytes::putU32BE(legacy, 2);
  for (const char* title : {"disc", "track"}) {
    text(title);
    for (const char* t : {"perf", "song", "comp", "arr", "msg", "USABC2400001"}) text(t);
    for (uint8_t v : {0, 0, 7, 0}) legacy.push_back(v);
  }
  // The size leaves out the 8-byte header. Signature and version take 8 bytes, the marker with its
  // count 266, the region with its count 268, the record count 4 and the records 3592: 4138 in
  // all, or 0x102A, stored as 00 00 10 2A. Bytes appended later would not be counted.
  const uint32_t body = uint32_t(legacy.size() - 8);
  for (int i = 0; i < 4; ++i) legacy[4 + size_t(i)] = uint8_t(body >> (24 - 8 * i));
  put("legacy_app_chunk", "v45.bin", legacy);
}

void propertyLists() {
  Ref<CfDictionary> d = plainValues();
  put("property_list", "values.xml", PropertyList::serialize(d.get(), PropertyList::Format::XML));
  put("property_list", "values.bplist", PropertyList::serialize(d.get(), PropertyList::Format::Binary));
  Ref<CfArray> nested = CfArray::make(true);
  nested->appendObject(d);
  nested->appendObject(d);  // shared in the binary form
  put("property_list", "shared.bplist", PropertyList::serialize(nested.get(), PropertyList::Format::Binary));

  // The settings file as synchronize() writes it.
  UserDefaults defaults;
  for (const void* k : d->keys()) {
    auto* key = static_cast<const CfString*>(k);
    defaults.setObject(key->toUTF8(), CfRef::retain(d->objectForKey(key->toUTF8())));
  }
  // A string, so the harness also has the boolean and numeric getters read text. It is added to
  // the settings only; settings.xml is written from d and has no K.
  defaults.setString("K", "YES");
  // Must come before readAll, which takes the file from disk and would return an old or empty one.
  if (!defaults.synchronize()) fail("settings not written");
  put("user_defaults", "settings.plist", readAll(defaults.filePath()));
  put("user_defaults", "settings.xml", PropertyList::serialize(d.get(), PropertyList::Format::XML));
}

// 80 frames of a sine through our encoders.
Bytes encoded(uint32_t channels, int32_t type, int32_t order, int32_t coding) {
  // The peak is 0.8, so no sample reaches full scale. The right channel is the left one negated,
  // so swapped or merged channels would change the bytes.
  std::vector<float> left(80), right(80);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = float(0.8 * std::sin(double(i) * 0.3));
    right[i] = -left[i];
  }
  const float* bufs[2] = {left.data(), right.data()};
  // One width per sample and channel: 24-bit mono takes 80 * 3 = 240 bytes, 32-bit stereo 80 * 4 *
  // 2 = 640.
  Bytes raw(80 * RawSampleWidth(type) * channels);
  EncodeSamples(bufs, channels, 80, 0, raw.data(), type, order, coding);
  return raw;
}

void rawData() {
  // As the names show, order 1 is little-endian and 2 big-endian, and coding 0 is linear, 1 A-law
  // and 2 mu-law. Each row becomes one seed in both harness folders.
  struct Form {
    uint32_t channels;
    int32_t type, order, coding;
    const char* name;
  } forms[] = {{1, kRawSampleType8, 1, 0, "u8"},     {2, kRawSampleType8, 2, 1, "alaw"},
               {1, kRawSampleType8, 2, 2, "ulaw"},   {1, kRawSampleType16, 1, 0, "s16le"},
               {2, kRawSampleType16, 2, 0, "s16be"}, {1, kRawSampleType24, 1, 0, "s24le"},
               {2, kRawSampleType32, 2, 0, "s32be"}, {2, kRawSampleTypeFloat32, 1, 0, "f32le"}};
  for (const Form& f : forms) {
    // raw_coders: channels - 1, type, byte order - 1, coding.
    Bytes coder = {uint8_t(f.channels - 1), uint8_t(f.type), uint8_t(f.order - 1), uint8_t(f.coding)};
    const Bytes raw = encoded(f.channels, f.type, f.order, f.coding);
    coder.insert(coder.end(), raw.begin(), raw.end());
    put("raw_coders", std::string(f.name) + ".bin", coder);
    // headerless_file: channels, bits index (| 8 for float), order | coding << 1, sample offset.
    const uint8_t bitsIndex = uint8_t(f.type == kRawSampleTypeFloat32 ? (3 | 8) : f.type - 1);
    // The order shrinks to one bit, set for little-endian, with the coding above it: s16le gives
    // 1, alaw 1 << 1 = 2 and ulaw 2 << 1 = 4. Float has the bits index 3 | 8 = 11, the integer
    // types their type - 1.
    Bytes file = {uint8_t(f.channels), bitsIndex, uint8_t((f.order == 1 ? 1 : 0) | (f.coding << 1)), 2};
    // Two frames of zeros, to fit the offset of 2 that ends the header: 2 * 1 * 3 = 6 bytes for
    // s24le, 2 * 2 * 2 = 8 for s16be. The two numbers have to change together.
    file.insert(file.end(), 2 * f.channels * RawSampleWidth(f.type), 0);
    file.insert(file.end(), raw.begin(), raw.end());
    put("headerless_file", std::string(f.name) + ".bin", file);
  }
}

bool toRF64(const fs::path& from, const fs::path& to) {
  SF_INFO in{};
  SNDFILE* a = sf_open(from.c_str(), SFM_READ, &in);
  if (!a) return false;
  SF_INFO out = in;
  out.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  SNDFILE* b = sf_open(to.c_str(), SFM_WRITE, &out);
  if (!b) {
    sf_close(a);
    return false;
  }
  std::vector<float> v(size_t(in.frames * in.channels));
  sf_readf_float(a, v.data(), in.frames);
  sf_writef_float(b, v.data(), in.frames);
  sf_close(a);
  // Closing completes the file, header included, so it has to happen before containers loads the
  // result.
  sf_close(b);
  return true;
}

// A copy of a sox-made file with the chunks added through the chunk writer.
Bytes withChunks(const fs::path& source, const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
  // The chunks go into a separate file, with-s16.wav for s16.wav, because the untouched source is
  // also stored as a plain- seed and a second run starts from it again.
  const fs::path work = gSox / ("with-" + source.filename().string());
  fs::copy_file(source, work, fs::copy_options::overwrite_existing);
  ContainerChunks c;
  if (c.load(work.string()) != 0) fail("cannot load " + source.string());
  // The index is the number of chunks already there with this ID, so each call adds one. In a file
  // without LIST chunks the two LIST entries of the WAVE set land at 0 and 1 instead of sharing a
  // place.
  for (const auto& [id, payload] : chunks)
    if (c.set(id, c.count(id), payload) != 0) fail("cannot add a chunk to " + source.string());
  if (c.save() != 0) fail("cannot save " + work.string());
  return readAll(work);
}

void containers() {
  Ref<XAudioMIDIPrms> midi = makeRef<XAudioMIDIPrms>();
  Ref<CfDictionary> info = CfDictionary::make(true);
  info->setObject("title", S("Song"));
  info->setObject("artist", S("Band"));
  const Bytes archive = XAudioFileAppChunk::archive(appRoot().get());

  // The IDs tie this list to the cue chunk below: label 1 belongs to cue point 1 and the labelled
  // text to cue point 2.
  Bytes adtl = {'a', 'd', 't', 'l'};
  XWAVEMetadataChunks::storeMarkerLabel(adtl, 1, S("intro").get());
  XWAVEMetadataChunks::storeLabeledText(adtl, 2, 20, S("verse").get());
  const std::vector<std::pair<uint32_t, Bytes>> wave = {
      {XWAVEMetadataChunks::kCueID, XWAVEMetadataChunks::cueChunk({{1, 5}, {2, 25}})},
      {XWAVEMetadataChunks::kListID, adtl},
      {XWAVEMetadataChunks::kListID, XAudioFileInfoChunks::infoList(info.get())},
      {XWAVEMetadataChunks::kSmplID, XWAVEMetadataChunks::smplChunk(8000.0f, 60, true, 0, 10, 70)},
      {XWAVEMetadataChunks::kInstID, XWAVEMetadataChunks::instChunk(*midi)},
      {XAudioFileAppChunk::kWAVEChunkID, XAudioFileAppChunk::frameWithSignature(archive)}};
  XAIFFMarker m1, m2;
  m1.markerID = 1;
  m1.position = 10;
  m1.name = S("begin");
  m2.markerID = 2;
  m2.position = 70;
  m2.name = S("end");
  const std::vector<std::pair<uint32_t, Bytes>> aiff = {
      {XAIFFMetadataChunks::kMarkID, XAIFFMetadataChunks::markChunk({m1, m2})},
      {XAIFFMetadataChunks::kInstID, XAIFFMetadataChunks::instChunk(*midi, 0.5f, 0)},
      {XAudioFileInfoChunks::kNameID, XAudioFileInfoChunks::aiffText(S("Song").get())},
      {XAudioFileInfoChunks::kAnnoID, XAudioFileInfoChunks::aiffText(S("note").get())},
      {XAudioFileAppChunk::kAIFFChunkID, XAudioFileAppChunk::frameWithSignature(archive)}};
  XAudioFileMarkerEntry a, b;
  a.framePosition = 10;
  a.markerID = 1;
  a.type = kAudioFileMarkerTypeSustainLoopStart;
  b.framePosition = 70;
  b.markerID = 2;
  b.type = kAudioFileMarkerTypeSustainLoopEnd;
  XAudioFileRegionEntry r;
  r.regionID = 6789;
  r.flags = kAudioFileRegionFlagLoopEnable | kAudioFileRegionFlagPlayForward;
  r.markers = {a, b};
  XCAFInstrument ci;
  ci.baseNote = 60;
  ci.sustainRegionID = 6789;
  const std::vector<std::pair<uint32_t, Bytes>> caf = {
      {XCAFMetadataChunks::kMarkID, XCAFMetadataChunks::markChunk({a, b})},
      {XCAFMetadataChunks::kStrgID, XCAFMetadataChunks::strgChunk({{1, S("begin")}, {2, S("end")}})},
      {XCAFMetadataChunks::kRegnID, XCAFMetadataChunks::regnChunk({r})},
      {XCAFMetadataChunks::kInstID, XCAFMetadataChunks::instChunk(ci)},
      {XAudioFileInfoChunks::kCAFInfoID, XAudioFileInfoChunks::cafInfo(info.get())},
      {XAudioFileAppChunk::kCAFChunkID, XAudioFileAppChunk::frameWithCAFTag(archive)}};

  // Has to run before the loop, whose table lists the s16.rf64 made here beside the files from
  // sox.
  if (!toRF64(gSox / "s16.wav", gSox / "s16.rf64")) fail("no RF64");
  struct Container {
    const char* file;
    const std::vector<std::pair<uint32_t, Bytes>>* chunks;
  } all[] = {{"s16.wav", &wave},  {"u8.wav", &wave},   {"f32.wav", &wave}, {"s16.rf64", &wave},
             {"s16.aiff", &aiff}, {"s24.aifc", &aiff}, {"s16.caf", &caf},  {"f32.caf", &caf}};
  for (const Container& c : all) {
    const Bytes plain = readAll(gSox / c.file);
    const Bytes full = withChunks(gSox / c.file, *c.chunks);
    const std::string name = c.file;
    put("container_chunks", name, full);
    put("physical_file", name, full);
    put("physical_file", "plain-" + name, plain);
    if (name.find(".aif") != std::string::npos) put("aiff_header", name, full);
  }
  put("aiff_header", "plain-s16.aiff", readAll(gSox / "s16.aiff"));
}

void tags() {
  Ref<XAudioCDTextRecord> cd = makeRef<XAudioCDTextRecord>();
  cd->setCdTextTitle(S("Song"));
  cd->setCdTextPerformer(S("Band \xc3\xa9"));
  cd->setCdTextMessage(S("note"));
  cd->setId3Album(S("Album"));
  cd->setId3Genre(S("Rock"));
  cd->setId3Year(2024);
  // First byte: the extension TagLib reads by (0 wav, 1 aiff, 2 mp3).
  struct Tagged {
    const char* file;
    uint8_t selector;
  } files[] = {{"s16.wav", 0}, {"s16.aiff", 1}};
  for (const Tagged& t : files) {
    // The tag is written into the file in place, so a copy is used; later runs need the sox file
    // untagged.
    const fs::path work = gSox / ("tagged-" + std::string(t.file));
    fs::copy_file(gSox / t.file, work, fs::copy_options::overwrite_existing);
    if (!XAudioFileID3Tags::write(work.string(), cd.get())) fail("no tag written to " + work.string());
    // Only the id3_tags seed begins with the selector byte. The physical_file seed is the bare
    // file, where a leading byte would shift the container's header.
    Bytes seed = {t.selector};
    const Bytes bytes = readAll(work);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    put("id3_tags", t.file, seed);
    put("physical_file", "tagged-" + std::string(t.file), bytes);
  }
  // The MP3 is optional and skipped when absent, while a missing s16.wav or s16.aiff makes
  // copy_file throw above. Its bytes are used as they are, without a call to write.
  if (fs::exists(gSox / "tagged.mp3")) {
    Bytes seed = {2};
    const Bytes bytes = readAll(gSox / "tagged.mp3");
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    put("id3_tags", "tagged.mp3", seed);
  }
}

// cdtext_packs: a disc of two tracks in two language blocks, with genre,
// catalogue number, ISRCs and TOC entries.
void cdTextPacks() {
  auto m = makeRef<XDDP_CDTextsManager>();
  m->setCDTextLanguage(1, 0x08);
  // Track 0 stands for the disc and block 0 is the default, so just the second-language titles
  // pass a block.
  auto text = [&](uint32_t track, int32_t type, const std::string& s, int32_t block = 0) {
    m->addCDTextItem(track, makeRef<XDDP_CDTextItem>(type, block, s.c_str()));
  };
  text(0, 0x80, "Album");
  text(0, 0x81, "Band");
  text(0, 0x8E, "4006381333931");
  text(0, 0x80, "Titel", 1);
  m->addCDTextItem(0, XDDP_CDTextItem::makeGenre(0, 0, 5, "Classical"));
  // Six values are given and the language sets the other six to zero, so all 12 bytes passed on
  // are defined.
  const uint8_t toc[12] = {1, 2, 0, 5, 0, 0};
  m->addCDTextItem(0, makeRef<XDDP_CDTextItem>(0x88, 0, toc, 12));
  for (uint32_t t = 1; t <= 2; ++t) {
    text(t, 0x80, "Song " + std::to_string(t));
    text(t, 0x81, "Singer");
    text(t, 0x8E, "DEA12300000" + std::to_string(t));
    text(t, 0x80, "Lied " + std::to_string(t), 1);
    const uint8_t entry[3] = {uint8_t(2 * t), 0, 0};
    m->addCDTextItem(t, makeRef<XDDP_CDTextItem>(0x88, 0, entry, 3));
  }
  auto packs = CfData::make(nullptr, 0, true);
  if (XDDP_CDTextCoder(m).encode(packs.get()) != 0) fail("cdtext_packs: encode failed");
  put("cdtext_packs", "two-blocks.cdt", Bytes(packs->bytes().begin(), packs->bytes().end()));
}

// disc_image: an older disc image, 0.1 s at 44.1 kHz (made by sox) with a
// marker, three regions and their texts.
void discImage() {
  const fs::path image = gSox / "disc-seed.aiff";
  fs::copy_file(gSox / "disc.aiff", image, fs::copy_options::overwrite_existing);
  brevtest::LegacyChunk chunk(4.5f);
  // Each count announces the entries that follow and must agree with the calls: 1 marker, 3
  // regions, and 4 texts, which are the disc and its three tracks.
  chunk.count(1);
  chunk.marker(100, "cue");
  chunk.count(3);
  chunk.region(0, 1000, "one");
  chunk.region(1200, 2500, "two");
  // Ends at 4410, which is 0.1 s * 44100, the length of the audio. The regions leave a gap from
  // 1000 to 1200 and touch at 2500, so both kinds of boundary occur.
  chunk.region(2500, 4410, "three");
  chunk.count(4);
  chunk.cdText("disc", 1);
  for (const char* t : {"track one", "track two", "track three"}) chunk.cdText(t, 2);
  if (!chunk.appendToAIFF(image.string())) fail("disc_image: no AIFF");
  put("disc_image", "three-tracks.aiff", readAll(image));
}

// Most significant byte first: 300 becomes 00 00 01 2C.
void putU32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// ddp_folder: a set of two tracks exported by our own writer, packed as the
// harness reads it (name length, name, 4-byte length, bytes per member).
void ddpFolder() {
  const fs::path data = gSox / "ddp-image.raw", folder = gSox / "ddp-set";
  fs::create_directories(folder);
  {
    // Four CD sectors of 2352 bytes. A sector is 588 stereo 16-bit frames, so the second track's
    // start at 1176 is exactly two sectors in.
    Bytes pcm(2352 * 4);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
    // The temporary stream closes at the end of this statement, so the image is complete on disk
    // before the export is asked to use it.
    std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
  }
  Ref<XAudioCDTextRecord> disc = makeRef<XAudioCDTextRecord>();
  disc->setCdTextTitle(S("Album"));
  disc->setCdTextPerformer(S("Band"));
  std::vector<Ref<XAudioCDTrack>> tracks;
  for (uint64_t start : {0, 1176}) {
    Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
    // start doubles as the track choice: 0 is false and gives the first track's texts, 1176 the
    // second's.
    r->setCdTextTitle(S(start ? "Two" : "One"));
    r->setCdTextISRCCode(S(start ? "DEA123000002" : "DEA123000001"));
    tracks.push_back(makeRef<XAudioCDTrack>(start, 0, r.get()));
  }
  Ref<XError> error;
  if (!makeRef<XDDP_DDPFileManager>()->exportDDPFiles(CfURL::fromFilePath(folder.string(), true).get(),
                                                      CfURL::fromFilePath(data.string()).get(), disc.get(), &tracks,
                                                      true, 5, &error))
    fail("ddp_folder: export failed");
  Bytes packed;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  // The directory lists its files in no fixed order; sorting keeps the order of the members the
  // same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    const Bytes bytes = readAll(f);
    // One byte holds the length, so a name may have at most 255 characters. A 5-letter name with
    // 128 bytes of content takes 1 + 5 + 4 + 128 = 138 bytes.
    packed.push_back(uint8_t(name.size()));
    packed.insert(packed.end(), name.begin(), name.end());
    putU32(packed, uint32_t(bytes.size()));
    packed.insert(packed.end(), bytes.begin(), bytes.end());
  }
  put("ddp_folder", "two-tracks.bin", packed);
}

// Undo states hold file URLs, which an archive cannot: each becomes the
// file's name (the harnesses turn it back into a URL).
CfRef withoutURLs(CfObject* o) {
  // Only the last path component is kept, so this value does not depend on where the sox folder
  // lies.
  if (auto* u = dynamic_cast<CfURL*>(o)) return S(fs::path(u->path()).filename().c_str());
  // Containers are rebuilt as new ones while other values are shared, so the state passed in keeps
  // its URLs.
  if (auto* d = dynamic_cast<CfDictionary*>(o)) {
    Ref<CfDictionary> out = CfDictionary::make(true);
    const auto keys = d->keys();
    const auto values = d->values();
    for (size_t i = 0; i < keys.size(); ++i)
      out->set(keys[i], withoutURLs(static_cast<CfObject*>(const_cast<void*>(values[i]))).get());
    return out;
  }
  if (auto* a = dynamic_cast<CfArray*>(o)) {
    Ref<CfArray> out = CfArray::make(true);
    for (size_t i = 0; i < a->count(); ++i) out->appendObject(withoutURLs(a->objectAt(i)));
    return out;
  }
  return CfRef::retain(o);
}

void putArchive(const std::string& harness, const std::string& name, CfDictionary& d) {
  std::string error;
  const Bytes bytes = KeyedArchiver::archivedData(withoutURLs(&d), &error);
  if (bytes.empty()) fail(harness + ": " + error);
  put(harness, name, bytes);
}

// layout_entry and batch_entry: the project entries and undo states of a
// layout of two regions on "a.wav" and of a batch processor with that file
// as its row, in a project like the harnesses' own.
void projectEntries() {
  static Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(framework);
  Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
  const fs::path folder = gSox / "Entry.brevproject" / "AudioFiles";
  fs::create_directories(folder);
  project->setAudioFilesFolderURL(CfURL::fromFilePath(folder.string(), true));
  // The framework manager, the project's audio folder and the current project are set up before
  // the list, layout and batch objects that work within them.
  XAudioProjectDocument::setCurrentAudioProject(project);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  list->setAudioProject(project);
  Ref<CfURL> wav = CfURL::fromFilePath((gSox / "a.wav").string());
  list->addAudioFile(wav.get());
  // The layout and the batch row both use this project copy, not the file in the sox folder.
  Ref<CfURL> copy = list->importAudioFileIntoProject(wav.get());
  if (!copy) fail("layout_entry: no project copy");

  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setDocsListController(list);
  for (int i = 0; i < 2; ++i)
    if (!layout->appendAudioCDRegionByURL(copy.get(), 0, nullptr, {}, true, nullptr, nullptr))
      fail("layout_entry: no region");
  layout->setAudioCDRegionTitle(layout->audioCDRegionAtIndex(0)->uniqueID(), "Intro");
  layout->audioCDTextRecord()->setCdTextTitle(S("The Disc"));
  Ref<CfDictionary> entry = CfDictionary::make(true);
  if (!layout->prepareProjectRestore(*entry, nullptr)) fail("layout_entry: no project entry");
  putArchive("layout_entry", "project.bin", *entry);
  Ref<CfDictionary> undo = CfDictionary::make(true);
  if (!layout->prepareUndoState(*undo, nullptr, nullptr)) fail("layout_entry: no undo state");
  putArchive("layout_entry", "undo.bin", *undo);
  layout->dispose();

  Ref<XBatchProcessor> batch = makeRef<XBatchProcessor>(2);
  batch->setDocsListController(list);
  if (!batch->addBatchProcessorItemByURL(copy.get())) fail("batch_entry: no row");
  batch->setItemFuncID(0, 1);
  // A new dictionary, because the old one still holds the layout's entry, whose keys would
  // otherwise end up in the batch seed.
  entry = CfDictionary::make(true);
  if (!batch->prepareProjectRestore(*entry, nullptr)) fail("batch_entry: no project entry");
  putArchive("batch_entry", "project.bin", *entry);
  // Full, slot, whole-chain, file-table and destination steps, each with
  // its user data beside it.
  const std::pair<const char*, std::vector<std::pair<const char*, int64_t>>> steps[] = {
      {"undo-full.bin", {}},
      {"undo-slot.bin", {{"kBPUndoDataID", 1}, {"itemIndex", 0}, {"currentFuncEditorViewIndex", 0}}},
      {"undo-chain.bin", {{"kBPUndoDataID", 1}, {"itemIndex", -1}, {"currentFuncEditorViewIndex", -1}}},
      {"undo-table.bin", {{"kBPUndoDataID", 3}, {"currentFuncEditorViewIndex", 0}}},
      {"undo-destination.bin", {{"kBPUndoDataID", 4}}}};
  // An empty key list leaves user null, which is the full step, and no userData is stored.
  // Otherwise the same dictionary goes to prepareUndoState and then into the state.
  for (const auto& [name, keys] : steps) {
    Ref<CfDictionary> state = CfDictionary::make(true);
    Ref<CfDictionary> user;
    if (!keys.empty()) {
      user = CfDictionary::make(true);
      for (const auto& [k, v] : keys) user->setObject(k, CfNumber::fromInt64(v));
    }
    if (!batch->prepareUndoState(*state, nullptr, user.get())) fail("batch_entry: no undo state");
    if (user) state->setObject("userData", user);
    putArchive("batch_entry", name, *state);
  }
  // Taken down from the user to the used: first the batch, then the list it works with, and last
  // the current project.
  batch->dispose();
  list->removeAllItems(false);
  list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
}

// mp3_import: the tone lame encoded (make-seeds.sh).
void mp3Import() {
  // Either file may be missing without an error. Here tagged.mp3 is stored bare, while tags puts a
  // selector byte in front of it.
  if (fs::exists(gSox / "tagged.mp3")) put("mp3_import", "tagged.mp3", readAll(gSox / "tagged.mp3"));
  if (fs::exists(gSox / "stereo.mp3")) put("mp3_import", "stereo.mp3", readAll(gSox / "stereo.mp3"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: brev_fuzz_seed_writer <sox-folder> <corpus-folder>");
  gSox = argv[1];
  gCorpus = argv[2];
  brevtest::installLayerLinks();
  // The settings file is written into the sox folder, never the user's.
  setenv("BREV_HOME", (gSox / "home").c_str(), 1);
  // BREV_HOME has to be set by now, because propertyLists writes the settings file through
  // UserDefaults and reads it back from the same path.
  metadataChunks();
  applicationChunks();
  propertyLists();
  rawData();
  containers();
  tags();
  cdTextPacks();
  discImage();
  ddpFolder();
  projectEntries();
  mp3Import();
  return 0;
}

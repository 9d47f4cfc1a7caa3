/*
 * Checks the raw sample coders first, then the data coder that reads audio frames through a format
 * record. Single samples go through two small helpers and tables of exact bytes and levels, while
 * longer runs check channel order, offsets, accumulation and refusals. The G.711 tests walk the
 * 256 codes and compare levels, and the peak scanner tests check the layout of minimum and maximum
 * pairs. The last tests build format records and follow them into frame counts, sample type and
 * dither settings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audiofile/RawSampleCoders.h"
#include "audiofile/XAudioFileDataCoder.h"
#include "audiofile/XAudioFilePrms.h"
#include "core/CXException.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr int32_t LE = kRawByteOrderLittle;
constexpr int32_t BE = kRawByteOrderBig;

// Decodes one mono frame with accumulation off. The start value 12345 lies far outside the
// expected levels, so a decoder that returns 0 without writing still fails the comparison.
float decodeOne(std::vector<uint8_t> raw, int32_t type, int32_t order, int32_t coding = 0) {
  float out = 12345.0f;
  float* bufs[1] = {&out};
  EXPECT_EQ(0, DecodeSamples(raw.data(), 1, 1, bufs, 0, type, order, false, coding));
  return out;
}

// The buffer is sized by RawSampleWidth, so comparing whole vectors also checks the byte width of
// the type. The 0xEE fill makes bytes left unwritten show up, as no expected result contains it.
std::vector<uint8_t> encodeOne(float v, int32_t type, int32_t order, int32_t coding = 0) {
  std::vector<uint8_t> raw(RawSampleWidth(type), 0xEE);
  const float* bufs[1] = {&v};
  EXPECT_EQ(0, EncodeSamples(bufs, 1, 1, 0, raw.data(), type, order, coding));
  return raw;
}

struct DecodeCase {
  std::vector<uint8_t> raw;
  int32_t type, order, coding;
  float expected;
};

// Integer samples are divided by the negative full scale: 16-bit 0x8000 gives -1, but 0x7FFF gives
// 32767/32768, never 1. With the linear 8-bit coding the byte order picks the signedness: byte 128
// is 0 in little-endian (unsigned) and -1 in big-endian (signed).
TEST(RawSampleCoders, DecodesFullScaleAndCodingsPerSampleRules) {
  const DecodeCase cases[] = {
      {{0x00, 0x80}, kRawSampleType16, LE, 0, -1.0f},
      {{0x7F, 0xFF}, kRawSampleType16, BE, 0, 32767.0f / 32768.0f},
      {{0x80, 0x00, 0x00}, kRawSampleType24, BE, 0, -1.0f},
      {{0x7F, 0xFF, 0xFF}, kRawSampleType24, BE, 0, 8388607.0f / 8388608.0f},
      {{0x00, 0x00, 0x80}, kRawSampleType24, LE, 0, -1.0f},
      {{0x00, 0x00, 0x00, 0x80}, kRawSampleType32, LE, 0, -1.0f},
      {{0x3F, 0x80, 0x00, 0x00}, kRawSampleTypeFloat32, BE, 0, 1.0f},
      {{0x00, 0x00, 0x80, 0x3F}, kRawSampleTypeFloat32, LE, 0, 1.0f},
      // 8-bit: offset binary, linear by byte order, G.711.
      {{128}, kRawSampleType8, BE, kRaw8BitOffsetBinary, 0.0f},
      {{0}, kRawSampleType8, BE, kRaw8BitOffsetBinary, -1.0f},
      {{255}, kRawSampleType8, BE, kRaw8BitOffsetBinary, 0.9921875f},
      {{128}, kRawSampleType8, LE, kRaw8BitLinear, 0.0f},
      {{0x80}, kRawSampleType8, BE, kRaw8BitLinear, -1.0f},
      {{0x7F}, kRawSampleType8, BE, kRaw8BitLinear, 127.0f / 128.0f},
      {{0xFF}, kRawSampleType8, BE, kRaw8BitMuLaw, 0.0f},
      {{0x7F}, kRawSampleType8, BE, kRaw8BitMuLaw, 0.0f},
      {{0x80}, kRawSampleType8, BE, kRaw8BitMuLaw, 32124.0f / 32768.0f},
      {{0xD5}, kRawSampleType8, BE, kRaw8BitALaw, 8.0f / 32768.0f},
      {{0xAA}, kRawSampleType8, BE, kRaw8BitALaw, 32256.0f / 32768.0f},
  };
  for (const auto& c : cases) {
    // The byte is cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " order " << c.order << " coding " << c.coding
                                      << " first byte " << int(c.raw[0]));
    // Exact comparison works here because the expected levels are fractions over powers of two
    // that a float holds without rounding.
    EXPECT_EQ(c.expected, decodeOne(c.raw, c.type, c.order, c.coding));
  }
}

struct EncodeCase {
  float v;
  int32_t type, order, coding;
  std::vector<uint8_t> expected;
};

// Scaling 1.0 to 16 bits gives 32768, one above the largest code, so it clips to 0x7FFF, as does
// 1.5. 0.99999 scales to about 32767.67 and ends as 32767. Negative full scale has a code of its
// own, 0x8000. Float samples are stored as they are: 1.0 becomes 3F 80 00 00.
TEST(RawSampleCoders, EncodesWithClippingAndTruncation) {
  // A-law has no code for silence: 0.0 encodes to 0xD5, which the decode table reads back as
  // 8/32768. Mu-law does have one, 0xFF.
  const EncodeCase cases[] = {
      {1.0f, kRawSampleType16, BE, 0, {0x7F, 0xFF}},
      {-1.0f, kRawSampleType16, BE, 0, {0x80, 0x00}},
      {1.5f, kRawSampleType16, LE, 0, {0xFF, 0x7F}},
      {0.99999f, kRawSampleType16, BE, 0, {0x7F, 0xFF}},
      {-1.0f, kRawSampleType24, BE, 0, {0x80, 0x00, 0x00}},
      {-1.0f, kRawSampleType24, LE, 0, {0x00, 0x00, 0x80}},
      {1.0f, kRawSampleType32, BE, 0, {0x7F, 0xFF, 0xFF, 0xFF}},
      {-1.0f, kRawSampleType32, BE, 0, {0x80, 0x00, 0x00, 0x00}},
      {1.0f, kRawSampleTypeFloat32, BE, 0, {0x3F, 0x80, 0x00, 0x00}},
      {0.0f, kRawSampleType8, BE, kRaw8BitMuLaw, {0xFF}},
      {32767.0f / 32768.0f, kRawSampleType8, BE, kRaw8BitMuLaw, {0x80}},
      {-1.0f, kRawSampleType8, BE, kRaw8BitMuLaw, {0x00}},
      {0.0f, kRawSampleType8, BE, kRaw8BitALaw, {0xD5}},
      {32767.0f / 32768.0f, kRawSampleType8, BE, kRaw8BitALaw, {0xAA}},
      {-1.0f, kRawSampleType8, BE, kRaw8BitALaw, {0x2A}},
      {-1.0f, kRawSampleType8, BE, kRaw8BitLinear, {0x80}},
      // Unsigned where the decoder reads unsigned.
      {0.0f, kRawSampleType8, BE, kRaw8BitOffsetBinary, {0x80}},
      {0.0f, kRawSampleType8, LE, kRaw8BitLinear, {0x80}},
      {-1.0f, kRawSampleType8, LE, kRaw8BitLinear, {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " order " << c.order << " coding " << c.coding
                                      << " value " << c.v);
    EXPECT_EQ(c.expected, encodeOne(c.v, c.type, c.order, c.coding));
  }
}

// G.711 codes are levels, not values: they are checked against sox instead.
TEST(RawSampleCoders, EveryLinearWidthRoundTripsExactly) {
  // These levels fit even 8 bits without loss (0.5 is 64/128, -0.25 is -32/128). 1.0 is absent
  // because it would clip and come back smaller.
  const float values[] = {0.0f, -1.0f, 0.5f, -0.25f};
  struct Fmt {
    int32_t type, order, coding;
  } fmts[] = {{1, LE, 0}, {1, BE, 0}, {1, BE, 3}, {1, LE, 3}, {2, LE, 0}, {2, BE, 0},
              {3, LE, 0}, {3, BE, 0}, {4, LE, 0}, {4, BE, 0}, {5, LE, 0}, {5, BE, 0}};
  for (const auto& f : fmts) {
    for (uint32_t channels = 1; channels <= 2; ++channels) {
      SCOPED_TRACE(::testing::Message() << "type " << f.type << " order " << f.order << " coding " << f.coding
                                        << " channels " << channels);
      // The right channel is the left one reversed. The two differ in each of the four frames, so
      // swapped or duplicated channels cannot pass.
      std::vector<float> l(values, values + 4), r(l.rbegin(), l.rend());
      const float* in[2] = {l.data(), r.data()};
      // Frames times channels times sample width: four stereo 24-bit frames take 4 * 2 * 3 = 24
      // bytes.
      std::vector<uint8_t> raw(4 * channels * RawSampleWidth(f.type));
      ASSERT_EQ(0, EncodeSamples(in, channels, 4, 0, raw.data(), f.type, f.order, f.coding));
      // 9.0 is not among the test levels, so a sample the decoder skips stays visible.
      std::vector<float> ol(4, 9.0f), orr(4, 9.0f);
      float* out[2] = {ol.data(), orr.data()};
      ASSERT_EQ(0, DecodeSamples(raw.data(), channels, 4, out, 0, f.type, f.order, false, f.coding));
      EXPECT_EQ(l, ol);
      // With one channel the second output keeps its 9.0 fill and has nothing to compare.
      if (channels == 2) {
        EXPECT_EQ(r, orr);
      }
    }
  }
}

// Left and right hold different codes, and the two codings give different levels, so the second
// decode must overwrite the results of the first in both channels.
TEST(RawSampleCoders, StereoALawAndMuLawUseTheirCoding) {
  const uint8_t raw[4] = {0xAA, 0xD5, 0x80, 0xFF};
  float l[2], r[2];
  float* out[2] = {l, r};
  ASSERT_EQ(0, DecodeSamples(raw, 2, 1, out, 0, kRawSampleType8, BE, false, kRaw8BitALaw));
  EXPECT_EQ(32256.0f / 32768.0f, l[0]);
  EXPECT_EQ(8.0f / 32768.0f, r[0]);
  ASSERT_EQ(0, DecodeSamples(raw + 2, 2, 1, out, 0, kRawSampleType8, BE, false, kRaw8BitMuLaw));
  EXPECT_EQ(32124.0f / 32768.0f, l[0]);
  EXPECT_EQ(0.0f, r[0]);
}

TEST(RawSampleCoders, AccumulateAddsFrameOffsetPlacesAndUnknownTypesTouchNothing) {
  const uint8_t raw[4] = {0x00, 0x40, 0x00, 0xC0};  // 0.5, -0.5 little-endian 16-bit
  float buf[3] = {1.0f, 1.0f, 1.0f};
  float* out[1] = {buf};
  // Offset 1 shifts the writes to buf[1] and buf[2], and accumulation adds to the 1.0 already
  // there: 1 + 0.5 and 1 - 0.5. buf[0] lies before the offset and keeps its value.
  ASSERT_EQ(0, DecodeSamples(raw, 1, 2, out, 1, kRawSampleType16, LE, true, 0));
  EXPECT_EQ(1.0f, buf[0]);
  EXPECT_EQ(1.5f, buf[1]);
  EXPECT_EQ(0.5f, buf[2]);
  // With accumulation off the same samples replace the old contents instead of adding to them.
  ASSERT_EQ(0, DecodeSamples(raw, 1, 2, out, 0, kRawSampleType16, LE, false, 0));
  EXPECT_EQ(0.5f, buf[0]);
  EXPECT_EQ(-0.5f, buf[1]);

  // An unknown type still returns 0, so a caller cannot tell from the status that no sample was
  // converted.
  for (int32_t type : {0, 6}) {
    float keep[2] = {7.0f, 7.0f};
    float* k[1] = {keep};
    EXPECT_EQ(0, DecodeSamples(raw, 1, 2, k, 0, type, LE, false, 0));
    EXPECT_EQ(7.0f, keep[0]);
    uint8_t dst[4] = {1, 2, 3, 4};
    const float* in[1] = {keep};
    EXPECT_EQ(0, EncodeSamples(in, 1, 2, 0, dst, type, LE, 0));
    EXPECT_EQ(1, dst[0]);
    EXPECT_EQ(4, dst[3]);
  }
}

// The channel count must be 1 or 2. The refusal comes before any output: decoding the zero bytes
// would have turned a[0] from 5 to 0, and encoding the clipped 5.0 would have made raw[0] nonzero.
TEST(RawSampleCoders, MoreThanTwoChannelsAreRefusedNotPaired) {
  uint8_t raw[12] = {};
  float a[2] = {5, 5}, b[2] = {5, 5}, c[2] = {5, 5};
  float* out[3] = {a, b, c};
  EXPECT_EQ(kCXErrParam, DecodeSamples(raw, 3, 2, out, 0, kRawSampleType16, LE, false, 0));
  EXPECT_EQ(kCXErrParam, DecodeSamples(raw, 0, 2, out, 0, kRawSampleType16, LE, false, 0));
  EXPECT_EQ(5.0f, a[0]);
  const float* in[3] = {a, b, c};
  EXPECT_EQ(kCXErrParam, EncodeSamples(in, 3, 2, 0, raw, kRawSampleType16, LE, 0));
  EXPECT_EQ(0, raw[0]);
}

TEST(RawSampleCoders, G711TranscodingAgreesWithTheLinearForms) {
  // The standard's tables map to the code of nearly the same level.
  for (int i = 0; i < 256; ++i) {
    const uint8_t a = uint8_t(i);
    const int alin = ALawToLinear(a);
    const int viaMu = MuLawToLinear(ALawToMuLaw(a));
    // The two laws have different steps, so a detour may shift the level by an eighth, or by 64
    // for levels up to 512, where an eighth would be too strict. For 32256 the allowance is 4032.
    EXPECT_LE(std::abs(alin - viaMu), std::max(64, std::abs(alin) / 8)) << "a-law " << i;
    const uint8_t u = uint8_t(i);
    const int ulin = MuLawToLinear(u);
    const int viaA = ALawToLinear(MuLawToALaw(u));
    EXPECT_LE(std::abs(ulin - viaA), std::max(64, std::abs(ulin) / 8)) << "mu-law " << i;
  }
  // Compressing an expanded code gives the code back.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(i, LinearToALaw(ALawToLinear(uint8_t(i))));
    if (i != 0x7F) {  // 0x7F and 0xFF both expand to 0
      // Level 0 compresses to 0xFF, so 0x7F is the one code that cannot come back.
      EXPECT_EQ(i, LinearToMuLaw(MuLawToLinear(uint8_t(i))));
    }
  }
}

TEST(RawSampleCoders, PeakScannersGiveMinimumAndMaximumPerChannel) {
  // Stereo 16-bit big-endian: left 100, -200; right 300, 50.
  const uint8_t raw[8] = {0x00, 0x64, 0x01, 0x2C, 0xFF, 0x38, 0x00, 0x32};
  // Results are laid out as minimum then maximum for each channel in turn. The right minimum of 50
  // also shows that the scan does not start from the zeros in this buffer.
  int16_t mm[4] = {};
  ScanPeaks16(raw, 2, 2, kRawSampleType16, BE, 0, mm);
  EXPECT_EQ((std::vector<int16_t>{-200, 100, 50, 300}), std::vector<int16_t>(mm, mm + 4));
  float fm[4] = {};
  // The float scanner reports the same peaks as fractions of full scale.
  ScanPeaksFloat(raw, 2, 2, kRawSampleType16, BE, 0, fm);
  EXPECT_EQ(-200.0f / 32768.0f, fm[0]);
  EXPECT_EQ(300.0f / 32768.0f, fm[3]);

  // Upper 16 bits of 32-bit samples, exactly.
  const uint8_t raw32[4] = {0x12, 0xFF, 0xFF, 0xFF};
  // A detour through float would round 0x12FFFFFF up to 0x13000000 and give 0x1300 instead of
  // 0x12FF.
  int16_t m32[2] = {};
  ScanPeaks16(raw32, 1, 1, kRawSampleType32, BE, 0, m32);
  EXPECT_EQ(0x12FF, m32[0]);

  int16_t untouched[2] = {7, 7};
  // With zero frames there is no peak to report and the output keeps its old values, so callers
  // must not expect it to be cleared.
  ScanPeaks16(raw, 1, 0, kRawSampleType16, BE, 0, untouched);
  EXPECT_EQ(7, untouched[0]);

  const int16_t pairs[6] = {-5, 5, -9, 1, 0, 12};
  int16_t merged[2];
  // The count is in pairs, not values. The merged minimum and maximum may come from different
  // pairs, here the second and the third.
  MergePeaks16(pairs, 3, merged);
  EXPECT_EQ(-9, merged[0]);
  EXPECT_EQ(12, merged[1]);
}

// Negative bits ask for a float format: -32 is passed on as 32 bits with the float flag set, 16 as
// 16-bit integer.
Ref<XAudioFilePrms> record(uint32_t channels, int32_t bits, int32_t byteOrder) {
  return makeRef<XAudioFilePrms>(channels, bits < 0 ? -bits : bits, 44100.0f, 0x52415720u, byteOrder, bits < 0,
                                 nullptr);
}

TEST(XAudioFileDataCoder, ReadsFramesOfTheRecordsFormat) {
  auto prms = record(2, 16, kXAudioFilePrmsLittleEndian);
  auto coder = makeRef<XAudioFileDataCoder>(prms);
  EXPECT_EQ(kRawSampleType16, coder->bitCode());
  EXPECT_EQ(2u, coder->ditherNumOfChannels());
  EXPECT_EQ(16u, coder->ditherBitsPerSample());

  // Two header bytes, then frames (0.5, -0.5), (0.25, 0).
  const uint8_t data[10] = {9, 9, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0x00};
  float l[4] = {}, r[4] = {};
  // There are just two pointers, so the channel count has to be limited to the record's before a
  // third is read.
  float* bufs[2] = {l, r};
  // Three channels asked of a stereo record decode two.
  EXPECT_EQ(2u, coder->readData(bufs, 3, 10, 1, data, sizeof data, 2, false));
  // Ten frames were asked for, but the 10 bytes less the 2 header bytes hold 8 / 4 = 2. They land
  // at index 1 because of the output offset.
  EXPECT_EQ(0.5f, l[1]);
  EXPECT_EQ(-0.5f, r[1]);
  EXPECT_EQ(0.25f, l[2]);

  // One channel of stereo data: the left samples, not the interleaved pairs.
  float mono[2] = {};
  float* one[1] = {mono};
  EXPECT_EQ(2u, coder->readData(one, 1, 2, 0, data, sizeof data, 2, false));
  EXPECT_EQ(0.5f, mono[0]);
  // The step stays one whole stereo frame; moving on by a single sample would give -0.5 here.
  EXPECT_EQ(0.25f, mono[1]);

  // Less than one frame after the data offset.
  EXPECT_EQ(0u, coder->readData(bufs, 2, 4, 0, data, 5, 2, false));
  // The call above leaves 5 - 2 = 3 bytes, one short of a 4-byte frame. Asking for no frames gives
  // 0 as well.
  EXPECT_EQ(0u, coder->readData(bufs, 2, 0, 0, data, sizeof data, 2, false));
}

TEST(XAudioFileDataCoder, FailuresAnswerZeroFrames) {
  // The capture has to exist before the failing reads, since the log is what tells a failure from
  // a plain end of data: both return 0 frames.
  SystemLogCapture log;
  float buf[4];
  float* bufs[1] = {buf};
  const uint8_t data[8] = {};
  auto orphan = makeRef<XAudioFileDataCoder>();
  EXPECT_EQ(0u, orphan->readData(bufs, 1, 2, 0, data, 8, 0, false));  // no record: 'nilP'

  auto wide = record(3, 16, kXAudioFilePrmsBigEndian);
  auto coder = makeRef<XAudioFileDataCoder>(wide);
  // The 8 bytes hold a whole 6-byte frame, so the 0 comes from the three-channel record and not
  // from a lack of data, even though one channel is asked for.
  EXPECT_EQ(0u, coder->readData(bufs, 1, 2, 0, data, 8, 0, false));
  EXPECT_EQ(0u, coder->readData(nullptr, 1, 2, 0, data, 8, 0, false));
  bool sawReport = false;
  for (const auto& line : log.lines())
    if (line.find("XAudioFileDataCoder readData") != std::string::npos) sawReport = true;
  EXPECT_TRUE(sawReport);
}

TEST(XAudioFileDataCoder, KeepsGeneratorsForTheSameFormatAndReadsFloatRecords) {
  auto prms = record(2, 24, kXAudioFilePrmsBigEndian);
  auto coder = makeRef<XAudioFileDataCoder>(prms);
  const CDither* first = coder->dither().at(0).get();
  // Only the byte order changes; channels and bits stay the same, so the coder keeps the dither
  // generators it has, which the equal pointers show.
  coder->setAudioFilePrms(record(2, 24, kXAudioFilePrmsLittleEndian));
  EXPECT_EQ(first, coder->dither().at(0).get());

  auto floats = record(1, -32, kXAudioFilePrmsBigEndian);
  // Switching the record on a live coder must also refresh the sample type and dither width, or
  // the next read would take the float bytes for 24-bit integers.
  coder->setAudioFilePrms(floats);
  EXPECT_EQ(kRawSampleTypeFloat32, coder->bitCode());
  EXPECT_EQ(32u, coder->ditherBitsPerSample());
  const uint8_t data[4] = {0xBF, 0x00, 0x00, 0x00};  // -0.5 big-endian
  float v = 0;
  float* bufs[1] = {&v};
  EXPECT_EQ(1u, coder->readData(bufs, 1, 1, 0, data, 4, 0, false));
  EXPECT_EQ(-0.5f, v);
}

}  // namespace

/*
 * Covers the sample buffers used for file input and output, the minimum and maximum buffers behind
 * a zoomed overview, and the statistics object. The main concerns are who releases the memory,
 * what a reset keeps, and how frames and pixels convert into each other. The overview buffer must
 * also refuse ranges that do not fit without touching its contents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XOverviewBuffer.h"
#include "core/CXException.h"

TEST(XAudioFileBuffers, OwnedBuffersAndReset) {
  // With only a channel count the object allocates its own buffers, 4096 zeroed samples per
  // channel, and is responsible for releasing them.
  Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(2);
  ASSERT_TRUE(b->bufferArray());
  EXPECT_EQ(b->bufferSize(), 4096u);
  EXPECT_EQ(b->numOfChannels(), 2u);
  EXPECT_TRUE(b->mustDeallocateBuffers());
  EXPECT_EQ(b->ioMarker(), 0u);
  EXPECT_EQ(b->ioReqCount(), 0u);
  EXPECT_FALSE(b->ioBusy());
  EXPECT_EQ(b->bufferArray()[1][4095], 0.f);
  b->bufferArray()[1][7] = 0.5f;
  b->setIoMarker(99);
  b->setIoReqCount(5);
  b->setIoActCount(5);
  b->setIoBusy(true);
  b->setAccumulate(true);
  b->setIoOffset(3);
  // A reset clears the samples, the marker, the actual count and the busy flag. The accumulate
  // flag and the offset are settings that survive it.
  b->reset();
  EXPECT_EQ(b->bufferArray()[1][7], 0.f);
  EXPECT_EQ(b->ioMarker(), 0u);
  EXPECT_EQ(b->ioActCount(), 0u);
  EXPECT_FALSE(b->ioBusy());
  EXPECT_TRUE(b->accumulate());
  EXPECT_EQ(b->ioOffset(), 3u);
  b->deallocBufferArray();
  EXPECT_FALSE(b->bufferArray());
  EXPECT_EQ(b->numOfChannels(), 0u);
  // After the release there is no array to clear, so both calls have to cope with a null array.
  b->reset();  // without buffers: counters only
  b->cleanBufferArray();
}

TEST(XAudioFileBuffers, AdoptedBuffersSurvive) {
  std::vector<float> l(16, 1.f), r(16, 2.f);
  float* arr[2] = {l.data(), r.data()};
  {
    // The caller's arrays are used in place, not copied. The inner scope destroys the object, so
    // the checks after it show that the memory was left to its owner.
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(arr, 2, 16);
    EXPECT_FALSE(b->mustDeallocateBuffers());
    EXPECT_EQ(b->bufferArray(), arr);
    b->cleanBufferArray();
  }
  EXPECT_EQ(l[15], 0.f);  // zeroed, still there
  l[0] = 3.f;
  Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(1, 8);
  b->setBufferArray(arr, 2, 16);  // the owned ones are released
  // A size of zero leaves the object without buffers. The adopted arrays are let go but not freed
  // or cleared, so l[0] is still 3.
  b->allocBufferArray(3, 0);
  EXPECT_FALSE(b->bufferArray());
  EXPECT_EQ(l[0], 3.f);
}

TEST(XOverviewBuffer, DefaultsAndZoomConversions) {
  Ref<XOverviewBuffer> o = makeRef<XOverviewBuffer>();
  EXPECT_EQ(o->numOfBuffers(), 4u);
  EXPECT_EQ(o->bufferLength(), 131072u);
  EXPECT_EQ(o->framesPerPixelID(), 1);
  EXPECT_EQ(o->numOfChannels(), 2u);

  EXPECT_EQ(XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(0.25f), -4);
  // Below one frame per pixel the ID is the negated reciprocal, cut to a whole number: 1 / 0.3 is
  // 3.33, which gives -3.
  EXPECT_EQ(XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(0.3f), -3);
  EXPECT_EQ(XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(0.f), 0);
  EXPECT_EQ(XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(7.9f), 7);
  EXPECT_FLOAT_EQ(XOverviewBuffer::framesPerPixelIDToNumFramesPerPixel(-4), 0.25f);

  struct {
    uint64_t frame;
    float fpp;
    uint64_t q;
  } cases[] = {{5000, 2048, 4096}, {5000, 64, 4992}, {5000, 4, 5000}, {5000, 0, 0}};
  // Rounds a frame down to a multiple of the zoom: 5000 holds 2048 twice, giving 4096, and 64
  // seventy-eight times, giving 4992. A zoom of zero gives 0 and does not divide.
  for (auto& c : cases) EXPECT_EQ(XOverviewBuffer::quantizeFromValue(c.frame, c.fpp), c.q) << c.fpp;

  o->setFramesPerPixelID(-4);
  o->setNumOfValidPixels(100);
  // ID -4 means a quarter of a frame per pixel, so 100 pixels cover 25 frames and frame 1000 falls
  // on pixel 4000.
  EXPECT_EQ(o->numOfValidFrames(), 25u);
  o->setFrom(1000);
  EXPECT_EQ(o->firstPixel(), 4000u);
  o->setFramesPerPixelID(0);
  EXPECT_EQ(o->firstPixel(), 0u);
}

TEST(XOverviewBuffer, FromStaysExactPastFloatPrecision) {
  // 16777217 is the first whole number a 32-bit float cannot hold; it would round to 16777216.
  uint64_t from = (uint64_t(1) << 24) + 1;  // not a 32-bit float
  Ref<XOverviewBuffer> o = makeRef<XOverviewBuffer>(1, 16, from, 1);
  EXPECT_EQ(o->from(), from);
  EXPECT_EQ(o->firstPixel(), from);
  o->setFramesPerPixelID(1024);
  o->setNumOfValidPixels(100001);
  EXPECT_EQ(o->numOfValidFrames(), 100001u * 1024u);
}

TEST(XOverviewBuffer, FillAndReadWithChecks) {
  Ref<XOverviewBuffer> o = makeRef<XOverviewBuffer>(1, 200, 0, 1);
  std::vector<float> mn(100, -0.5f), mx(100, 0.75f);
  const float* src[2] = {mn.data(), mx.data()};
  // Writes pixels 50 to 149, so the valid count becomes offset plus count, 150.
  EXPECT_EQ(o->fillMinMaxBuffer(src, 1, 100, 50), 0);
  EXPECT_EQ(o->numOfValidPixels(), 150u);
  std::vector<float> a(10), b(10);
  float* dst[2] = {a.data(), b.data()};
  EXPECT_EQ(o->readMinMaxBuffer(dst, 1, 10, 145), 0);
  EXPECT_EQ(a[4], -0.5f);
  // The read starts at 145, so entries 0 to 4 come from valid pixels and entry 5, which is pixel
  // 150, was not filled and reads as zero.
  EXPECT_EQ(a[5], 0.f);
  EXPECT_EQ(b[0], 0.75f);

  struct {
    int channels;
    uint32_t count, offset;
    // The rows are a wrong channel count, a range ending at 205 of 200, an offset whose sum with
    // the count wraps round to 0, and a null array.
    bool nullArray;
  } bad[] = {{2, 10, 0, false}, {1, 10, 195, false}, {1, 1, UINT32_MAX, false}, {1, 10, 0, true}};
  for (auto& c : bad) {
    EXPECT_EQ(o->readMinMaxBuffer(c.nullArray ? nullptr : dst, c.channels, c.count, c.offset), kCXErrParam);
    EXPECT_EQ(o->fillMinMaxBuffer(c.nullArray ? nullptr : src, c.channels, c.count, c.offset), kCXErrParam);
  }
  EXPECT_EQ(o->numOfValidPixels(), 150u);
  o->emptyBuffers();
  EXPECT_EQ(o->readMinMaxBuffer(dst, 1, 10, 145), 0);
  EXPECT_EQ(a[0], 0.f);
  o->disposeBufferArray();
  EXPECT_EQ(o->numOfBuffers(), 0u);
  EXPECT_EQ(o->framesPerPixelID(), 0);
  // Once the buffers are disposed of the error is kCXErrNilP, distinct from the parameter error
  // for a bad range.
  EXPECT_EQ(o->readMinMaxBuffer(dst, 1, 1, 0), kCXErrNilP);
  o->emptyBuffers();
}

TEST(XAudioFileStatistcs, StartsAtZero) {
  Ref<XAudioFileStatistcs> s = makeRef<XAudioFileStatistcs>();
  EXPECT_EQ(s->firstPeakValue(), 0);
  EXPECT_EQ(s->numOfClips(), 0u);
  s->setClipsRatio(0.5);
  EXPECT_EQ(s->clipsRatio(), 0.5);
}

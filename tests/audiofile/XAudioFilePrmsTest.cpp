/*
 * Exercises the audio-file parameter object and the MIDI parameters nested in it through their
 * public setters, getters, copies, archives and undo dictionaries. Most cases build an object with
 * distinctive values, send it through one route, such as copy, assign, roundTrip or
 * prepareUndoState followed by doUndoState, and read the values back from the other side. Marker
 * and region lists travel along, and their IDs show which routes keep identity and which give new
 * ones. Damaged undo states must be refused with the target left as it was. Archive classes are
 * registered before the first roundTrip in a test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioFileModelTestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "platform/corefoundation/CfNumber.h"

using namespace aftest;

// Names follow octave = note / 12 - 1 with the remainder picking the pitch: 60 / 12 - 1 = 4 with
// remainder 0 gives C4, and 127 gives 10 - 1 = 9 with remainder 7, hence G9.
TEST(XAudioMIDIPrms, NotesAndFrequencies) {
  struct {
    uint32_t note;
    const char* name;
  } names[] = {{0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"}, {60, "C4"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}};
  for (auto& c : names) EXPECT_EQ(XAudioMIDIPrms::noteNumToName(c.note), c.name);
  // 128 is one past the last MIDI note. It yields an empty name, not an extrapolated G#9.
  EXPECT_EQ(XAudioMIDIPrms::noteNumToName(128), "");
  // Equal temperament anchored at note 69: each 12 notes double the frequency, so 81 gives 880,
  // and 60, nine semitones lower, gives about 261.63. The optional second argument replaces the
  // 440 Hz anchor.
  EXPECT_DOUBLE_EQ(XAudioMIDIPrms::noteNumToFreq(69), 440.0);
  EXPECT_NEAR(XAudioMIDIPrms::noteNumToFreq(60), 261.6256, 1e-3);
  EXPECT_NEAR(XAudioMIDIPrms::noteNumToFreq(81), 880.0, 1e-9);
  EXPECT_DOUBLE_EQ(XAudioMIDIPrms::noteNumToFreq(69, 442), 442.0);
}

// Every field gets a value different from its default before coding, so a field dropped by the
// archive or the undo state would come back as its default and fail the comparison.
TEST(XAudioMIDIPrms, DefaultsCopyCodingAndUndo) {
  XAudioMIDIPrms::registerArchiveClass();
  Ref<XAudioMIDIPrms> m = makeRef<XAudioMIDIPrms>();
  EXPECT_EQ(m->orgKeyNum(), 60);
  EXPECT_EQ(m->highKey(), 127);
  EXPECT_EQ(m->highVel(), 127);
  Ref<XAudioMIDIPrms> c = m->copy();
  c->setLowKey(12);
  EXPECT_EQ(m->lowKey(), 0);

  m->setOrgKeyNum(48);
  m->setLowKey(36);
  m->setHighKey(72);
  m->setLowVel(10);
  m->setHighVel(100);
  Ref<XAudioMIDIPrms> back = roundTrip<XAudioMIDIPrms>(m, {XAudioMIDIPrms::kClassName});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->orgKeyNum(), 48);
  EXPECT_EQ(back->lowKey(), 36);
  EXPECT_EQ(back->highKey(), 72);
  EXPECT_EQ(back->lowVel(), 10);
  EXPECT_EQ(back->highVel(), 100);
  // Reads the archive by its raw key names. A key renamed in encoder and decoder alike would still
  // pass the round trip above, but would fail here and leave existing archives unreadable.
  EXPECT_EQ(
      inspectArchive(m, "print(C(root), [root[k] for k in ['orgKeyNum','lowKey','highKey','lowVel','highVel']])\n"),
      "XAudioMIDIPrms [48, 36, 72, 10, 100]\n");

  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(m->prepareUndoState(*state, nullptr, nullptr));
  Ref<XAudioMIDIPrms> t = makeRef<XAudioMIDIPrms>();
  ASSERT_TRUE(t->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(t->lowKey(), 36);
  EXPECT_EQ(t->highVel(), 100);

  Ref<XError> error;
  // A dictionary without the XAudioMIDIPrms entry is reported with code 0 and a message naming the
  // method. An entry that is present but holds a bad value, as below, gets kCXErrIErr instead, so
  // callers can tell the two apart.
  EXPECT_FALSE(t->doUndoState(*CfDictionary::make(true), &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 0);
  EXPECT_EQ(error->localizedDescription(), "Invalid Data in [XAudioMIDIPrms doUndoState]");
  static_cast<CfDictionary*>(state->objectForKey("XAudioMIDIPrms"))->setObject("highKey", CfNumber::fromInt64(70000));
  // The state holds lowKey 36, so a lowKey still at 1 after the refusal proves that the values are
  // checked before the first one is stored. The bad 70000 sits in a different field, highKey.
  t->setLowKey(1);
  EXPECT_FALSE(t->doUndoState(*state, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(t->lowKey(), 1);
}

TEST(XAudioFilePrms, DefaultsAndDerivedViews) {
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>();
  EXPECT_FLOAT_EQ(p->sampleRate(), 44100.f);
  EXPECT_EQ(p->numOfChannels(), 2u);
  EXPECT_TRUE(p->isPCM());
  EXPECT_EQ(p->byteOrder(), 1);
  EXPECT_EQ(p->bitsPerSample(), 16);
  EXPECT_EQ(p->numOfBytesPerSample(), 2);
  // 14 is big-endian (2) + signed integer (4) + packed (8) in the Core Audio format flags, which
  // matches the byte order of 1 reported above.
  EXPECT_EQ(p->audioStreamBasicDescription()->mFormatFlags, 14u);
  EXPECT_EQ(p->fileType(), kXAudioFilePrmsAnyFileType);
  EXPECT_FLOAT_EQ(p->gain(), 1.f);
  EXPECT_FLOAT_EQ(p->bpm(), 120.f);
  EXPECT_FLOAT_EQ(p->fineTune(), 1.f);
  EXPECT_EQ(p->loopType(), kXAudioLoopTypeOff);
  ASSERT_TRUE(p->audioCDTextRecord());
  ASSERT_TRUE(p->audioMIDIPrms());
  // One double and eight 32-bit fields make 8 + 8 * 4 = 40 bytes. The memcmp calls and the
  // archived byte count in this suite depend on that size.
  EXPECT_EQ(sizeof(AudioStreamBasicDescription), 40u);

  Ref<XAudioFilePrms> f = makeRef<XAudioFilePrms>(2, 32, 48000.f, FourCharCode("RAW "), 2, true, nullptr);
  const AudioStreamBasicDescription* d = f->audioStreamBasicDescription();
  // 9 is float (1) + packed (8). With the big-endian bit clear the byte order reads as 2.
  EXPECT_EQ(d->mFormatFlags, 9u);
  EXPECT_EQ(d->mBytesPerFrame, 8u);
  // Floating-point samples are signalled by a negative sign, so 32-bit float reads as -32 bits and
  // -4 bytes. Code that computes sizes from these getters has to take the absolute value.
  EXPECT_EQ(f->bitsPerSample(), -32);
  EXPECT_EQ(f->numOfBytesPerSample(), -4);
  EXPECT_EQ(f->byteOrder(), 2);

  // Samples count across all channels: 1001 / 2 gives 500 frames, and the odd sample is dropped.
  // With zero channels the result is 0 frames instead of a division by zero.
  f->setNumOfSamples(1001);
  EXPECT_EQ(f->numOfSampleFrames(), 500u);
  f->setNumOfChannels(0);
  f->setNumOfSamples(1001);
  EXPECT_EQ(f->numOfSampleFrames(), 0u);
}

// Setters must leave a consistent stream description behind. Values they cannot represent, such as
// 0 bits or byte order 3, are ignored and leave the description as it was.
TEST(XAudioFilePrms, FormatSetters) {
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>();
  p->setBitsPerSample(-32);
  EXPECT_TRUE(p->wordsAreFloats());
  EXPECT_EQ(p->audioStreamBasicDescription()->mBytesPerFrame, 8u);
  EXPECT_EQ(p->byteOrder(), 1);
  AudioStreamBasicDescription before = *p->audioStreamBasicDescription();
  p->setBitsPerSample(0);
  EXPECT_EQ(std::memcmp(&before, p->audioStreamBasicDescription(), 40), 0);
  p->setByteOrder(3);
  EXPECT_EQ(p->audioStreamBasicDescription()->mFormatFlags, before.mFormatFlags);
  p->setByteOrder(2);
  EXPECT_EQ(p->byteOrder(), 2);

  // Eight-bit coding and float words exclude each other: choosing a coding clears the float flag,
  // and turning floats on resets the coding to 0.
  p->setEightBitsCoding(1);
  EXPECT_FALSE(p->wordsAreFloats());
  p->setEightBitsCoding(2);
  p->setWordsAreFloats(true);
  EXPECT_EQ(p->eightBitsCoding(), 0);

  // Channel changes keep packed interleaved PCM consistent.
  Ref<XAudioFilePrms> q = makeRef<XAudioFilePrms>(2, 24, 44100.f, 0, 1, false, nullptr);
  // Bytes per frame are recomputed from the sample width: 6 channels * 3 bytes = 18. A packet
  // holds a single frame of PCM, so its size follows.
  q->setNumOfChannels(6);
  EXPECT_EQ(q->audioStreamBasicDescription()->mBytesPerFrame, 18u);
  EXPECT_EQ(q->audioStreamBasicDescription()->mBytesPerPacket, 18u);
  EXPECT_EQ(q->numOfBytesPerSample(), 3);

  AudioStreamBasicDescription other{};
  other.mFormatID = FourCharCode("aac ");
  other.mChannelsPerFrame = 2;
  EXPECT_EQ(q->assignStreamBasicDescription(nullptr), kCXErrParam);
  EXPECT_EQ(q->assignStreamBasicDescription(&other), 0);
  // The description now carries a format ID other than linear PCM, where sample width and float
  // flag have no meaning. The setters therefore do nothing, and the byte order reads as 0.
  q->setBitsPerSample(16);
  q->setWordsAreFloats(true);
  EXPECT_EQ(q->audioStreamBasicDescription()->mBitsPerChannel, 0u);
  EXPECT_EQ(q->byteOrder(), 0);
  EXPECT_FALSE(q->wordsAreFloats());
}

// The two numbering schemes swap 1 and 2, so a value passed on without translation would reverse
// the bytes of each sample. 0 passes through to the coder unchanged.
TEST(XAudioFilePrms, ByteOrderTranslationForTheSampleCoders) {
  EXPECT_EQ(XAudioFilePrmsByteOrderToCoderByteOrder(1), 2);
  EXPECT_EQ(XAudioFilePrmsByteOrderToCoderByteOrder(2), 1);
  EXPECT_EQ(XAudioFilePrmsByteOrderToCoderByteOrder(0), 0);
  EXPECT_EQ(XAudioFilePrmsByteOrderFromCoderByteOrder(1), 2);
  EXPECT_EQ(XAudioFilePrmsByteOrderFromCoderByteOrder(2), 1);
}

TEST(XAudioFilePrms, MarkerAndRegionLists) {
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>();
  Ref<XAudioMarker> a = makeRef<XAudioMarker>(10, S("a"), -1, 0), b = makeRef<XAudioMarker>(20, S("b"), -1, 0);
  EXPECT_FALSE(p->addGenericMarker(nullptr));
  EXPECT_TRUE(p->addGenericMarker(a));
  // The lookup returns the very object that was added, so a single added marker is shared with the
  // caller, unlike the list setter below, which stores copies.
  EXPECT_EQ(p->genericMarkerByMarkerID(int64_t(a->markerID())).get(), a.get());
  EXPECT_FALSE(p->removeGenericMarkerByMarkerID(-5));
  EXPECT_TRUE(p->removeGenericMarkerByMarkerID(int64_t(a->markerID())));
  EXPECT_EQ(p->genericMarkersList()->count(), 0u);

  Ref<CfArray> list = CfArray::fromObjects({a, b}, true);
  p->setGenericMarkersList(list.get());
  ASSERT_EQ(p->genericMarkersList()->count(), 2u);
  auto* ca = static_cast<XAudioMarker*>(p->genericMarkersList()->objectAt(0));
  EXPECT_NE(ca, a.get());
  EXPECT_EQ(ca->markerID(), a->markerID());
  // Here the argument is the list being replaced. The setter has to copy it before dropping the
  // old contents, otherwise the result would be empty.
  p->setGenericMarkersList(p->genericMarkersList().get());  // its own list
  EXPECT_EQ(p->genericMarkersList()->count(), 2u);

  Ref<XAudioRegion> r = makeRef<XAudioRegion>(-1, 5, 10, S("r"));
  p->setRegionsList(CfArray::fromObjects({r}, false).get());
  ASSERT_EQ(p->regionsList()->count(), 1u);
  // Copied regions receive new IDs, whereas the copied markers above kept theirs. An ID remembered
  // from before setRegionsList will not find the region afterwards.
  EXPECT_NE(static_cast<XAudioRegion*>(p->regionsList()->objectAt(0))->regionID(), r->regionID());
}

TEST(XAudioFilePrms, CopyAndAssignAreIndependent) {
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>(1, 24, 96000.f, FourCharCode("WAVE"), 2, false, nullptr);
  p->setGain(0.5f);
  p->setFineTune(0.9f);
  p->setSampleOffset(12);
  p->setNumOfSampleFrames(777);
  p->setEightBitsCoding(3);
  p->setLoopStart(10);
  p->setLoopEnd(30);
  p->audioMIDIPrms()->setLowKey(21);
  p->audioCDTextRecord()->setCdTextTitle(S("T"));
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(3, S("m"), -1, 0);
  p->addGenericMarker(m);
  p->setRegionsList(CfArray::fromObjects({makeRef<XAudioRegion>(-1, 1, 2, S("r"))}, false).get());

  Ref<XAudioFilePrms> c = p->copy();
  // A copy does not inherit the file type: WAVE becomes 0. assignAudioFilePrms, further down, does
  // carry it over.
  EXPECT_EQ(c->fileType(), 0u);
  EXPECT_EQ(c->numOfChannels(), 1u);
  EXPECT_EQ(c->bitsPerSample(), 24);
  EXPECT_FLOAT_EQ(c->gain(), 0.5f);
  EXPECT_EQ(c->sampleOffset(), 12u);
  EXPECT_EQ(c->eightBitsCoding(), 3);
  EXPECT_EQ(c->loopEnd(), 30u);
  EXPECT_EQ(U(c->audioCDTextRecord()->cdTextTitle()), "T");
  ASSERT_EQ(c->genericMarkersList()->count(), 1u);
  // Markers in a copied object get new IDs, so a marker ID identifies an entry in one parameter
  // object only and cannot be used to look up its twin in the copy.
  EXPECT_NE(static_cast<XAudioMarker*>(c->genericMarkersList()->objectAt(0))->markerID(), m->markerID());
  EXPECT_EQ(c->regionsList()->count(), 1u);
  EXPECT_NE(c->loop().get(), p->loop().get());
  EXPECT_NE(c->audioMIDIPrms().get(), p->audioMIDIPrms().get());

  Ref<XAudioFilePrms> a = makeRef<XAudioFilePrms>();
  EXPECT_EQ(a->assignAudioFilePrms(nullptr), kCXErrParam);
  EXPECT_EQ(a->assignAudioFilePrms(p.get()), 0);
  EXPECT_EQ(a->fileType(), FourCharCode("WAVE"));
  EXPECT_EQ(a->numOfSampleFrames(), 777u);
  EXPECT_EQ(a->audioMIDIPrms()->lowKey(), 21);
  // Editing one file's MIDI data leaves the other's alone.
  a->audioMIDIPrms()->setLowKey(50);
  EXPECT_EQ(p->audioMIDIPrms()->lowKey(), 21);
  EXPECT_EQ(a->genericMarkersList()->count(), 1u);
}

TEST(XAudioFilePrms, KeyedCodingKeepsArchivedFields) {
  XAudioFilePrms::registerArchiveClass();
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>(2, 24, 88200.f, FourCharCode("AIFF"), 1, false, nullptr);
  // 2^34 frames lie beyond 32 bits. A count narrowed anywhere in the coding would come back as 0.
  p->setNumOfSampleFrames(uint64_t(1) << 34);
  p->setSampleOffset(44);
  p->setGain(0.25f);
  p->setBpm(98.5f);
  p->setFineTune(1.5f);
  p->setEightBitsCoding(2);
  p->setLoopStart(100);
  p->setLoopEnd(400);
  p->setLoopType(kXAudioLoopTypeForward);
  p->audioMIDIPrms()->setOrgKeyNum(72);
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(5, S("cue"), -1, 0);
  p->addGenericMarker(m);
  p->setRegionsList(CfArray::fromObjects({makeRef<XAudioRegion>(-1, 7, 8, S("R"))}, false).get());

  Ref<XAudioFilePrms> b = roundTrip<XAudioFilePrms>(p, XAudioFilePrms::archiveClassNames());
  ASSERT_TRUE(b);
  EXPECT_EQ(std::memcmp(b->audioStreamBasicDescription(), p->audioStreamBasicDescription(), 40), 0);
  EXPECT_EQ(b->numOfSampleFrames(), uint64_t(1) << 34);
  EXPECT_EQ(b->sampleOffset(), 44u);
  EXPECT_FLOAT_EQ(b->gain(), 0.25f);
  EXPECT_FLOAT_EQ(b->bpm(), 98.5f);
  EXPECT_FLOAT_EQ(b->fineTune(), 1.5f);
  EXPECT_EQ(b->fileType(), FourCharCode("AIFF"));
  EXPECT_EQ(b->eightBitsCoding(), 2);
  EXPECT_EQ(b->loopStart(), 100u);
  EXPECT_EQ(b->loopEnd(), 400u);
  EXPECT_EQ(b->loopType(), kXAudioLoopTypeForward);
  EXPECT_EQ(b->audioMIDIPrms()->orgKeyNum(), 72);
  // CD text is not part of the archive, so a decoded object has none even though a newly
  // constructed one does. Callers must test for null after decoding.
  EXPECT_FALSE(b->audioCDTextRecord());
  ASSERT_EQ(b->genericMarkersList()->count(), 1u);
  EXPECT_EQ(static_cast<XAudioMarker*>(b->genericMarkersList()->objectAt(0))->markerID(), m->markerID());
  ASSERT_EQ(b->regionsList()->count(), 1u);
  EXPECT_EQ(U(static_cast<XAudioRegion*>(b->regionsList()->objectAt(0))->regionName()), "R");

  // Pins the stored layout itself. The stream description is an NSValue whose type string lists
  // one double (d) and eight unsigned ints (I), matching its 40 bytes.
  EXPECT_EQ(inspectArchive(p,
                           "v = R(root['audioStreamBasicDescription'])\n"
                           "print(C(root), C(R(root['loop'])), C(R(root['audioMIDIPrms'])), C(v))\n"
                           "print(R(v['NS.objctype']), len(v['NS.bytes']))\n"
                           "print([C(R(x)) for x in R(root['markersList'])['NS.objects']],"
                           " [C(R(x)) for x in R(root['regionsList'])['NS.objects']])\n"),
            "XAudioFilePrms XAudioLoop XAudioMIDIPrms NSValue\n"
            "{CAStreamBasicDescription=dIIIIIIII} 40\n"
            "['XAudioMarker'] ['XAudioRegion']\n");
}

TEST(XAudioFilePrms, UndoStateRoundTripAndDamage) {
  Ref<XAudioFilePrms> p = makeRef<XAudioFilePrms>();
  p->setGain(0.5f);
  p->setBpm(90.f);
  p->setFineTune(1.25f);
  p->setSampleRate(48000.f);
  p->setNumOfChannels(1);
  p->setNumOfSampleFrames(1234);
  p->audioMIDIPrms()->setHighKey(99);
  p->setLoopStart(10);
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(p->prepareUndoState(*state, nullptr, nullptr));

  Ref<XAudioFilePrms> t = makeRef<XAudioFilePrms>();
  ASSERT_TRUE(t->doUndoState(*state, nullptr, nullptr));
  EXPECT_FLOAT_EQ(t->gain(), 0.5f);
  EXPECT_FLOAT_EQ(t->bpm(), 90.f);
  EXPECT_FLOAT_EQ(t->fineTune(), 1.25f);
  EXPECT_FLOAT_EQ(t->sampleRate(), 48000.f);
  EXPECT_EQ(t->numOfChannels(), 1u);
  EXPECT_EQ(t->audioStreamBasicDescription()->mBytesPerFrame, 2u);
  EXPECT_EQ(t->numOfSampleFrames(), 1234u);
  EXPECT_EQ(t->audioMIDIPrms()->highKey(), 99);
  EXPECT_EQ(t->loopStart(), 10u);

  Ref<XError> error;
  EXPECT_FALSE(t->doUndoState(*CfDictionary::make(true), &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 0);
  EXPECT_EQ(error->localizedDescription(), "Invalid Data in [XAudioFilePrms doUndoState]");

  // Borrowed from state, which keeps it alive. Changes made through this pointer show up in state
  // directly, and the damage cases rely on that.
  auto* d = static_cast<CfDictionary*>(state->objectForKey("XAudioFilePrms"));
  // Runs one damage case: saves the entries of the given dictionary, plants the bad value, tries
  // to undo into a new object, then puts the entries back so that cases do not add up.
  auto damaged = [&](const char* key, const CfRef& v, CfDictionary* where) {
    Ref<CfDictionary> copy = where->mutableCopy();
    where->setObject(key, v);
    Ref<XAudioFilePrms> u = makeRef<XAudioFilePrms>();
    Ref<XError> e;
    EXPECT_FALSE(u->doUndoState(*state, &e, nullptr)) << key;
    if (e) {
      EXPECT_EQ(e->code(), kCXErrIErr) << key;
    }
    // The new object has gain 1, 2 channels and high key 127, while the state holds 0.5, 1 and 99.
    // Any field applied before the refusal would show here.
    EXPECT_FLOAT_EQ(u->gain(), 1.f) << key;
    EXPECT_EQ(u->numOfChannels(), 2u) << key;
    EXPECT_EQ(u->audioMIDIPrms()->highKey(), 127) << key;
    where->removeAll();
    for (const void* k : copy->keys()) where->set(k, copy->get(k));
  };
  damaged("numOfChannels", CfNumber::fromInt64(1 << 20), d);
  damaged("sampleRate", CfNumber::fromDouble(-1), d);
  damaged("gain", S("loud"), d);
  // The bad value sits one level down, in the loop's own dictionary. A refusal by a nested part
  // must also stop the outer object from changing.
  damaged("loopType", CfNumber::fromInt64(12), static_cast<CfDictionary*>(d->objectForKey("XAudioLoop")));
  damaged("XAudioMIDIPrms", S("x"), d);
}

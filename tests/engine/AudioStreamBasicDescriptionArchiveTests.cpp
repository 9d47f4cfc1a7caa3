// The archivable stream format: a round trip through a real keyed archive,
// and the record a foreign or incomplete archive gives.

#include <gtest/gtest.h>

#include <cstring>

#include "core/XFileUtilities.h"
#include "engine/XAudioStreamBasicDescription.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// Compares field by field and exactly, mReserved included. A field left out here would let a loss
// in the archive pass unnoticed.
bool sameRecord(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
  return a.mSampleRate == b.mSampleRate && a.mFormatID == b.mFormatID && a.mFormatFlags == b.mFormatFlags &&
         a.mBytesPerPacket == b.mBytesPerPacket && a.mFramesPerPacket == b.mFramesPerPacket &&
         a.mBytesPerFrame == b.mBytesPerFrame && a.mChannelsPerFrame == b.mChannelsPerFrame &&
         a.mBitsPerChannel == b.mBitsPerChannel && a.mReserved == b.mReserved;
}

// An object of the same class name that writes nothing.
class EmptyArchived : public CfObject, public ArchiveCoding {
public:
  // Borrowing the real class name makes the unarchiver build the real stream format object from a
  // record that holds none of its keys.
  const char* archiveClassName() const override { return XAudioStreamBasicDescription::kClassName; }
  void encodeWithCoder(KeyedArchiver&) const override {}
};

TEST(AudioStreamBasicDescriptionArchive, RoundTripKeepsEveryField) {
  XAudioStreamBasicDescription::registerArchiveClass();
  AudioStreamBasicDescription d{};
  XFileUtilities::fillASBD(0x63616666u, 2, 44100, -32, &d);
  // Set after the fill, and not zero, so that losing this field in the archive would show up as a
  // difference.
  d.mReserved = 7;
  Ref<XAudioStreamBasicDescription> o = makeRef<XAudioStreamBasicDescription>(&d);
  // The object keeps its own copy of the record, so the local d can serve as the untouched
  // reference for the comparison below.
  EXPECT_NE(&d, o->audioStreamBasicDescription());
  std::string error;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(o, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  // The result is narrowed to the expected class; a failed read or a different class leaves back
  // empty and stops the test with the error text.
  auto back = refCast<XAudioStreamBasicDescription>(
      KeyedUnarchiver::unarchive(bytes, XAudioStreamBasicDescription::archiveClassNames(), &error));
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(sameRecord(d, *back->audioStreamBasicDescription()));
  EXPECT_EQ(44100.0, back->audioStreamBasicDescription()->mSampleRate);
  EXPECT_EQ(2u, back->audioStreamBasicDescription()->mChannelsPerFrame);
}

TEST(AudioStreamBasicDescriptionArchive, MissingKeyGivesZerosAndNullChangesNothing) {
  XAudioStreamBasicDescription::registerArchiveClass();
  std::string error;
  // The archive itself is valid and names the class, but carries no format data. Reading it must
  // give an object with an all-zero record, not a failure.
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(makeRef<EmptyArchived>(), &error);
  auto back = refCast<XAudioStreamBasicDescription>(
      KeyedUnarchiver::unarchive(bytes, XAudioStreamBasicDescription::archiveClassNames(), &error));
  ASSERT_TRUE(back) << error;
  const AudioStreamBasicDescription zero{};
  EXPECT_TRUE(sameRecord(zero, *back->audioStreamBasicDescription()));

  AudioStreamBasicDescription d{};
  d.mSampleRate = 48000;
  back->setAudioStreamBasicDescription(&d);
  // A null record is ignored by the setter, so the 48000 from the call before remains.
  back->setAudioStreamBasicDescription(nullptr);
  EXPECT_EQ(48000.0, back->audioStreamBasicDescription()->mSampleRate);
  // The constructor treats null differently: there is no earlier record to keep, so the new object
  // starts with zeros.
  EXPECT_TRUE(sameRecord(zero, *makeRef<XAudioStreamBasicDescription>(nullptr)->audioStreamBasicDescription()));
}

}  // namespace

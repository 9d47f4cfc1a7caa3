/*
 * Parses the old fixed-layout application chunk into an XAppSpecificChunk: markers first, then
 * regions from version 4.1 on, then CD-Text records from 4.5 on. The lists follow one another
 * without an index, so each must be consumed exactly for the next count to be found. The parser
 * empties a list before filling it and appends as it goes, so an error status can come with a
 * partly filled object.
 */
#include "audiofile/XLegacyAppChunk.h"

#include <new>
#include <string_view>

#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XChunkBytes.h"
#include "core/CXException.h"
#include "core/ReportError.h"

// The copies let the parser clear and refill the lists without touching the caller's arrays. The
// disc record starts as an empty object, not null.
XAppSpecificChunk::XAppSpecificChunk(bool dirtyFlag, const CfArray* markersArray, const CfArray* regionsArray)
    : dirtyFlag_(dirtyFlag),
      markersDataArray_(markersArray ? markersArray->mutableCopy() : CfArray::make(true)),
      regionsDataArray_(regionsArray ? regionsArray->mutableCopy() : CfArray::make(true)),
      discImageTrackInfoArray_(CfArray::make(true)),
      discImageDiscInfo_(makeRef<XAudioCDTextRecord>()) {}

namespace {

constexpr uint32_t kApplID = 0x4150504Cu;           // 'APPL'
constexpr uint32_t kLegacySignature = 0x56654E2Bu;  // 'VeN+'
constexpr uint32_t kModernSignature = 0x42526556u;  // 'BReV'
// A marker record is 2 bytes the parser passes over, a 4-byte position and a 256-byte text field.
// A region record is two 4-byte positions and a text field.
constexpr size_t kMarkerRecordSize = 262;
constexpr size_t kRegionRecordSize = 264;
// Seven text fields take 1792 bytes; the last 4 hold the genre code, read at offset 1794.
constexpr size_t kCDTextRecordSize = 1796;
constexpr size_t kTextFieldSize = 256;

// A 256-byte length-prefixed UTF-8 field; null for bytes that are not UTF-8.
Ref<CfString> textField(const uint8_t* field) {
  // The length byte is at most 255, so the text cannot run past its 256-byte field.
  std::string_view bytes(reinterpret_cast<const char*>(field + 1), field[0]);
  if (!CfString::validUTF8(bytes)) return Ref<CfString>();
  return CfString::fromUTF8(bytes);
}

uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// The parser lives with the record it fills; it is a class operation of the
// AIFF header reader.
OSStatus XAudioFileAIFFHeader::readDataChunk(const uint8_t* chunk, size_t chunkLength, XAppSpecificChunk* legacyChunk) {
  // Without a chunk or a target there is nothing to do, and that counts as success.
  if (!chunk || !legacyChunk) return 0;
  try {
    XChunkByteReader r(chunk, chunkLength);
    uint32_t id = 0, size = 0, signature = 0;
    if (!r.u32BE(id) || id != kApplID) return kCXErrParam;
    if (!r.u32BE(size) || !r.u32BE(signature)) return kCXErrParam;
    // The newer layout is accepted but not parsed here: the status is 0 and the target keeps what
    // it held.
    if (signature == kModernSignature) return 0;
    if (signature != kLegacySignature) return kCXErrParam;

    float version = 0;
    uint32_t count = 0;
    if (!r.f32BE(version) || !r.u32BE(count)) return kCXErrParam;

    // Counts come from the file: every record is checked against what the
    // chunk still holds; what was read before an overrun stays.
    const Ref<CfArray>& markers = legacyChunk->markersDataArray();
    markers->removeAll();
    for (uint32_t i = 0; i < count; ++i) {
      if (r.remaining() < kMarkerRecordSize) return kCXErrParam;
      // The raw offsets below are unchecked; they stay in bounds because a whole record was just
      // found to remain.
      const uint8_t* rec = r.here();
      uint32_t position = u32At(rec + 2);
      markers->appendObject(makeRef<XAudioMarker>(position, textField(rec + 6), -1, kXAudioMarkerTypeGeneric));
      r.skip(kMarkerRecordSize);
    }

    // Cleared before the version test, so an older chunk with no region list does not leave
    // earlier regions behind.
    legacyChunk->regionsDataArray()->removeAll();
    // The float suffix matters: a stored 4.1 is slightly below the double 4.1 and would fail the
    // test without it.
    if (version >= 4.1f) {
      if (!r.u32BE(count)) return kCXErrParam;
      const Ref<CfArray>& regions = legacyChunk->regionsDataArray();
      for (uint32_t i = 0; i < count; ++i) {
        if (r.remaining() < kRegionRecordSize) return kCXErrParam;
        const uint8_t* rec = r.here();
        regions->appendObject(XAudioRegion::initStartEnd(-1, u32At(rec), u32At(rec + 4), textField(rec + 8)));
        r.skip(kRegionRecordSize);
      }
    }

    if (version >= 4.5f) {
      legacyChunk->discImageTrackInfoArray()->removeAll();
      if (!r.u32BE(count)) return kCXErrParam;
      for (uint32_t i = 0; i < count; ++i) {
        if (r.remaining() < kCDTextRecordSize) return kCXErrParam;
        const uint8_t* rec = r.here();
        Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
        record->setCdTextTitle(textField(rec + 0 * kTextFieldSize));
        record->setCdTextPerformer(textField(rec + 1 * kTextFieldSize));
        record->setCdTextSongWriter(textField(rec + 2 * kTextFieldSize));
        record->setCdTextComposer(textField(rec + 3 * kTextFieldSize));
        record->setCdTextArranger(textField(rec + 4 * kTextFieldSize));
        record->setCdTextMessage(textField(rec + 5 * kTextFieldSize));
        record->setCdTextISRCCode(textField(rec + 6 * kTextFieldSize));
        record->setCdTextGenreCode(rec[1794]);
        // The first record describes the disc and the rest its tracks, so a count of 3 gives the
        // disc and two tracks.
        if (i == 0)
          legacyChunk->setDiscImageDiscInfo(record);
        else
          legacyChunk->discImageTrackInfoArray()->appendObject(record);
        r.skip(kCDTextRecordSize);
      }
    }
    return 0;
  } catch (const CXException&) {
  } catch (const std::bad_alloc&) {}
  // Both handlers are empty and fall through to here, so either exception ends as a reported
  // memory error instead of leaving the parser.
  ReportError("CVeN_AIFFAppChunk::FillDataChunk FAILED.", kCXErrMemFull);
  return kCXErrMemFull;
}

// Reports success without touching the buffer.
OSStatus XAudioFileAIFFHeader::fillDataChunk(const XAppSpecificChunk*, void*) { return 0; }

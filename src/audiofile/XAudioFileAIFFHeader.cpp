/*
 * Reads an AIFF or AIFC header into the parameter record and keeps the raw chunk fields beside it.
 * loadHeader drives the work: the take methods locate their chunk through findChunk, which sets
 * the chunk marker, then seek there and convert big-endian fields. The order matters, since the
 * COMM layout depends on the form type FORM supplies, and INST turns marker IDs into positions
 * with the table MARK built. FORM, COMM and SSND are required, while MARK and INST may be absent.
 * CXExceptions thrown on the way become status codes before a take method returns.
 */
#include "audiofile/XAudioFileAIFFHeader.h"

#include <cmath>
#include <cstring>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "core/CXException.h"
#include "core/ReportError.h"

namespace {

constexpr uint32_t kFORM = 0x464f524d;  // 'FORM'
constexpr uint32_t kAIFF = 0x41494646;  // 'AIFF'
constexpr uint32_t kAIFC = 0x41494643;  // 'AIFC'
constexpr uint32_t kCOMM = 0x434f4d4d;  // 'COMM'
constexpr uint32_t kMARK = 0x4d41524b;  // 'MARK'
constexpr uint32_t kINST = 0x494e5354;  // 'INST'
constexpr uint32_t kSSND = 0x53534e44;  // 'SSND'
constexpr uint32_t kFl32 = 0x666c3332;  // 'fl32'
constexpr uint32_t kFL32 = 0x464c3332;  // 'FL32'
constexpr uint32_t kSowt = 0x736f7774;  // 'sowt'
constexpr uint32_t kTwos = 0x74776f73;  // 'twos'

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
int16_t be16s(const uint8_t* p) { return int16_t(uint16_t((uint16_t(p[0]) << 8) | p[1])); }
uint16_t be16u(const uint8_t* p) { return uint16_t((uint16_t(p[0]) << 8) | p[1]); }

}  // namespace

XAudioFileAIFFHeader::XAudioFileAIFFHeader(const Ref<XFile>& file) : XAudioFileBREVHeader(file) {
  // The chunk images start from the record the header was made with.
  Ref<XAudioFilePrms> prms = audioFilePrms();
  mForm_.ckID = kFORM;
  mForm_.formType = kAIFF;
  mComm_.ckID = kCOMM;
  // 18 bytes is the plain AIFF body: 2 for channels, 4 for frames, 2 for sample size and 10 for
  // the rate.
  mComm_.ckSize = 18;
  if (prms) {
    mComm_.numChannels = int16_t(prms->numOfChannels());
    mComm_.numSampleFrames = uint32_t(prms->numOfSampleFrames());
    int32_t bits = prms->bitsPerSample();
    // The record marks float samples with a negative width, so -32 becomes a sample size of 32.
    mComm_.sampleSize = int16_t(bits < 0 ? -bits : bits);
    doubleToExtended(prms->sampleRate(), mComm_.sampleRate.data());
  }
  mInst_.ckID = kINST;
  mInst_.ckSize = 20;
  mSsnd_.ckID = kSSND;
}

XAudioFileAIFFHeader::~XAudioFileAIFFHeader() = default;

OSStatus XAudioFileAIFFHeader::saveHeader() { return kCXErrUnimplemented; }
OSStatus XAudioFileAIFFHeader::saveAppChunk(const CfRef&) { return 0; }

const XAudioFileAIFFHeader::Marker* XAudioFileAIFFHeader::markerByID(int32_t markerID) const {
  auto it = mMarkerVector_.find(markerID);
  return it == mMarkerVector_.end() ? nullptr : &it->second;
}

// The value is mantissa * 2^(exponent - 16383 - 63), because the 64-bit mantissa holds its integer
// bit explicitly. For 44100 the bytes start 40 0E AC 44: exponent 0x400E is 16398, so 0xAC44
// followed by 48 zero bits is scaled by 2^-48. Going through double rounds the mantissa to 53
// bits.
double XAudioFileAIFFHeader::extendedToDouble(const uint8_t b[10]) {
  const uint16_t se = uint16_t((uint16_t(b[0]) << 8) | b[1]);
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = (mantissa << 8) | b[i];
  const bool negative = se & 0x8000;
  const int exponent = se & 0x7FFF;
  if (exponent == 0 && mantissa == 0) return negative ? -0.0 : 0.0;
  // The mantissa is not looked at here, so a NaN pattern also comes back as an infinity.
  if (exponent == 0x7FFF) return negative ? -HUGE_VAL : HUGE_VAL;
  double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

// Inverse of extendedToDouble for ordinary values. Both zeros become ten zero bytes, which loses
// the sign of -0.0, and a NaN is written as an infinity.
void XAudioFileAIFFHeader::doubleToExtended(double value, uint8_t b[10]) {
  std::memset(b, 0, 10);
  if (value == 0.0) return;
  uint16_t sign = std::signbit(value) ? 0x8000 : 0;
  double mag = std::fabs(value);
  uint16_t exponent;
  uint64_t mantissa;
  if (std::isnan(value) || std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0;
  } else {
    int e;
    double m = std::frexp(mag, &e);  // mag = m * 2^e, m in [0.5, 1)
    // frexp gives a fraction below 1 while the format wants one in [1, 2), hence the e - 1. For
    // 44100, e is 16 and biased is 16398, or 0x400E; the mantissa halves are then 0xAC440000 and
    // 0.
    int biased = e - 1 + 16383;
    if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0;
    } else if (biased <= 0) {
      exponent = 0;
      mantissa = uint64_t(std::ldexp(mag, 16382 + 63));
    } else {
      exponent = uint16_t(biased);
      // m * 2^64 needs 64 bits: split in two halves to keep every bit.
      double hi = std::floor(std::ldexp(m, 32));
      double lo = std::floor(std::ldexp(std::ldexp(m, 32) - hi, 32));
      mantissa = (uint64_t(hi) << 32) | uint64_t(lo);
    }
  }
  exponent |= sign;
  b[0] = uint8_t(exponent >> 8);
  b[1] = uint8_t(exponent);
  for (int i = 0; i < 8; ++i) b[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

// The count goes in as the request and comes back as the result, so a short read fails just like
// an error. The caller picks the code, which lets a truncated chunk report as that chunk's own
// failure.
void XAudioFileAIFFHeader::readExactly(XFile& file, void* buffer, uint64_t n, OSStatus failure) {
  uint64_t count = n;
  if (file.readBytes(buffer, &count) != 0 || count != n) ThrowCX(failure);
}

// A declared size that runs past the file is cut, so a loop bounded by the result stops at the
// file's end whatever the chunk claims.
uint64_t XAudioFileAIFFHeader::chunkEnd(XFile& file, uint32_t chunkSizeWithHeader) const {
  uint64_t end = chunkMarker() + chunkSizeWithHeader;
  uint64_t length = file.length();
  return end > length ? length : end;
}

// Position and size are recorded together: the take methods seek to chunkMarker(), and
// takeMARKChunkBody bounds its loop with foundChunkSize_. Both keep their former values when the
// chunk is missing.
OSStatus XAudioFileAIFFHeader::findChunk(uint32_t chunkID) {
  try {
    Ref<XFile> file = this->file();
    ThrowIfNil(file.get());
    uint32_t size = 0;
    uint64_t position = 0;
    if (!file->getChunkInfo(chunkID, &size, &position)) return kCXErrEOF;
    setChunkMarker(position);
    foundChunkSize_ = size;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileAIFFHeader::FindChunk", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileAIFFHeader::takeFORMChunk() {
  try {
    return takeFORMChunkBody();
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XAudioFileAIFFHeader::takeFORMChunkBody() {
  Ref<XFile> file = this->file();
  ThrowIfNil(file.get());
  if (findChunk(kFORM) != 0) return kXAIFFErrForm;
  ThrowIf(file->setMarker(chunkMarker()) != 0, kXAIFFErrForm);
  uint8_t b[12];
  readExactly(*file, b, sizeof b, kXAIFFErrForm);
  mForm_.ckID = be32(b);
  mForm_.ckSize = int32_t(be32(b + 4));
  mForm_.formType = be32(b + 8);
  // Tested after mForm_ is filled, so a refused type stays stored and makes takeCOMMChunk throw if
  // it is called anyway.
  if (mForm_.formType != kAIFF && mForm_.formType != kAIFC) return kXAIFFErrForm;
  return 0;
}

// Apart from the early byte order, the parameter record changes only after channels and width have
// passed their checks. mComm_ is filled before them and may hold values of a rejected file.
OSStatus XAudioFileAIFFHeader::takeCOMMChunk() {
  try {
    Ref<XFile> file = this->file();
    Ref<XAudioFilePrms> prms = audioFilePrms();
    ThrowIfNil(file.get());
    ThrowIfNil(prms.get());
    ThrowIf(findChunk(kCOMM) != 0, kXAIFFErrNoComm);
    prms->setByteOrder(kXAudioFilePrmsBigEndian);
    ThrowIf(file->setMarker(chunkMarker()) != 0, kXAIFFErrNoComm);
    uint8_t b[32];
    bool isFloat = false;
    int32_t byteOrder = kXAudioFilePrmsBigEndian;
    // Offsets count from the chunk header: its 8 bytes plus the 18 of the body make 26. AIFC adds
    // the compression type at offset 26; the last two of its 32 bytes are not used.
    if (mForm_.formType == kAIFC) {
      readExactly(*file, b, 32, kXAIFFErrNoComm);
      mComm_.compressionType = be32(b + 26);
    } else if (mForm_.formType == kAIFF) {
      readExactly(*file, b, 26, kXAIFFErrNoComm);
      mComm_.compressionType = 0;
    } else {
      ThrowCX(kXAIFFErrForm);
    }
    mComm_.ckID = be32(b);
    mComm_.ckSize = int32_t(be32(b + 4));
    mComm_.numChannels = be16s(b + 8);
    mComm_.numSampleFrames = be32(b + 10);
    mComm_.sampleSize = be16s(b + 14);
    std::memcpy(mComm_.sampleRate.data(), b + 16, 10);
    int32_t bits = mComm_.sampleSize;
    if (mForm_.formType == kAIFC) {
      // The float types force 32 bits whatever the stored sample size says, and 'sowt' differs
      // from 'twos' only in byte order.
      switch (mComm_.compressionType) {
        case kFl32:
        case kFL32:
          isFloat = true;
          bits = 32;
          break;
        case kSowt: byteOrder = kXAudioFilePrmsLittleEndian; break;
        case kTwos: break;
        default: ThrowCX(kXAIFFErrForm);
      }
    }
    ThrowIf(mComm_.numChannels != 1 && mComm_.numChannels != 2, kXAIFFErrChannels);
    ThrowIf(bits != 8 && bits != 16 && bits != 24 && bits != 32, kXAIFFErrSampleSize);
    prms->setNumOfChannels(uint32_t(mComm_.numChannels));
    prms->setNumOfSampleFrames(mComm_.numSampleFrames);
    prms->setWordsAreFloats(isFloat);
    prms->setBitsPerSample(isFloat ? -bits : bits);
    prms->setByteOrder(byteOrder);
    prms->setSampleRate(float(extendedToDouble(mComm_.sampleRate.data())));
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileAIFFHeader::TakeCOMMChunk() failed", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileAIFFHeader::takeMARKChunk() {
  try {
    return takeMARKChunkBody();
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// Fills the table that takeINSTChunkBody searches by ID. A failure part way returns an error but
// keeps the markers read so far, so a loop naming them can still be resolved.
OSStatus XAudioFileAIFFHeader::takeMARKChunkBody() {
  Ref<XFile> file = this->file();
  Ref<XAudioFilePrms> prms = audioFilePrms();
  ThrowIfNil(file.get());
  ThrowIfNil(prms.get());
  if (findChunk(kMARK) != 0) return kXAIFFErrNoMark;
  numOfMarkerFound_ = 0;
  mMarkerVector_.clear();
  ThrowIf(file->setMarker(chunkMarker()) != 0, kXAIFFErrNoMark);
  const uint64_t end = chunkEnd(*file, foundChunkSize_);
  uint8_t b[10];
  // Ten bytes cover the 8-byte chunk header and the 2-byte marker count.
  if (chunkMarker() + 10 > end) return kXAIFFErrNoMark;
  readExactly(*file, b, 10, kXAIFFErrNoMark);
  const uint16_t count = be16u(b + 8);
  for (uint16_t i = 0; i < count; ++i) {
    // Every marker must lie inside the chunk and the file.
    uint8_t m[7];
    if (file->marker() + 7 > end) return kXAIFFErrNoMark;
    readExactly(*file, m, 7, kXAIFFErrNoMark);
    Marker marker;
    marker.id = be16s(m);
    marker.position = be32(m + 2);
    const uint8_t n = m[6];
    // The name is padded so that its length byte and text together are even. A length of 4 is
    // followed by 5 bytes, a length of 3 by 3. At most 255 bytes are read, which fits the buffer,
    // and the pad byte is left out of the stored name.
    const uint64_t nameBytes = (n % 2 == 0) ? uint64_t(n) + 1 : n;
    if (file->marker() + nameBytes > end) return kXAIFFErrNoMark;
    char name[257];
    if (nameBytes > 0) readExactly(*file, name, nameBytes, kXAIFFErrNoMark);
    marker.name.assign(name, n);
    // IDs index the marker table: a negative one has no slot.
    if (marker.id >= 0) mMarkerVector_[marker.id] = std::move(marker);
    // Counts records, not table entries: a repeated ID replaces the earlier marker but is still
    // counted.
    ++numOfMarkerFound_;
  }
  return 0;
}

OSStatus XAudioFileAIFFHeader::takeINSTChunk() {
  try {
    return takeINSTChunkBody();
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// Only the sustain loop, the base note and the key and velocity ranges reach the parameter record;
// detune, gain and the release loop stay in mInst_.
OSStatus XAudioFileAIFFHeader::takeINSTChunkBody() {
  Ref<XFile> file = this->file();
  Ref<XAudioFilePrms> prms = audioFilePrms();
  ThrowIfNil(file.get());
  ThrowIfNil(prms.get());
  if (findChunk(kINST) != 0) return kXAIFFErrNoInst;
  ThrowIf(file->setMarker(chunkMarker()) != 0, kXAIFFErrNoInst);
  uint8_t b[28];
  readExactly(*file, b, 28, kXAIFFErrNoInst);
  mInst_.ckID = be32(b);
  mInst_.ckSize = int32_t(be32(b + 4));
  mInst_.baseNote = b[8];
  mInst_.detune = b[9];
  mInst_.lowNote = b[10];
  mInst_.highNote = b[11];
  mInst_.lowVelocity = b[12];
  mInst_.highVelocity = b[13];
  mInst_.gain = be16s(b + 14);
  mInst_.sustainLoop = {be16s(b + 16), be16s(b + 18), be16s(b + 20)};
  mInst_.releaseLoop = {be16s(b + 22), be16s(b + 24), be16s(b + 26)};

  const Loop& sustain = mInst_.sustainLoop;
  const Marker* begin = markerByID(sustain.beginLoop);
  const Marker* finish = markerByID(sustain.endLoop);
  // An unknown play mode leaves the loop type as it was, unless a missing marker turns it off
  // below.
  switch (sustain.playMode) {
    case 0: prms->setLoopType(kXAudioLoopTypeOff); break;
    case 1: prms->setLoopType(kXAudioLoopTypeForward); break;
    case 2: prms->setLoopType(kXAudioLoopTypeAlternating); break;
    default: break;
  }
  // A loop naming a marker the file does not have is no loop.
  if (!begin || !finish) {
    if (sustain.playMode != 0) prms->setLoopType(kXAudioLoopTypeOff);
    // These zeros also replace the whole-sound range that loadHeader sets when MARK fails.
    prms->setLoopStart(0);
    prms->setLoopEnd(0);
  } else {
    prms->setLoopStart(begin->position);
    prms->setLoopEnd(finish->position);
  }

  Ref<XAudioMIDIPrms> midi = makeRef<XAudioMIDIPrms>();
  midi->setOrgKeyNum(mInst_.baseNote);
  midi->setLowKey(mInst_.lowNote);
  midi->setHighKey(mInst_.highNote);
  midi->setLowVel(mInst_.lowVelocity);
  midi->setHighVel(mInst_.highVelocity);
  prms->setAudioMIDIPrms(midi);
  return 0;
}

OSStatus XAudioFileAIFFHeader::takeSSNDChunk() {
  try {
    return takeSSNDChunkBody();
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XAudioFileAIFFHeader::takeSSNDChunkBody() {
  Ref<XFile> file = this->file();
  Ref<XAudioFilePrms> prms = audioFilePrms();
  ThrowIfNil(file.get());
  ThrowIfNil(prms.get());
  if (findChunk(kSSND) != 0) return kXAIFFErrNoSsnd;
  ThrowIf(file->setMarker(chunkMarker()) != 0, kXAIFFErrNoSsnd);
  uint8_t b[16];
  readExactly(*file, b, 16, kXAIFFErrNoSsnd);
  mSsnd_.ckID = be32(b);
  mSsnd_.ckSize = int32_t(be32(b + 4));
  mSsnd_.offset = be32(b + 8);
  mSsnd_.blockSize = be32(b + 12);
  // The file marker now stands 16 bytes into the chunk, and the offset counts from there: a chunk
  // at 100 with offset 8 has its first sample at 124.
  const uint64_t start = file->marker() + mSsnd_.offset;
  // The first sample must lie inside the file.
  if (start > file->length()) return kXAIFFErrNoSsnd;
  setSoundStartMarker(start);
  return 0;
}

OSStatus XAudioFileAIFFHeader::loadHeader() {
  try {
    Ref<XAudioFilePrms> prms = audioFilePrms();
    ThrowIfNil(file().get());
    ThrowIfNil(prms.get());
    prms->setByteOrder(kXAudioFilePrmsBigEndian);

    OSStatus err = takeFORMChunk();
    // Only the low 16 bits decide, and the cast restores their sign: 11100 stays 11100 and -39
    // stays -39.
    if ((err & 0xFFFF) != 0) ThrowCX(int16_t(err));
    err = takeCOMMChunk();
    if ((err & 0xFFFF) != 0) ThrowCX(int16_t(err));
    // Missing markers are not fatal: the loop is switched off and spans the whole sound. COMM must
    // have run by now, since it supplies the frame count.
    if (takeMARKChunk() != 0) {
      prms->setLoopType(kXAudioLoopTypeOff);
      prms->setLoopStart(0);
      prms->setLoopEnd(prms->numOfSampleFrames());
    }
    // The status is ignored, so a file without an INST chunk still loads.
    takeINSTChunk();
    err = takeSSNDChunk();
    if ((err & 0xFFFF) != 0) ThrowCX(int16_t(err));

    // The loop is limited last, once the frame count and marker positions are known. The tests use
    // values read before any change: with 1000 frames, a loop from 1200 to 1500 becomes 0 to 1000,
    // and one from 600 to 400 becomes 0 to 400.
    if (Ref<XAudioLoop> loop = prms->loop()) {
      const uint64_t s = loop->loopStart(), e = loop->loopEnd(), f = prms->numOfSampleFrames();
      if (s > e || s > f) loop->setLoopStart(0);
      if (e > f) loop->setLoopEnd(f);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("loadHeader", e.GetCode());
    return e.GetCode();
  }
}

// Walks the chunks from offset 0, moving the chunk marker only past a chunk that fits in the file.
// Every exit returns an error status, so the result to use is the chunk marker.
OSStatus XAudioFileAIFFHeader::goAfterLastChunk() {
  Ref<XFile> file = this->file();
  if (!file) return kCXErrNilP;
  setChunkMarker(0);
  OSStatus err = file->setMarker(0);
  if (err != 0) return err;
  const uint64_t length = file->length();
  for (;;) {
    uint8_t b[8];
    uint64_t count = 8;
    err = file->readBytes(b, &count);
    if (err != 0) return err;
    if (count < 8) return kCXErrEOF;
    const uint32_t id = be32(b);
    // Unsigned: a size with the top bit set never steps backwards.
    uint64_t size = be32(b + 4);
    // FORM wraps the other chunks, so skipping just its 4-byte form type lands on the first inner
    // one. Other chunks are padded to an even length: a size of 5 advances 6.
    if (id == kFORM)
      size = 4;
    else if (size & 1)
      size += 1;
    const uint64_t next = file->marker() + size;
    if (next > length) return kCXErrEOF;
    err = file->setMarker(next);
    if (err != 0) return err;
    setChunkMarker(next);
  }
}

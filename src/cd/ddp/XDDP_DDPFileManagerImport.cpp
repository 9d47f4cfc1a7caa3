// The import of a DDP image set: the identifier, the map and the PQ
// descriptors read and checked, the image found in the folder itself, and
// the disc record and the tracks derived from the records.

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"

namespace {

// A CD sector lasts 1/75 second, so at 44100 frames a second it holds 44100 / 75 = 588 stereo
// frames. The track start below is 150 such sectors, 150 * 588 = 88200 frames.
constexpr uint64_t kFramesPerSector = 588;
constexpr uint64_t kFirstTrackStart = 88200;

void setError(Ref<XError>* error, OSStatus code, const char* description) {
  if (error) *error = XError::make(code, description);
}

// The step's text for a status: its "not found" and "not valid" codes, else
// the step's general one.
struct StepTexts {
  OSStatus missing;
  const char* missingText;
  OSStatus invalid;
  const char* invalidText;
  const char* otherText;
  const char* text(OSStatus code) const {
    return code == missing ? missingText : code == invalid ? invalidText : otherText;
  }
};

constexpr StepTexts kIDTexts{kXDDPErrIDMissing, "ERROR: DDPID file not found into the DDP source folder",
                             kXDDPErrIDInvalid, "ERROR: the DDPID file is not valid",
                             "ERROR: It was not possible to read the DDPID file"};
constexpr StepTexts kMapTexts{kXDDPErrMapMissing, "ERROR: DDPMS file not found into the DDP source folder",
                              kXDDPErrMapInvalid, "ERROR: the DDPMS file is not valid",
                              "ERROR: It was not possible to read the DDPMS file"};
constexpr StepTexts kPQTexts{kXDDPErrPQMissing, "ERROR: SUBCODES.DAT file not found into the DDP source folder",
                             kXDDPErrPQInvalid, "ERROR: the SUBCODES.DAT file is not valid",
                             "ERROR: It was not possible to read the SUBCODES.DAT file"};
constexpr StepTexts kImageTexts{kXDDPErrImageMissing, "ERROR: audio data file not found into the DDP source folder",
                                kXDDPErrImageInvalid, "ERROR: the audio data file is not valid",
                                "ERROR: It was not possible to read the audio data file"};

// Hands the code back unchanged, so that a catch block can return it directly; a code of 0 leaves
// the caller's error as it was.
OSStatus stepFailed(const StepTexts& texts, OSStatus code, Ref<XError>* error) {
  if (code != 0) setError(error, code, texts.text(code));
  return code;
}

// lstat does not follow links, so a link whose target is gone still counts as present.
// readFolderFile then goes on to its 'invalid' check instead of answering 'missing'.
bool exists(const CfURL* folder, const std::string& name) {
  struct stat st {};
  return ::lstat((XFileUtilities::fullPathName(folder) + "/" + name).c_str(), &st) == 0;
}

// The file `name` of the folder: 'missing' when there is none, 'invalid'
// when it is not a regular file of the folder itself, 'nilP' when it cannot
// be read.
std::vector<uint8_t> readFolderFile(const CfURL* folder, const std::string& name, OSStatus missing, OSStatus invalid) {
  ThrowIfNil(folder);
  ThrowIf(!exists(folder, name), missing);
  const std::string path = XDDP_DDPFileManager::regularFileInFolder(folder, name);
  ThrowIf(path.empty(), invalid);
  std::ifstream in(path, std::ios::binary);
  ThrowIf(!in, kCXErrNilP);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ThrowIf(in.bad(), kCXErrNilP);
  return bytes;
}

// The record fields are fixed-width text without a terminator, so the width is taken from the
// array type. The callers treat a negative result as "not a number".
template <size_t N>
int32_t num(const char (&field)[N]) {
  return XDDP_DDPFileManager::ASCIIBufferToNum(reinterpret_cast<const uint8_t*>(field), uint32_t(N));
}

template <size_t N>
std::string code(const char (&field)[N]) {
  // One zeroed character more than the field leaves room for a terminator when all N characters
  // are used.
  char out[N + 1] = {};
  (void)XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(reinterpret_cast<const uint8_t*>(field), uint32_t(N), out);
  return out;
}

template <size_t N>
bool twoDigitsBelow(const char (&field)[N], int32_t limit) {
  const int32_t v = num(field);
  return v >= 0 && v < limit;
}

void setRecord(XDDP_DDPMSRecord& h, const DDPMSRecord* r) { h.setDdpmsRecord(r); }
void setRecord(XDDP_PQDescriptorRecord& h, const PQDescriptorRecord* r) { h.setPqDescriptorRecord(r); }

// Whole records of the file whose first four bytes are `tag`, handed to
// `take` and put into holders; false when the last whole record lacks it.
template <class Record, class Holder, class Take>
bool readRecords(const std::vector<uint8_t>& bytes, const char* tag, std::vector<Ref<Holder>>& out, Take&& take) {
  // Bytes after the last whole record are ignored: 300 bytes of 128-byte map records give two
  // records, and the 44 left over are not looked at.
  const size_t n = bytes.size() / sizeof(Record);
  bool lastIsRecord = false;
  for (size_t i = 0; i < n; ++i) {
    const auto* r = reinterpret_cast<const Record*>(bytes.data() + i * sizeof(Record));
    lastIsRecord = std::memcmp(r, tag, 4) == 0;
    // A record without the tag is passed over wherever it stands, but the result reflects the last
    // one, so a file that ends in an untagged whole record is refused by both callers.
    if (!lastIsRecord) continue;
    // The check runs before the record is stored. When it throws, the refused record is not in the
    // list, though those before it stay there.
    take(r);
    auto holder = makeRef<Holder>();
    setRecord(*holder, r);
    out.push_back(holder);
  }
  return lastIsRecord;
}

bool isLeadOut(const PQDescriptorRecord* r) { return r->TRK[0] == 'A' || r->TRK[1] == 'A'; }

}  // namespace

// Minutes, seconds and sectors become frames: 03:10:20 is 7938000 + 441000 + 20 * 588 = 8390760. A
// field that is no number gives 0, which cannot be told from the time 00:00:00; readDESCRFromFile
// refuses such fields before they are stored.
uint64_t XDDP_DDPFileManager::descriptorFrames(const PQDescriptorRecord* r) {
  const int64_t mm = num(r->MIN), ss = num(r->SEC), fr = num(r->FRM);
  if (mm < 0 || ss < 0 || fr < 0) return 0;
  return uint64_t(mm) * 60 * 44100 + uint64_t(ss) * 44100 + uint64_t(fr) * kFramesPerSector;
}

OSStatus XDDP_DDPFileManager::readDDPIDFromFile(const CfURL* folder, Ref<XError>* error) {
  try {
    const std::vector<uint8_t> bytes =
        readFolderFile(folder, defaultDDPIDFileName(), kXDDPErrIDMissing, kXDDPErrIDInvalid);
    // The smaller of the two sizes keeps a longer file from running past the record; its remaining
    // bytes are ignored.
    if (!bytes.empty()) std::memcpy(mDDPID_->ddpi(), bytes.data(), std::min(bytes.size(), sizeof(DDPID)));
    const DDPID* id = mDDPID_->ddpi();
    ThrowIf(std::memcmp(id->DDPID_, "DDP 2.00", 8) != 0 || std::memcmp(id->TYPE, "CD", 2) != 0, kXDDPErrIDInvalid);
    return 0;
  } catch (const CXException& e) {
    return stepFailed(kIDTexts, e.GetCode(), error);
  }
}

// Fills the map that the later steps search for the names of the PQ stream and the image, so it
// has to succeed before them. The old map is dropped first, even when the new one cannot be read.
OSStatus XDDP_DDPFileManager::readDDPMSFromFile(const CfURL* folder, Ref<XError>* error) {
  mDDPMS_.clear();
  try {
    const std::vector<uint8_t> bytes =
        readFolderFile(folder, defaultDDPMSFileName(), kXDDPErrMapMissing, kXDDPErrMapInvalid);
    ThrowIf(bytes.size() < sizeof(DDPMSRecord), kXDDPErrMapInvalid);
    // Map records get no check of their fields here, hence the empty function; a field is judged
    // where it is used, such as DSS in audioFileImageURL.
    ThrowIf(!readRecords<DDPMSRecord>(bytes, "VVVM", mDDPMS_, [](const DDPMSRecord*) {}), kXDDPErrMapInvalid);
    return 0;
  } catch (const CXException& e) {
    return stepFailed(kMapTexts, e.GetCode(), error);
  }
}

OSStatus XDDP_DDPFileManager::readDESCRFromFile(const CfURL* folder, Ref<XError>* error) {
  mPQ_DESCR_.clear();
  try {
    ThrowIfNil(folder);
    // The name comes from the map, so readDDPMSFromFile has to run first.
    std::string name = subCodesFileName();
    // A map without a PQ record, or a named file that is missing: the
    // stream's other name.
    if (name.empty() || !exists(folder, name)) name = defaultSUBCODESFileName();
    const std::vector<uint8_t> bytes = readFolderFile(folder, name, kXDDPErrPQMissing, kXDDPErrPQInvalid);
    ThrowIf(bytes.size() < sizeof(PQDescriptorRecord), kXDDPErrPQInvalid);
    // A time that is no CD time is a damaged stream.
    const bool complete = readRecords<PQDescriptorRecord>(bytes, "VVVS", mPQ_DESCR_, [](const PQDescriptorRecord* r) {
      // Seconds run from 0 to 59 and sectors from 0 to 74, so 00:59:74 passes and 00:60:00 does
      // not; minutes have no upper limit. The exception leaves readRecords and ends the whole
      // step, not just this record.
      ThrowIf(num(r->MIN) < 0 || !twoDigitsBelow(r->SEC, 60) || !twoDigitsBelow(r->FRM, 75), kXDDPErrPQInvalid);
    });
    ThrowIf(!complete, kXDDPErrPQInvalid);
    return 0;
  } catch (const CXException& e) {
    return stepFailed(kPQTexts, e.GetCode(), error);
  }
}

// Needs both the map and the PQ descriptors in place: the map gives the file's name and start, the
// descriptors the length it is measured against. Any failure gives a null result, with the code
// only in `error`.
Ref<CfURL> XDDP_DDPFileManager::audioFileImageURL(const CfURL* folder, Ref<XError>* error) {
  try {
    ThrowIfNil(folder);
    const std::string name = audioFileName();
    ThrowIf(name.empty(), kXDDPErrImageInvalid);
    ThrowIf(!exists(folder, name), kXDDPErrImageMissing);
    const std::string path = regularFileInFolder(folder, name);
    ThrowIf(path.empty(), kXDDPErrImageInvalid);
    struct stat st {};
    ThrowIf(::stat(path.c_str(), &st) != 0, kCXErrNilP);
    const uint64_t size = uint64_t(st.st_size);
    // One frame is four bytes, two 16-bit samples, so the size has to divide by 4 and size / 4 is
    // the number of frames in the file.
    ThrowIf(size % 4 != 0 || size / 4 < audioCDLength(), kXDDPErrImageInvalid);
    DDPMSRecord main;
    if (mainDDPMSRecord(&main) == 0) {
      const int64_t start = num(main.DSS);
      // DSS counts sectors and is brought to frames before it is compared. A start exactly at the
      // end of the file is still accepted. dataStreamStart relies on negative values being refused
      // here.
      ThrowIf(start < 0 || uint64_t(start) * kFramesPerSector > size / 4, kXDDPErrImageInvalid);
    }
    return CfURL::fromFilePath(path);
  } catch (const CXException& e) {
    stepFailed(kImageTexts, e.GetCode(), error);
    return {};
  }
}

namespace {

// The first match wins and is copied out, so the caller's record does not depend on the list
// afterwards. Without a match `out` is not written, so callers may read it only when the status is
// 0. A null `sub` accepts any SUB field.
OSStatus findRecord(const std::vector<Ref<XDDP_DDPMSRecord>>& records, DDPMSRecord* out, const char* dst,
                    const char* sub) {
  if (!out) return kCXErrNilP;
  for (const auto& holder : records) {
    const DDPMSRecord* r = holder->ddpmsRecord();
    if (std::memcmp(r->DST, dst, 2) == 0 && (!sub || std::memcmp(r->SUB, sub, 8) == 0)) {
      std::memcpy(out, r, sizeof *out);
      return 0;
    }
  }
  return kXDDPErrNoSuchRecord;
}

}  // namespace

OSStatus XDDP_DDPFileManager::mainDDPMSRecord(DDPMSRecord* record) const {
  return findRecord(mDDPMS_, record, "D0", nullptr);
}

OSStatus XDDP_DDPFileManager::PQ_DESCRSubcodeRecord(DDPMSRecord* record) const {
  return findRecord(mDDPMS_, record, "S0", "PQ DESCR");
}

OSStatus XDDP_DDPFileManager::cdTEXTSubcodeRecord(DDPMSRecord* record) const {
  // SUB is compared over all eight characters, so the two trailing spaces are part of the key and
  // must stay.
  return findRecord(mDDPMS_, record, "S0", "CDTEXT  ");
}

std::string XDDP_DDPFileManager::audioFileName() const {
  DDPMSRecord r;
  const OSStatus err = mainDDPMSRecord(&r);
  if (err == 0) return dataStreamIdentifier(&r);
  ReportError("audioFileName", err);
  return {};
}

// Unlike audioFileName, a missing record is not reported here, because readDESCRFromFile takes the
// empty name as the sign to use the default one.
std::string XDDP_DDPFileManager::subCodesFileName() const {
  DDPMSRecord r;
  return PQ_DESCRSubcodeRecord(&r) == 0 ? dataStreamIdentifier(&r) : std::string();
}

uint32_t XDDP_DDPFileManager::dataStreamStart() const {
  DDPMSRecord r;
  const OSStatus err = mainDDPMSRecord(&r);
  // A negative DSS would turn into a huge number in this cast; during an import audioFileImageURL
  // has already refused it.
  if (err == 0) return uint32_t(num(r.DSS));
  ReportError("dataStreamStart", err);
  return 0;
}

uint32_t XDDP_DDPFileManager::dataStreamPause() const {
  DDPMSRecord r;
  const OSStatus err = mainDDPMSRecord(&r);
  if (err == 0) return uint32_t(num(r.PRE2));
  ReportError("dataStreamPause", err);
  return 0;
}

// Answers 0 even when nothing matches, so the caller has to look at the list itself. The records
// come in stream order, which cdTracksInfo needs to find a pause before its start, and they are
// shared with the manager, not copied.
OSStatus XDDP_DDPFileManager::trackPQDescriptorRecordList(uint32_t trackNumber,
                                                          std::vector<Ref<XDDP_PQDescriptorRecord>>* list) const {
  if (!list) return kCXErrNilP;
  list->clear();
  for (const auto& d : mPQ_DESCR_)
    if (num(d->pqDescriptorRecord()->TRK) == int32_t(trackNumber)) list->push_back(d);
  return 0;
}

// Takes the number of the last descriptor that is no lead-out as the count, which holds for tracks
// numbered from 1 without gaps; cdTracksInfo refuses a set with a gap. A number that cannot be
// read counts as 0.
uint32_t XDDP_DDPFileManager::numOfTracks() const {
  for (auto it = mPQ_DESCR_.rbegin(); it != mPQ_DESCR_.rend(); ++it) {
    const PQDescriptorRecord* r = (*it)->pqDescriptorRecord();
    if (r->TRK[0] != 'A' && r->TRK[1] != 'A') return uint32_t(std::max(0, num(r->TRK)));
  }
  return 0;
}

uint32_t XDDP_DDPFileManager::audioCDLength() const {
  for (auto it = mPQ_DESCR_.rbegin(); it != mPQ_DESCR_.rend(); ++it) {
    const PQDescriptorRecord* r = (*it)->pqDescriptorRecord();
    if (!isLeadOut(r)) return uint32_t(descriptorFrames(r));
  }
  return 0;
}

std::string XDDP_DDPFileManager::audioCDTitle() const {
  const XDDP_CDTextItem* item = cdTextsManager_->cdTextItem(0, 0, 0x80);
  // A length of 1 leaves room for a terminator only, so it counts as no title.
  if (!item || item->dataLen() <= 1 || !item->data()) return {};
  const auto* bytes = item->data();
  // The search stops at dataLen, so text without a terminating zero is not read past its end.
  const size_t n = ::strnlen(reinterpret_cast<const char*>(bytes), size_t(item->dataLen()));
  Ref<CfString> text = CfString::fromBytes(bytes, n, CfStringEncoding::ISOLatin1);
  return text ? text->toUTF8() : std::string();
}

OSStatus XDDP_DDPFileManager::cdAudioDiscInfo(XAudioCDTextRecord* record) {
  if (!record) return kCXErrNilP;
  const std::string upc = code(mDDPID_->ddpi()->UPC);
  trackCDTexts(0, record);
  record->setCdTextISRCCode(CfString::fromBytes(upc.data(), upc.size(), CfStringEncoding::ISOLatin1));
  // The album is taken from the title, so trackCDTexts has to fill the record before this line.
  record->setId3Album(record->cdTextTitle());
  return 0;
}

// Turns the descriptors of each track into a start and a pause, then moves the list so that its
// first track starts at 88200. No tracks at all is a success that leaves the caller's list alone.
OSStatus XDDP_DDPFileManager::cdTracksInfo(std::vector<Ref<XAudioCDTrack>>* tracks) {
  if (!tracks) return kCXErrNilP;
  const uint32_t n = numOfTracks();
  if (n == 0) return 0;
  const Ref<CfString> title = CfString::fromUTF8(audioCDTitle());
  std::vector<Ref<XAudioCDTrack>> read;
  std::vector<Ref<XDDP_PQDescriptorRecord>> list;
  for (uint32_t k = 1; k <= n; ++k) {
    trackPQDescriptorRecordList(k, &list);
    // A track without descriptors, or a pause without its start, is a set
    // that cannot be read: no track of it is handed out.
    if (list.empty()) return kCXErrAsrt;
    const PQDescriptorRecord* first = list[0]->pqDescriptorRecord();
    const PQDescriptorRecord* startRecord = first;
    uint64_t start = 0, pauseStart = 0;
    std::string isrc;
    switch (num(first->IDX)) {
      case 0: {
        // The start has to follow its pause directly. Any descriptors after these two are not
        // used.
        if (list.size() < 2 || num(list[1]->pqDescriptorRecord()->IDX) != 1) return kCXErrAsrt;
        startRecord = list[1]->pqDescriptorRecord();
        pauseStart = descriptorFrames(first);
        start = descriptorFrames(startRecord);
        isrc = code(startRecord->ISRC);
        // The code at the start is preferred; the one at the pause serves only when that is empty.
        if (isrc.empty()) isrc = code(first->ISRC);
        break;
      }
      case 1:
        // Without a pause descriptor both times are equal, so the pause comes out as 0 frames.
        start = pauseStart = descriptorFrames(first);
        isrc = code(first->ISRC);
        break;
      default: return kCXErrAsrt;
    }
    // Both times are unsigned, so a pause after its start would wrap to a huge length in the
    // subtraction below. A pause at 03:08:20 and a start at 03:10:20 give 8390760 - 8302560 =
    // 88200 frames.
    if (pauseStart > start) return kCXErrAsrt;
    auto record = makeRef<XAudioCDTextRecord>();
    trackCDTexts(k, record.get());
    record->setCdTextISRCCode(CfString::fromUTF8(isrc));
    record->setId3Album(title);
    auto track = makeRef<XAudioCDTrack>(start, start - pauseStart, record.get());
    track->setCdTrackPauseLocked(true);
    track->setPreEmphasis(false);
    track->setCopyProtection(startRecord->CB1[1] == 'S');
    read.push_back(track);
  }
  // Tracks are added only once all have been read, behind any the caller already had. The shift
  // below is measured from the front of that whole list and applies to each entry.
  tracks->insert(tracks->end(), read.begin(), read.end());
  // Track 1 of the layout starts at two seconds.
  const uint64_t firstStart = tracks->front()->cdTrackStart();
  if (firstStart != kFirstTrackStart) {
    // Signed, because the first track may lie on either side of the mark. A first start of 0 gives
    // 88200, and a later track at 8390760 moves to 8478960.
    const int64_t d = int64_t(kFirstTrackStart) - int64_t(firstStart);
    for (const Ref<XAudioCDTrack>& t : *tracks) {
      const bool locked = t->cdTrackPauseLocked();
      t->setCdTrackPauseLocked(false);
      const int64_t moved = int64_t(t->cdTrackStart()) + d;
      // A start that would fall below zero is held at 0 before the cast, which would otherwise
      // wrap it.
      t->setCdTrackStart(uint64_t(std::max<int64_t>(0, moved)));
      t->setCdTrackPauseLocked(locked);
    }
  }
  return 0;
}

// Each step runs only when those before it succeeded, and the order matters: the map names the PQ
// stream and the image, and the image check needs the descriptors. The output pointers may be null
// and are written only once the image is accepted, apart from `error`, which is set on failure.
Ref<CfURL> XDDP_DDPFileManager::importDDPFiles(const CfURL* folder, XAudioCDTextRecord* audioCDDiscInfo,
                                               std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, uint64_t* audioFileOffset,
                                               uint64_t* numOfFrames, Ref<XError>* error) {
  Ref<XError> stepError;
  // An export into this folder that was cut off is finished or undone first.
  if (folder) (void)XDDP_StagedImageSet::recover(XFileUtilities::fullPathName(folder));
  OSStatus status = readDDPIDFromFile(folder, &stepError);
  if (status == 0) status = readDDPMSFromFile(folder, &stepError);
  if (status == 0) status = readDESCRFromFile(folder, &stepError);
  Ref<CfURL> url;
  if (status == 0) {
    (void)readCDTEXTFromFile(folder, nullptr);
    url = audioFileImageURL(folder, &stepError);
    // The status only says that there is no image; the precise code and its text are in stepError.
    if (!url) status = kCXErrNilP;
  }
  if (status != 0) {
    ReportError("importDDPFiles", status);
    if (error && stepError) *error = stepError;
    return {};
  }
  if (audioCDDiscInfo) (void)cdAudioDiscInfo(audioCDDiscInfo);
  // The status is dropped, so the image is still returned when the tracks cannot be derived; the
  // caller's list then gains no entries.
  if (cdTracksinfo) (void)cdTracksInfo(cdTracksinfo);
  // The offset is in frames, not bytes, and is widened before the product: a DSS of 150 gives
  // 88200.
  if (audioFileOffset) *audioFileOffset = uint64_t(dataStreamStart()) * kFramesPerSector;
  if (numOfFrames) *numOfFrames = audioCDLength();
  return url;
}

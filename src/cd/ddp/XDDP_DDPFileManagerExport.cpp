// The export of a rendered disc as a DDP image set: every record is built
// and checked in memory, the set is written into a staging folder inside
// the destination with the data file moved in as its image, both checksum
// lists are made, and only then the set replaces the destination's old one.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_CDTextRoom.h"
#include "cd/ddp/XDDP_ChecksumLists.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "platform/foundation/SafeFileReplace.h"

namespace {

// Exports a disc as a DDP set in two stages: all records are built in memory, then written to a
// staging folder and committed together. exportDDPFiles drives this, and its order matters: the
// CD-Text is encoded and the subcodes built before buildDDPMS, which records their sizes, and the
// checksums come after the data file has moved in. The build methods fill mDDPID_, mPQ_DESCR_ and
// mDDPMS_, which the matching write methods put out as raw bytes. Failures travel as ExportFailure
// to a single handler.
constexpr const char kBuildText[] = "ERROR: It was not possible to build internal DDP data";
constexpr const char kFolderText[] = "ERROR: It was not possible to write DDP files into DDP Folder";
// One CD sector holds 588 sample frames: 44100 a second over 75 sectors a second.
constexpr uint64_t kFramesPerSector = 588;
constexpr uint32_t kSampleRate = 44100;
constexpr size_t kMaxTracks = 99;

// The export's failure: its status and whether the step left an error object.
struct ExportFailure {
  // Only the status is thrown; an error object made by a step waits in stepError of
  // exportDDPFiles.
  OSStatus status;
};

void setError(Ref<XError>* error, OSStatus code, const std::string& description) {
  if (error) *error = XError::make(code, description);
}

[[noreturn]] void fail(OSStatus status) { throw ExportFailure{status}; }
[[noreturn]] void fail(OSStatus status, Ref<XError>* error, OSStatus code, const std::string& text) {
  setError(error, code, text);
  fail(status);
}

// The errno of a failed write (0 when written): a failure's status and
// error code carry it to the person.
int writeBytes(const CfURL* url, const void* bytes, size_t size) {
  const std::string path = XFileUtilities::fullPathName(url);
  return path.empty() ? EINVAL : SafeFileReplace::writeFile(path, bytes, size);
}

// A failed file call's status: its errno, never 0.
OSStatus fileStatus(int e) { return e != 0 ? OSStatus(e) : kCXErrAsrt; }

// exportDDPFiles reads the code from stepError as soon as a writer returns false, so the error
// must be set before each false return.
bool writeRecords(const CfURL* url, const void* bytes, size_t size, Ref<XError>* error, const char* text) {
  const int e = writeBytes(url, bytes, size);
  if (e == 0) return true;
  setError(error, fileStatus(e), text);
  return false;
}

// Joins the records' raw bytes in list order with nothing between them, so the struct's layout is
// the file's format: three map records give three times sizeof(DDPMSRecord) bytes.
template <class Holder, class Record>
Ref<CfData> recordsData(const std::vector<Ref<Holder>>& holders, Record* (Holder::*record)()) {
  auto data = CfData::make(nullptr, 0, true);
  for (const Ref<Holder>& h : holders) data->append(((*h).*record)(), sizeof(Record));
  return data;
}

// An id outside the list does not fail the export; it falls back to ISO Latin 1.
int64_t acceptedEncoding(int64_t id) {
  switch (id) {
    case XDDP_DDPFileManager::kEncodingASCII:
    case XDDP_DDPFileManager::kEncodingUTF8:
    case XDDP_DDPFileManager::kEncodingISOLatin1:
    case XDDP_DDPFileManager::kEncodingNonLossyASCII:
    case XDDP_DDPFileManager::kEncodingISOLatin2:
    case XDDP_DDPFileManager::kEncodingMacRoman: return id;
    default: return XDDP_DDPFileManager::kEncodingISOLatin1;
  }
}

// stat follows symbolic links, so a link to a regular file passes too.
bool isRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A null or empty code succeeds and leaves the UPC field as it was. The bytes are copied without a
// closing zero, and a shorter code leaves the rest of the field untouched.
OSStatus XDDP_DDPFileManager::buildDDPID(const CfString* upcEAN, Ref<XError>* error) {
  try {
    if (!upcEAN || upcEAN->length() == 0) return 0;
    std::string bytes;
    // The size is tested again after conversion, because an encoding such as UTF-8 can turn one
    // character into several bytes.
    ThrowIf(upcEAN->length() > sizeof mDDPID_->ddpi()->UPC || !convertText(upcEAN, bytes) ||
                bytes.size() > sizeof mDDPID_->ddpi()->UPC,
            kCXErrParam);
    std::memcpy(mDDPID_->ddpi()->UPC, bytes.data(), bytes.size());
    return 0;
  } catch (const CXException& e) {
    ReportError("buildDDPID", e.GetCode());
    setError(error, e.GetCode(), kBuildText);
    return e.GetCode();
  }
}

bool XDDP_DDPFileManager::writeDDPIDToURL(const CfURL* url, Ref<XError>* error) {
  return writeRecords(url, mDDPID_->ddpi(), sizeof(DDPID), error,
                      "ERROR: It was not possible to write DDPID data file into DDP Folder");
}

// Lists the lead-in entry, then each track's index 0, where it has a usable pause, and index 1,
// and last two lead-out entries at the end of the audio. Two tracks, one of them with a pause,
// give 1 + 3 + 2 = 6 records. The file keeps the list's order.
OSStatus XDDP_DDPFileManager::buildSubCodes(const XAudioCDTextRecord* discRecord,
                                            const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                                            uint64_t audioDataFileNumOfFrames, Ref<XError>* error) {
  try {
    ThrowIf(!cdTracksInfo || !discRecord || audioDataFileNumOfFrames == 0, kCXErrParam);
    auto add = [this](bool leadOut, uint32_t track, uint32_t index, uint64_t frames, bool copy, const CfString* isrc,
                      const CfString* upc) {
      uint32_t mm = 0, ss = 0, fr = 0;
      XUtilities::framesToCDTime(frames, kSampleRate, mm, ss, fr);
      auto r = makeRef<XDDP_PQDescriptorRecord>();
      const OSStatus err =
          initPQDescriptorRecord(r->pqDescriptorRecord(), leadOut, track, index, mm, ss, fr, copy, isrc, upc);
      ThrowIf(err != 0, err);
      mPQ_DESCR_.push_back(r);
    };
    // The disc record's ISRC field serves as the UPC here, as it does in buildDDPID; the tracks
    // pass theirs as ISRC.
    add(false, 0, 0, 0, false, nullptr, discRecord->cdTextISRCCode().get());
    uint32_t n = 0;
    for (const Ref<XAudioCDTrack>& track : *cdTracksInfo) {
      ++n;
      ThrowIfNil(track.get());
      const uint64_t start = track->cdTrackStart(), pregap = track->cdTrackPreGap();
      const CfString* isrc = track->audioCDTextRecord() ? track->audioCDTextRecord()->cdTextISRCCode().get() : nullptr;
      // A pause longer than the start would wrap in the unsigned subtraction, so a first track at
      // 0 with a pause of 88200 gets index 1 only. buildCDTextTOC_INFORecords applies the same
      // test.
      if (pregap != 0 && pregap <= start) add(false, n, 0, start - pregap, track->copyProtection(), isrc, nullptr);
      add(false, n, 1, start, track->copyProtection(), isrc, nullptr);
    }
    for (int i = 0; i < 2; ++i) add(true, 0, 1, audioDataFileNumOfFrames, false, nullptr, nullptr);
    return 0;
  } catch (const CXException& e) {
    ReportError("buildSubCodes", e.GetCode());
    setError(error, e.GetCode(), kBuildText);
    return e.GetCode();
  }
}

bool XDDP_DDPFileManager::writeSUBCODESToFile(const CfURL* url, Ref<XError>* error) {
  const Ref<CfData> data = recordsData(mPQ_DESCR_, &XDDP_PQDescriptorRecord::pqDescriptorRecord);
  return writeRecords(url, data->bytes().data(), data->length(), error,
                      "ERROR: It was not possible to write DDP-SUBCODES data to disc");
}

// imageFileSize and preGap count sample frames, while the other two sizes count bytes. A subcode
// or CD-Text file with size 0 or no name gets no record, and the first failure stops the rest.
OSStatus XDDP_DDPFileManager::buildDDPMS(uint32_t preGap, uint32_t imageFileSize, const CfString* imageFileName,
                                         uint32_t pqFileSize, const CfString* pqFileName, uint32_t cdTextFileSize,
                                         const CfString* cdTextFilename) {
  if (!imageFileName) return kCXErrNilP;
  auto add = [this](auto&& init) {
    auto r = makeRef<XDDP_DDPMSRecord>();
    const OSStatus err = init(r->ddpmsRecord());
    // Kept only when its init succeeded, so a half-filled record cannot reach the file.
    if (err == 0) mDDPMS_.push_back(r);
    return err;
  };
  OSStatus err = 0;
  if (pqFileSize != 0 && pqFileName)
    err = add([&](DDPMSRecord* r) { return initDDPMSSubcodeRecord(r, pqFileSize, 0, 0, pqFileName, 0); });
  if (err == 0 && cdTextFileSize != 0 && cdTextFilename)
    err = add([&](DDPMSRecord* r) { return initDDPMSSubcodeRecord(r, cdTextFileSize, 0, 11, cdTextFilename, 0); });
  if (err == 0)
    err = add([&](DDPMSRecord* r) {
      // Both counts become whole sectors, rounded down: 13230000 frames, five minutes, give 22500,
      // and a pause of 88200 gives 150.
      return initDDPMSMainRecord(r, 0, uint32_t(imageFileSize / kFramesPerSector), uint32_t(preGap / kFramesPerSector),
                                 imageFileName, 0);
    });
  return err;
}

bool XDDP_DDPFileManager::writeDDPMSToFile(const CfURL* url, Ref<XError>* error) {
  const Ref<CfData> data = recordsData(mDDPMS_, &XDDP_DDPMSRecord::ddpmsRecord);
  return writeRecords(url, data->bytes().data(), data->length(), error,
                      "ERROR: It was not possible to write DDPMS data file into DDP Folder");
}

// Returns true only after the commit. On failure the caller's error is replaced if a step left
// one; otherwise it keeps what it had.
bool XDDP_DDPFileManager::exportDDPFiles(const CfURL* folder, const CfURL* audioDataURL,
                                         const XAudioCDTextRecord* audioCDDiscInfo,
                                         const std::vector<Ref<XAudioCDTrack>>* cdTracksinfo, bool writeCDTexts,
                                         int64_t stringEncoderID, Ref<XError>* error) {
  Ref<XError> stepError;
  try {
    try {
      // Everything a later step could fail on is checked before the
      // destination is touched.
      const std::string folderPath = folder ? XFileUtilities::fullPathName(folder) : std::string();
      const std::string dataPath = audioDataURL ? XFileUtilities::fullPathName(audioDataURL) : std::string();
      if (!folder || !audioDataURL || !audioCDDiscInfo || !cdTracksinfo || cdTracksinfo->empty() ||
          cdTracksinfo->size() > kMaxTracks || !XFileUtilities::isAFolder(folder) || !isRegularFile(dataPath))
        fail(kCXErrParam, &stepError, kCXErrParam, kBuildText);
      // buildCDTexts follows each track's text record without a test of its own, so a track
      // lacking one is refused here.
      for (const Ref<XAudioCDTrack>& t : *cdTracksinfo)
        if (!t || !t->audioCDTextRecord()) fail(kCXErrParam, &stepError, kCXErrParam, kBuildText);

      cStringCurrentEncoding_ = acceptedEncoding(stringEncoderID);
      // Must be set before buildCDTexts and encodeCDText, which both read it.
      writeCDTexts_ = writeCDTexts;

      const uint64_t dataSize = XFileUtilities::fileSize(audioDataURL);
      if (dataSize <= 3) fail(kCXErrAsrt);
      // Four bytes make one sample frame of 16-bit stereo, and the whole file is counted as audio:
      // 52920000 bytes are 13230000 frames. The count must also fit 32 bits, as it is cast to that
      // for buildDDPMS.
      const uint64_t frames = dataSize / 4;
      if (frames > UINT32_MAX) fail(kCXErrParam, &stepError, kCXErrParam, kBuildText);

      // The image name must fit the map's identifier field whole.
      const std::string imageName = defaultAudioFileName();
      const Ref<CfString> imageNameText = CfString::fromUTF8(imageName);
      std::string imageNameBytes;
      if (!convertText(imageNameText.get(), imageNameBytes) || imageNameBytes.size() > sizeof(DDPMSRecord::DSI) ||
          imageNameBytes.find_first_of(" /") != std::string::npos)
        fail(kCXErrParam, &stepError, kCXErrParam, kBuildText);

      OSStatus err = buildDDPID(audioCDDiscInfo->cdTextISRCCode().get(), &stepError);
      if (err != 0) fail(err);
      err = buildCDTexts(audioCDDiscInfo, cdTracksinfo, frames, &stepError);
      if (err != 0) fail(err);
      // Encoded now because buildDDPMS needs the size. With CD-Text off it stays empty: the map
      // gets no record for it, yet an empty file is still written and given to the checksum lists.
      auto cdText = CfData::make(nullptr, 0, true);
      err = encodeCDText(cdText.get());
      // For too many packs XDDP_CDTextRoom may supply an error of its own; if it gives none, the
      // general text below is used.
      if (err == kXDDP_CDTextErrTooManyPacks)
        if (Ref<XError> tooLong = XDDP_CDTextRoom(audioCDDiscInfo, *cdTracksinfo, true).refusal()) {
          stepError = tooLong;
          fail(err);
        }
      if (err != 0)
        fail(err, &stepError, err,
             err == kXDDPErrCDTextCheck
                 ? "ERROR: CDTEXT Data check failed. It was not possible to write CDTEXT file into DDP Folder."
                 : "ERROR: It was not possible to write CDTEXT file into DDP Folder.");
      err = buildSubCodes(audioCDDiscInfo, cdTracksinfo, frames, &stepError);
      if (err != 0) fail(err);
      const std::string pqName = defaultSUBCODESFileNameB(), cdTextName = defaultCDTEXTFileName();
      // Clamped first, since a bare cast would turn 4294967884 into 588. The subcode size comes
      // from mPQ_DESCR_, so buildSubCodes must have run; writeSUBCODESToFile later writes the same
      // list.
      err = buildDDPMS(uint32_t(std::min<uint64_t>(cdTracksinfo->front()->cdTrackPreGap(), UINT32_MAX)),
                       uint32_t(frames), imageNameText.get(), uint32_t(mPQ_DESCR_.size() * sizeof(PQDescriptorRecord)),
                       CfString::fromUTF8(pqName).get(), uint32_t(cdText->length()),
                       CfString::fromUTF8(cdTextName).get());
      if (err != 0) fail(err, &stepError, err, kBuildText);

      // The new set, complete, beside the old one.
      // A failed file call fails with its errno, as status and as code.
      auto failed = [&](int e, const std::string& text) { fail(fileStatus(e), &stepError, fileStatus(e), text); };
      XDDP_StagedImageSet staged(folderPath);
      // A failure that concerns the journal gets its own text; otherwise the general folder text
      // is used.
      if (const int e = staged.create())
        failed(e, staged.journalFailure().empty()
                      ? std::string(kFolderText)
                      : XDDP_StagedImageSet::journalFailureText(staged.journalFailure(), e));
      auto at = [&staged](const std::string& name) { return CfURL::fromFilePath(staged.stagedPath(name)); };
      if (!writeDDPIDToURL(at(defaultDDPIDFileName()).get(), &stepError)) fail(stepError->code());
      if (const int e = writeBytes(at(cdTextName).get(), cdText->bytes().data(), cdText->length()))
        failed(e, "ERROR: It was not possible to write CDTEXT file into DDP Folder.");
      if (!writeSUBCODESToFile(at(pqName).get(), &stepError)) fail(stepError->code());
      if (!writeDDPMSToFile(at(defaultDDPMSFileName()).get(), &stepError)) fail(stepError->code());
      // Moved after the smaller files, so that a failure in writing those comes while the audio
      // file is still in its own place.
      if (const int e = staged.moveInData(dataPath, imageName))
        failed(e, "ERROR: It was not possible to move the audio data file into DDP Folder");

      // Both lists name every file, or the export fails.
      const std::string md5Name = defaultMD5FileName(), textName = defaultMD5TextFileName();
      auto md5 = CfData::make(nullptr, 0, true);
      std::string text;
      // Runs once all five files are in the staging folder, the image included; the two lists do
      // not name themselves. A non-empty result means failure and is put into the message.
      const std::string unlisted = XDDP_ChecksumLists::build(
          staged.folder(), {imageName, defaultDDPIDFileName(), defaultDDPMSFileName(), cdTextName, pqName}, md5.get(),
          &text);
      if (!unlisted.empty())
        fail(kCXErrAsrt, &stepError, kCXErrAsrt,
             "ERROR: It was not possible to write " + md5Name + " file into DDP Folder (" + unlisted + ")");
      if (const int e = writeBytes(at(md5Name).get(), md5->bytes().data(), md5->length()))
        failed(e, "ERROR: It was not possible to write " + md5Name + " file into DDP Folder");
      if (const int e = writeBytes(at(textName).get(), text.data(), text.size()))
        failed(e, "ERROR: It was not possible to write " + textName + " file into DDP Folder");

      // The first list has to name each file staged above, the five and both checksum lists, so a
      // file added to the set must be added here too.
      if (const int e = staged.commit(
              {imageName, defaultDDPIDFileName(), defaultDDPMSFileName(), cdTextName, pqName, md5Name, textName},
              {defaultSUBCODESFileName()}))
        failed(e, kFolderText);
      return true;
    } catch (const CXException& e) {
      // A throw from this handler leaves the inner try and is caught by the outer one. As two
      // handlers of a single try, the second would not see it.
      fail(e.GetCode());
    }
  } catch (const ExportFailure& f) {
    ReportError("exportDDPFiles", f.status);
    if (error && stepError) *error = stepError;
    return false;
  }
}

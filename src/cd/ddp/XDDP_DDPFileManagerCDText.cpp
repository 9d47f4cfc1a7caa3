// The CD-Text operations of the DDP manager: items from the disc's and the
// tracks' records, the CD-Text file written and read, records filled back.

#include <cstdio>
#include <cstring>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_CDTextCoder.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Turns the text records of a disc and its tracks into CD-Text items, encodes these to a file, and
// reads such a file back into records. All paths meet in cdTextsManager_: the build methods add
// items to it, the disc's as track 0 and the tracks' from 1, and encodeCDText checks and encodes
// what it holds. For reading, readCDTEXTFromFile has to run before trackCDTexts, which only looks
// items up. The flag writeCDTexts_ blanks the texts during the build and suppresses the packs
// during encoding, so it must be set before both.
constexpr size_t kTextBufferSize = 256;
// Runs parallel to the text arrays in buildCDTexts: entry i there is stored under type i here, so
// the two orders must change together.
constexpr int32_t kTextTypes[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85};

void setError(Ref<XError>* error, OSStatus code, const char* description) {
  if (error) *error = XError::make(code, description);
}

// Takes sample frames and gives minutes, seconds and CD frames, 75 to the second: 88200 becomes
// 00:02:00.
TOC_INFORecord tocTime(uint32_t number, uint64_t frames) {
  uint32_t mm = 0, ss = 0, fr = 0;
  XUtilities::framesToCDTime(frames, 44100, mm, ss, fr);
  return TOC_INFORecord{number, int8_t(mm), int8_t(ss), int8_t(fr)};
}

// The item's text up to its zero, read as ISO Latin 1.
Ref<CfString> itemText(const XDDP_CDTextItem* item) {
  const auto* bytes = item->data();
  // Bounded by the item's length, so data without a closing zero is not read past its end.
  const size_t n = ::strnlen(reinterpret_cast<const char*>(bytes), size_t(item->dataLen()));
  return CfString::fromBytes(bytes, n, CfStringEncoding::ISOLatin1);
}

}  // namespace

// Adds nine items for the disc and seven for each track, then the table of contents; two tracks
// make 9 + 14 = 23 items before the latter. A failed step ends the build, but items already added
// stay in the manager.
OSStatus XDDP_DDPFileManager::buildCDTexts(const XAudioCDTextRecord* discRecord,
                                           const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                                           uint64_t audioDataFileNumOfFrames, Ref<XError>* error) {
  try {
    ThrowIfNil(discRecord);
    ThrowIfNil(cdTracksInfo);
    auto add = [this](const Ref<CfString>& text, uint32_t track, int32_t type) {
      // With CD-Text off a null goes in, which createCDTextRecord turns into an empty text, so the
      // slots are still filled.
      const OSStatus err = addCDTextRecord(writeCDTexts_ ? text.get() : nullptr, track, type);
      ThrowIf(err != 0, err);
    };
    const XAudioCDTextRecord& d = *discRecord;
    const Ref<CfString>* discTexts[] = {&d.cdTextTitle(),    &d.cdTextPerformer(), &d.cdTextSongWriter(),
                                        &d.cdTextComposer(), &d.cdTextArranger(),  &d.cdTextMessage()};
    for (size_t i = 0; i < 6; ++i) add(*discTexts[i], 0, kTextTypes[i]);
    // The disc's code is stored under two types, a track's only under kPackUpcIsrc.
    add(d.cdTextISRCCode(), 0, 0x86);
    add(d.cdTextISRCCode(), 0, XDDP_CDTextItem::kPackUpcIsrc);
    OSStatus err = addCDTextGenreRecord(writeCDTexts_ ? d.cdTextGenreCode() : 1);
    ThrowIf(err != 0, err);
    uint32_t k = 0;
    for (const Ref<XAudioCDTrack>& track : *cdTracksInfo) {
      ++k;
      ThrowIfNil(track.get());
      // Dereferenced without a test: each track must bring a text record, which exportDDPFiles
      // checks before it calls this.
      const XAudioCDTextRecord& r = *track->audioCDTextRecord();
      const Ref<CfString>* texts[] = {&r.cdTextTitle(),    &r.cdTextPerformer(), &r.cdTextSongWriter(),
                                      &r.cdTextComposer(), &r.cdTextArranger(),  &r.cdTextMessage()};
      for (size_t i = 0; i < 6; ++i) add(*texts[i], k, kTextTypes[i]);
      add(r.cdTextISRCCode(), k, XDDP_CDTextItem::kPackUpcIsrc);
    }
    err = buildCDTextTOC_INFORecords(discRecord, cdTracksInfo, audioDataFileNumOfFrames);
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("buildCDTexts", e.GetCode());
    setError(error, e.GetCode(), "ERROR: It was not possible to build internal DDP data");
    return e.GetCode();
  }
}

OSStatus XDDP_DDPFileManager::addCDTextRecord(const CfString* text, uint32_t trackNr, int32_t type) {
  try {
    const OSStatus err = addCDTextRecord(trackNr, createCDTextRecord(text, trackNr, type));
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("addCDTextRecord", e.GetCode());
    return e.GetCode();
  }
}

// The text is converted twice: first without a substitute character, for the log only, then with
// '?', and the item gets this second result. "5 €" therefore ends up as "5 ?". Null or empty text
// gives an empty item; an empty Ref comes back only if the second conversion fails.
Ref<XDDP_CDTextItem> XDDP_DDPFileManager::createCDTextRecord(const CfString* text, uint32_t, int32_t type) {
  Ref<CfString> source =
      (text && text->length() > 0) ? Ref<CfString>::retain(const_cast<CfString*>(text)) : CfString::fromUTF8("");
  SystemLogf("CD-Text source: %s", source->toUTF8().c_str());
  // The packs declare ISO 8859-1, so that is what every text becomes;
  // characters it lacks are replaced.
  char buffer[kTextBufferSize];
  // Keeps at most 255 bytes, so 300 lose their last 45, and adds the zero that strlen below
  // depends on. The cut cannot split a character, as ISO 8859-1 uses one byte for each.
  auto fill = [&buffer](const std::string& bytes) {
    const size_t n = std::min(bytes.size(), kTextBufferSize - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = 0;
  };
  std::string bytes;
  if (!source->toBytes(CfStringEncoding::ISOLatin1, bytes)) bytes.clear();
  fill(bytes);
  SystemLogf("FIRST CD-Text decoded: %s",
             CfString::fromBytes(buffer, std::strlen(buffer), CfStringEncoding::ISOLatin1)->toUTF8().c_str());
  if (!source->toBytes(CfStringEncoding::ISOLatin1, bytes, '?')) return {};
  fill(bytes);
  SystemLogf("SECOND CD-Text decoded: %s",
             CfString::fromBytes(buffer, std::strlen(buffer), CfStringEncoding::ISOLatin1)->toUTF8().c_str());
  return makeRef<XDDP_CDTextItem>(type, 0, buffer);
}

OSStatus XDDP_DDPFileManager::addCDTextRecord(uint32_t trackNr, const Ref<XDDP_CDTextItem>& item) {
  return cdTextsManager_->addCDTextItem(trackNr, item);
}

// Stored on track 0, for the whole disc. Only the low byte of the code is kept, so 300 would go in
// as 44.
OSStatus XDDP_DDPFileManager::addCDTextGenreRecord(int64_t genreCode) {
  try {
    // The code is big-endian: (0, code).
    const OSStatus err = addCDTextRecord(0, XDDP_CDTextItem::makeGenre(0, 0, uint8_t(genreCode & 0xFF), nullptr));
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("addCDTextRecord", e.GetCode());
    return e.GetCode();
  }
}

// Works out the times and leaves the items to addCDTextTOC_INFORecords. An empty track list passes
// here and is refused there. Failures are not reported here; buildCDTexts does that with the
// returned status.
OSStatus XDDP_DDPFileManager::buildCDTextTOC_INFORecords(const XAudioCDTextRecord* discRecord,
                                                         const std::vector<Ref<XAudioCDTrack>>* cdTracksInfo,
                                                         uint64_t audioDataFileNumOfFrames) {
  try {
    ThrowIfNil(discRecord);
    ThrowIfNil(cdTracksInfo);
    ThrowIf(audioDataFileNumOfFrames == 0, kCXErrAsrt);
    auto disc = makeRef<XDDP_TOC_INFORecord>(tocTime(uint32_t(cdTracksInfo->size()), audioDataFileNumOfFrames));
    std::vector<Ref<XDDP_TOC_INFORecord>> tracks;
    uint32_t k = 0;
    for (const Ref<XAudioCDTrack>& track : *cdTracksInfo) {
      ++k;
      ThrowIfNil(track.get());
      const uint64_t start = track->cdTrackStart(), pause = track->cdTrackPreGap();
      // The entry points to where the track's pause begins: start 441000 with a pause of 88200
      // gives 352800, or 00:08:00. A pause longer than the start would wrap round in unsigned
      // arithmetic, so the start itself is used then.
      const uint64_t position = (pause != 0 && pause <= start) ? start - pause : start;
      tracks.push_back(makeRef<XDDP_TOC_INFORecord>(tocTime(k, position)));
    }
    return addCDTextTOC_INFORecords(disc.get(), &tracks);
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_DDPFileManager::addCDTextTOC_INFORecords(
    const XDDP_TOC_INFORecord* discTOC, const std::vector<Ref<XDDP_TOC_INFORecord>>* cdTracksTOC_INFORecord) {
  try {
    ThrowIfNil(discTOC);
    ThrowIfNil(cdTracksTOC_INFORecord);
    const size_t n = cdTracksTOC_INFORecord->size();
    ThrowIf(n < 1 || n > 99, kCXErrAsrt);
    const TOC_INFORecord d = discTOC->toc_INFORecord();
    // First track, last track, a zero, then the disc's length in plain binary, padded to 12 bytes.
    // Ten tracks lasting 45:30:12 give 1, 10, 0, 45, 30, 12 and six zeros.
    const uint8_t disc[12] = {1, uint8_t(n), 0, uint8_t(d.MM), uint8_t(d.SS), uint8_t(d.FR), 0, 0, 0, 0, 0, 0};
    OSStatus err = addCDTextRecord(0, makeRef<XDDP_CDTextItem>(XDDP_CDTextItem::kPackTocInfo1, 0, disc, 12));
    ThrowIf(err != 0, err);
    for (size_t k = 1; k <= n; ++k) {
      const XDDP_TOC_INFORecord* r = (*cdTracksTOC_INFORecord)[k - 1].get();
      ThrowIfNil(r);
      const TOC_INFORecord t = r->toc_INFORecord();
      const uint8_t entry[3] = {uint8_t(t.MM), uint8_t(t.SS), uint8_t(t.FR)};
      addCDTextRecord(uint32_t(k), makeRef<XDDP_CDTextItem>(XDDP_CDTextItem::kPackTocInfo1, 0, entry, 3));
    }
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// With CD-Text off the buffer is left as it came and the result is still 0, so callers must accept
// an empty buffer as success.
OSStatus XDDP_DDPFileManager::encodeCDText(CfData* buffer) {
  try {
    ThrowIfNil(buffer);
    // Without CD-Text the set carries none: no packs, an empty file.
    if (!writeCDTexts_) return 0;
    XDDP_CDTextCoder coder(cdTextsManager_);
    // Checked before encoding, so data that fails puts no packs in the buffer. Any non-zero result
    // becomes this one code, by which callers choose their message.
    ThrowIf(cdTextsManager_->checkCDTextData() != 0, kXDDPErrCDTextCheck);
    const OSStatus err = coder.encode(buffer);
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// Encodes in memory before the file is touched, so a failed check or encoding leaves an existing
// file as it was.
bool XDDP_DDPFileManager::writeCDTEXTToFile(const CfURL* url, Ref<XError>* error) {
  OSStatus status = 0;
  try {
    ThrowIfNil(url);
    auto buffer = CfData::make(nullptr, 0, true);
    const OSStatus err = encodeCDText(buffer.get());
    ThrowIf(err != 0, err);
    const std::string path = XFileUtilities::fullPathName(url);
    if (!path.empty() && SafeFileReplace::writeFile(path, buffer->bytes().data(), buffer->length()) == 0) return true;
  } catch (const CXException& e) {
    status = e.GetCode();
    ReportError("writeCDTEXTToFile", status);
  }
  setError(error, status,
           status == kXDDPErrCDTextCheck
               ? "ERROR: CDTEXT Data check failed. It was not possible to write CDTEXT file into DDP Folder."
               : "ERROR: It was not possible to write CDTEXT file into DDP Folder.");
  return false;
}

OSStatus XDDP_DDPFileManager::readCDTEXTFromFile(const CfURL* folder, Ref<XError>* error) {
  try {
    ThrowIfNil(folder);
    const std::string name = cdTextFileName();
    ThrowIf(name.empty(), kXDDPErrCDTextNoName);
    Ref<CfURL> url = XFileUtilities::urlFromFolderURLAndFileName(folder, name);
    // A name that leads to nothing or to a folder counts as missing, while a path refused by
    // regularFileInFolder counts as not valid; the handler has a text for each.
    ThrowIf(!url || !XFileUtilities::existsOnDisk(url.get()) || XFileUtilities::isAFolder(url.get()),
            kXDDPErrCDTextMissing);
    // Only a file of the folder itself is read.
    const std::string path = regularFileInFolder(folder, name);
    ThrowIf(path.empty(), kXDDPErrCDTextNoName);
    // Cleared only after the checks above, so a missing or refused file leaves the present texts
    // in place. A failure to open or read after this point leaves none.
    cdTextsManager_->reset();
    auto bytes = CfData::make(nullptr, 0, true);
    {
      FILE* f = std::fopen(path.c_str(), "rb");
      ThrowIfNil(f);
      uint8_t chunk[4096];
      size_t got = 0;
      while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
      // fread's 0 does not tell the end of the file from an error, and ferror must be asked before
      // fclose. Closing comes before the throw so that the handle does not leak.
      const bool failed = std::ferror(f) != 0;
      std::fclose(f);
      ThrowIf(failed, kCXErrNilP);
    }
    XDDP_CDTextCoder coder(cdTextsManager_);
    coder.decode(bytes.get());
    return 0;
  } catch (const CXException& e) {
    const OSStatus code = e.GetCode();
    setError(error, code,
             code == kXDDPErrCDTextMissing  ? "ERROR: CD-Text file not found into the DDP source folder"
             : code == kXDDPErrCDTextNoName ? "ERROR: the CD-Text file is not valid"
                                            : "ERROR: It was not possible to read the CD-Text file");
    return code;
  }
}

// Copies what the manager holds for one track, or for the disc if trackNr is 0. Missing or empty
// texts leave the record's field unchanged, and finding nothing at all still returns 0.
OSStatus XDDP_DDPFileManager::trackCDTexts(uint32_t trackNr, XAudioCDTextRecord* cdTextRecord) {
  if (!cdTextRecord) return kCXErrNilP;
  using Setter = void (XAudioCDTextRecord::*)(const Ref<CfString>&);
  const std::pair<int32_t, Setter> fields[] = {
      {0x80, &XAudioCDTextRecord::setCdTextTitle},      {0x81, &XAudioCDTextRecord::setCdTextPerformer},
      {0x82, &XAudioCDTextRecord::setCdTextSongWriter}, {0x83, &XAudioCDTextRecord::setCdTextComposer},
      {0x84, &XAudioCDTextRecord::setCdTextArranger},   {0x85, &XAudioCDTextRecord::setCdTextMessage},
      {0x8E, &XAudioCDTextRecord::setCdTextISRCCode},
  };
  for (const auto& [type, setter] : fields) {
    const XDDP_CDTextItem* item = cdTextsManager_->cdTextItem(trackNr, 0, type);
    // A single byte has room only for the closing zero.
    if (!item || item->dataLen() < 2 || !item->data()) continue;
    Ref<CfString> text = itemText(item);
    if (text && text->length() > 0) (cdTextRecord->*setter)(text);
  }
  if (const XDDP_CDTextItem* genre = cdTextsManager_->cdTextItem(trackNr, 0, XDDP_CDTextItem::kPackGenre)) {
    // A big-endian code (0, code); older sets wrote (code, 0).
    int64_t code = 0;
    // The first non-zero byte of the two is taken: (0, 14) and (14, 0) both give 14.
    if (genre->data() && genre->dataLen() >= 1) code = genre->data()[0];
    if (code == 0 && genre->data() && genre->dataLen() >= 2) code = genre->data()[1];
    // Codes outside 1 to 28 become 1, so (0, 0) and (0, 40) both give 1. Without a genre item the
    // record keeps its own code.
    cdTextRecord->setCdTextGenreCode(code >= 1 && code <= 28 ? code : 1);
  }
  return 0;
}

/*
 * Finds and deletes the files of a DDP set and fills the fixed-width text fields of its map and PQ
 * records. The initialisers blank a record first and then write single fields through put,
 * numField and copyTextField, so a field that is not written stays blank. Numbers and texts pass
 * through the manager's current encoding, which must therefore be set before records are built.
 * Helpers throw CXException inside, and the public record methods turn it into a status. The
 * reading side takes names and numbers back out of such fields and ties a name to a file in the
 * folder.
 */
#include "cd/ddp/XDDP_DDPFileManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XForwardedSettings.h"

namespace {

// A text converts through a 256-byte buffer with its terminating zero.
constexpr size_t kTextBufferSize = 256;

// Indexed by dataStreamTypeID, with no entry for D1: type 1 gives "D2" and type 3 gives "D4". The
// caller's range test must follow the table's length.
const char* const kDSTCodes[] = {"D0", "D2", "D3", "D4"};

// Descriptor numbers without a code of their own here are refused.
const char* subcodeDescriptor(uint32_t id) {
  // Each code is padded to eight characters because put copies the full width of the field.
  switch (id) {
    case 0: return "PQ DESCR";
    case 6: return "WR24XX  ";
    case 7: return "WR24XI  ";
    case 8: return "WR24PI  ";
    case 9: return "WR24PX  ";
    case 11: return "CDTEXT  ";
    default: return nullptr;
  }
}

template <size_t N>
void put(char (&field)[N], const char* text) {
  // Copies N bytes whatever the text's length. The literal, its zero included, must have at least
  // N bytes, or memcpy reads past its end.
  std::memcpy(field, text, N);
}

}  // namespace

CfStringEncoding XDDP_DDPFileManager::stringEncoding(int64_t stringEncoderID) noexcept {
  switch (stringEncoderID) {
    case kEncodingASCII: return CfStringEncoding::ASCII;
    case kEncodingUTF8: return CfStringEncoding::UTF8;
    case kEncodingNonLossyASCII: return CfStringEncoding::NonLossyASCII;
    case kEncodingISOLatin2: return CfStringEncoding::ISOLatin2;
    case kEncodingMacRoman: return CfStringEncoding::MacRoman;
    default: return CfStringEncoding::ISOLatin1;
  }
}

XDDP_DDPFileManager::XDDP_DDPFileManager()
    : mDDPID_(makeRef<XDDP_DDPID>()), cdTextsManager_(makeRef<XDDP_CDTextsManager>()) {}

std::string XDDP_DDPFileManager::defaultAudioFileName() { return defaultAudioFileNameSeed() + ".DAT"; }

std::string XDDP_DDPFileManager::defaultAudioFileNameSeed() { return XForwardedSettings::defaultAudioFileNameSeed(); }

bool XDDP_DDPFileManager::setDefaultAudioFileNameSeed(std::string_view name) {
  return XForwardedSettings::setDefaultAudioFileNameSeed(name);
}

bool XDDP_DDPFileManager::DDPFilesExistOnDisk(const CfURL* folder) {
  if (!folder) return false;
  // One of these names is enough, so an incomplete set is found as well. The image is looked for
  // under the current seed only.
  for (const std::string& name : {defaultAudioFileName(), defaultDDPIDFileName(), defaultDDPMSFileName(),
                                  defaultCDTEXTFileName(), defaultSUBCODESFileName()})
    if (XFileUtilities::existsOnDisk(folder, name)) return true;
  return false;
}

OSStatus XDDP_DDPFileManager::deleteDDPFiles(const CfURL* folder) {
  try {
    ThrowIfNil(folder);
    ThrowIf(!XFileUtilities::existsOnDisk(folder), kCXErrAsrt);
    // The image first; a failure to delete it does not stop the rest.
    if (XFileUtilities::existsOnDisk(folder, defaultAudioFileName()))
      XFileUtilities::deleteFile(XFileUtilities::urlFromFolderURLAndFileName(folder, defaultAudioFileName()).get());
    // Names that are absent are skipped. The first failed deletion ends the loop with its status
    // and leaves the later names on disk.
    for (const std::string& name : {defaultDDPIDFileName(), defaultDDPMSFileName(), defaultCDTEXTFileName(),
                                    defaultSUBCODESFileName(), defaultSUBCODESFileNameB(), defaultMD5FileName()}) {
      if (!XFileUtilities::existsOnDisk(folder, name)) continue;
      const OSStatus err = XFileUtilities::deleteFile(XFileUtilities::urlFromFolderURLAndFileName(folder, name).get());
      ThrowIf(err != 0, err);
    }
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

bool XDDP_DDPFileManager::numToASCIIBuffer(uint32_t value, uint8_t* buffer, uint32_t length, int64_t stringEncoderID) {
  if (!buffer || length == 0) return false;
  char digits[kTextBufferSize];
  if (!numToCString(value, digits, sizeof digits, stringEncoderID)) return false;
  const size_t n = std::strlen(digits);
  // This test comes before the fill so that a refused number leaves the field as it was. In a
  // field of 6, 75 becomes "000075"; in a field of 2, 100 is refused.
  if (n > length) return false;
  std::memset(buffer, '0', length - n);
  std::memcpy(buffer + (length - n), digits, n);
  return true;
}

bool XDDP_DDPFileManager::numToCString(uint32_t value, char* cString, uint64_t maxLength, int64_t stringEncoderID) {
  if (!cString || maxLength == 0) return false;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(value));
  std::string bytes;
  if (!CfString::fromUTF8(digits)->toBytes(stringEncoding(stringEncoderID), bytes)) return false;
  // The added 1 is the terminating zero: a text of 10 bytes needs a maxLength of 11.
  if (bytes.size() + 1 > maxLength || bytes.size() + 1 > kTextBufferSize) return false;
  std::memcpy(cString, bytes.c_str(), bytes.size() + 1);
  return true;
}

// Refused input gives 0, which a caller cannot tell from a field that holds zero.
int32_t XDDP_DDPFileManager::ASCIIBufferToNum(const uint8_t* buffer, uint32_t length) {
  if (!buffer || length == 0 || length > 255) return 0;
  Ref<CfString> text = CfString::fromBytes(buffer, length, CfStringEncoding::ISOLatin1);
  return text ? text->intValue() : 0;
}

bool XDDP_DDPFileManager::convertText(const CfString* text, std::string& bytes) const {
  if (!text || !text->toBytes(stringEncoding(cStringCurrentEncoding_), bytes)) return false;
  // Strictly below the buffer size, which leaves room for a terminating zero. `bytes` may be
  // filled even when the answer is false.
  return bytes.size() < kTextBufferSize;
}

bool XDDP_DDPFileManager::copyTextField(char* field, size_t width, const CfString* text) const {
  std::string bytes;
  if (!convertText(text, bytes)) return false;
  // Bytes past the text are not touched, so the caller must have blanked the field. A longer text
  // is cut without an error.
  std::memcpy(field, bytes.data(), std::min(width, bytes.size()));
  return true;
}

void XDDP_DDPFileManager::finishMapRecord(DDPMSRecord* record, const CfString* dataStreamIdentifier,
                                          uint32_t fileOffset) {
  // The failure is thrown on so that the catch of the calling initialiser returns it. Call this
  // only inside such a try block.
  const OSStatus err = setDataStreamIdentifier(record, dataStreamIdentifier);
  ThrowIf(err != 0, err);
  numField(record->OFS, fileOffset);
}

OSStatus XDDP_DDPFileManager::initDDPMSMainRecord(DDPMSRecord* record, uint32_t dataStreamTypeID,
                                                  uint32_t dataStreamLength, uint32_t preGap,
                                                  const CfString* dataStreamIdentifier, uint32_t fileOffset) {
  try {
    ThrowIfNil(record);
    // The blanks must go in before the fields, or they would wipe them.
    std::memset(reinterpret_cast<char*>(record) + 4, ' ', sizeof *record - 4);
    put(record->MPV, "VVVM");
    // The record is already partly written here, so after an error status its contents must not be
    // used.
    ThrowIf(dataStreamTypeID >= 4, kCXErrParam);
    put(record->DST, kDSTCodes[dataStreamTypeID]);
    numField(record->DSL, dataStreamLength);
    put(record->CDM, "DA");
    put(record->SSM, "0");
    put(record->SCR, "0");
    numField(record->PRE2, preGap);
    finishMapRecord(record, dataStreamIdentifier, fileOffset);
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_DDPFileManager::initDDPMSSubcodeRecord(DDPMSRecord* record, uint32_t dataStreamLength,
                                                     uint32_t dataStreamStart, uint32_t subCodeDescriptorID,
                                                     const CfString* dataStreamIdentifier, uint32_t fileOffset) {
  try {
    ThrowIfNil(record);
    // Starts two bytes further than in the main record; the put calls for MPV and DST fill the
    // front.
    std::memset(reinterpret_cast<char*>(record) + 6, ' ', sizeof *record - 6);
    put(record->MPV, "VVVM");
    put(record->DST, "S0");
    numField(record->DSL, dataStreamLength);
    // A start of 0 leaves DSS blank instead of writing zeros.
    if (dataStreamStart != 0) numField(record->DSS, dataStreamStart);
    const char* sub = subcodeDescriptor(subCodeDescriptorID);
    ThrowIf(!sub, kCXErrParam);
    put(record->SUB, sub);
    // Only the CD-Text descriptor sets TRK; for the other descriptors it stays blank.
    if (subCodeDescriptorID == 11) put(record->TRK, "00");
    finishMapRecord(record, dataStreamIdentifier, fileOffset);
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_DDPFileManager::setDataStreamIdentifier(DDPMSRecord* record, const CfString* dataStreamIdentifier) {
  try {
    ThrowIfNil(record);
    ThrowIf(!dataStreamIdentifier, kCXErrAsrt);
    std::string bytes;
    // With an empty identifier SIZ and DSI keep what they hold, which is blanks when an
    // initialiser calls. Only a null identifier is an error.
    if (dataStreamIdentifier->length() == 0 || !convertText(dataStreamIdentifier, bytes)) return 0;
    numField(record->SIZ, 17);
    // Copies no more than DSI holds; a shorter name keeps the blanks behind it.
    std::memcpy(record->DSI, bytes.data(), std::min(sizeof record->DSI, bytes.size()));
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XDDP_DDPFileManager::initPQDescriptorRecord(PQDescriptorRecord* record, bool inLeadOutFlag,
                                                     uint32_t inTrackNumber, uint32_t inIndexNumber,
                                                     uint32_t inCDMinutes, uint32_t inCDSeconds, uint32_t inCDFrames,
                                                     bool inCPFlag, const CfString* inISRCCode,
                                                     const CfString* inUPCEANCode) {
  try {
    ThrowIfNil(record);
    std::memset(reinterpret_cast<char*>(record) + 4, ' ', sizeof *record - 4);
    put(record->SPV, "VVVS");
    // For the lead-out the track and index arguments are ignored. Otherwise track 3 with index 1
    // gives "03" and "01" in two-character fields.
    if (inLeadOutFlag) {
      put(record->TRK, "AA");
      put(record->IDX, "01");
    } else {
      numField(record->TRK, inTrackNumber);
      numField(record->IDX, inIndexNumber);
    }
    put(record->HRS, "00");
    numField(record->MIN, inCDMinutes);
    numField(record->SEC, inCDSeconds);
    numField(record->FRM, inCDFrames);
    record->CB1[0] = '0';
    record->CB1[1] = inCPFlag ? 'S' : '1';
    // An ISRC of another length than 12 is left out without an error, and the field stays blank.
    if (inISRCCode && inISRCCode->length() == 12) copyTextField(record->ISRC, sizeof record->ISRC, inISRCCode);
    // The code starts at the left of the field, so a short one has blanks behind it.
    if (inUPCEANCode && inUPCEANCode->length() >= 1 && inUPCEANCode->length() <= 13)
      copyTextField(record->UPC, sizeof record->UPC, inUPCEANCode);
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// cString needs up to 14 bytes. The length does not say which kind of code was read; both kinds
// pass the same character test.
OSStatus XDDP_DDPFileManager::ASCIIBufferToEAN_ISRCCode(const uint8_t* buffer, uint32_t length, char* cString) {
  try {
    ThrowIf(!buffer || !cString || length == 0 || length > 255, kCXErrParam);
    // Cleared before the length test, so a wrong length leaves an empty string. The refusal above
    // leaves cString alone, as it may be null.
    cString[0] = 0;
    ThrowIf(length != 12 && length != 13, kCXErrAsrt);
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t c = buffer[i];
      const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!ok) {
        // Ends the string at the bad character: for "AB-4" at the front of a code, cString holds
        // "AB".
        cString[i] = 0;
        ThrowCX(kCXErrParam);
      }
      cString[i] = char(c);
    }
    cString[length] = 0;
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

std::string XDDP_DDPFileManager::dataStreamIdentifier(const DDPMSRecord* record) {
  if (!record) return {};
  // The field need not end in a zero, so its size is given.
  std::string dsi(record->DSI, sizeof record->DSI);
  // The explicit 2 keeps the zero in the search set; without it the literal would end before it.
  // "CDTEXT.BIN" followed by blanks gives "CDTEXT.BIN", and a name with a blank inside is cut
  // there.
  const size_t end = dsi.find_first_of(std::string(" \0", 2));
  return end == std::string::npos ? dsi : dsi.substr(0, end);
}

std::string XDDP_DDPFileManager::cdTextFileName() const {
  DDPMSRecord r;
  const OSStatus err = cdTEXTSubcodeRecord(&r);
  // The record is read only on success; on failure its contents are not relied on.
  if (err == 0) return dataStreamIdentifier(&r);
  ReportError("cdTextFileName", err);
  return {};
}

std::string XDDP_DDPFileManager::regularFileInFolder(const CfURL* folder, const std::string& name) {
  namespace fs = std::filesystem;
  // Refused before the disk is touched, so `dir / name` below adds a single path component.
  if (!folder || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return {};
  std::error_code ec;
  // The folder is resolved too, since otherwise a folder reached through a link would never equal
  // the target's parent.
  const fs::path dir = fs::canonical(XFileUtilities::fullPathName(folder), ec);
  if (ec) return {};
  // canonical follows links and fails for a missing file, which gives an empty answer.
  const fs::path target = fs::canonical(dir / name, ec);
  // With the folder /sets/a, a link to /sets/a/x passes, while one to /sets/b/x has the parent
  // /sets/b and is refused.
  if (ec || target.parent_path() != dir || !fs::is_regular_file(target, ec)) return {};
  // This is the resolved path, so for a link its last part can differ from `name`.
  return target.string();
}

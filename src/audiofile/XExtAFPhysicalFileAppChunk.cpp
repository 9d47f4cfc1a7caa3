// XExtAFPhysicalFile: the application chunk, the information dictionary, the
// file's tag and the WAVE ISRC.
#include <cstdlib>
#include <new>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileAppChunk.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileID3Tags.h"
#include "audiofile/XAudioFileInfoChunks.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFileAppChunkDelegate.h"
#include "audiofile/XWAVEISRCDocument.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"

namespace {

using AC = XAudioFileAppChunk;
// The ID packs the four header bytes with the first one highest: 0x61 is 'a', 0x78 'x', 0x6D 'm'
// and 0x6C 'l'.
constexpr uint32_t kAxmlID = 0x61786D6Cu;  // 'axml'

// Gives nil both for no object and for one that does not implement the delegate interface; the
// callers then skip the delegate step.
XPhysicalAudioFileAppChunkDelegate* delegateOf(const CfRef& object) {
  return dynamic_cast<XPhysicalAudioFileAppChunkDelegate*>(object.get());
}

// Tags count as off when there is no framework manager. This switch gates loadID3Tag and
// saveAudioCDTextRecord; loadAudioCDTextRecord does not ask it.
bool id3TagsOn() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m && m->ID3TagsON();
}

// Reads the first chunk of the ID the predicate accepts; false when there is
// none or it is empty, with the read status in *status.
bool readAcceptedChunk(XExtAFPhysicalFile& f, uint32_t id, const ChunkPredicate& accept, std::vector<uint8_t>* out,
                       OSStatus* status) {
  *status = 0;
  int32_t index = f.findAudioFileChunk(id, accept);
  if (index < 0) return false;
  uint32_t size = 0;
  // A chunk whose size cannot be had, or is zero, counts as absent: *status is still 0, so callers
  // do not treat it as a read failure.
  if (f.getAudioFileChunkInfo(id, uint32_t(index), &size) != 0 || size == 0) return false;
  out->assign(size, 0);
  // Goes in as the buffer's capacity and comes back as the bytes really given. With size 100 and
  // 96 bytes given, the resize below cuts the vector to 96, so no zero filling reaches the
  // decoders.
  uint32_t io = size;
  *status = f.getAudioFileChunk(id, uint32_t(index), &io, out->data());
  if (*status != 0) return false;
  out->resize(io);
  return true;
}

// The root dictionary is shared with the delegate, which may keep its own entries there. Our
// regions, markers and CD text sit one level down, under kRootKey.
Ref<CfDictionary> innerOf(const CfDictionary* root) {
  return root ? refCast<CfDictionary>(CfRef::retain(root->objectForKey(AC::kRootKey))) : Ref<CfDictionary>();
}

// Without a stored list the present regions stay as they are. A stored list that holds no regions
// is different: it sets an empty list.
void applyRegions(XAudioFilePrms* prms, const CfDictionary* inner) {
  Ref<CfArray> list = refCast<CfArray>(CfRef::retain(inner->objectForKey(AC::kRegionsKey)));
  if (!prms || !list) return;
  // Plain collections may hold anything: keep the regions only.
  Ref<CfArray> regions = CfArray::make(true);
  // A list of region, text, region ends up as two regions in their old order. Without this test,
  // later users of the regions list would meet objects of another type.
  for (size_t i = 0; i < list->count(); ++i)
    if (dynamic_cast<XAudioRegion*>(list->objectAt(i))) regions->append(list->valueAt(i));
  prms->setRegionsList(regions.get());
}

// A dictionary without a CD text record leaves the record already in prms untouched.
void applyCDText(XAudioFilePrms* prms, const CfDictionary* inner) {
  Ref<XAudioCDTextRecord> r = refCast<XAudioCDTextRecord>(CfRef::retain(inner->objectForKey(AC::kCDTextKey)));
  if (prms && r) prms->setAudioCDTextRecord(r);
}

// Treats an empty text like a missing one, so the callers leave the matching record field or chunk
// alone instead of blanking it.
Ref<CfString> textValue(const CfDictionary* d, const char* key) {
  Ref<CfString> s = refCast<CfString>(CfRef::retain(d->objectForKey(key)));
  return s && s->length() > 0 ? s : Ref<CfString>();
}

// Used when saving, where a field that is not set has to overwrite the older value carried over
// from the file's current dictionary.
Ref<CfString> orEmpty(const Ref<CfString>& s) { return s ? s : CfString::fromUTF8(""); }

}  // namespace

// ---- application chunk ----------------------------------------------------

OSStatus XExtAFPhysicalFile::saveAppChunk() {
  try {
    // With extended metadata switched off nothing is written, and that counts as success, not as
    // an error.
    if (!saveExtendedAudioFilePrms()) return 0;
    Ref<CfDictionary> root = CfDictionary::make(true);
    if (XPhysicalAudioFileAppChunkDelegate* d = delegateOf(appChunkDelegate().lock()))
      d->physicalAudioFileSaveAppChunk(this, root.get());
    // Built after the delegate has filled the root, and stored under kRootKey last, so a delegate
    // entry under that same key is replaced by ours.
    Ref<CfDictionary> inner = CfDictionary::make(true);
    inner->setObject(AC::kTestKey, CfString::fromUTF8("Test"));
    if (Ref<XAudioFilePrms> prms = audioFilePrms()) {
      // The region and marker lists go in as copies, while the CD text record goes in as the
      // object itself.
      if (prms->regionsList()) inner->setObject(AC::kRegionsKey, prms->regionsList()->copy());
      if (prms->genericMarkersList()) inner->setObject(AC::kMarkersKey, prms->genericMarkersList()->copy());
      if (Ref<XAudioCDTextRecord> cd = prms->audioCDTextRecord()) inner->setObject(AC::kCDTextKey, cd);
    }
    root->setObject(AC::kRootKey, inner);
    // Chosen by the file's type code, whereas the information dictionary further down goes by the
    // container kind. A new type needs a case here and in loadAppChunk, or its data is neither
    // saved nor loaded.
    switch (audioFileType()) {
      case kXAudioFileTypeAIFF:
      case kXAudioFileTypeAIFC: return saveAIFFAppChunk(root.get());
      case kXAudioFileTypeWAVE:
      case kXAudioFileTypeRF64: return saveWAVEAppChunk(root.get());
      case kXAudioFileTypeCAF: return saveCAFAppChunk(root.get());
      case kXAudioFileTypeSDII: return saveSDIIAppChunk(root.get());
      default: return saveAFAppChunk(root.get());
    }
  } catch (const CXException& e) {
    // Exceptions end here: the caller gets the failure as a status and this method adds a report
    // of it.
    ReportError("XExtAFPhysicalFile saveAppChunk", e.status());
    return e.status();
  } catch (const std::bad_alloc&) {
    ReportError("XExtAFPhysicalFile saveAppChunk", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

// AIFF and WAVE store the same signed payload and differ just in the chunk ID, so both go through
// saveCustomAppChunk.
OSStatus XExtAFPhysicalFile::saveAIFFAppChunk(const CfDictionary* appChunk) {
  return saveCustomAppChunk(appChunk, AC::kAIFFChunkID);
}

OSStatus XExtAFPhysicalFile::saveWAVEAppChunk(const CfDictionary* appChunk) {
  return saveCustomAppChunk(appChunk, AC::kWAVEChunkID);
}

// Nothing is stored for this type or, in the next method, for unlisted types. Both answer 0, so
// saveAppChunk succeeds for them without leaving a chunk.
OSStatus XExtAFPhysicalFile::saveSDIIAppChunk(const CfDictionary*) { return 0; }
OSStatus XExtAFPhysicalFile::saveAFAppChunk(const CfDictionary*) { return 0; }

OSStatus XExtAFPhysicalFile::saveCustomAppChunk(const CfDictionary* appChunk, uint32_t chunkID) {
  try {
    // Asked again because the AIFF and WAVE writers are public and can be called without passing
    // through saveAppChunk.
    if (!saveExtendedAudioFilePrms()) return 0;
    std::vector<uint8_t> archive = AC::archive(appChunk);
    // An empty archive stops the save before any edit, so a good chunk is not replaced by a
    // payload that holds a signature and no data.
    ThrowIf(archive.empty(), kCXErrNilP);
    // The signature added here is what hasSignature looks for, both in the predicate below and
    // when the chunk is loaded again.
    std::vector<uint8_t> payload = AC::frameWithSignature(archive);
    // Only our own chunk of the ID is replaced: another application's 'APPL'
    // (or the older 'VeN+' chunk) stays as it is.
    OSStatus st = replaceOrAddAudioFileChunk(chunkID, payload.data(), uint32_t(payload.size()),
                                             [](const std::vector<uint8_t>& p) { return AC::hasSignature(p); });
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveAIFFAppChunk", e.status());
    return e.status();
  } catch (const std::bad_alloc&) {
    ReportError("XExtAFPhysicalFile saveAIFFAppChunk", kCXErrNilP);
    return kCXErrNilP;
  }
}

// CAF has its own framing: the payload carries a tag in place of the signature, and hasCAFTag has
// to recognise it on the next save and load.
OSStatus XExtAFPhysicalFile::saveCAFAppChunk(const CfDictionary* appChunk) {
  try {
    ThrowIfNil(appChunk);
    std::vector<uint8_t> archive = AC::archive(appChunk);
    ThrowIf(archive.empty(), kCXErrNilP);
    std::vector<uint8_t> payload = AC::frameWithCAFTag(archive);
    // A real material identifier lacks our tag and is never replaced.
    OSStatus st = replaceOrAddAudioFileChunk(AC::kCAFChunkID, payload.data(), uint32_t(payload.size()),
                                             [](const std::vector<uint8_t>& p) { return AC::hasCAFTag(p); });
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveCAFAppChunk", e.status());
    return e.status();
  } catch (const std::bad_alloc&) {
    ReportError("XExtAFPhysicalFile saveCAFAppChunk", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

// The answer is a dictionary in every case. A missing chunk, a type without one and a failed load
// all end as an empty root, so callers need no nil test.
CfRef XExtAFPhysicalFile::loadAppChunk() {
  Ref<CfDictionary> root;
  try {
    switch (audioFileType()) {
      case kXAudioFileTypeAIFF:
      case kXAudioFileTypeAIFC: root = loadAIFFAppChunk(); break;
      case kXAudioFileTypeWAVE:
      case kXAudioFileTypeRF64: root = loadWAVEAppChunk(); break;
      case kXAudioFileTypeCAF: root = loadCAFAppChunk(); break;
      case kXAudioFileTypeSDII: root = loadSDIIAppChunk(); break;
      default: break;
    }
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile loadAppChunk", e.status());
  } catch (const std::bad_alloc&) {
    ReportError("XExtAFPhysicalFile loadAppChunk", kCXErrMemFull);
  }
  if (!root) root = CfDictionary::make(true);
  // The delegate is called even when the root is empty, after the regions and CD text have been
  // applied to the parameters. It can therefore rely on those being in place.
  if (XPhysicalAudioFileAppChunkDelegate* d = delegateOf(appChunkDelegate().lock()))
    d->physicalAudioFileLoadAppChunk(this, root.get());
  return root;
}

namespace {

// One container's application chunk: its ID, the test that it is ours, how
// its archive is unwrapped, whether it carries the regions, and the name
// failures are reported under.
struct AppChunkForm {
  uint32_t id;
  // Must accept exactly what the matching writer frames: hasSignature for AIFF and WAVE, hasCAFTag
  // for CAF. Otherwise a save would not be found again.
  bool (*accept)(const std::vector<uint8_t>&);
  // Unwraps the payload and decodes its archive. A nil answer makes the loader fall back to an
  // empty dictionary.
  Ref<CfDictionary> (*root)(const std::vector<uint8_t>&);
  // False for WAVE. Were it true, regions kept in the application chunk would replace those taken
  // from the associated-data list.
  bool carriesRegions;
  const char* where;
};

// The first accepted chunk wherever it stands, past older or foreign ones;
// an empty dictionary when there is none or it cannot be read.
Ref<CfDictionary> loadAppChunkForm(XExtAFPhysicalFile& f, const AppChunkForm& form) {
  // Made before the try block so that each failure path has something to return without allocating
  // again. If this allocation itself fails, the exception passes to the handler in loadAppChunk.
  Ref<CfDictionary> empty = CfDictionary::make(true);
  try {
    std::vector<uint8_t> data;
    OSStatus st = 0;
    if (!readAcceptedChunk(f, form.id, form.accept, &data, &st)) {
      // A zero status means there is no such chunk, which is normal for a file from elsewhere and
      // is not reported.
      if (st != 0) ReportError(form.where, st);
      return empty;
    }
    Ref<CfDictionary> root = form.root(data);
    if (!root) return empty;
    // Loading has a side effect: regions and CD text go straight into the file's parameters. A
    // root without the inner dictionary is still returned, for the sake of the delegate's entries.
    if (Ref<CfDictionary> inner = innerOf(root.get())) {
      if (form.carriesRegions) applyRegions(f.audioFilePrms().get(), inner.get());
      applyCDText(f.audioFilePrms().get(), inner.get());
    }
    return root;
  } catch (const CXException& e) {
    ReportError(form.where, e.status());
  } catch (const std::bad_alloc&) {
    ReportError(form.where, kCXErrMemFull);
  }
  return empty;
}

}  // namespace

Ref<CfDictionary> XExtAFPhysicalFile::loadAIFFAppChunk() {
  return loadAppChunkForm(*this, {AC::kAIFFChunkID, &AC::hasSignature, &AC::rootOfSignedChunk, true,
                                  "XExtAFPhysicalFile loadAIFFAppChunk"});
}

// WAVE regions come from the associated-data list.
Ref<CfDictionary> XExtAFPhysicalFile::loadWAVEAppChunk() {
  return loadAppChunkForm(
      *this, {AC::kWAVEChunkID, &AC::hasSignature, &AC::rootOfSignedChunk, false, "XExtAFPhysicalFile loadAppChunk"});
}

Ref<CfDictionary> XExtAFPhysicalFile::loadCAFAppChunk() {
  return loadAppChunkForm(
      *this, {AC::kCAFChunkID, &AC::hasCAFTag, &AC::rootOfCAFChunk, true, "XExtAFPhysicalFile loadCAFAppChunk"});
}

Ref<CfDictionary> XExtAFPhysicalFile::loadSDIIAppChunk() { return CfDictionary::make(true); }

// ---- information dictionary -----------------------------------------------

Ref<CfDictionary> XExtAFPhysicalFile::infoDictionary(OSStatus* status) {
  OSStatus dummy = 0;
  // Callers may pass nil when they do not need the status; the code below writes to st either way.
  OSStatus& st = status ? *status : dummy;
  st = 0;
  if (!isOpen()) {
    st = kCXErrNilP;
    return {};
  }
  std::vector<uint8_t> data;
  switch (containerKind()) {
    case ContainerKind::riff:
    case ContainerKind::rf64:
      if (readAcceptedChunk(*this, XAudioFileInfoChunks::kListID, XAudioFileInfoChunks::isInfoList, &data, &st))
        return XAudioFileInfoChunks::parseInfoList(data);
      // Keeps two cases apart: no information chunk gives an empty dictionary with status 0, while
      // a failed read gives nil with the error in st.
      return st == 0 ? CfDictionary::make(true) : Ref<CfDictionary>();
    case ContainerKind::caf:
      if (readAcceptedChunk(
              *this, XAudioFileInfoChunks::kCAFInfoID, [](const std::vector<uint8_t>&) { return true; }, &data, &st))
        return XAudioFileInfoChunks::parseCAFInfo(data);
      return st == 0 ? CfDictionary::make(true) : Ref<CfDictionary>();
    case ContainerKind::aiff:
    case ContainerKind::aifc: {
      Ref<CfDictionary> info = CfDictionary::make(true);
      // AIFF has no single information list, so the dictionary is gathered from separate text
      // chunks. Those that are absent simply leave their key out.
      for (uint32_t id : {XAudioFileInfoChunks::kNameID, XAudioFileInfoChunks::kAuthID, XAudioFileInfoChunks::kAnnoID,
                          XAudioFileInfoChunks::kCopyrightID}) {
        if (readAcceptedChunk(
                *this, id, [](const std::vector<uint8_t>&) { return true; }, &data, &st))
          info->setObject(XAudioFileInfoChunks::aiffKey(id), XAudioFileInfoChunks::parseAIFFText(data));
        // Tested inside the loop because readAcceptedChunk clears st at each call. After the loop,
        // a failure on the first ID would be hidden by a good or absent chunk for the next one.
        if (st != 0) return {};
      }
      return info;
    }
    default: st = kAudioFileUnsupportedPropertyError; return {};
  }
}

OSStatus XExtAFPhysicalFile::setInfoDictionary(const CfDictionary* info) {
  if (!isOpen() || !info) return kCXErrNilP;
  // Accepts any content, so the first chunk of the ID is the one replaced.
  auto any = [](const std::vector<uint8_t>&) { return true; };
  switch (containerKind()) {
    case ContainerKind::riff:
    case ContainerKind::rf64: {
      // Only the INFO list: the associated-data list shares the ID.
      std::vector<uint8_t> p = XAudioFileInfoChunks::infoList(info);
      // The list is replaced as a whole, so entries missing from info are lost. Callers who want
      // to keep the others must start from infoDictionary, as saveAudioCDTextRecord does.
      return replaceOrAddAudioFileChunk(XAudioFileInfoChunks::kListID, p.data(), uint32_t(p.size()),
                                        XAudioFileInfoChunks::isInfoList);
    }
    case ContainerKind::caf: {
      std::vector<uint8_t> p = XAudioFileInfoChunks::cafInfo(info);
      return replaceOrAddAudioFileChunk(XAudioFileInfoChunks::kCAFInfoID, p.data(), uint32_t(p.size()), any);
    }
    case ContainerKind::aiff:
    case ContainerKind::aifc: {
      for (uint32_t id : {XAudioFileInfoChunks::kNameID, XAudioFileInfoChunks::kAuthID, XAudioFileInfoChunks::kAnnoID,
                          XAudioFileInfoChunks::kCopyrightID}) {
        Ref<CfString> text = textValue(info, XAudioFileInfoChunks::aiffKey(id));
        // An absent or empty text leaves the chunk already in the file as it is; it does not
        // remove it.
        if (!text) continue;
        std::vector<uint8_t> p = XAudioFileInfoChunks::aiffText(text.get());
        OSStatus st = replaceOrAddAudioFileChunk(id, p.data(), uint32_t(p.size()), any);
        // The texts are separate edits: when one fails, those made before it in this loop remain.
        if (st != 0) return st;
      }
      return 0;
    }
    default: return kAudioFileUnsupportedPropertyError;
  }
}

void XExtAFPhysicalFile::loadAudioCDTextRecord() {
  Ref<XAudioFilePrms> prms = audioFilePrms();
  if (!prms) return;
  Ref<XAudioCDTextRecord> record = prms->audioCDTextRecord();
  // An existing record is filled in place, so fields for which the file has no text keep their
  // values.
  if (!record) record = makeRef<XAudioCDTextRecord>();
  OSStatus st = 0;
  Ref<CfDictionary> info = infoDictionary(&st);
  if (st != 0 || !info) {
    SystemLog("loadAudioCDTextRecord using ExtAudioFile property FAILED");
  } else {
    if (Ref<CfString> v = textValue(info.get(), "title")) record->setCdTextTitle(v);
    if (Ref<CfString> v = textValue(info.get(), "composer")) record->setCdTextComposer(v);
    if (Ref<CfString> v = textValue(info.get(), "artist")) record->setCdTextPerformer(v);
    // A text of "0" is taken as not set, here and for the genre below.
    if (Ref<CfString> v = textValue(info.get(), "comments"); v && v->toUTF8() != "0") record->setCdTextMessage(v);
    if (Ref<CfString> v = textValue(info.get(), "ISRC")) record->setCdTextISRCCode(v);
    if (Ref<CfString> v = textValue(info.get(), "album")) record->setId3Album(v);
    // atol reads leading digits and stops at the first other character: "2004-05-01" gives 2004,
    // and a text without leading digits gives 0.
    if (Ref<CfString> v = textValue(info.get(), "year")) record->setId3Year(std::atol(v->toUTF8().c_str()));
    if (Ref<CfString> v = textValue(info.get(), "genre"); v && v->toUTF8() != "0") record->setId3Genre(v);
    SystemLog("loadAudioCDTextRecord using ExtAudioFile property SUCCESS");
  }
  // Stored even when the information could not be read, so a record exists afterwards; loadID3Tag
  // gives up without one.
  prms->setAudioCDTextRecord(record);
}

void XExtAFPhysicalFile::saveAudioCDTextRecord() {
  if (!id3TagsOn()) return;
  Ref<XAudioFilePrms> prms = audioFilePrms();
  Ref<XAudioCDTextRecord> record = prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
  if (!record) return;
  OSStatus st = 0;
  Ref<CfDictionary> current = infoDictionary(&st);
  // Works on a mutable copy of what the file holds now, because setInfoDictionary may replace the
  // whole list. Keys not set below survive that way.
  Ref<CfDictionary> info = st == 0 && current ? current->mutableCopy() : Ref<CfDictionary>();
  if (!info) info = CfDictionary::make(true);
  info->setObject("title", orEmpty(record->cdTextTitle()));
  info->setObject("composer", orEmpty(record->cdTextComposer()));
  info->setObject("artist", orEmpty(record->cdTextPerformer()));
  info->setObject("comments", orEmpty(record->cdTextMessage()));
  info->setObject("ISRC", orEmpty(record->cdTextISRCCode()));
  info->setObject("album", orEmpty(record->id3Album()));
  // The dictionary holds texts, so the year is written as decimal digits: 1999 becomes "1999", and
  // a year of 0 becomes "0".
  info->setObject("year", CfString::fromFormat("%ld", long(record->id3Year())));
  st = setInfoDictionary(info.get());
  if (st != 0)
    SystemLogf("saveAudioCDTextRecord using ExtAudioFile property failed: %d", int(st));
  else
    SystemLog("saveAudioCDTextRecord using ExtAudioFile property SUCCESS");
}

// ---- tags -------------------------------------------------------------------

bool XExtAFPhysicalFile::loadID3Tag() {
  // Tags being off counts as success. False means that the URL or the record is missing, or that
  // the read itself answered false.
  if (!id3TagsOn()) return true;
  Ref<CfURL> url = sourceFileURL();
  Ref<XAudioFilePrms> prms = audioFilePrms();
  Ref<XAudioCDTextRecord> record = prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
  if (!url || !record) return false;
  return XAudioFileID3Tags::read(url->path(), record.get());
}

bool XExtAFPhysicalFile::saveID3Tag() {
  Ref<XAudioFilePrms> prms = audioFilePrms();
  Ref<XAudioCDTextRecord> record = prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
  // Both raw pointers stay valid for the whole call: record is held by the local above, and the
  // temporary URL reference lives until the full expression ends.
  return saveID3Tag(sourceFileURL().get(), record.get());
}

bool XExtAFPhysicalFile::saveID3Tag(const CfURL* url, const XAudioCDTextRecord* record) {
  // True here means there was nothing to do, not that a tag was written.
  if (!saveExtendedAudioFilePrms()) return true;
  return XAudioFileFactory::saveID3Tag(url, record);
}

// ---- WAVE ISRC ----------------------------------------------------------------

void XExtAFPhysicalFile::setXmlParser(const Ref<XAxmlParser>& v) { xmlParser_ = v; }

Ref<CfString> XExtAFPhysicalFile::loadWAVE_ISRCCode() {
  Ref<CfString> none = CfString::fromUTF8("");
  try {
    uint32_t size = 0;
    // Looks at the first 'axml' chunk alone. Having none is an ordinary case and gives the empty
    // text without a report.
    if (getAudioFileChunkInfo(kAxmlID, 0, &size) != 0 || size == 0) return none;
    // Checked before the buffer is made, so a huge size in the file does not cause a huge
    // allocation.
    if (size > XAxmlParser::kMaxDocumentBytes) return none;
    std::vector<uint8_t> bytes(size, 0);
    uint32_t io = size;
    if (getAudioFileChunk(kAxmlID, 0, &io, bytes.data()) != 0) return none;
    bytes.resize(io);
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();

    // Both members carry state between the callbacks and must be reset before parsing, or
    // identifiers and half-collected text from an earlier load would mix with this one.
    xmlParserResults_ = CfArray::make(true);
    xmlParserWAVE_ISRCCode_ = Ref<CfString>();
    Ref<XAxmlParser> p = makeRef<XAxmlParser>(std::move(bytes));
    setXmlParser(p);
    // The callbacks capture a plain pointer to this file, while xmlParser_ keeps the parser after
    // the load. The parser must not be run once the file is gone.
    p->setDelegate([this](XAxmlParser* ps, const std::string& e, const std::string& ns, const std::string& q,
                          const CfDictionary* a) { parser(ps, e, ns, q, a); },
                   [this](XAxmlParser* ps, const std::string& chars) { parser(ps, chars); },
                   [this](XAxmlParser* ps, const std::string& e, const std::string& ns, const std::string& q) {
                     parser(ps, e, ns, q);
                   });
    // The callbacks have to be finished when this returns, since the collected identifiers are
    // read right after it.
    p->parse();

    Ref<CfString> found;
    if (xmlParserResults_) {
      for (size_t i = 0; i < xmlParserResults_->count(); ++i) {
        // The unchecked cast relies on the list holding nothing but CfString objects, which is
        // what the end-of-element callback appends. Anything handed to setXmlParserResults during
        // a parse must keep to that.
        const CfString* id = static_cast<const CfString*>(xmlParserResults_->objectAt(i));
        std::string text = id ? id->toUTF8() : std::string();
        // Searching backwards from position 0 tests the prefix alone. "ISRC:XX1230000001" passes,
        // and dropping its five prefix characters gives "XX1230000001". The loop goes on after a
        // match, so the last matching identifier wins.
        if (text.rfind("ISRC:", 0) == 0) {
          SystemLogf("WAVE ISRC Success: %s", text.c_str());
          found = CfString::fromUTF8(text.substr(5));
        }
      }
    }
    return found ? found : none;
  } catch (const CXException& e) {
    ReportError("loadWAVE_ISRCCode", e.status());
  } catch (const std::bad_alloc&) {
    ReportError("loadWAVE_ISRCCode", kCXErrMemFull);
  }
  return none;
}

// Start of an element. Names are compared as written, prefix included, so a document that binds
// the same namespace to another prefix is not matched. A core metadata element starts a fresh list
// and drops what was gathered before it.
void XExtAFPhysicalFile::parser(XAxmlParser*, const std::string& elementName, const std::string&, const std::string&,
                                const CfDictionary*) {
  if (elementName == "ebucore:coreMetadata")
    xmlParserResults_ = CfArray::make(true);
  else if (elementName == "dc:identifier")
    xmlParserWAVE_ISRCCode_ = CfString::fromUTF8("", true);
}

void XExtAFPhysicalFile::parser(XAxmlParser*, const std::string& foundCharacters) {
  // A nil text means we are outside an identifier element, so characters found there are ignored.
  if (!xmlParserWAVE_ISRCCode_) return;
  const char* ws = " \t\r\n\v\f";
  size_t b = foundCharacters.find_first_not_of(ws);
  if (b == std::string::npos) return;
  size_t e = foundCharacters.find_last_not_of(ws);
  // Appends, so text delivered in several pieces is joined, each piece trimmed first. For "  AB "
  // b is 2 and e is 3, which gives the two characters "AB".
  xmlParserWAVE_ISRCCode_->appendUTF8(std::string_view(foundCharacters).substr(b, e - b + 1));
}

void XExtAFPhysicalFile::parser(XAxmlParser*, const std::string& elementName, const std::string&, const std::string&) {
  if (elementName != "dc:identifier" || !xmlParserWAVE_ISRCCode_) return;
  // Stores a copy of the mutable text that was being collected.
  if (xmlParserResults_) xmlParserResults_->appendObject(xmlParserWAVE_ISRCCode_->copy());
  // Back to nil so that characters after the closing tag are no longer collected.
  xmlParserWAVE_ISRCCode_ = Ref<CfString>();
}

OSStatus XExtAFPhysicalFile::saveWAVE_ISRCCode(const CfString* isrc) {
  try {
    ThrowIfNil(isrc);
    // An empty code is refused with an error; this method cannot be used to clear the ISRC.
    ThrowIf(isrc->length() == 0, kCXErrAsrt);
    std::vector<uint8_t> doc;
    // Our own document is built first and is the one stored when the file has no 'axml' chunk or
    // already holds one of ours.
    ThrowIf(!XWAVEISRCDocument::document(isrc, &doc), kCXErrAsrt);
    // Another program's document is kept; only its ISRC identifier changes.
    uint32_t size = 0;
    if (getAudioFileChunkInfo(kAxmlID, 0, &size) == 0 && size > 0) {
      std::vector<uint8_t> current(size, 0);
      uint32_t io = size;
      // A document above the parser's limit ends the save with an error, which leaves that
      // document in place.
      ThrowIf(size > XAxmlParser::kMaxDocumentBytes, kCXErrAsrt);
      if (getAudioFileChunk(kAxmlID, 0, &io, current.data()) == 0) {
        current.resize(io);
        if (!XWAVEISRCDocument::isOwnDocument(current)) {
          std::vector<uint8_t> updated;
          // If the ISRC cannot be worked into the other program's document, the save fails and
          // that document is not overwritten with ours.
          ThrowIf(!XWAVEISRCDocument::updateForeignDocument(current, isrc, &updated), kCXErrAsrt);
          doc.swap(updated);
        }
      }
    }
    setAudioFileChunk(kAxmlID, 0, uint32_t(doc.size()), doc.data());
    return 0;
  } catch (const CXException& e) {
    ReportError("saveWAVE_ISRCCode", e.status());
    return e.status();
  } catch (const std::bad_alloc&) {
    ReportError("saveWAVE_ISRCCode", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

/*
 * Moves loop, instrument, marker and region data between the file's parameter object and the
 * metadata chunks of the open audio file, choosing the chunk layout by container family. Saving
 * writes loop and instrument chunks first, then markers and regions, and then closes and reopens
 * the file. Loading fills the same parameter object in the order parameters, markers, regions,
 * because the WAVE region step consumes markers already stored. The marker and region list methods
 * in the middle translate between neutral entries and each family's chunks, and the flows below
 * them add loop markers, ID numbering and loop offsets. Most failures are reported or logged where
 * they occur, so that one bad chunk does not stop the rest.
 */
#include "audiofile/XContainerMetadata.h"

#include <cmath>

#include "audiofile/XAIFFMetadataChunks.h"
#include "audiofile/XLegacyAppChunk.h"
#include "audiofile/XAudioFileAIFFHeader.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XCAFMetadataChunks.h"
#include "audiofile/XChunkBytes.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Metadata chunks larger than this are not read (the container code has
// already checked every size against the file).
constexpr uint32_t kMaxMetadataChunk = 64u * 1024u * 1024u;

constexpr uint32_t kLegacySignature = 0x56654E2Bu;  // 'VeN+'

// The bytes are compared in big-endian order, and a payload shorter than four bytes never matches.
bool hasSignature(const std::vector<uint8_t>& p, uint32_t sig) {
  return p.size() >= 4 && ((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]) == sig;
}

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

bool nameIs(const Ref<CfString>& name, const char* text) { return name && name->toUTF8() == text; }

// Collects the elements of type T from a mixed array, holding a reference to each. Elements of
// another type are skipped and a null array gives an empty result, so callers need no checks of
// their own.
template <class T>
std::vector<Ref<T>> objectsOf(const CfArray* a) {
  std::vector<Ref<T>> out;
  if (!a) return out;
  for (size_t i = 0; i < a->count(); ++i)
    if (T* t = dynamic_cast<T*>(a->objectAt(i))) out.push_back(Ref<T>::retain(t));
  return out;
}

// A frame position of the service's lists as a frame; negative and
// non-finite positions count as 0, huge ones saturate.
uint64_t toFrame(double pos) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends up as 0.
  if (!(pos > 0)) return 0;
  // The literal rounds to 2^64 as a double, so whatever passes this test fits the cast below. For
  // example 12.9 becomes 12, while 1e20 becomes UINT64_MAX.
  if (pos >= 18446744073709551615.0) return UINT64_MAX;
  return uint64_t(pos);
}

// Frames added to a loop start when a WAVE file is saved and taken off again when it is loaded.
// Without a framework manager the answer is 0, which leaves loop starts as they are.
int64_t wavLoopOffset() {
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? fm->audioFileWAVLoopOffset() : 0;
}

// The AIFF counterpart: applied to the loop start marker on saving and removed from it on loading.
int64_t aiffLoopOffset() {
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? fm->audioFileAIFFLoopOffset() : 0;
}

}  // namespace

// Decides which chunk layout the other methods use. AIFC shares the AIFF code and RF64 the WAVE
// code; a type not listed here falls to "other", for which the marker and region lists answer an
// unsupported-property error.
XContainerMetadata::Family XContainerMetadata::family() const {
  switch (file_.audioFileType()) {
    case kXAudioFileTypeAIFF:
    case kXAudioFileTypeAIFC: return Family::aiff;
    case kXAudioFileTypeWAVE:
    case kXAudioFileTypeRF64: return Family::wave;
    case kXAudioFileTypeCAF: return Family::caf;
    case kXAudioFileTypeSDII: return Family::sdii;
    default: return Family::other;
  }
}

Ref<XAudioFilePrms> XContainerMetadata::prms() const { return file_.audioFilePrms(); }

// The defaults are a fresh MIDI object and a loop that spans the whole file but is switched off,
// so the loop range is usable as soon as someone turns it on.
void XContainerMetadata::storeDefaultLoopAndMIDI(XAudioFilePrms& p) {
  p.setAudioMIDIPrms(makeRef<XAudioMIDIPrms>());
  p.setLoop(makeRef<XAudioLoop>(0, file_.audioFileLength(), kXAudioLoopTypeOff));
}

// ---------------------------------------------------------------- chunks

bool XContainerMetadata::readChunk(uint32_t chunkID, uint32_t index, std::vector<uint8_t>* payload) {
  // False covers a chunk that is absent, empty, too large or unreadable, and callers treat all of
  // these as "not there". The payload may have been overwritten on a failed read, so it has
  // meaning only when the result is true.
  uint32_t size = 0;
  if (file_.getAudioFileChunkInfo(chunkID, index, &size) != 0 || size == 0 || size > kMaxMetadataChunk) return false;
  payload->assign(size, 0);
  // The read call takes the buffer size in and gives the byte count back through the same
  // variable; the payload is then cut to the bytes really delivered.
  uint32_t io = size;
  if (file_.getAudioFileChunk(chunkID, index, &io, payload->data()) != 0) return false;
  payload->resize(io);
  return !payload->empty();
}

// Several chunks can share one ID, so the predicate picks the right one by its contents and the
// first match is read. A negative index means that none matched.
bool XContainerMetadata::readFirstChunk(uint32_t chunkID,
                                        const std::function<bool(const std::vector<uint8_t>&)>& accept,
                                        std::vector<uint8_t>* payload) {
  int32_t index = file_.findAudioFileChunk(chunkID, accept);
  return index >= 0 && readChunk(chunkID, uint32_t(index), payload);
}

// ------------------------------------------------ generic lists over chunks

OSStatus XContainerMetadata::setMarkerList(const std::vector<XAudioFileMarkerEntry>& markers) {
  // Writes the whole list as chunk 0 of the family's marker chunk. Marker IDs are narrowed to the
  // width of the format, so for AIFF they must already fit 16 bits, which setupAIFFMarkersList
  // sees to.
  std::vector<uint8_t> payload;
  switch (family()) {
    case Family::wave: {
      std::vector<XWAVECuePoint> points;
      // Only ID and position go into a cue point. WAVE marker names travel in the associated-data
      // list that saveWAVERegionsList writes, joined to the cue by its ID.
      for (const auto& m : markers) points.push_back({uint32_t(m.markerID), uint32_t(toFrame(m.framePosition))});
      payload = XWAVEMetadataChunks::cueChunk(points);
      return file_.setAudioFileChunk(XWAVEMetadataChunks::kCueID, 0, uint32_t(payload.size()), payload.data());
    }
    case Family::aiff: {
      std::vector<XAIFFMarker> list;
      for (const auto& m : markers) list.push_back({int16_t(m.markerID), uint32_t(toFrame(m.framePosition)), m.name});
      payload = XAIFFMetadataChunks::markChunk(list);
      return file_.setAudioFileChunk(XAIFFMetadataChunks::kMarkID, 0, uint32_t(payload.size()), payload.data());
    }
    case Family::caf: {
      // CAF keeps marker names apart from the markers: they go into a string chunk keyed by marker
      // ID. The list is copied because the marker types are reset here and the caller's entries
      // must stay unchanged.
      std::vector<XAudioFileMarkerEntry> list = markers;
      std::vector<std::pair<uint32_t, Ref<CfString>>> names;
      for (auto& m : list) {
        m.type = 0;
        if (m.name && m.name->length()) names.emplace_back(uint32_t(m.markerID), m.name);
      }
      payload = XCAFMetadataChunks::markChunk(list);
      OSStatus st = file_.setAudioFileChunk(XCAFMetadataChunks::kMarkID, 0, uint32_t(payload.size()), payload.data());
      // The string chunk follows only when the markers were written and at least one has a name,
      // so no names are stored for markers that failed to save.
      if (st != 0 || names.empty()) return st;
      payload = XCAFMetadataChunks::strgChunk(names);
      return file_.setAudioFileChunk(XCAFMetadataChunks::kStrgID, 0, uint32_t(payload.size()), payload.data());
    }
    default: return kAudioFileUnsupportedPropertyError;
  }
}

OSStatus XContainerMetadata::getMarkerList(std::vector<XAudioFileMarkerEntry>* markers) {
  // A missing marker chunk is not an error: the result is 0 with an empty list. Only a family
  // without marker support gives an error status.
  markers->clear();
  std::vector<uint8_t> payload;
  switch (family()) {
    case Family::wave: {
      if (!readChunk(XWAVEMetadataChunks::kCueID, 0, &payload)) return 0;
      std::vector<XWAVELabel> labels;
      std::vector<uint8_t> list;
      if (readFirstChunk(XWAVEMetadataChunks::kListID, XWAVEMetadataChunks::isAssociatedDataList, &list))
        XWAVEMetadataChunks::parseAssociatedDataList(list, &labels, nullptr);
      for (const XWAVECuePoint& c : XWAVEMetadataChunks::parseCueChunk(payload)) {
        XAudioFileMarkerEntry e;
        e.framePosition = c.position;
        e.markerID = int32_t(c.cueID);
        // Labels are joined to cue points by cue ID. If several labels carry the same ID the first
        // one wins, and a cue without a label keeps its name unset.
        for (const auto& l : labels)
          if (l.cueID == c.cueID) {
            e.name = l.text;
            break;
          }
        markers->push_back(std::move(e));
      }
      return 0;
    }
    case Family::aiff: {
      if (!readChunk(XAIFFMetadataChunks::kMarkID, 0, &payload)) return 0;
      for (auto& m : XAIFFMetadataChunks::parseMarkChunk(payload)) {
        XAudioFileMarkerEntry e;
        e.framePosition = m.position;
        e.markerID = m.markerID;
        e.name = m.name;
        markers->push_back(std::move(e));
      }
      return 0;
    }
    case Family::caf: {
      if (!readChunk(XCAFMetadataChunks::kMarkID, 0, &payload)) return 0;
      *markers = XCAFMetadataChunks::parseMarkChunk(payload);
      std::vector<uint8_t> strg;
      // Names are optional. Without a string chunk the markers are still returned, only without
      // the names it would have given them.
      if (readChunk(XCAFMetadataChunks::kStrgID, 0, &strg)) {
        auto names = XCAFMetadataChunks::parseStrgChunk(strg);
        for (auto& m : *markers)
          for (const auto& [id, text] : names)
            if (id == uint32_t(m.markerID)) {
              m.name = text;
              break;
            }
      }
      return 0;
    }
    default: return kAudioFileUnsupportedPropertyError;
  }
}

OSStatus XContainerMetadata::setRegionList(const std::vector<XAudioFileRegionEntry>& regions) {
  // Region chunks exist here for CAF alone; WAVE regions are kept as labelled text on cue points
  // instead.
  if (family() != Family::caf) return kAudioFileUnsupportedPropertyError;
  std::vector<uint8_t> payload = XCAFMetadataChunks::regnChunk(regions);
  return file_.setAudioFileChunk(XCAFMetadataChunks::kRegnID, 0, uint32_t(payload.size()), payload.data());
}

OSStatus XContainerMetadata::getRegionList(std::vector<XAudioFileRegionEntry>* regions) {
  regions->clear();
  if (family() != Family::caf) return kAudioFileUnsupportedPropertyError;
  std::vector<uint8_t> payload;
  // As with markers, a CAF file without a region chunk yields an empty list and success, so
  // callers that need a region must test for emptiness themselves.
  if (readChunk(XCAFMetadataChunks::kRegnID, 0, &payload)) *regions = XCAFMetadataChunks::parseRegnChunk(payload);
  return 0;
}

// ------------------------------------------------------------------ flows

OSStatus XContainerMetadata::saveAudioFilePrms() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    // These two steps handle their own errors, so a loop or marker chunk that cannot be written is
    // reported but does not end the save.
    saveAudioLoopAndInstPrms();
    saveMarkerAndRegionLists();
    // The application chunk, the CD text and the ISRC code are written only when extended
    // parameters are wanted. The ISRC is further limited to the WAVE family and to a code that is
    // not empty.
    if (file_.saveExtendedAudioFilePrms()) {
      file_.saveAppChunk();
      file_.saveAudioCDTextRecord();
      Ref<XAudioCDTextRecord> cd = p->audioCDTextRecord();
      if (family() == Family::wave && cd && cd->cdTextISRCCode() && cd->cdTextISRCCode()->length() > 0)
        file_.saveWAVE_ISRCCode(cd->cdTextISRCCode().get());
    }
    file_.optimize();
    // URL, permission and CD text are fetched before the close, because they are needed after it
    // to write the tag and to open the file again.
    Ref<CfURL> url = file_.sourceFileURL();
    int32_t perm = file_.filePrms();
    Ref<XAudioCDTextRecord> cd = p->audioCDTextRecord();
    // The chunks are written as the file closes: a close that failed (a
    // full disk) lost them, and the save with them.
    const OSStatus closed = file_.closeAndDispose();
    // The ID3 tag is written to the file by URL while it is closed, and only if the close
    // succeeded.
    if (closed == 0 && file_.saveExtendedAudioFilePrms()) file_.saveID3Tag(url.get(), cd.get());
    // The file is reopened even after a failed close, so that the object stays usable. The close
    // error is thrown first, since it is the one that tells that the save was lost.
    OSStatus st = file_.prepare(url.get(), &perm);
    ThrowIf(closed != 0, closed);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveAudioFilePrms", e.status());
    return e.status();
  }
}

OSStatus XContainerMetadata::loadAudioFilePrms() {
  if (!file_.isOpen()) return kXExtAFNotOpenForReading;
  Ref<XAudioFilePrms> p = prms();
  if (!p) return kCXErrNilP;
  // The order matters. loadMarkersList must come before loadRegionsList, because for WAVE the
  // region step looks up stored markers by ID, names them and removes those that turn out to be
  // region starts.
  p->setNumOfSampleFrames(file_.audioFileLength());
  loadFilePrms();
  loadMarkersList();
  loadRegionsList();
  file_.loadAudioCDTextRecord();
  file_.loadAppChunk();
  file_.loadID3Tag();
  if (family() == Family::wave) {
    Ref<CfString> isrc = file_.loadWAVE_ISRCCode();
    Ref<XAudioCDTextRecord> cd = p->audioCDTextRecord();
    // Applied last, so a code found in the WAVE file replaces whatever the CD text, application
    // chunk and ID3 steps left in the record. An empty code replaces nothing.
    if (isrc && isrc->length() > 0 && cd) cd->setCdTextISRCCode(isrc);
  }
  return 0;
}

void XContainerMetadata::saveAudioLoopAndInstPrms() {
  // The savers return a status that is dropped here on purpose of the flow: they have already
  // reported it, and the marker lists are still to be written.
  try {
    switch (family()) {
      case Family::aiff: saveAIFFAudioLoopAndInstPrms(); break;
      case Family::wave: saveWAVEAudioLoopAndInstPrms(); break;
      case Family::caf: saveCAFAudioLoopAndInstPrms(); break;
      case Family::sdii: saveSDIIAudioLoopAndInstPrms(); break;
      case Family::other: break;
    }
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveAudioLoopAndInstPrms", e.status());
  }
}

// The result is always 0; failures show only in the error reports.
OSStatus XContainerMetadata::saveMarkerAndRegionLists() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    // Catches its own errors, so the regions are still saved when the markers could not be.
    saveMarkersList(p->genericMarkersList().get());
    const CfArray* regions = p->regionsList().get();
    switch (family()) {
      case Family::aiff: saveAIFFRegionsList(regions); break;
      case Family::wave: saveWAVERegionsList(); break;
      case Family::caf: saveCAFRegionsList(regions); break;
      case Family::sdii: saveSDIIRegionsList(regions); break;
      case Family::other: saveAFRegionsList(regions); break;
    }
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveMarkersList", e.status());
  }
  return 0;
}

OSStatus XContainerMetadata::saveMarkersList(const CfArray* markers) {
  try {
    ThrowIf(!markers, kCXErrParam);
    // AIFF and WAVE need an adjusted list: AIFF gets loop markers and fresh IDs, WAVE gets the
    // start markers of its regions. Other families save the markers as given, and the array is
    // only retained, not changed.
    Ref<CfArray> list = Ref<CfArray>::retain(const_cast<CfArray*>(markers));
    if (family() == Family::aiff)
      list = setupAIFFMarkersList(markers);
    else if (family() == Family::wave)
      list = setupWAVEMarkersList(markers);
    std::vector<XAudioFileMarkerEntry> entries;
    for (const Ref<XAudioMarker>& m : objectsOf<XAudioMarker>(list.get())) {
      AudioFileMarker afm;
      m->XAudioMarkerToAudioFileMarker(&afm);
      XAudioFileMarkerEntry e;
      e.framePosition = afm.mFramePosition;
      e.name = m->markerName();
      e.markerID = afm.mMarkerID;
      entries.push_back(std::move(e));
    }
    // An empty list counts as success and touches no chunk.
    if (entries.empty()) return 0;
    OSStatus st = setMarkerList(entries);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveMarkersList", e.status());
    return e.status();
  }
}

void XContainerMetadata::loadFilePrms() {
  switch (family()) {
    case Family::aiff: loadAIFFPrms(); break;
    case Family::wave:
      loadWAVEPrms();
      // Read for its log line; the flow applies the ISRC later.
      file_.loadWAVE_ISRCCode();
      break;
    case Family::caf: loadCAFPrms(); break;
    case Family::sdii: loadSDIIPrms(); break;
    case Family::other: loadAFPrms(); break;
  }
}

void XContainerMetadata::loadMarkersList() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    // AIFF has its own loader because its marker chunk also holds the two loop markers, which must
    // be left out, and because older application chunks can add further markers.
    Ref<CfArray> markers = family() == Family::aiff ? loadAIFFMarkersList() : loadAudioFileMarkersList();
    p->setGenericMarkersList(markers.get());
  } catch (const CXException&) {
    SystemLog("XExtAFPhysicalFile loadMarkersList failed");
  }
}

void XContainerMetadata::loadRegionsList() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    // Families other than AIFF and WAVE get an empty array, which replaces regions left from an
    // earlier load. The CAF region chunk is read by loadCAFPrms instead, for the sustain loop.
    Ref<CfArray> regions;
    if (family() == Family::aiff)
      regions = loadAIFFRegionList();
    else if (family() == Family::wave)
      regions = loadWAVERegionList();
    else
      regions = CfArray::make();
    p->setRegionsList(regions.get());
  } catch (const CXException&) {
    SystemLog("XExtAFPhysicalFile loadRegionsList failed");
  }
}

Ref<CfArray> XContainerMetadata::loadAudioFileMarkersList() {
  Ref<CfArray> out = CfArray::make();
  std::vector<XAudioFileMarkerEntry> entries;
  if (getMarkerList(&entries) != 0) return out;
  for (const auto& e : entries) {
    auto m = makeRef<XAudioMarker>(toFrame(e.framePosition), e.name ? e.name : S(""), -1, kXAudioMarkerTypeGeneric);
    // The ID is sign-extended from 32 to 64 bits. loadWAVERegionList widens cue IDs in the same
    // way, so an ID of 0xFFFFFFFF is -1 on both sides and still matches; change both or neither.
    m->setMarkerID(uint64_t(int64_t(e.markerID)));
    out->appendObject(m);
  }
  return out;
}

// ------------------------------------------------------------------- WAVE

Ref<CfArray> XContainerMetadata::setupWAVEMarkersList(const CfArray* markers) {
  try {
    ThrowIf(!markers, kCXErrParam);
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    Ref<CfArray> out = CfArray::make();
    // Region start markers join the list so that each gets a cue point. Without one, the region's
    // labelled text would refer to a cue ID that loading cannot resolve.
    for (const Ref<XAudioRegion>& r : objectsOf<XAudioRegion>(p->regionsList().get()))
      if (Ref<XAudioMarker> m = r->audioRegionStartMarker()) out->appendObject(m);
    for (const Ref<XAudioMarker>& m : objectsOf<XAudioMarker>(markers)) out->appendObject(m);
    return out;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile setupWAVEMarkersList", e.status());
    return CfArray::make();
  }
}

void XContainerMetadata::storeMarkerLabelWaveChunk(std::vector<uint8_t>& data, const XAudioMarker& marker) {
  XWAVEMetadataChunks::storeMarkerLabel(data, uint32_t(marker.markerID()), marker.markerName().get());
}

void XContainerMetadata::storeLabeledTextWaveChunk(std::vector<uint8_t>& data, const XAudioRegion& region) {
  Ref<XAudioMarker> start = region.audioRegionStartMarker();
  // The text must carry the ID of the region's start cue, since loading finds the position through
  // it. The region's own ID serves only when there is no start marker.
  uint32_t cueID = uint32_t(start ? start->markerID() : region.regionID());
  XWAVEMetadataChunks::storeLabeledText(data, cueID, uint32_t(region.length()), region.regionName().get());
}

OSStatus XContainerMetadata::saveWAVERegionsList() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    auto markers = objectsOf<XAudioMarker>(p->genericMarkersList().get());
    auto regions = objectsOf<XAudioRegion>(p->regionsList().get());
    // With neither markers nor regions the file's existing list is not touched.
    if (markers.empty() && regions.empty()) return 0;
    std::vector<uint8_t> data;
    // The payload begins with the list type, followed by the labels and then the labelled texts
    // that give regions their length and name.
    data = {'a', 'd', 't', 'l'};
    for (const auto& m : markers) storeMarkerLabelWaveChunk(data, *m);
    for (const auto& r : regions)
      if (Ref<XAudioMarker> s = r->audioRegionStartMarker()) storeMarkerLabelWaveChunk(data, *s);
    for (const auto& r : regions) storeLabeledTextWaveChunk(data, *r);
    // Only our own associated-data list is replaced; a LIST/INFO stays.
    OSStatus st = file_.replaceOrAddAudioFileChunk(XWAVEMetadataChunks::kListID, data.data(), uint32_t(data.size()),
                                                   XWAVEMetadataChunks::isAssociatedDataList);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveWAVEMarkersAndRegionsList", e.status());
    return e.status();
  }
}

OSStatus XContainerMetadata::saveWAVEAudioLoopAndInstPrms() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    Ref<XAudioLoop> original = p->loop();
    ThrowIfNil(original.get());
    // Works on a copy, because the offset belongs to the stored file only; shifting the original
    // would move the user's loop on every save.
    Ref<XAudioLoop> loop = original->copy();
    Ref<XAudioMIDIPrms> midi = p->audioMIDIPrms();
    if (!midi) midi = makeRef<XAudioMIDIPrms>();
    bool on = loop->loopType() != kXAudioLoopTypeOff;
    if (on) {
      int64_t offset = wavLoopOffset();
      if (offset != 0) {
        int64_t end = int64_t(loop->loopEnd());
        int64_t start = int64_t(loop->loopStart()) + offset;
        // The shift is applied only if the start stays between 0 and the loop end. With an offset
        // of 1, a loop 100 to 200 is stored as 101 to 200, and loadWAVEPrms turns 101 back into
        // 100.
        if (start >= 0 && start <= end) {
          loop->setLoopStart(uint64_t(start));
          loop->setLoopEnd(uint64_t(end));
        }
      }
    }
    std::vector<uint8_t> inst = XWAVEMetadataChunks::instChunk(*midi);
    OSStatus st = file_.setAudioFileChunk(XWAVEMetadataChunks::kInstID, 0, uint32_t(inst.size()), inst.data());
    // A failure is only logged, so the sampler chunk is still attempted and the method goes on to
    // return 0.
    if (st != 0) SystemLogf("saveWAVEAudioLoop - not able to save instID chunk - err:%d", int(st));
    // Written even when the loop is off, since the chunk also carries the sample rate and the
    // original key.
    std::vector<uint8_t> smpl = XWAVEMetadataChunks::smplChunk(p->sampleRate(), midi->orgKeyNum(), on, loop->loopType(),
                                                               loop->loopStart(), loop->loopEnd());
    st = file_.setAudioFileChunk(XWAVEMetadataChunks::kSmplID, 0, uint32_t(smpl.size()), smpl.data());
    if (st != 0) SystemLogf("saveWAVEAudioLoop - not able to save waveSmplChunk chunk - err:%d", int(st));
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveWAVEAudioLoopAndInstPrms", e.status());
    return e.status();
  }
}

void XContainerMetadata::loadWAVEPrms() {
  Ref<XAudioFilePrms> p = prms();
  if (!p) return;
  auto loop = makeRef<XAudioLoop>(0, file_.audioFileLength(), kXAudioLoopTypeOff);
  auto midi = makeRef<XAudioMIDIPrms>();
  std::vector<uint8_t> smpl;
  // Without a sampler chunk nothing is stored: the parameters keep the loop and MIDI settings they
  // had, and the instrument chunk is not read.
  if (!readChunk(XWAVEMetadataChunks::kSmplID, 0, &smpl)) return;
  XWAVESamplerLoop rec;
  if (XWAVEMetadataChunks::readSmplChunk(smpl, rec)) {
    int64_t start = rec.start;
    int64_t offset = wavLoopOffset();
    // Undoes the offset added on saving, under the same kind of range test, so the start cannot
    // become negative or pass the end.
    if (offset != 0 && start - offset >= 0 && start - offset <= int64_t(rec.end)) start -= offset;
    loop->setLoopStart(uint64_t(start));
    loop->setLoopEnd(rec.end);
    // A type above 2 is not taken over; the loop then keeps its positions but stays off.
    if (rec.type <= 2) loop->setLoopType(int32_t(rec.type));
  }
  std::vector<uint8_t> inst;
  if (readChunk(XWAVEMetadataChunks::kInstID, 0, &inst)) XWAVEMetadataChunks::readInstChunk(inst, *midi);
  p->setAudioMIDIPrms(midi);
  p->setLoop(loop);
}

// Rebuilds regions from labelled texts. Example: cue 5 at frame 1000 with a text of length 500
// becomes a region starting at 1000 and 500 frames long, and marker 5 leaves the generic list.
Ref<CfArray> XContainerMetadata::loadWAVERegionList() {
  Ref<CfArray> regions = CfArray::make();
  Ref<XAudioFilePrms> p = prms();
  if (!p) return regions;
  std::vector<uint8_t> list;
  // Ours is the first list of type "adtl", wherever it stands.
  if (!readFirstChunk(XWAVEMetadataChunks::kListID, XWAVEMetadataChunks::isAssociatedDataList, &list)) return regions;
  std::vector<XWAVELabel> labels;
  std::vector<XWAVELabeledText> texts;
  XWAVEMetadataChunks::parseAssociatedDataList(list, &labels, &texts);
  for (const auto& l : labels)
    if (Ref<XAudioMarker> m = p->genericMarkerByMarkerID(int64_t(int32_t(l.cueID)))) m->setMarkerName(l.text);
  for (const auto& t : texts) {
    int64_t id = int64_t(int32_t(t.cueID));
    Ref<XAudioMarker> m = p->genericMarkerByMarkerID(id);
    if (!m) {
      // A text whose cue has no stored marker has no position, so it is reported and skipped while
      // the remaining texts are still read.
      ReportError("XExtAFPhysicalFile loadWAVERegionList", kCXErrIErr);
      continue;
    }
    regions->appendObject(makeRef<XAudioRegion>(-1, m->position(), t.sampleLength, t.text));
    // The marker was only the region's anchor. Left in place, it would show up as a generic marker
    // beside the region and be saved twice, once from each list.
    p->removeGenericMarkerByMarkerID(id);
  }
  return regions;
}

// ------------------------------------------------------------------- AIFF

Ref<CfArray> XContainerMetadata::setupAIFFMarkersList(const CfArray* markers) {
  try {
    ThrowIf(!markers, kCXErrParam);
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    Ref<XAudioLoop> loop = p->loop();
    Ref<CfArray> out = CfArray::make();
    // AIFF marker IDs are positive 16-bit values: number the markers from 1
    // (from 3 behind the two loop markers) so that none wraps onto another.
    int32_t nextID = 1;
    if (loop && loop->loopType() != kXAudioLoopTypeOff) {
      int64_t start = int64_t(loop->loopStart());
      int64_t end = int64_t(loop->loopEnd());
      int64_t offset = aiffLoopOffset();
      // Only the start moves; a shift that would make it negative or carry it past the end is
      // dropped.
      if (offset != 0 && start + offset >= 0 && start + offset <= end) start += offset;
      // These names and the IDs 1 and 2 are how loadAIFFPrms finds the loop again, and
      // loadAIFFMarkersList hides markers by the same names, so the strings must agree in all
      // three places.
      auto beg = makeRef<XAudioMarker>(uint64_t(start), S("beg loop"), -1, kXAudioMarkerTypeLoopStart);
      beg->setMarkerID(1);
      auto fin = makeRef<XAudioMarker>(uint64_t(end), S("end loop"), -1, kXAudioMarkerTypeLoopEnd);
      fin->setMarkerID(2);
      out->appendObject(beg);
      out->appendObject(fin);
      nextID = 3;
    }
    for (const Ref<XAudioMarker>& m : objectsOf<XAudioMarker>(markers)) {
      // Markers beyond the highest ID the format allows are left out rather than given an ID that
      // repeats.
      if (nextID > XAIFFMetadataChunks::kMaxMarkerID) break;
      // Copied before renumbering, so the markers in the parameter object keep their own IDs. With
      // a loop and three markers the file gets IDs 1 to 5, the user's being 3 to 5.
      Ref<XAudioMarker> c = m->copy();
      c->setMarkerID(uint64_t(nextID++));
      out->appendObject(c);
    }
    return out;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile setupAIFFMarkersList", e.status());
    return CfArray::make();
  }
}

OSStatus XContainerMetadata::saveAIFFAudioLoopAndInstPrms() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    Ref<XAudioLoop> loop = p->loop();
    ThrowIfNil(loop.get());
    Ref<XAudioMIDIPrms> midi = p->audioMIDIPrms();
    if (!midi) midi = makeRef<XAudioMIDIPrms>();
    // The instrument chunk receives the loop type but no positions; those reach the file as the
    // two loop markers when the marker list is saved afterwards.
    std::vector<uint8_t> inst = XAIFFMetadataChunks::instChunk(*midi, p->gain(), loop->loopType());
    OSStatus st = file_.setAudioFileChunk(XAIFFMetadataChunks::kInstID, 0, uint32_t(inst.size()), inst.data());
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveAIFFAudioLoopAndInstPrms", e.status());
    return e.status();
  }
}

void XContainerMetadata::loadAIFFPrms() {
  Ref<XAudioFilePrms> p = prms();
  if (!p) return;
  auto loop = makeRef<XAudioLoop>(0, file_.audioFileLength(), kXAudioLoopTypeOff);
  auto midi = makeRef<XAudioMIDIPrms>();
  std::vector<uint8_t> payload;
  // Without an instrument chunk the method returns before storing, so the loop and MIDI objects
  // already in the parameters remain.
  if (!readChunk(XAIFFMetadataChunks::kInstID, 0, &payload)) return;
  XAIFFInstrument inst = XAIFFMetadataChunks::readInstChunk(payload);
  midi->setOrgKeyNum(inst.baseNote);
  midi->setLowKey(inst.lowNote);
  midi->setHighKey(inst.highNote);
  midi->setLowVel(inst.lowVelocity);
  midi->setHighVel(inst.highVelocity);
  // Scales the stored integer so that 32767 becomes a gain of 1.0.
  p->setGain(float(inst.gain / 32767.0));
  if (inst.sustainPlayMode == 1)
    loop->setLoopType(kXAudioLoopTypeForward);
  else if (inst.sustainPlayMode == 2)
    loop->setLoopType(kXAudioLoopTypeAlternating);
  if (inst.sustainPlayMode != 0) {
    std::vector<XAudioFileMarkerEntry> markers;
    if (getMarkerList(&markers) != 0 || markers.empty()) {
      loop->setLoopType(kXAudioLoopTypeOff);
    } else {
      const XAudioFileMarkerEntry* beg = nullptr;
      const XAudioFileMarkerEntry* end = nullptr;
      // Both IDs are read as signed 16-bit values, the form in which the marker chunk delivers its
      // own IDs, so that the comparison below works for every bit pattern.
      int32_t begID = int16_t(inst.sustainBeginID), endID = int16_t(inst.sustainEndID);
      for (const auto& m : markers) {
        // A marker qualifies by name or by ID, and the first match in list order is taken. The
        // else keeps a marker that has just been chosen as the start from serving as the end too.
        if (!beg && (nameIs(m.name, "beg loop") || m.markerID == begID))
          beg = &m;
        else if (!end && (nameIs(m.name, "end loop") || m.markerID == endID))
          end = &m;
        if (beg && end) break;
      }
      if (!beg || !end) {
        // A loop needs both ends. With one missing it is turned off and keeps the full-file range
        // it was created with.
        loop->setLoopType(kXAudioLoopTypeOff);
      } else {
        int64_t start = int64_t(toFrame(beg->framePosition));
        int64_t stop = int64_t(toFrame(end->framePosition));
        int64_t offset = aiffLoopOffset();
        if (offset != 0 && start - offset >= 0 && start - offset <= stop) start -= offset;
        loop->setLoopStart(uint64_t(start));
        loop->setLoopEnd(uint64_t(stop));
      }
    }
  }
  p->setAudioMIDIPrms(midi);
  p->setLoop(loop);
}

Ref<CfArray> XContainerMetadata::loadAIFFMarkersList() {
  Ref<CfArray> out = CfArray::make();
  auto add = [&](double pos, const Ref<CfString>& name, int32_t id) {
    // The loop markers are already represented by the loop object, and saving creates a new pair
    // while the loop is on. Letting them through would add two more generic markers with every
    // save and load.
    if (nameIs(name, "beg loop") || nameIs(name, "end loop")) return;
    auto m = makeRef<XAudioMarker>(toFrame(pos), name ? name : S(""), -1, kXAudioMarkerTypeGeneric);
    m->setMarkerID(uint64_t(int64_t(id)));
    out->appendObject(m);
  };
  std::vector<XAudioFileMarkerEntry> entries;
  std::vector<uint8_t> payload;
  if (getMarkerList(&entries) == 0 && !entries.empty()) {
    for (const auto& e : entries) add(e.framePosition, e.name, e.markerID);
  } else if (readChunk(XAIFFMetadataChunks::kMarkID, 0, &payload)) {
    for (const auto& m : XAIFFMetadataChunks::parseMarkChunk(payload)) add(m.position, m.name, m.markerID);
  }
  // Markers from an older application chunk are appended to those of the marker chunk, not used in
  // place of them.
  if (Ref<XAppSpecificChunk> legacy = loadBREVv4AppSpecificChunk())
    for (size_t i = 0; i < legacy->markersDataArray()->count(); ++i)
      out->append(legacy->markersDataArray()->valueAt(i));
  return out;
}

// Returns null when the file is not AIFF or has no chunk with the older signature. Markers and
// regions are loaded by separate calls, each of which reads and parses the chunk again.
Ref<XAppSpecificChunk> XContainerMetadata::loadBREVv4AppSpecificChunk() {
  if (family() != Family::aiff) return {};
  try {
    std::vector<uint8_t> payload;
    // The first chunk with the older signature, wherever it stands.
    if (!readFirstChunk(
            XAIFFMetadataChunks::kApplID,
            [](const std::vector<uint8_t>& c) { return hasSignature(c, kLegacySignature); }, &payload))
      return {};
    // The parser expects a complete chunk, while the file layer returns only the payload, so the
    // ID and the big-endian size are put back in front. A payload of 20 bytes gives a buffer of
    // 28.
    std::vector<uint8_t> chunk;
    XChunkBytes::putID(chunk, XAIFFMetadataChunks::kApplID);
    XChunkBytes::putU32BE(chunk, uint32_t(payload.size()));
    chunk.insert(chunk.end(), payload.begin(), payload.end());
    auto legacy = makeRef<XAppSpecificChunk>();
    // Counts that overrun the chunk answer -50 and keep what was read.
    OSStatus st = XAudioFileAIFFHeader::readDataChunk(chunk.data(), chunk.size(), legacy.get());
    // The object is returned despite the error, so entries read before the overrun are still used.
    if (st != 0) SystemLog("XExtAFPhysicalFile loadBREVv4AppSpecificChunk failed");
    return legacy;
  } catch (const std::exception&) {
    SystemLog("XExtAFPhysicalFile loadBREVv4AppSpecificChunk failed");
    return {};
  }
}

Ref<CfArray> XContainerMetadata::loadAIFFRegionList() {
  Ref<CfArray> out = CfArray::make();
  if (Ref<XAppSpecificChunk> legacy = loadBREVv4AppSpecificChunk())
    for (size_t i = 0; i < legacy->regionsDataArray()->count(); ++i)
      out->append(legacy->regionsDataArray()->valueAt(i));
  return out;
}

// -------------------------------------------------------------------- CAF

OSStatus XContainerMetadata::saveCAFAudioLoopAndInstPrms() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    Ref<XAudioLoop> loop = p->loop();
    ThrowIfNil(loop.get());
    XAudioFileRegionEntry region;
    // CAF has no loop in the instrument chunk itself: the loop is a region with a fixed ID and the
    // instrument refers to that ID, which is how loadCAFPrms finds it.
    region.regionID = kXCAFLoopRegionID;
    // When the loop is off the region is still written, with no flags set, so the instrument's
    // reference stays valid.
    region.flags =
        loop->loopType() != kXAudioLoopTypeOff ? (kAudioFileRegionFlagLoopEnable | kAudioFileRegionFlagPlayForward) : 0;
    XAudioFileMarkerEntry a, b;
    a.framePosition = double(loop->loopStart());
    a.markerID = 1;
    a.type = kAudioFileMarkerTypeSustainLoopStart;
    b.framePosition = double(loop->loopEnd());
    b.markerID = 2;
    b.type = kAudioFileMarkerTypeSustainLoopEnd;
    region.markers = {a, b};
    OSStatus st = setRegionList({region});
    // Stops before the instrument chunk is written, so that it does not point to a region that was
    // not saved.
    ThrowIf(st != 0, st);
    Ref<XAudioMIDIPrms> midi = p->audioMIDIPrms();
    if (!midi) midi = makeRef<XAudioMIDIPrms>();
    XCAFInstrument inst;
    inst.baseNote = float(midi->orgKeyNum());
    inst.lowNote = uint8_t(midi->lowKey());
    inst.highNote = uint8_t(midi->highKey());
    inst.lowVelocity = uint8_t(midi->lowVel());
    inst.highVelocity = uint8_t(midi->highVel());
    // The chunk stores gain in decibels while the parameters hold an amplitude; loading converts
    // it back.
    inst.gainDB = float(XNumericalUtilities::ampTodB(p->gain()));
    inst.sustainRegionID = kXCAFLoopRegionID;
    std::vector<uint8_t> bytes = XCAFMetadataChunks::instChunk(inst);
    return file_.setAudioFileChunk(XCAFMetadataChunks::kInstID, 0, uint32_t(bytes.size()), bytes.data());
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveCAFAudioLoopAndInstPrms", e.status());
    return e.status();
  }
}

void XContainerMetadata::loadCAFPrms() {
  Ref<XAudioFilePrms> p = prms();
  if (!p) return;
  const uint64_t length = file_.audioFileLength();
  auto loop = makeRef<XAudioLoop>(0, length, kXAudioLoopTypeOff);
  auto midi = makeRef<XAudioMIDIPrms>();
  // Any failure below ends in the catch, which restores the full-length, switched-off loop. MIDI
  // and gain values read before that point are kept, and the two objects are stored in either
  // case.
  try {
    std::vector<uint8_t> payload;
    ThrowIf(!readChunk(XCAFMetadataChunks::kInstID, 0, &payload), kCXErrIErr);
    XCAFInstrument inst = XCAFMetadataChunks::readInstChunk(payload);
    float note = inst.baseNote;
    // The note is a float in the file. It is cut to a whole number, so 60.9 gives 60, and the
    // range test keeps NaN, infinities and huge values out of the integer cast by using 0.
    midi->setOrgKeyNum(std::isfinite(note) && note > -2147483648.0f && note < 2147483648.0f ? uint16_t(int32_t(note))
                                                                                            : 0);
    midi->setLowKey(inst.lowNote);
    midi->setHighKey(inst.highNote);
    midi->setLowVel(inst.lowVelocity);
    midi->setHighVel(inst.highVelocity);
    p->setGain(float(XNumericalUtilities::dBToAmp(inst.gainDB)));
    std::vector<XAudioFileRegionEntry> regions;
    ThrowIf(getRegionList(&regions) != 0 || regions.empty(), kCXErrIErr);
    const XAudioFileRegionEntry* sustain = nullptr;
    for (const auto& r : regions)
      if (r.regionID == inst.sustainRegionID) {
        sustain = &r;
        break;
      }
    if (sustain) {
      // The enable flag decides first, then the directions: both give alternating, one gives
      // forward or backward. An enabled region with no direction counts as no loop.
      uint32_t f = sustain->flags;
      bool fwd = f & kAudioFileRegionFlagPlayForward, back = f & kAudioFileRegionFlagPlayBackward;
      int32_t type = kXAudioLoopTypeOff;
      if (f & kAudioFileRegionFlagLoopEnable) {
        if (fwd && back)
          type = kXAudioLoopTypeAlternating;
        else if (fwd)
          type = kXAudioLoopTypeForward;
        else if (back)
          type = kXAudioLoopTypeBackward;
      }
      if (type != kXAudioLoopTypeOff) {
        ThrowIf(sustain->markers.size() < 2, kCXErrIErr);
        double a = sustain->markers[0].framePosition, b = sustain->markers[1].framePosition;
        // The end may equal the file length but the start may not: with 1000 frames, 0 to 1000 is
        // accepted and a start of 1000 is refused. A NaN position fails these tests as well, and
        // the loop then stays off.
        if (a >= 0 && a < double(length) && b >= 0 && b <= double(length)) {
          loop->setLoopStart(toFrame(a));
          loop->setLoopEnd(toFrame(b));
          loop->setLoopType(type);
        }
      }
    }
  } catch (const CXException&) {
    SystemLog("loadCAFAudioLoop failed");
    loop->setLoop(0, length, kXAudioLoopTypeOff);
  }
  p->setAudioMIDIPrms(midi);
  p->setLoop(loop);
}

// ------------------------------------------------- Sound Designer II, other

OSStatus XContainerMetadata::saveSDIIAudioLoopAndInstPrms() {
  // Writes no chunk for this family; it only reports an error if the parameters or the loop are
  // missing.
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    ThrowIfNil(p->loop().get());
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile saveSDIIAudioLoopAndInstPrms", e.status());
    return e.status();
  }
}

OSStatus XContainerMetadata::saveAFRegionsList(const CfArray* regions) {
  try {
    ThrowIf(!regions, kCXErrParam);
    auto list = objectsOf<XAudioRegion>(regions);
    if (list.empty()) return 0;
    std::vector<XAudioFileRegionEntry> entries;
    uint32_t id = 1;
    for (const auto& r : list) {
      XAudioFileRegionEntry e;
      e.regionID = id++;
      // Each region is described by two markers, start first and end second.
      // loadAudioFileRegionList reads them by that position, not by their IDs.
      XAudioFileMarkerEntry a, b;
      a.framePosition = double(r->start());
      a.markerID = 1;
      b.framePosition = double(r->end());
      b.markerID = 2;
      e.markers = {a, b};
      entries.push_back(std::move(e));
    }
    OSStatus st = setRegionList(entries);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::saveRegionsList()", e.status());
    return e.status();
  }
}

// Nothing is read from the file here, so the defaults are stored. Missing parameters are passed
// over silently, whereas loadAFPrms reports them.
void XContainerMetadata::loadSDIIPrms() {
  if (Ref<XAudioFilePrms> p = prms()) storeDefaultLoopAndMIDI(*p);
}

void XContainerMetadata::loadAFPrms() {
  try {
    Ref<XAudioFilePrms> p = prms();
    ThrowIfNil(p.get());
    storeDefaultLoopAndMIDI(*p);
  } catch (const CXException& e) {
    ReportError("loadAFAudioLoop", e.status());
  }
}

Ref<CfArray> XContainerMetadata::loadSDIIRegionList() { return CfArray::make(); }

Ref<CfArray> XContainerMetadata::loadAudioFileRegionList() {
  Ref<CfArray> out = CfArray::make();
  std::vector<XAudioFileRegionEntry> regions;
  if (getRegionList(&regions) != 0) return out;
  for (const auto& r : regions) {
    // A start and an end are both needed, so entries with fewer than two markers are skipped;
    // markers after the second are ignored.
    if (r.markers.size() < 2) continue;
    out->appendObject(XAudioRegion::initStartEnd(-1, toFrame(r.markers[0].framePosition),
                                                 toFrame(r.markers[1].framePosition), r.name));
  }
  return out;
}

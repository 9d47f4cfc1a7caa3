/*
 * Presents a list of sections from audio files as one physical file whose edits change the list
 * and not the samples. Reads, format queries and edits go to the current section manager, fetched
 * under a mutex. An edit changes the sections first and, once that succeeded, marks the file
 * dirty, adjusts the overview and moves markers, regions and the loop when asked. Undo nests the
 * state of the base class and of the manager in one dictionary under a single key.
 */
#include "audiofile/XEditablePhysicalAudioFile.h"

#include <cmath>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalFileRegistry.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/foundation/SystemLog.h"

namespace {

// prepareUndoState stores under this key and doUndoState looks there, so both must use the same
// one.
constexpr const char kStateKey[] = "XEditablePhysicalAudioFile";

// Objects of another class are skipped and a null array gives an empty list. The result holds its
// own references, so the caller can remove items from the array while walking through it.
template <class T>
std::vector<Ref<T>> objectsOf(const CfArray* a) {
  std::vector<Ref<T>> out;
  if (!a) return out;
  for (size_t i = 0; i < a->count(); ++i)
    if (auto* t = dynamic_cast<T*>(a->objectAt(i))) out.push_back(Ref<T>::retain(t));
  return out;
}

// What a file holds, as sections: its own sections when it is edited, else
// the whole of its source.
OSStatus sectionsOf(XPhysicalAudioFile* f, std::vector<Ref<XAudioSectionItem>>& out) {
  if (auto* e = dynamic_cast<XEditablePhysicalAudioFile*>(f)) {
    Ref<XMultiAudioFileManager> m = e->multiAudioFileManager();
    ThrowIfNil(m.get());
    // Copies are handed out, so that the edited file and its source don't share section objects.
    for (const Ref<XAudioSectionItem>& s : m->audioSectionItemsList()) out.push_back(s->copyWithZone());
    return 0;
  }
  Ref<XAudioSectionItem> s = XAudioSectionItem::audioSectionItemWithPhysicalFile(f);
  if (s->openStatus() != 0) return s->openStatus();
  out.push_back(s);
  return 0;
}

uint64_t totalLength(const std::vector<Ref<XAudioSectionItem>>& items) {
  uint64_t n = 0;
  for (const auto& s : items) n += s->length();
  return n;
}

}  // namespace

// Starts with a manager that has no source, so there is one to ask even before prepare.
XEditablePhysicalAudioFile::XEditablePhysicalAudioFile()
    : XEditablePhysicalAudioFile(makeRef<XMultiAudioFileManager>()) {}

XEditablePhysicalAudioFile::XEditablePhysicalAudioFile(const Ref<XMultiAudioFileManager>& m)
    : multiAudioFileManager_(m) {}

XEditablePhysicalAudioFile::~XEditablePhysicalAudioFile() = default;

Ref<XEditablePhysicalAudioFile> XEditablePhysicalAudioFile::physicalFileByURL(const CfURL* url, CfObject* factory) {
  try {
    ThrowIfNil(url);
    if (XPhysicalFileRegistry* r = asPhysicalFileRegistry(factory)) {
      Ref<XPhysicalAudioFile> found = r->searchForPhysicalFile(url);
      // A registered file of another class doesn't count as found; an editable one is then opened
      // for the same URL.
      if (auto* e = dynamic_cast<XEditablePhysicalAudioFile*>(found.get()))
        return Ref<XEditablePhysicalAudioFile>::retain(e);
    }
    Ref<XEditablePhysicalAudioFile> f = makeRef<XEditablePhysicalAudioFile>();
    int32_t perm = 3;
    const OSStatus s = f->prepare(url, &perm);
    ThrowIf(s != 0, s);
    return f;
  } catch (const CXException& e) {
    ReportError("XEditablePhysicalAudioFile editablePhysicalFileByURL", e.GetCode());
  }
  return {};
}

Ref<XEditablePhysicalAudioFile> XEditablePhysicalAudioFile::physicalFileByURL(const CfURL* url) {
  return physicalFileByURL(url, nullptr);
}

OSStatus XEditablePhysicalAudioFile::prepare(const CfURL* url, int32_t*) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), kCXErrParam);
    // The new manager is built and checked before it replaces the old one, so a failed prepare
    // leaves the current sections in place.
    Ref<XMultiAudioFileManager> m = makeRef<XMultiAudioFileManager>(url);
    ThrowIf(!m->sourceAudioFile(), kCXErrIErr);
    setMultiAudioFileManager(m);
    setCurrentState(1);
    return 0;
  } catch (const CXException& e) {
    ReportError("XEditablePhysicalAudioFile prepare", e.GetCode());
    return e.GetCode();
  }
}

Ref<XMultiAudioFileManager> XEditablePhysicalAudioFile::multiAudioFileManager() const {
  // The lock covers the pointer alone. Callers work on the returned reference, which keeps their
  // manager alive if another thread sets a new one meanwhile.
  std::lock_guard<std::mutex> g(managerGuard_);
  return multiAudioFileManager_;
}

void XEditablePhysicalAudioFile::setMultiAudioFileManager(const Ref<XMultiAudioFileManager>& m) {
  std::lock_guard<std::mutex> g(managerGuard_);
  multiAudioFileManager_ = m;
}

Ref<XAudioFilePrms> XEditablePhysicalAudioFile::audioFilePrms() const {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  return m ? m->audioFilePrms() : Ref<XAudioFilePrms>();
}
Ref<CfURL> XEditablePhysicalAudioFile::sourceFileURL() const {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  return m ? m->sourceFileURL() : Ref<CfURL>();
}
uint32_t XEditablePhysicalAudioFile::audioFileType() const {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  return m ? m->audioFileType() : kXPhysicalAudioFileAnyType;
}
std::string XEditablePhysicalAudioFile::audioFileFormat() const {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  return m ? m->audioFileFormat() : std::string("-");
}

OSStatus XEditablePhysicalAudioFile::cut(const XAudioSelection* sel, bool moveMarkers) {
  try {
    Ref<XMultiAudioFileManager> m = multiAudioFileManager();
    ThrowIfNil(m.get());
    const uint64_t n = numOfFrames();
    Ref<XAudioSelection> whole;
    if (!sel) {
      whole = makeRef<XAudioSelection>(-1, 0, n);
      sel = whole.get();
    }
    // Sections span all channels, so a cut in a single channel is refused unless the file is mono.
    if (sel->channelCode() != -1 && numOfChannels() != 1) return kCXErrUnimplemented;
    const uint64_t start = sel->start();
    // The end is limited to the file's length: a selection of 900 to 1200 in a file of 1000 frames
    // cuts 900 to 1000.
    const uint64_t end = std::min(sel->end(), n);
    const OSStatus s = m->cut(start, end);
    // A failed edit leaves the list as it was, so nothing else may move.
    if (s != 0) return s;
    setAudioFileSampleDirty(true);
    if (hasGraphicOverview()) (void)cutGraphicOverview(start, end);
    // The empty second range tells the update that nothing takes the place of the cut frames.
    if (moveMarkers && end > start)
      updateMarkersAfterEditing(*makeRef<XAudioSelection>(-1, start, end - start),
                                *makeRef<XAudioSelection>(-1, start, 0));
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XEditablePhysicalAudioFile::insert(uint64_t p, XPhysicalAudioFile* a, bool moveMarkers) {
  try {
    Ref<XMultiAudioFileManager> m = multiAudioFileManager();
    ThrowIfNil(m.get());
    ThrowIfNil(a);
    const uint64_t n = numOfFrames();
    const bool sameFormat = a->numOfChannels() == numOfChannels() && a->sampleRate() == sampleRate();
    // Audio with another channel count or sample rate is accepted only into an empty file, which
    // takes over that format further down.
    if (!sameFormat && n != 0) return kCXErrParam;
    std::vector<Ref<XAudioSectionItem>> items;
    if (const OSStatus s = sectionsOf(a, items); s != 0) return s;
    const uint64_t len = totalLength(items);
    const OSStatus s = m->insert(p, items);
    if (s != 0) return s;
    if (!sameFormat) {
      setNumOfChannels(a->numOfChannels());
      setSampleRate(a->sampleRate());
    }
    setAudioFileSampleDirty(true);
    // The position is limited to the length before the insert, so one past the end counts as the
    // end. If the overview can't be patched in place, it is rebuilt.
    if (hasGraphicOverview() && replaceGraphicOverview(std::min(p, n), std::min(p, n), len) != 0)
      rebuildGraphicOverview();
    if (moveMarkers && len > 0)
      updateMarkersAfterEditing(*makeRef<XAudioSelection>(-1, std::min(p, n), 0),
                                *makeRef<XAudioSelection>(-1, std::min(p, n), len));
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XEditablePhysicalAudioFile::replace(const XAudioSelection* sel, XPhysicalAudioFile* a, bool moveMarkers) {
  try {
    Ref<XMultiAudioFileManager> m = multiAudioFileManager();
    ThrowIfNil(m.get());
    ThrowIfNil(a);
    const uint64_t n = numOfFrames();
    // Unlike in cut, no selection means an empty range at frame 0 and not the whole file.
    Ref<XAudioSelection> rangeRef = makeRef<XAudioSelection>(-1, 0, 0);
    XAudioSelection& range = *rangeRef;
    if (sel) range.set(sel->channelCode(), sel->start(), sel->length());
    const bool channelsChange = a->numOfChannels() != numOfChannels();
    // One file can't hold sections of differing channel counts, so a new count is allowed only
    // when the range covers every frame.
    if (channelsChange) ThrowIf(range.start() != 0 || range.length() != n, kCXErrParam);
    Ref<XAudioSectionItem> item = XAudioSectionItem::audioSectionItemWithPhysicalFile(a);
    ThrowIf(item->openStatus() != 0, item->openStatus());
    const OSStatus s = m->replaceWith(range.start(), range.end(), item);
    ThrowIf(s != 0, s);
    if (channelsChange) setNumOfChannels(a->numOfChannels());
    setAudioFileSampleDirty(true);
    if (hasGraphicOverview() && replaceGraphicOverview(range.start(), range.end(), item->length()) != 0)
      rebuildGraphicOverview();
    if (moveMarkers) updateMarkersAfterEditing(range, *makeRef<XAudioSelection>(-1, range.start(), item->length()));
    return 0;
  } catch (const CXException& e) {
    ReportError("XEditablePhysicalAudioFile replace", e.GetCode());
    return e.GetCode();
  }
}

// Moves markers, regions and the loop after the frames of E gave way to those of N, which starts
// at the same place. The lengths choose the case: both above zero is a replacement, an empty N a
// cut, an empty E an insert. Positions before the edit stay put.
void XEditablePhysicalAudioFile::updateMarkersAfterEditing(const XAudioSelection& E, const XAudioSelection& N) {
  const uint64_t es = E.start(), ee = E.end(), el = E.length(), nl = N.length();
  // Keeps a position's relative place inside the replaced range: with E from 100 to 300 and 100
  // new frames, 200 becomes 100 + 100 * 100 / 200 = 150. It divides by E's length, so it is for
  // the replacement case only.
  auto scaled = [&](uint64_t x) { return es + uint64_t(std::trunc(double(x - es) * double(nl) / double(el))); };
  std::vector<Ref<XAudioMarker>> markers = objectsOf<XAudioMarker>(sortedGenericMarkersArray().get());
  Ref<CfArray> regionList = audioFileRegionsList();
  std::vector<Ref<XAudioRegion>> regions = objectsOf<XAudioRegion>(regionList.get());
  const bool loopOn = isAudioLoopOn();
  const uint64_t ls0 = audioLoopStart(), le0 = audioLoopEnd();

  if (el > 0 && nl > 0) {
    if (el == nl) return;
    // Signed, because a shorter replacement moves what follows towards the start: with 200 frames
    // replaced by 100, position 400 becomes 300.
    const int64_t d = int64_t(nl) - int64_t(el);
    auto shift = [&](uint64_t x) { return uint64_t(int64_t(x) + d); };
    for (const auto& mk : markers) {
      const uint64_t x = mk->position();
      if (x > es && x < ee)
        mk->setPosition(scaled(x));
      else if (x >= ee && x > es)
        mk->setPosition(shift(x));
    }
    for (const auto& r : regions) {
      // Both bounds are read before the setters change the region; the branches below rely on the
      // old values.
      const uint64_t rs = r->start(), re = r->end();
      if (rs > es && rs < ee) {
        const uint64_t ns = scaled(rs);
        // With E from 100 to 300 and 100 new frames, a region from 200 to 400 gets start 150 and
        // end 300, so its length becomes 150.
        const uint64_t ne = re > ee ? shift(re) : scaled(re);
        r->setStart(ns);
        r->setLength(ne > ns ? ne - ns : 0);
      } else if (rs >= ee && rs > es) {
        r->setStart(shift(rs));
      } else if (rs <= es && re > ee) {
        // The region encloses the replaced range, so its start stays and only its length takes up
        // the difference.
        r->setLength(shift(re) - rs);
      } else if (rs <= es && re > es && re <= ee) {
        r->setLength(scaled(re) - rs);
      }
    }
    auto mapLoop = [&](uint64_t x) { return x <= es ? x : (x > ee ? shift(x) : scaled(x)); };
    const uint64_t ls = mapLoop(ls0), le = mapLoop(le0);
    if (ls != ls0 || le != le0) setAudioLoop(loopOn && ls<le, ls, le> ls ? le - ls : 0);
  } else if (el > 0 && nl == 0) {
    for (const auto& mk : markers) {
      const uint64_t x = mk->position();
      // The test is strict at the start: after cutting 100 to 300, a marker at 100 stays, one at
      // 200 is removed and one at 300 lands on 100.
      if (x > es && x < ee)
        removeGenericMarker(mk);
      else if (x >= ee)
        mk->setPosition(x - el);
    }
    for (const auto& r : regions) {
      const uint64_t rs = r->start(), re = r->end();
      if (rs > es && rs < ee && re > ee) {
        // Only the part after the cut remains and now begins where the cut began: 200 to 400 with
        // 100 to 300 cut out becomes 100 to 200.
        r->setStart(es);
        r->setLength(re - ee);
      } else if (rs > es && re <= ee) {
        if (regionList) {
          // The index is looked up anew for each region, because earlier removals shift the ones
          // behind.
          const ptrdiff_t i = regionList->indexOf(r.get());
          if (i >= 0) regionList->removeAt(size_t(i));
        }
      } else if (rs >= ee && rs > es) {
        r->setStart(rs - el);
      } else if (rs <= es && re > ee) {
        // The region holds the whole cut and more, so this subtraction can't go below zero.
        r->setLength(r->length() - el);
      } else if (rs <= es && re > es && re <= ee) {
        // The region ended inside the cut and now ends at its start: 50 to 200 becomes 50 to 100.
        r->setLength(es - rs);
      }
    }
    // A loop bound inside the cut falls back to the cut's start, so a loop lying wholly inside
    // ends up with both bounds there.
    auto mapLoop = [&](uint64_t x) { return x <= es ? x : (x > ee ? x - el : es); };
    const uint64_t ls = mapLoop(ls0), le = mapLoop(le0);
    // A loop that collapses to nothing is switched off.
    if (ls != ls0 || le != le0) setAudioLoop(loopOn && ls<le, ls, le> ls ? le - ls : 0);
  } else if (el == 0 && nl > 0) {
    for (const auto& mk : markers)
      if (mk->position() > es) mk->setPosition(mk->position() + nl);
    for (const auto& r : regions) {
      const uint64_t rs = r->start(), re = r->end();
      // An insert strictly inside a region lengthens it: 50 frames at 100 turn 80 to 120 into 80
      // to 170. A region that starts at the insert position moves as a whole, and one that ends
      // there is unchanged.
      if (rs < es && es < re)
        r->setLength(r->length() + nl);
      else if (rs >= es)
        r->setStart(rs + nl);
    }
    // A loop start at the insert position stays, unlike a region's, so the loop takes in the new
    // frames: with 50 frames at 100, a loop from 100 to 200 becomes 100 to 250.
    const uint64_t ls = ls0 > es ? ls0 + nl : ls0, le = le0 > es ? le0 + nl : le0;
    if (ls != ls0 || le != le0) setAudioLoop(loopOn, ls, le > ls ? le - ls : 0);
  } else {
    // Both ranges are empty. cut and insert skip the call in that case, so among the callers here
    // only replace can lead to this.
    ReportError("updateMarkersAfterEditing", kCXErrIErr);
  }
}

OSStatus XEditablePhysicalAudioFile::readSync(XAudioFileBuffers* b) {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  if (!m) return kCXErrIErr;
  return m->readSync(b);
}

OSStatus XEditablePhysicalAudioFile::readASync(XAudioFileBuffers* b) {
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  if (!m) return kCXErrIErr;
  return m->readASync(b);
}

OSStatus XEditablePhysicalAudioFile::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t offset, uint32_t* O,
                                              bool accumulate) {
  // Cleared first, so that the caller sees zero frames read even when there is no manager.
  if (O) *O = 0;
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  if (!m) return kCXErrIErr;
  return m->readSync(B, C, n, offset, O, accumulate);
}

void XEditablePhysicalAudioFile::resetRead() {
  if (Ref<XMultiAudioFileManager> m = multiAudioFileManager()) m->waitForReading();
}

bool XEditablePhysicalAudioFile::prepareUndoState(CfDictionary& state, Ref<XError>* error,
                                                  const CfDictionary* userData) {
  // Both parts are gathered in a fresh dictionary that enters the caller's state only once
  // complete, so a failure leaves that state untouched.
  Ref<CfDictionary> d = CfDictionary::make(true);
  if (!XPhysicalAudioFile::prepareUndoState(*d, nullptr, userData)) {
    if (error) *error = XError::make(0, "Unknown Error");
    return false;
  }
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  if (!m || !m->prepareUndoState(*d, nullptr, userData)) {
    if (error) *error = XError::make(kCXErrAsrt, "Unknown Error");
    return false;
  }
  state.setObject(kStateKey, d);
  return true;
}

bool XEditablePhysicalAudioFile::doUndoState(const CfDictionary& state, Ref<XError>* error,
                                             const CfDictionary* userData) {
  auto* d = dynamic_cast<CfDictionary*>(state.objectForKey(kStateKey));
  if (!d) {
    if (error) *error = XError::make(0, "Invalid Data in [XEditablePhysicalAudioFile doUndoState]");
    return false;
  }
  // The sections are restored before the base class's state, the reverse of the order in which
  // prepareUndoState gathers them.
  Ref<XMultiAudioFileManager> m = multiAudioFileManager();
  if (!m || !m->doUndoState(*d, nullptr, userData)) {
    if (error) *error = XError::make(kCXErrAsrt, "Unknown Error");
    return false;
  }
  if (!XPhysicalAudioFile::doUndoState(*d, nullptr, userData)) {
    if (error) *error = XError::make(0, "Unknown Error");
    return false;
  }
  return true;
}

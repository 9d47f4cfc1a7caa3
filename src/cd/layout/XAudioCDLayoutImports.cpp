// The imports into the layout: a DDP folder (one file cut into a region per
// track, with the folder's tracks and texts), an audio file's regions (a
// region and CD track each) and its markers (cutting the file into regions).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XBinaryPhysicalFile.h"
#include "audiofile/XLegacyAppChunk.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "cd/layout/XAudioCDLayoutUndoGuard.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListController.h"

namespace {

constexpr uint32_t kDDPImageType = 0x52415720u;  // 'RAW '
constexpr int32_t kDDPImageByteOrder = 2;
constexpr const char kDamagedSetExplanation[] =
    "Its audio or its track list may not be what was exported. Export the set again, or import it anyway.";
constexpr const char kReplaceQuestion[] = "The current AudioCD Layout will be replaced. Do you wish to proceed?";
constexpr const char kClearOrAppend[] =
    "Do you want to clear the current AudioCD Layout before to proceed or to append the imported Audio Regions and "
    "CD-Tracks?";

// A null string becomes an empty one, so callers can test names with empty() alone.
std::string text(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// Undo recording off for an import, back as it was on every path.
struct UndoOff {
  XAudioCDLayout& layout;
  bool was;
  // The earlier state is kept rather than assumed on: if recording was already off when the import
  // began, the destructor leaves it off.
  explicit UndoOff(XAudioCDLayout& l) : layout(l), was(l.undoRedoEnabled()) { l.setUndoRedoEnabled(false); }
  ~UndoOff() { layout.setUndoRedoEnabled(was); }
};

// The progress display tied to a scope: started in the constructor and ended in the destructor, so
// early returns and exceptions in the import loops end it too. With no default progress every call
// does nothing.
struct ProgressRun {
  Ref<XProgress> p = XProgress::defaultProgress();
  ProgressRun(int64_t steps, const char* text2) {
    if (!p) return;
    p->progressSet(steps, "Importing Audio Regions...", text2, false);
    p->progressStart();
  }
  void step(int64_t i) {
    if (p) p->progressUpdate(i);
  }
  ~ProgressRun() {
    if (p) p->progressEnd();
  }
};

// The project's factory (files the editor has open are shared), else the
// documents list's, else one of the import's own.
Ref<XAudioFileFactory> factoryOf(const XAudioCDLayout& layout) {
  if (Ref<XAudioFileFactory> f = layout.audioFileFactory()) return f;
  if (Ref<XAudioDocsListController> list = layout.docsListController())
    if (Ref<XAudioFileFactory> f = list->audioFileFactory()) return f;
  return makeRef<XAudioFileFactory>();
}

// Region i takes the title of track i when there are as many of each.
void titleRegionsByTracks(XAudioCDLayout& layout) {
  // Titles are paired by index, so unequal counts would put them on the wrong regions. In that
  // case the regions keep the titles they have.
  if (layout.numOfCDTracks() != layout.numOfAudioCDRegions()) {
    ReportError("WARNING: doImportDDP - self.numOfCDTracks != self.numOfAudioCDRegions", kCXErrIErr);
    return;
  }
  for (int64_t i = 0; i < layout.numOfCDTracks(); ++i) layout.audioCDRegionAtIndex(i)->setTitle(layout.cdTrackTitle(i));
}

// Whether the image's frames [from, from + count) are all digital silence.
bool imageIsSilent(std::FILE* image, uint64_t from, uint64_t count) {
  // Two channels of 16 bits, the format doImportDDP gives the image: frame 150 begins at byte 600.
  constexpr uint64_t kFrameBytes = 4;
  // A failed seek, like a short read below, answers false, so a pause that can't be read in full
  // is kept as audio.
  if (std::fseek(image, long(from * kFrameBytes), SEEK_SET) != 0) return false;
  std::vector<unsigned char> block(kFrameBytes * 4096);
  while (count > 0) {
    const uint64_t n = std::min<uint64_t>(count, 4096);
    if (std::fread(block.data(), kFrameBytes, n, image) != n) return false;
    // Only the bytes just read are tested, because the last block is usually shorter. For 5000
    // frames the second read fills 904 frames and the rest of the buffer still holds the first
    // block.
    if (std::any_of(block.begin(), block.begin() + long(n * kFrameBytes), [](unsigned char b) { return b != 0; }))
      return false;
    count -= n;
  }
  return true;
}

// A pause that is digital silence in the image was a gap between regions:
// the region before it ends where the pause begins, as the layout had it.
void trimSilentPauses(XAudioCDLayout& layout, const std::string& imagePath,
                      const std::vector<Ref<XAudioCDTrack>>& tracks, uint64_t offset) {
  std::FILE* image = std::fopen(imagePath.c_str(), "rb");
  // Without the image nothing can be proved silent: the regions keep their pauses and the import
  // goes on.
  if (!image) return;
  // Region i - 1 is taken as the one before track i, which holds only after the cuts, when each
  // track left in the list has one region at its own index. The first track has no region before
  // it.
  for (size_t i = 1; i < tracks.size(); ++i) {
    // Track starts count frames in the layout, and subtracting offset gives the frame in the
    // image. With start 10000, pause 1000 and offset 500 the pause is image frames 8500 to 9499.
    const uint64_t start = tracks[i]->cdTrackStart(), pause = tracks[i]->cdTrackPreGap();
    Ref<XAudioCDAudioRegion> before = layout.audioCDRegionAtIndex(int64_t(i) - 1);
    // The test start < offset + pause keeps the unsigned subtraction from wrapping. The region
    // must also end exactly at the track's start and be longer than the pause, or the trim would
    // cut the wrong audio or leave an empty region.
    if (pause == 0 || start < offset + pause || !before || before->offset() + before->length() != start ||
        before->length() <= pause || !imageIsSilent(image, start - offset - pause, pause))
      continue;
    // A region at offset 2000 with length 8000, before a track starting at 10000 with a pause of
    // 1000, gets length 7000 and ends at 9000.
    before->setLength(before->length() - pause);
  }
  std::fclose(image);
}

// "3, 7, 132-150": the numbers, runs written as ranges.
std::string numberRuns(const std::vector<size_t>& numbers) {
  std::string out;
  // The numbers must be in ascending order without duplicates, or neighbours are not joined; the
  // imports sort their list first. Two in a row already make a range: 4, 5 gives "4-5".
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

// The one alert of an import that left tracks out.
void reportLeftOut(XAudioCDLayout& layout, const char* what, const std::vector<size_t>& leftOut, size_t total) {
  if (leftOut.empty()) return;
  layout.showAlert(XAudioCDLayout::leftOutText(what, leftOut, total), 0, nullptr);
}

}  // namespace

// The numbers are the tracks' places in the source, counted from 1. With "DDP folder", the list 3,
// 4 and a total of 12, the text begins "2 of the 12 CD-Tracks of this DDP folder" and ends "left
// out: 3-4."
std::string XAudioCDLayout::leftOutText(const char* what, const std::vector<size_t>& leftOut, size_t total) {
  return std::to_string(leftOut.size()) + " of the " + std::to_string(total) + " CD-Tracks of this " + what +
         " lie outside its audio or before the track they follow, and were left out: " + numberRuns(leftOut) + ".";
}

// Turns the first track's start in the layout into a frame of the image: start 88200 with offset
// 44100 gives 44100. A start before the offset would wrap below zero, so it is logged and counted
// as 0, as is an empty list without the log.
uint64_t XAudioCDLayout::ddpFirstTrackInImage(const std::vector<Ref<XAudioCDTrack>>& tracks, uint64_t audioFileOffset) {
  if (tracks.empty()) return 0;
  const uint64_t start = tracks.front()->cdTrackStart();
  if (start >= audioFileOffset) return start - audioFileOffset;
  ReportError("WARNING: exportAsDDP - cdTrack.cdTrackStart >= audioFileOffset", kCXErrIErr);
  return 0;
}

// Fills numbers in step with the returned tracks, so numbers[k] is the source number of kept track
// k. Both output lists are appended to, not cleared, and must not be null.
std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::tracksInsideAudio(const std::vector<Ref<XAudioCDTrack>>& tracks,
                                                                  uint64_t end, std::vector<size_t>* numbers,
                                                                  std::vector<size_t>* leftOut) {
  std::vector<Ref<XAudioCDTrack>> kept;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const uint64_t start = tracks[i]->cdTrackStart();
    // The first track is kept whatever its start, so kept.back() exists for the others. The
    // comparison is with the last kept track: with end 800 and starts 100, 900, 500, track 2 is
    // left out and track 3 is still kept.
    if (i > 0 && (start >= end || start <= kept.back()->cdTrackStart())) {
      leftOut->push_back(i + 1);
      continue;
    }
    kept.push_back(tracks[i]);
    numbers->push_back(i + 1);
  }
  return kept;
}

void XAudioCDLayout::setCdTracksList(const std::vector<Ref<XAudioCDTrack>>& tracks) {
  {
    XLockGuard g(*this);
    // The old tracks are released before the new ones are attached, so a track present in both
    // lists ends up listening to this layout. One that has since been given another listener is
    // left alone.
    for (auto& t : tracks_)
      if (t->audioCDTrackListener() == this) t->setAudioCDTrackListener(nullptr);
    tracks_ = tracks;
    for (auto& t : tracks_) t->setAudioCDTrackListener(this);
  }
  // Done after the lock is released, so the receivers of the message are not called while it is
  // held.
  resetCdTrackIndexAtPlayback();
  broadcastMessageToReceivers(kXAudioCDLayoutMustRebuildCDTracks);
}

// ---------------------------------------------------------------------------
// Regions and markers of an audio file

// Runs the import at once on an empty layout; else asks whether to clear
// the layout or append to it, in one undo step either way.
static OSStatus askAndImport(XAudioCDLayout& layout, const CfURL* url, const std::string& undoName,
                             bool (XAudioCDLayout::*import)(const CfURL*)) {
  // An empty layout needs no question and no sample rate check. The import's bool becomes a status
  // here, where any failure is kCXErrIErr.
  if (layout.isAudioCDLayoutEmpty()) return (layout.*import)(url) ? 0 : kCXErrIErr;
  // Stays 0 when the user picks Cancel, so a cancelled import is no error to the caller. The
  // handlers write to it by reference, so they have to run before showAlert returns.
  OSStatus result = 0;
  auto append = [&](const CfRef&) {
    Ref<XAudioFileFactory> factory = factoryOf(layout);
    // Only Append compares sample rates, since Clear leaves no audio to differ from. A null
    // factory gives rate 0, which is refused like any other mismatch.
    const float rate = factory ? factory->audioFileSampleRate(url) : 0.0f;
    if (double(rate) != layout.audioCDSampleRate()) {
      layout.showAlert("Sorry, the AudioCD Layout does not support audio files having different sample rates", 0,
                       nullptr);
      result = kXAudioCDLayoutErrLocu;
      return;
    }
    // The undo step has to be set up before the import runs, because the import turns recording
    // off for its whole length.
    layout.setupUndo(undoName, nullptr);
    if (!(layout.*import)(url)) result = kCXErrIErr;
  };
  auto clear = [&](const CfRef&) {
    // Comes before doRemoveAll, so the removal and the import belong to the same undo step.
    layout.setupUndo(undoName, nullptr);
    layout.doRemoveAll();
    if (!(layout.*import)(url)) result = kCXErrIErr;
  };
  layout.showAlert(kClearOrAppend, 0, "", nullptr, "Clear", "Append", "Cancel", clear, {}, append, {}, nullptr, {});
  return result;
}

OSStatus XAudioCDLayout::audioFileRegionsToAudioCDLayout(const CfURL* url) {
  try {
    ThrowIfNil(url);
    doStop();
    return askAndImport(*this, url, localizedUndoName("Append from RegionsList"),
                        &XAudioCDLayout::audioFileRegionsToAudioCDLayoutCallback);
  } catch (const CXException& e) {
    ReportError("audioFileRegionsToAudioCDLayout", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioCDLayout::audioFileMarkersToAudioCDLayout(const CfURL* url) {
  try {
    ThrowIfNil(url);
    doStop();
    Ref<XAudioFileFactory> factory = factoryOf(*this);
    ThrowIfNil(factory.get());
    Ref<CfArray> markers = factory->genericMarkersList(url);
    const double rate = factory->audioFileSampleRate(url);
    // The default pause is in milliseconds: 2000 at 44100 Hz gives 88200 frames. The cast drops a
    // fraction of a frame.
    const uint64_t pause = uint64_t(double(defaultCdTrackPause()) * rate / 1000.0);
    uint64_t prev = 0;
    for (size_t i = 0; markers && i < markers->count(); ++i) {
      auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i));
      // A marker at 0 has no audio before it, so it sets no distance to check.
      if (!m || m->position() == 0) continue;
      // The distance from the marker before, or from the file's start for the first one. A marker
      // lying before its predecessor in the list counts as distance 0 instead of wrapping.
      const uint64_t d = m->position() > prev ? m->position() - prev : 0;
      prev = m->position();
      // The first distance too short for the pause asks once for the whole file and returns from
      // here. With a pause of 88200, a first marker at 50000 is enough to ask.
      if (d < pause) {
        // Stands for "Continue was not pressed" until that handler replaces it. It is turned into
        // 0 below, so cancelling is not reported as a failure.
        OSStatus result = kCXErrUserCanceled;
        showAlert(
            "Warning: it will be not possible to set the default value for the new CDTrack PreGap. Do you wish "
            "to continue?",
            0, "Choosing to Continue, the new CDTrack PreGap will be 0 secs long.", nullptr, "Continue", "Cancel",
            [&](const CfRef&) { result = audioFileMarkersToAudioCDLayout2(url); }, {});
        return result == kCXErrUserCanceled ? 0 : result;
      }
    }
    return audioFileMarkersToAudioCDLayout2(url);
  } catch (const CXException& e) {
    ReportError("audioFileMarkersToAudioCDLayout", e.GetCode());
    return e.GetCode();
  }
}

// The second half of the marker import, reached directly when the distances suffice or from the
// Continue button.
OSStatus XAudioCDLayout::audioFileMarkersToAudioCDLayout2(const CfURL* url) {
  return askAndImport(*this, url, localizedUndoName("Append from MarkersList"),
                      &XAudioCDLayout::audioFileMarkersToAudioCDLayoutCallback);
}

bool XAudioCDLayout::audioFileRegionsToAudioCDLayoutCallback(const CfURL* url) {
  UndoOff undoOff(*this);
  try {
    Ref<XAudioFileFactory> factory = factoryOf(*this);
    ThrowIfNil(factory.get());
    Ref<XPhysicalAudioFile> file = factory->physicalFileByURL(url, false, false);
    ThrowIfNil(file.get());
    Ref<XAudioFilePrms> prms = file->audioFilePrms();
    Ref<CfArray> regions = prms ? prms->regionsList() : Ref<CfArray>();
    // Finding no regions counts as success: the user has been told here, and false would make the
    // caller return an error as well.
    if (!regions || regions->count() == 0) {
      showAlert("Sorry, this file does not contain any region to import", 0, nullptr);
      return true;
    }
    ProgressRun progress(int64_t(regions->count()), "Regions to process");
    for (size_t i = 0; i < regions->count(); ++i) {
      auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
      // Entries of another type and regions of no length are passed over, but still count in the
      // progress.
      if (r && r->length() != 0) {
        const std::string name = text(r->regionName());
        auto range = makeRef<XAudioSelection>(-1, r->start(), r->length());
        Ref<XError> error;
        if (appendAudioCDRegionByURL(url, -1, range.get(), CfString::fromUTF8(name), true, nullptr, &error)) {
          // The append is expected to put the new region last, so it is found by the count.
          Ref<XAudioCDAudioRegion> added = audioCDRegionAtIndex(numOfAudioCDRegions() - 1);
          added->setTitle(name);
          if (Ref<XAudioCDTrack> t = cdTrackAtFrame(added->offset())) t->setCdTrackTitle(name);
        } else if (error && error->code() == kXAudioCDLayoutErrLocw) {
          showAlert(*error, nullptr);
          break;
        }
      }
      progress.step(int64_t(i));
    }
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    return true;
  } catch (const CXException& e) {
    ReportError("audioFileRegionsToAudioCDLayoutCallback", e.GetCode());
    return false;
  }
}

bool XAudioCDLayout::audioFileMarkersToAudioCDLayoutCallback(const CfURL* url) {
  UndoOff undoOff(*this);
  try {
    Ref<XAudioFileFactory> factory = factoryOf(*this);
    ThrowIfNil(factory.get());
    Ref<XPhysicalAudioFile> file = factory->physicalFileByURL(url, false, false);
    ThrowIfNil(file.get());
    Ref<XAudioFilePrms> prms = file->audioFilePrms();
    // The sort is what lets the loop below take the next marker's position as the end of the
    // current region.
    Ref<CfArray> markers = XAudioMarker::markersListSortedByPosition(prms ? prms->genericMarkersList().get() : nullptr);
    if (!markers || markers->count() == 0) return true;
    // One step more than there are markers, because step 0 stands for the audio before the first
    // marker.
    ProgressRun progress(int64_t(markers->count()) + 1, "Markers to process");
    const uint64_t fileEnd = file->numOfFrames();
    Ref<XAudioCDAudioRegion> prevRegion;
    Ref<XAudioCDTrack> prevTrack;
    // Appends the file's frames from start up to, but not including, end. The length is an
    // unsigned difference, so end must not be below start. A null result means failure, shown to
    // the user only when the disc is full of tracks.
    auto append = [&](uint64_t start, uint64_t end, const std::string& name) -> Ref<XAudioCDAudioRegion> {
      auto range = makeRef<XAudioSelection>(-1, start, end - start);
      Ref<XError> error;
      if (appendAudioCDRegionByURL(url, -1, range.get(), CfString::fromUTF8(name), true, nullptr, &error))
        return audioCDRegionAtIndex(numOfAudioCDRegions() - 1);
      if (error && error->code() == kXAudioCDLayoutErrLocw) showAlert(*error, nullptr);
      return {};
    };
    const uint64_t p0 = static_cast<XAudioMarker*>(markers->objectAt(0))->position();
    // Audio before the first marker gets a region of its own. Markers at 1000 and 5000 in a file
    // of 9000 frames give 0 to 1000 as "Start", then 1000 to 5000 and 5000 to 9000. If the first
    // marker lies past the end, "Start" takes the whole file.
    if (p0 != 0) {
      prevRegion = append(0, std::min(p0, fileEnd), "Start");
      if (!prevRegion) return false;
      prevTrack = cdTrackAtFrame(prevRegion->offset());
    }
    progress.step(0);
    for (size_t i = 0; i < markers->count(); ++i) {
      auto* m = static_cast<XAudioMarker*>(markers->objectAt(i));
      const uint64_t start = m->position();
      const uint64_t end =
          i + 1 < markers->count() ? static_cast<XAudioMarker*>(markers->objectAt(i + 1))->position() : fileEnd;
      // Of two markers at one position the earlier is skipped and the later one names the region.
      // Markers at or past the file's end make no region. A skip leaves prevRegion as it is, so
      // the next region still joins the last one added.
      if (end <= start || start >= fileEnd) continue;
      const std::string name = text(m->markerName());
      Ref<XAudioCDAudioRegion> region = append(start, std::min(end, fileEnd), name);
      // Ends the import at the first failed append. Regions added before it stay in the layout.
      if (!region) return false;
      region->setTitle(name);
      Ref<XAudioCDTrack> track = cdTrackAtFrame(region->offset());
      if (track) track->setCdTrackTitle(name);
      // The pieces follow each other in the file, so any space the append put between them is
      // closed again. With the region before ending at 100000 and the new one at 188200, the gap
      // is 88200 and the new region moves back by that much.
      if (start != 0 && prevRegion && prevTrack && track && region->offset() > prevRegion->endFrameValue()) {
        const uint64_t gap = region->offset() - prevRegion->endFrameValue();
        if (region->offset() < gap)
          ReportError("WARNING: newFramePosition < gap in audioFileMarkersToAudioCDLayoutCallback", kCXErrIErr);
        // True when moving the track's first frame back by the gap would put it at or before the
        // previous track's start. With that start at 1000, a gap of 88200 and a first frame of
        // 50000, 89200 >= 50000, so the pause is set to 0 before the shift.
        if (prevTrack->cdTrackStart() + gap >= track->cdTrackFirstFrame()) {
          const bool locked = track->cdTrackPauseLocked();
          // The lock is lifted just for this change and then put back as it was, so a track with a
          // locked pause stays locked.
          track->setCdTrackPauseLocked(false);
          track->setCdTrackPause(0);
          track->setCdTrackPauseLocked(locked);
        }
        // The gap is made signed before it is negated; negating the unsigned value would give a
        // huge number.
        shiftAudioCDRegion(region->uniqueID(), -int64_t(gap), true);
      }
      prevRegion = region;
      prevTrack = track;
      progress.step(int64_t(i) + 1);
    }
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    return true;
  } catch (const CXException& e) {
    ReportError("audioFileMarkersToAudioCDLayoutCallback", e.GetCode());
    return false;
  }
}

// ---------------------------------------------------------------------------
// DDP folders

void XAudioCDLayout::importDDP(const CfURL* folder) {
  // Without a folder the user picks one and the method calls itself with it, so the checks below
  // run on either path. Closing the panel ends the import silently.
  if (!folder) {
    XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed();
    Ref<CfURL> chosen;
    if (!panels || !panels->chooseFolder("Choose DDP Source Folder", &chosen) || !chosen) return;
    importDDP(chosen.get());
    return;
  }
  // A set that fails its checksum list is read only when the person says so.
  OSStatus checked = 0;
  const std::string damaged = XDDP_StagedImageSet::damagedSetText(XFileUtilities::fullPathName(folder), &checked);
  if (checked == kCXErrUserCanceled) return;
  if (!damaged.empty()) {
    bool proceed = false;
    // proceed turns true only in the "Import Anyway" handler, so any other way out of the alert
    // leaves the layout untouched.
    showAlert(damaged, 0, kDamagedSetExplanation, nullptr, "Import Anyway", "Cancel",
              [&](const CfRef&) { proceed = true; }, {});
    if (!proceed) return;
  }
  if (isAudioCDLayoutEmpty()) {
    doImportDDP(folder);
    return;
  }
  // The handler holds its own reference to the folder, because the pointer passed in belongs to
  // the caller.
  Ref<CfURL> keep = Ref<CfURL>::retain(const_cast<CfURL*>(folder));
  showAlert(kReplaceQuestion, 0, "", nullptr, "Proceed", "Cancel",
            [this, keep](const CfRef&) { doImportDDP(keep.get()); }, {});
}

// Reads the set, filters its tracks, renders the image to an audio file in the project, then lays
// that file down as one region and cuts it at each track's start. Returns the image's URL, or null
// when the import failed, after an alert.
Ref<CfURL> XAudioCDLayout::doImportDDP(const CfURL* folder) {
  Ref<CfURL> imageURL;
  Ref<XError> error;
  try {
    ThrowIfNil(folder);
    Ref<XDDP_DDPFileManager> manager = newDDPFileManager();
    ThrowIfNil(manager.get());
    Ref<XAudioCDTextRecord> disc = makeRef<XAudioCDTextRecord>();
    std::vector<Ref<XAudioCDTrack>> tracks;
    uint64_t offset = 0, frames = 0;
    imageURL = manager->importDDPFiles(folder, disc.get(), &tracks, &offset, &frames, &error);
    ThrowIf(!imageURL, error ? error->code() : kCXErrIErr);
    ThrowIf(tracks.empty(), kCXErrAsrt);
    // The raw image is read by the format given here: two channels of 16 bits at 44100 Hz.
    Ref<XAudioFilePrms> prms =
        makeRef<XAudioFilePrms>(2, 16, 44100.0f, kDDPImageType, kDDPImageByteOrder, false, disc.get());
    Ref<XBinaryPhysicalFile> image = XBinaryPhysicalFile::physicalFileByURL(imageURL.get(), prms.get(), 1);
    ThrowIfNil(image.get());
    // The tracks, worked out before anything changes: the first one's start
    // in the image, and the others kept when they start after the track kept
    // before them and inside the image's audio as the layout places it.
    const uint64_t firstInImage = ddpFirstTrackInImage(tracks, offset);
    const uint64_t imageFrames = image->numOfFramesOnFile();
    // Also guards the subtraction below, which would wrap if the first track began past the
    // image's end.
    if (imageFrames <= firstInImage) {
      showAlert("Sorry, the CD-Tracks of this DDP folder lie outside its audio.", 0, nullptr);
      broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
      return {};
    }
    // Taken before the filter, because the closing alert gives the total the folder held.
    const size_t readTracks = tracks.size();
    std::vector<size_t> numbers, leftOut;
    // The limit is in layout frames: the first pause plus the image's audio from the first track
    // on. With a first pause of 88200, 1000000 image frames and a first track at image frame 500,
    // tracks must start before 1087700.
    tracks = tracksInsideAudio(tracks, firstCDTrackPauseFrameLength(44100.0f) + imageFrames - firstInImage, &numbers,
                               &leftOut);
    // The disc title names a file in the temporary folder: one plain name, never a path.
    std::string name = XFileUtilities::safeFileName(text(disc->cdTextTitle()));
    // Falls back to the folder's name, then to a fixed one, so the rendered file has a name even
    // without a disc title.
    if (name.empty()) name = XFileUtilities::safeFileName(XFileUtilities::fileName(folder));
    if (name.empty()) name = "DDP";
    Ref<CfURL> rendered = XAudioFileFactory::renderAudioFileToTempAudioFile(image.get(), nullptr, name, &error);
    ThrowIf(!rendered, error ? error->code() : kCXErrIErr);
    Ref<XAudioDocsListController> list = docsListController();
    ThrowIfNil(list.get());
    list->addAudioFile(rendered.get());
    Ref<CfURL> projectFile = list->importAudioFileIntoProject(rendered.get(), 0.0f, &error);
    ThrowIfNil(projectFile.get());
    // One undo step for the whole import: a step per cut would cost a
    // layout state per region.
    setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
    UndoRecordingOff undoOff(*this);
    // From here on the layout is being rebuilt: an exception no longer leaves the old content in
    // place, which is why the filtering and rendering come first.
    doRemoveAll();
    setAudioCDTextRecord(disc);
    // The whole file goes in as a single region, and the loop below divides it.
    ThrowIf(!appendAudioCDRegionByURL(projectFile.get(), -1, nullptr, CfString::fromUTF8(name), true, nullptr, &error),
            error ? error->code() : kCXErrIErr);
    Ref<XAudioCDAudioRegion> region = audioCDRegionAtIndex(0);
    ThrowIfNil(region.get());
    // After each pass there are i + 1 regions and tracks[i] owns the last of them. Later steps
    // that pair tracks and regions by index depend on this.
    for (size_t i = 0; i < tracks.size(); ++i) {
      const Ref<XAudioCDTrack>& t = tracks[i];
      const std::string title = t->cdTrackTitle();
      t->setAudioCDTrackListener(this);
      initCdTrackID3Tags(t.get());
      // The first track makes no cut. Its region only drops what lies before the track in the
      // image: with end 1000000 and firstInImage 500 it keeps 999500 frames.
      if (i == 0) {
        const uint64_t end = region->end();
        region->setStart(firstInImage, end > firstInImage ? end - firstInImage : 0);
        updateAudioCDLength();
      } else if (doCut(t->cdTrackStart(), false, nullptr, &title) != 0 || numOfAudioCDRegions() != int64_t(i + 1)) {
        // A track the layout could not cut at has no region of its own.
        t->setAudioCDTrackListener(nullptr);
        // The track's number in the folder is recorded, not its place in the shortened list. The
        // listener is cleared before the erase because t refers into the vector.
        leftOut.push_back(numbers[i]);
        tracks.erase(tracks.begin() + long(i));
        numbers.erase(numbers.begin() + long(i));
        // Lets the loop's ++i land on the track that moved into this place. i is at least 1 here,
        // so it can't wrap. If numbers is 1, 2, 4 and the cut at i = 1 fails, the next pass
        // handles number 4 at i = 1.
        --i;
      }
    }
    // Tracks that failed at a cut were added after those the filter left out. Sorting 5, 6, 3
    // gives 3, 5, 6, which is reported as "3, 5-6".
    std::sort(leftOut.begin(), leftOut.end());
    trimSilentPauses(*this, imageURL->path(), tracks, offset);
    // Puts the folder's tracks in place of those the layout holds after the append and the cuts.
    // The titling below reads its titles from the layout, so it has to follow.
    setCdTracksList(tracks);
    titleRegionsByTracks(*this);
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    reportLeftOut(*this, "DDP folder", leftOut, readTracks);
    return imageURL;
  } catch (const CXException& e) {
    ReportError("exportAsDDP", e.GetCode());
    if (error)
      showAlert(*error, nullptr);
    else
      showAlert("Sorry, an error happened importing this DDP folder", e.GetCode(), nullptr);
    // Sent on failure too, since the layout may already have been cleared or partly rebuilt.
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    return {};
  }
}

// ---------------------------------------------------------------------------
// Older disc-image files

bool XAudioCDLayout::importBREVv4CDROMImageFile(const CfURL* url) {
  if (!url) {
    XAudioCDLayoutPanels* panels = XAudioCDLayoutPanels::Installed();
    Ref<CfURL> chosen;
    if (!panels || !panels->chooseFile("Choose the Audio CD-ROM Image File:", &chosen) || !chosen) return false;
    return importBREVv4CDROMImageFile(chosen.get());
  }
  Ref<XError> error;
  try {
    Ref<XAudioFileFactory> factory = factoryOf(*this);
    ThrowIfNil(factory.get());
    // found holds the reference that keeps the object alive; chunk is only a plain pointer into
    // it.
    CfRef found = factory->loadBREVv4AppSpecificChunk(url);
    auto* chunk = dynamic_cast<XAppSpecificChunk*>(found.get());
    // The cast drops fractions, so a rate of 44100.5 still passes.
    if (!chunk || int64_t(factory->audioFileSampleRate(url)) != 44100) {
      showAlert("Sorry, this file is not a Brevane v4 audio CD-ROM image file.", 0, nullptr);
      return false;
    }
    // More regions than a layout may hold refuse the file before anything
    // changes.
    const Ref<CfArray>& regions = chunk->regionsDataArray();
    ThrowIf(regions && regions->count() > size_t(kMaxNumOfAudioCDRegions), kCXErrAsrt);
    // Every entry is checked here, which is what allows the static_cast in the loop that builds
    // the tracks.
    for (size_t i = 0; regions && i < regions->count(); ++i)
      ThrowIf(!dynamic_cast<XAudioRegion*>(regions->objectAt(i)), kCXErrAsrt);
    // The tracks, worked out before anything changes: a region that starts
    // past the audio, or ends where the region kept before it ends or
    // earlier, is left out, and one that ends past the audio ends with it.
    const uint64_t audioEnd = factory->audioFileLength(url);
    const uint64_t firstStart = firstCDTrackPauseFrameLength(44100.0f);
    if (audioEnd <= firstStart) {
      showAlert("Sorry, this disc image holds no audio after its first pause.", 0, nullptr);
      return false;
    }
    const Ref<CfArray>& records = chunk->discImageTrackInfoArray();
    std::vector<Ref<XAudioCDTrack>> tracks;
    std::vector<size_t> numbers, leftOut;
    uint64_t prevEnd = 0;
    for (size_t i = 0; regions && i < regions->count(); ++i) {
      auto* r = static_cast<XAudioRegion*>(regions->objectAt(i));
      // Texts are matched to regions by index. The list may be null or shorter than the regions,
      // and those tracks then get no text record.
      auto* record =
          records && i < records->count() ? dynamic_cast<XAudioCDTextRecord*>(records->objectAt(i)) : nullptr;
      // The first track starts right after the first pause, whatever start its region gives.
      uint64_t start = firstStart, pause = firstStart;
      if (i > 0) {
        // A region overlapping the one before starts where that one ends. With prevEnd 500000, a
        // start of 544100 gives a pause of 44100, and a start of 450000 becomes 500000 with no
        // pause.
        start = std::max<uint64_t>(r->start(), prevEnd);
        // The comparison with the last track's start matters when the first region ends inside the
        // first pause. If firstStart is 88200, prevEnd is raised to 88200, and a second region
        // starting at 80000 would begin on the same frame as track 1. The first region is never
        // tested, so tracks.back() exists.
        if (start >= audioEnd || start <= tracks.back()->cdTrackStart() || r->end() <= prevEnd) {
          leftOut.push_back(i + 1);
          continue;
        }
        pause = start - prevEnd;
      }
      Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>(start, pause, record);
      ThrowIfNil(t.get());
      tracks.push_back(t);
      numbers.push_back(i + 1);
      // The tests above keep start below audioEnd, as clamp needs its lower bound not to exceed
      // the upper one.
      prevEnd = std::clamp<uint64_t>(r->end(), start, audioEnd);
    }
    // Asked only once the file has proved usable, so nobody agrees to replace a layout for a file
    // that is then refused.
    if (!isAudioCDLayoutEmpty()) {
      bool proceed = false;
      showAlert(kReplaceQuestion, 0, "", nullptr, "Proceed", "Cancel", [&](const CfRef&) { proceed = true; }, {});
      if (!proceed) return false;
    }
    Ref<XAudioDocsListController> list = docsListController();
    ThrowIfNil(list.get());
    list->addAudioFile(url);
    Ref<CfURL> projectFile = list->importAudioFileIntoProject(url, 0.0f, &error);
    ThrowIfNil(projectFile.get());
    setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
    UndoRecordingOff undoOff(*this);
    doRemoveAll();
    Ref<XAudioCDTextRecord> disc =
        chunk->discImageDiscInfo() ? chunk->discImageDiscInfo() : makeRef<XAudioCDTextRecord>();
    std::string name = text(disc->cdTextTitle());
    if (name.empty()) name = XFileUtilities::fileName(url);
    // An image without regions becomes one track over the whole file. numbers stays empty, which
    // does no harm because only tracks after the first use it.
    if (tracks.empty()) {
      tracks.push_back(makeRef<XAudioCDTrack>(firstStart, firstStart, nullptr));
      tracks.back()->setCdTrackTitle(name);
    }
    ThrowIf(!appendAudioCDRegionByURL(projectFile.get(), -1, nullptr, CfString::fromUTF8(name), true, nullptr, &error),
            error ? error->code() : kCXErrIErr);
    Ref<XAudioCDAudioRegion> region = audioCDRegionAtIndex(0);
    ThrowIfNil(region.get());
    for (size_t i = 0; i < tracks.size(); ++i) {
      // Each cut's region takes its track's title: a free title after the
      // cut region's would search every region's title at every cut.
      const std::string title = tracks[i]->cdTrackTitle();
      tracks[i]->setAudioCDTrackListener(this);
      initCdTrackID3Tags(tracks[i].get());
      if (i == 0) {
        // As in the DDP import, the first track only trims the region's beginning; here its start
        // is directly a frame of the file.
        const uint64_t s = tracks[0]->cdTrackStart(), end = region->end();
        region->setStart(s, end > s ? end - s : 0);
        updateAudioCDLength();
      } else if (doCut(tracks[i]->cdTrackStart(), false, nullptr, &title) != 0 ||
                 numOfAudioCDRegions() != int64_t(i + 1)) {
        // A track the layout could not cut at has no region of its own.
        tracks[i]->setAudioCDTrackListener(nullptr);
        // Both lists shrink together, so numbers[i] goes on naming the source region of tracks[i].
        leftOut.push_back(numbers[i]);
        tracks.erase(tracks.begin() + long(i));
        numbers.erase(numbers.begin() + long(i));
        --i;
      }
    }
    std::sort(leftOut.begin(), leftOut.end());
    setCdTracksList(tracks);
    titleRegionsByTracks(*this);
    setAudioCDTextRecord(disc);
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    // With no region list the total is 0, but then nothing was left out and no alert appears.
    reportLeftOut(*this, "disc image", leftOut, regions ? regions->count() : 0);
    return true;
  } catch (const CXException& e) {
    ReportError("importBREVv4CDROMImageFile", e.GetCode());
    if (error)
      showAlert(*error, nullptr);
    else
      showAlert("Sorry, an error happened importing this Audio File", e.GetCode(), nullptr);
    broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    return false;
  }
}

// The layout's entry of a project: regions by the documents list's item
// names of their files, the CD tracks and the disc's CD-Text, and the
// rebuild that asks about every file or track that cannot be loaded.
#include <filesystem>
#include <set>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListController.h"

namespace {
constexpr const char kRestoreFailed[] = "Sorry, it was not possible to restore this project";

// An array under the key; absent is empty, anything else is damaged.
CfArray* arrayAt(const CfDictionary& d, const char* key) {
  CfObject* o = d.objectForKey(key);
  if (!o) return nullptr;
  auto* a = dynamic_cast<CfArray*>(o);
  ThrowIf(!a, kCXErrAsrt);
  return a;
}
size_t countOf(const CfArray* a) { return a ? a->count() : 0; }

// A damaged scalar costs only itself: the fallback, and a line in the log.
int64_t integerOr(const CfDictionary& d, const char* key, int64_t lo, int64_t hi, int64_t fallback) {
  try {
    return d.objectForKey(key) ? xundostate::integer(d, key, lo, hi) : fallback;
  } catch (const CXException&) {
    SystemLogf("WARNING: XAudioCDLayout projectRestore - \"%s\" refused", key);
    return fallback;
  }
}

template <class T>
T* itemAt(const CfArray& a, size_t i) {
  // An entry of another type throws, so callers can use the result without a null test. The index
  // must be below the array's count.
  auto* x = dynamic_cast<T*>(a.objectAt(i));
  ThrowIf(!x, kCXErrAsrt);
  return x;
}
}  // namespace

// Collects everything in a dictionary of its own and hands it to dict as the last step, so a
// failure on the way leaves dict without a half-written entry. The item names and the region
// entries run in parallel: index i of both describes the same region, and projectRestore refuses
// arrays of different length.
bool XAudioCDLayout::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make(true);
    // The sound-source base keeps its entry inside the layout's.
    ThrowIf(!XAudioGenerator::prepareProjectRestore(*mine, error), kCXErrAsrt);
    mine->setObject("cursorMode", CfNumber::fromInt64(cursorMode_));
    mine->setObject("editMode", CfNumber::fromInt64(editMode_));
    Ref<XAudioDocsListController> list = docsListController();
    Ref<CfArray> names = CfArray::make(true);
    Ref<CfArray> regions = CfArray::make(true);
    for (const auto& r : audioCDRegionsList()) {
      Ref<CfURL> url = r->fileURL();
      Ref<CfString> name = list && url ? list->audioFileItemNameByURL(url.get()) : Ref<CfString>();
      if (!name) {
        SystemLog("WARNING: XAudioCDLayout prepareProjectRestore - fileName is NIL");
        ThrowIf(!url, kCXErrNilP);
        // A file the list has no name for is saved under its file name without the extension:
        // "/Music/Take 3.wav" becomes "Take 3". An empty stem fails the save, as the restore could
        // not look the file up by it.
        const std::string stem = std::filesystem::path(url->path()).stem().string();
        ThrowIf(stem.empty(), kCXErrNilP);
        name = CfString::fromUTF8(stem);
      }
      names->appendObject(name);
      Ref<CfDictionary> d = CfDictionary::make(true);
      // One region that cannot be saved fails the whole entry; leaving it out would put names and
      // entries out of step.
      ThrowIf(!r->prepareProjectRestore(*d, nullptr), kCXErrAsrt);
      regions->appendObject(d);
    }
    mine->setObject("listOfItemNames", names);
    mine->setObject("audioCDRegionProjectRestores", regions);
    Ref<CfArray> tracks = CfArray::make(true);
    for (const auto& t : cdTracksList()) {
      Ref<CfDictionary> d = CfDictionary::make(true);
      ThrowIf(!t->prepareProjectRestore(*d, nullptr), kCXErrAsrt);
      tracks->appendObject(d);
    }
    mine->setObject("cdTracksProjectRestores", tracks);
    // This may be kNone when no region is current; the restore then finds it out of range and
    // selects nothing.
    mine->setObject("currentAudioCDRegionIndex", CfNumber::fromInt64(currentAudioCDRegionIndex()));
    // The text record writes into the layout's own dictionary, where projectRestore looks for its
    // key.
    if (audioCDTextRecord_) ThrowIf(!audioCDTextRecord_->prepareProjectRestore(*mine, error), kCXErrAsrt);
    dict.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout prepareProjectRestore", e.GetCode());
    XAudioProjectClient::setRestoreError(error, e.GetCode());
    return false;
  }
}

// The documents list must be set beforehand, since regions are saved by item name and the list
// turns names back into files. Damage to the structure fails the restore, while a single bad file
// or track leads to a question. True can therefore also mean that something was left out, which
// refusedOnRestore_ records.
bool XAudioCDLayout::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) {
    ReportError("projectRestore - docsListController is NIL", kCXErrIErr);
    if (error) *error = XError::make(kCXErrIErr, kRestoreFailed);
    return false;
  }
  auto* mine = dynamic_cast<const CfDictionary*>(dict.objectForKey(kClassName));
  if (!mine) {
    ReportError("projectRestore", kCXErrIErr);
    if (error) *error = XError::make(kCXErrIErr, kRestoreFailed);
    return false;
  }
  // Holds just the regions added by this call, so cancelling can take these out again and leave
  // regions that were there before.
  std::vector<Ref<XAudioCDAudioRegion>> loaded;
  try {
    XLockGuard lock(*this);
    // The structure is checked before anything changes; a damaged region
    // or track entry is asked about on its own below.
    refusedOnRestore_ = false;
    const int32_t mode = int32_t(integerOr(*mine, "editMode", 0, 1, editMode_));
    CfArray* names = arrayAt(*mine, "listOfItemNames");
    CfArray* entries = arrayAt(*mine, "audioCDRegionProjectRestores");
    CfArray* trackEntries = arrayAt(*mine, "cdTracksProjectRestores");
    // Names and entries are paired by index, so 12 names with 11 entries are refused before any
    // file is opened.
    ThrowIf(countOf(names) != countOf(entries), kCXErrAsrt);
    ThrowIf(countOf(names) > size_t(kMaxNumOfAudioCDRegions), kCXErrAsrt);
    ThrowIf(countOf(trackEntries) > size_t(kMaxNumOfCDTracks), kCXErrAsrt);
    for (size_t i = 0; i < countOf(names); ++i) itemAt<CfString>(*names, i);
    // Every region of a saved layout has its own ID: an entry that stands
    // for several regions (one shared entry repeated) is no saved layout.
    std::set<uint64_t> ids;
    // An entry that is no dictionary is passed over here; itemAt refuses it in the loading loop,
    // where the user is asked about that file.
    for (size_t i = 0; i < countOf(entries); ++i)
      if (auto* d = dynamic_cast<CfDictionary*>(entries->objectAt(i)))
        if (auto* own = dynamic_cast<CfDictionary*>(d->objectForKey(XAudioCDAudioRegion::kRestoreKey)))
          if (auto* id = dynamic_cast<CfNumber*>(own->objectForKey("uniqueID")))
            ThrowIf(!ids.insert(uint64_t(id->int64Value())).second, kCXErrAsrt);
    const int64_t current = integerOr(*mine, "currentAudioCDRegionIndex", INT64_MIN, INT64_MAX, kNone);
    // Assigned after the structural checks, so damage found above leaves the edit mode as it was.
    editMode_ = mode;

    bool cancelled = false;
    for (size_t i = 0; i < countOf(names) && !cancelled; ++i) {
      auto* name = itemAt<CfString>(*names, i);
      Ref<XAudioCDAudioRegion> r;
      try {
        // From name to project URL, imported copy, open file and region: a null at any step throws
        // to the handler below, which costs this one region and not the restore.
        Ref<CfURL> url = list->audioFileURLByFileName(Ref<CfString>::retain(name));
        ThrowIf(!url, kCXErrNilP);
        Ref<CfURL> imported = list->importAudioFileIntoProject(url.get());
        ThrowIf(!imported, kCXErrNilP);
        Ref<XAudioFile> file = openRegionFile(imported.get());
        ThrowIf(!file, kCXErrNilP);
        r = XAudioCDAudioRegion::initByAudioFile(file, numOfChannels(), numOfInsertEffects());
        ThrowIf(!r || !r->audioCDRegionPlayer(), kCXErrNilP);
        r->audioCDRegionPlayer()->setDocsListController(list);
        ThrowIf(!r->projectRestore(*itemAt<CfDictionary>(*entries, i), nullptr), kCXErrAsrt);
        // Added after its state has been restored, so a region that fails is not yet in the list
        // and the handler can dispose of it.
        regions_.push_back(r);
        loaded.push_back(r);
      } catch (const CXException& e) {
        ReportError("XAudioCDLayout projectRestore", e.GetCode());
        refusedOnRestore_ = true;
        if (r) r->dispose();
        const std::string message = "Sorry, an error happened loading the file titled \"" + name->toUTF8() +
                                    "\" into the AudioCDLayout. Do you wish to continue loading the other files?";
        const int answer = showAlert(message, kCXErrIErr,
                                     "The file could be missing, corrupted or this application has not the "
                                     "privileges to open it.",
                                     nullptr, "Continue", "Cancel", {}, {});
        cancelled = answer != kAlertFirstButtonReturn;
      }
    }
    updateAudioCDLength();
    if (cancelled) {
      // Cancelling takes back the regions loaded so far, then the length is worked out again
      // without them.
      for (auto& r : loaded) regions_.erase(std::find(regions_.begin(), regions_.end(), r));
      disposeRegions(loaded);
      updateAudioCDLength();
    } else if (!regions_.empty() && countOf(trackEntries) > 0) {
      std::vector<Ref<XAudioCDTrack>> gone;
      // The saved tracks replace the present ones, which happens only if there are regions and
      // saved tracks. Otherwise the present tracks stay.
      gone.swap(tracks_);
      for (auto& t : gone) t->setAudioCDTrackListener(nullptr);
      for (size_t i = 0; i < countOf(trackEntries); ++i) {
        Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>();
        auto* entry = dynamic_cast<CfDictionary*>(trackEntries->objectAt(i));
        bool ok = entry && t->projectRestore(*entry, nullptr);
        if (ok) {
          // The listener is set ahead of the check and taken back if the check refuses the track,
          // so a dropped track keeps no pointer to the layout.
          t->setAudioCDTrackListener(this);
          ok = checkIfCDTrackIntoAudioCD(t.get());
          if (ok)
            tracks_.push_back(t);
          else
            t->setAudioCDTrackListener(nullptr);
        }
        if (!ok) refusedOnRestore_ = true;
        // The alert is reached only for a track that failed. Unlike with regions, stopping here
        // keeps the tracks already loaded.
        if (!ok && showAlert("Sorry, an error happened loading a CD-Track. Do you wish to continue loading the "
                             "other CD-Tracks?",
                             kCXErrIErr, "This project file could be corrupted.", nullptr, "Continue", "Cancel", {},
                             {}) != kAlertFirstButtonReturn)
          break;
      }
    }
    // An index out of range leaves no region current.
    currentAudioCDRegionIndex_ = kNone;
    // The setter ignores an index equal to the current one, hence the reset just before. The
    // region's track becomes current too, without messages, since receivers hear of the restore as
    // a whole at the end.
    if (current >= 0 && current < numOfAudioCDRegions()) setCurrentAudioCDRegionIndex(current, true, false);
    if (audioCDTextRecord_ && mine->objectForKey(XAudioCDTextRecord::kClassName))
      ThrowIf(!audioCDTextRecord_->projectRestore(*mine, nullptr), kCXErrAsrt);
    // The flag covers just the base call and is lowered before the result is tested, so a refusal
    // cannot leave it raised.
    restoringTransport_ = true;
    const bool baseRestored = XAudioGenerator::projectRestore(*mine, nullptr);
    restoringTransport_ = false;
    ThrowIf(!baseRestored, kCXErrAsrt);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout projectRestore", e.GetCode());
    refusedOnRestore_ = true;
    // Damaged or inconsistent entries all answer 'asrt'.
    if (error) *error = XError::make(kCXErrAsrt, kRestoreFailed);
    return false;
  }
  // Sent after the try block has released the lock, when regions, tracks and transport are all in
  // place.
  NotificationCenter::defaultCenter().post(kXAudioProjectClientUpdateAfterProjectRestore, CfRef::retain(this));
  broadcastMessageToReceivers(kXAudioGeneratorProjectRestored, CfRef::retain(this));
  return true;
}

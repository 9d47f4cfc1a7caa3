// The layout's CD tracks: lookups, texts and flags, ID3 and CD-Text copies,
// starts, pauses, pregap modes, the first track and splits. The track list
// changes only under the layout's lock.
#include <QCollator>
#include <QString>

#include <algorithm>
#include <set>

#include "audiofile/XAudioRegion.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/XAlertPresenter.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Do-not-show-again flags: for the run of the program.
bool gLockAutoQuestionSuppressed = false;
bool gAutoUnlockQuestionSuppressed = false;
bool gRemoveTrackQuestionSuppressed = false;
bool gRemoveAllTracksQuestionSuppressed = false;
bool gAllPausesWarningSuppressed = false;

constexpr const char kFirstTrackMessage[] = "Sorry, it is not possible to set the PreGap of the first CDTrack.";
constexpr const char kFirstTrackExplanation[] =
    "According to the RedBook Standard, the PreGap of the first CDTrack is fixed to 2 secs. You can shift in time "
    "the AudioRegion, if needed.";

std::string text(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------
// Lookups

Ref<XAudioCDTrack> XAudioCDLayout::cdTrackAtIndex(int64_t index) const {
  // An index outside the list gives null, which lets the methods below ask for i - 1 or i + 1 and
  // test the result. The returned reference keeps the track alive after the lock is released, even
  // if it is removed from the list meanwhile.
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return index >= 0 && size_t(index) < tracks_.size() ? tracks_[size_t(index)] : Ref<XAudioCDTrack>();
}

int64_t XAudioCDLayout::cdTrackIndex(const XAudioCDTrack* track) const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].get() == track) return int64_t(i);
  return kNone;
}

int64_t XAudioCDLayout::cdTrackUniqueIDToIndex(uint64_t id) const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i]->cdTrackUniqueID() == id) return int64_t(i);
  return kNone;
}

Ref<XAudioCDTrack> XAudioCDLayout::cdTrackByUniqueID(uint64_t id, int64_t* index) const {
  const int64_t i = cdTrackUniqueIDToIndex(id);
  if (index) *index = i;
  return cdTrackAtIndex(i);
}

int64_t XAudioCDLayout::cdTrackIndexToUniqueID(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? int64_t(t->cdTrackUniqueID()) : kNone;
}

Ref<XAudioCDTrack> XAudioCDLayout::copyCdTrackAtIndex(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->copy() : Ref<XAudioCDTrack>();
}

Ref<XAudioCDTrack> XAudioCDLayout::copyCdTrackByUniqueID(uint64_t id) const {
  return copyCdTrackAtIndex(cdTrackUniqueIDToIndex(id));
}

std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::cdTrackListFrom(uint64_t a, uint64_t b) const {
  std::vector<Ref<XAudioCDTrack>> out;
  // The range is half open on the start: a track starting at a is in, one starting at b is out,
  // whatever its pause covers.
  for (const auto& t : cdTracksList())
    if (a <= t->cdTrackStart() && t->cdTrackStart() < b) out.push_back(t);
  return out;
}

std::vector<Ref<XAudioMarker>> XAudioCDLayout::cdTrackMarkersList() const {
  std::vector<Ref<XAudioMarker>> out;
  for (const auto& t : cdTracksList()) {
    out.push_back(t->cdTrackPauseMarker());
    out.push_back(t->cdTrackStartMarker());
  }
  return out;
}

Ref<XAudioMarker> XAudioCDLayout::cdTrackStartMarker(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->cdTrackStartMarker() : Ref<XAudioMarker>();
}

Ref<XAudioMarker> XAudioCDLayout::cdTrackPauseMarker(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->cdTrackPauseMarker() : Ref<XAudioMarker>();
}

Ref<XAudioCDTrack> XAudioCDLayout::cdTrackByCdStartMarkerID(uint64_t id) const {
  for (const auto& t : cdTracksList())
    if (t->cdTrackStartMarker()->markerID() == id) return t;
  return {};
}

Ref<XAudioCDTrack> XAudioCDLayout::cdTrackByCdPauseMarkerID(uint64_t id) const {
  for (const auto& t : cdTracksList())
    if (t->cdTrackPauseMarker()->markerID() == id) return t;
  return {};
}

Ref<XAudioCDTrack> XAudioCDLayout::cdTrackByCdMarkerID(uint64_t id) const {
  for (const auto& t : cdTracksList())
    if (t->cdTrackStartMarker()->markerID() == id || t->cdTrackPauseMarker()->markerID() == id) return t;
  return {};
}

Ref<XAudioMarker> XAudioCDLayout::cdTrackStartMarkerByMarkerID(uint64_t id) const {
  Ref<XAudioCDTrack> t = cdTrackByCdStartMarkerID(id);
  return t ? t->cdTrackStartMarker() : Ref<XAudioMarker>();
}

Ref<XAudioMarker> XAudioCDLayout::cdTrackPauseMarkerByMarkerID(uint64_t id) const {
  Ref<XAudioCDTrack> t = cdTrackByCdPauseMarkerID(id);
  return t ? t->cdTrackPauseMarker() : Ref<XAudioMarker>();
}

Ref<XAudioCDTextRecord> XAudioCDLayout::cdTrackCDTextRecord(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}

std::string XAudioCDLayout::cdTrackTitle(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->cdTrackTitle() : std::string();
}

std::string XAudioCDLayout::cdTrackIsrcCode(int64_t i) const {
  Ref<XAudioCDTextRecord> r = cdTrackCDTextRecord(i);
  return r ? text(r->cdTextISRCCode()) : std::string();
}

std::string XAudioCDLayout::cdTrackComment(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->comment() : std::string();
}

bool XAudioCDLayout::cdTrackPauseLocked(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t && t->cdTrackPauseLocked();
}

int64_t XAudioCDLayout::cdTrackPreGapMode(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->cdTrackPreGapMode() : 0;
}

std::string XAudioCDLayout::cdTrackPreGapModeText(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->preGapModeText() : "-";
}

bool XAudioCDLayout::cdTrackCopyProtection(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t && t->copyProtection();
}

bool XAudioCDLayout::cdTrackPreEmphasis(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t && t->preEmphasis();
}

int64_t XAudioCDLayout::cdTrackUniqueID(int64_t i) const { return cdTrackIndexToUniqueID(i); }

// A track owns its pause, so it reaches from its first frame to the next track's first frame. With
// the second track's first frame at 800 and start at 1000, frame 799 gives the first track and 800
// the second. Frames before the first track give the first one, frames past the end the last.
Ref<XAudioCDTrack> XAudioCDLayout::cdTrackAtFrame(uint64_t f, int64_t* index) const {
  if (index) *index = kNone;
  const auto list = cdTracksList();
  if (list.empty()) return {};
  size_t j = 0;
  for (; j < list.size(); ++j) {
    // An exact start wins over the next track's pause: if one track starts at 500 and the next has
    // its first frame there too, this gives the earlier one, while cdTrackIndexAtFrame gives the
    // later.
    if (list[j]->cdTrackStart() == f) break;
    if (j + 1 < list.size() && list[j + 1]->cdTrackFirstFrame() > f) break;
  }
  if (j == list.size()) j = list.size() - 1;
  if (index) *index = int64_t(j);
  return list[j];
}

int64_t XAudioCDLayout::cdTrackIndexAtFrame(uint64_t f) const {
  const auto list = cdTracksList();
  if (list.empty()) return kNone;
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i]->cdTrackFirstFrame() > f) return int64_t(i - 1);
  return int64_t(list.size() - 1);
}

Ref<XAudioCDTrack> XAudioCDLayout::isAFrameOnPreGap(uint64_t f) const {
  Ref<XAudioCDTrack> t = cdTrackAtFrame(f);
  return t && t->cdTrackFirstFrame() <= f && f < t->cdTrackStart() ? t : Ref<XAudioCDTrack>();
}

Ref<XAudioCDTrack> XAudioCDLayout::isAFrameOnCDTrackStart(uint64_t f) const {
  for (const auto& t : cdTracksList())
    if (t->cdTrackStart() == f) return t;
  return {};
}

Ref<XAudioCDTrack> XAudioCDLayout::isAFrameOnCDTrackFirstFrame(uint64_t f) const {
  for (const auto& t : cdTracksList())
    if (t->cdTrackFirstFrame() == f) return t;
  return {};
}

uint64_t XAudioCDLayout::cdTrackStart(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  // A missing track reads as starting at the disc's end, so asking for the one behind the last
  // track gives the last track's end.
  return t ? t->cdTrackStart() : audioCDLength();
}

uint64_t XAudioCDLayout::cdTrackPause(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  return t ? t->cdTrackPause() : 0;
}

// Measured from this start to the beginning of the next track's pause: starts at 1000 and 5000
// with a pause of 300 give 3700. The last track runs to the disc's end.
uint64_t XAudioCDLayout::cdTrackLength(int64_t i) const {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  if (!t) return 0;
  Ref<XAudioCDTrack> n = cdTrackAtIndex(i + 1);
  if (!n) return audioCDLength() > t->cdTrackStart() ? audioCDLength() - t->cdTrackStart() : 0;
  // Both tests come before the unsigned subtraction, which would wrap to a huge length if the
  // markers were out of order; such a list is logged and reads as 0.
  if (n->cdTrackStart() < n->cdTrackPause() || n->cdTrackStart() - n->cdTrackPause() < t->cdTrackStart()) {
    SystemLogf("ERROR in XAudioCDLayout cdTrackLength: %d", int(kCXErrIErr));
    return 0;
  }
  return n->cdTrackStart() - n->cdTrackPause() - t->cdTrackStart();
}

uint64_t XAudioCDLayout::nextCdTrackFirstFrame(int64_t i) const {
  Ref<XAudioCDTrack> n = cdTrackAtIndex(i + 1);
  return n ? n->cdTrackFirstFrame() : audioCDLength();
}

// Negative indexes and the current one are ignored without a message, and an index past the end
// selects the last track. An empty list resets the selection to kNone, also without a message.
void XAudioCDLayout::setCurrentCDTrackIndex(int64_t index, bool broadcast) {
  const int64_t n = numOfCDTracks();
  if (n == 0) {
    currentCDTrackIndex_ = kNone;
    return;
  }
  if (index < 0 || index == currentCDTrackIndex_) return;
  currentCDTrackIndex_ = std::min(index, n - 1);
  if (broadcast) broadcastMessageToReceivers(kXAudioCDLayoutSetCurrentCDTrackIndex);
}

void XAudioCDLayout::setCurrentCDTrackIndex(int64_t index, bool withRegion, bool broadcast) {
  setCurrentCDTrackIndex(index, broadcast);
  Ref<XAudioCDTrack> t = currentCDTrack();
  if (!withRegion || !t) return;
  // Where regions overlap at the track's start, the last in the list is chosen. If none is there
  // but the first region begins later, that one is taken, so the selection still finds a region.
  auto under = audioCDRegionsListAt(t->cdTrackStart());
  if (under.empty()) {
    Ref<XAudioCDAudioRegion> first = audioCDRegionAtIndex(0);
    if (first && first->offset() > t->cdTrackStart()) under.push_back(first);
  }
  if (!under.empty()) setCurrentAudioCDRegionIndex(audioCDRegionIndexByID(under.back()->uniqueID()), broadcast);
}

// Repeated calls at one position return the stored index without walking the tracks. With no track
// to be found the result is 0, not kNone.
int64_t XAudioCDLayout::cdTrackIndexAtPlayback() {
  const uint64_t p = currentPosition();
  if (p == trackIndexCachePosition_) return trackIndexCache_;
  trackIndexCachePosition_ = p;
  int64_t i = kNone;
  cdTrackAtFrame(p, &i);
  trackIndexCache_ = i == kNone ? 0 : i;
  return trackIndexCache_;
}

// Tries the title itself, then adds a number, ignoring case as the collator does. With "Song" and
// "song - 1" taken, "Song" gives "Song - 2".
std::string XAudioCDLayout::firstFreeTitle(const std::string& title, const std::vector<std::string>& titles) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QString> all;
  all.reserve(titles.size());
  for (const auto& t : titles) all.push_back(QString::fromStdString(t));
  // Most candidates are free at the first or second try: a scan of the
  // titles each, cheaper than sorting them for every new title.
  std::string candidate = title;
  // Shared by both loops: when the first one ends, the candidate already carries 2 and n is 3, so
  // the search goes on without repeating a number.
  long n = 1;
  for (; n <= 2; ++n) {
    const QString c = QString::fromStdString(candidate);
    if (std::none_of(all.begin(), all.end(), [&](const QString& t) { return collator.compare(c, t) == 0; }))
      return candidate;
    candidate = title + " - " + std::to_string(n);
  }
  // Ordered by the collator: a title it finds equal is taken.
  const auto before = [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
  std::set<QString, decltype(before)> taken(all.begin(), all.end(), before);
  for (; taken.count(QString::fromStdString(candidate)) != 0; ++n) candidate = title + " - " + std::to_string(n);
  return candidate;
}

std::string XAudioCDLayout::newCDTrackTitle(const std::string& title) const {
  std::vector<std::string> titles;
  for (const auto& t : cdTracksList()) titles.push_back(t->cdTrackTitle());
  return firstFreeTitle(title, titles);
}

// ---------------------------------------------------------------------------
// Texts and flags

void XAudioCDLayout::setTrackFlag(int64_t i, const char* undoName, const std::function<void(XAudioCDTrack&)>& change) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  // Returns before setupUndo, so a missing track leaves no empty undo step.
  if (!t) return;
  setupUndo(localizedUndoName(undoName), nullptr);
  change(*t);
}

void XAudioCDLayout::setCdTrackTitle(int64_t i, const std::string& title) {
  setTrackFlag(i, "Set CD-Track Title", [&](XAudioCDTrack& t) { t.setCdTrackTitle(title); });
}

void XAudioCDLayout::setCdTrackIsrcCode(int64_t i, const std::string& isrc) {
  setTrackFlag(i, "Set CD-Track ISRC Code",
               [&](XAudioCDTrack& t) { t.audioCDTextRecord()->setCdTextISRCCode(CfString::fromUTF8(isrc)); });
}

void XAudioCDLayout::setCdTrackComment(int64_t i, const std::string& comment) {
  setTrackFlag(i, "Set CD-Track Comment", [&](XAudioCDTrack& t) {
    t.setComment(comment);
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, CfRef::retain(&t));
  });
}

void XAudioCDLayout::setCdTrackCopyProtection(int64_t i, bool flag) {
  setTrackFlag(i, "Set CD-Track CP", [&](XAudioCDTrack& t) {
    t.setCopyProtection(flag);
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, CfRef::retain(&t));
  });
}

void XAudioCDLayout::setCdTrackPreEmphasis(int64_t i, bool flag) {
  setTrackFlag(i, "Set CD-Track PE", [&](XAudioCDTrack& t) {
    t.setPreEmphasis(flag);
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, CfRef::retain(&t));
  });
}

// Asked before an edit: it refuses the first track and otherwise opens the undo step.
// setCdTrackStart and setCdTrackPause do not call setupUndo themselves, so the caller has to come
// here first.
bool XAudioCDLayout::willSetTrackTiming(int64_t i, const char* undoName) {
  if (i == 0) {
    showAlert(kFirstTrackMessage, kXAudioCDLayoutErrLocs, kFirstTrackExplanation, nullptr);
    return false;
  }
  setupUndo(localizedUndoName(undoName), nullptr);
  return true;
}

bool XAudioCDLayout::willSetCdTrackStart(int64_t i) { return willSetTrackTiming(i, "Set CD-Track Start"); }

bool XAudioCDLayout::willSetCdTrackPause(int64_t i) { return willSetTrackTiming(i, "Set CD-Track Pause"); }

bool XAudioCDLayout::willSetCdTrackLength(int64_t i) {
  // setCdTrackLength works by moving the following track's start, so the last track, which has
  // none behind it, is refused here.
  if (numOfCDTracks() < 2 || i < 0 || i >= numOfCDTracks() - 1) {
    showAlert("Sorry, it is not possible to set the length of the last CD-Track", kXAudioCDLayoutErrLocs, nullptr);
    return false;
  }
  setupUndo(localizedUndoName("Set CD-Track Length"), nullptr);
  return true;
}

bool XAudioCDLayout::willSetCDTextRecordData(int64_t i) {
  if (i < 0 || i >= numOfCDTracks()) return false;
  setupUndo(localizedUndoName("Set CD-Text Data"), nullptr);
  return true;
}

// A track starting past the disc's end is not dropped but parked on the last frame without a
// pause: for a length of 5000, a start of 6000 becomes 4999. On an empty disc it goes to 0. A
// start equal to the length still counts as inside.
bool XAudioCDLayout::checkIfCDTrackIntoAudioCD(XAudioCDTrack* t) {
  if (!t) return false;
  const uint64_t length = audioCDLength();
  if (length != 0 && t->cdTrackStart() <= length) return true;
  XLockGuard g(*this);
  t->setCdTrackStart(length != 0 ? length - 1 : 0, 0);
  return false;
}

void XAudioCDLayout::initCdTrackID3Tags(XAudioCDTrack* track) {
  if (!track || !audioCDTextRecord_) return;
  XAudioCDTextRecord& r = *track->audioCDTextRecord();
  const XAudioCDTextRecord& disc = *audioCDTextRecord_;
  if (text(r.id3Album()) != text(disc.id3Album())) r.setId3Album(disc.id3Album());
  if (text(r.id3Genre()) != text(disc.id3Genre())) r.setId3Genre(disc.id3Genre());
  if (r.id3Year() != disc.id3Year()) r.setId3Year(disc.id3Year());
}

void XAudioCDLayout::updateCdTrackID3Tags() {
  syncingID3_ = true;
  for (const auto& t : cdTracksList()) initCdTrackID3Tags(t.get());
  syncingID3_ = false;
}

std::string XAudioCDLayout::nextIsrcCode(const std::string& isrc) {
  // The check comes before stoi, which throws on text without digits, and a lone blank is returned
  // before substr, which would throw on so short a string.
  if (isrc.empty() || !checkIsrcCode(isrc) || isrc == " ") return isrc;
  // CC XXX YY NNNNN: only the designation code counts up.
  const int code = std::stoi(isrc.substr(7, 5));
  // The last code is kept, as one more would need a sixth digit. Otherwise the number is padded
  // back to five places: XXABC2400099 becomes XXABC2400100.
  if (code >= 99999) return isrc;
  std::string digits = std::to_string(code + 1);
  return isrc.substr(0, 7) + std::string(5 - digits.size(), '0') + digits;
}

void XAudioCDLayout::copyCDTextToNext(int64_t i) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i), n = cdTrackAtIndex(i + 1);
  if (!t || !n) return;
  setupUndo(localizedUndoName("Copy CDText"), nullptr);
  Ref<XAudioCDTextRecord> copy = t->audioCDTextRecord()->copy();
  // The next track keeps its own title; the other texts come from this one, with the ISRC code
  // counted up where nextIsrcCode can.
  copy->setCdTextTitle(n->audioCDTextRecord()->cdTextTitle());
  const std::string isrc = text(copy->cdTextISRCCode());
  const std::string next = nextIsrcCode(isrc);
  if (next != isrc) copy->setCdTextISRCCode(CfString::fromUTF8(next));
  n->setAudioCDTextRecord(copy);
  broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, n);
}

void XAudioCDLayout::copyCDTextToAll(int64_t i) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  const auto list = cdTracksList();
  if (!t || list.size() < 2) return;
  setupUndo(localizedUndoName("Copy CDTexts"), nullptr);
  for (const auto& x : list) {
    if (x == t) continue;
    Ref<XAudioCDTextRecord> copy = t->audioCDTextRecord()->copy();
    copy->setCdTextTitle(x->audioCDTextRecord()->cdTextTitle());
    x->setAudioCDTextRecord(copy);
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, x);
  }
}

// ---------------------------------------------------------------------------
// Starts and pauses

// The last region over the frame and the one before it among those; without
// a region over it, the last that begins before it (and none before).
void XAudioCDLayout::regionUnderAndBefore(uint64_t f, Ref<XAudioCDAudioRegion>& c, Ref<XAudioCDAudioRegion>& b) const {
  // c and b are left as they are when nothing matches, so callers pass empty references and test
  // them. Where b stays empty, they fall back to the region before c in the layout's list.
  const auto under = audioCDRegionsListAt(f);
  if (!under.empty()) {
    c = under.back();
    if (under.size() > 1) b = under[under.size() - 2];
  } else {
    for (const auto& r : audioCDRegionsList())
      if (r->offset() < f) c = r;
  }
}

void XAudioCDLayout::setToManual(XAudioCDTrack& t) {
  // AUTO takes the pause from the regions, so a pause set by hand has to leave that mode; other
  // modes pass without a message.
  if (t.cdTrackPreGapMode() != XAudioCDTrack::kPreGapModeAuto) return;
  t.setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
  broadcastMessageToReceivers(kXAudioCDLayoutCDTrackPregGapModeChanged, CfRef::retain(&t));
}

// Returns where the track really starts, which may differ from s. With editMode_ at 0 the region
// under the start is shifted and the start read back; otherwise the marker itself moves, held
// between the previous track, the next track and the disc's end. The first track is not moved
// here.
uint64_t XAudioCDLayout::setCdTrackStart(int64_t i, uint64_t s) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i), p = cdTrackAtIndex(i - 1);
  if (i == 0 || !t || !p) return cdTrackStart(i);
  const uint64_t start = t->cdTrackStart();
  if (editMode_ == 0) {
    const auto under = audioCDRegionsListAt(start);
    if (under.empty()) {
      ReportError("XAudioCDLayout setCdTrackPause - EASY MODE - POINT 1", kCXErrIErr);
      ReportError("XAudioCDLayout setCdTrackStart - EASY MODE", kCXErrIErr);
    } else {
      shiftAudioCDRegion(under.back()->uniqueID(), int64_t(s) - int64_t(start), true);
    }
    return cdTrackStart(i);
  }
  setToManual(*t);
  const uint64_t ps = p->cdTrackStart();
  bool moved = false;
  {
    // One lock from the limits to the write, since tracks_ is read directly here and a neighbour
    // moved in between would make the limits stale.
    XLockGuard g(*this);
    if (s < start) {
      s = std::max(s, ps + 1);
      const uint64_t pause = t->cdTrackPause();
      // The pause would reach back to the previous start. With that at 1000, a pause of 200 and s
      // at 1100, a locked pause puts the start at 1201, while an unlocked one lets it go to 1100
      // and shrinks to 99.
      if (s < ps + pause + 1) {
        // A locked pause pushes the start, never onto the next track.
        Ref<XAudioCDTrack> n = i + 1 < int64_t(tracks_.size()) ? tracks_[size_t(i + 1)] : Ref<XAudioCDTrack>();
        if (t->cdTrackPauseLocked() && !(n && ps + pause + 1 >= n->cdTrackStart()))
          t->setCdTrackStart(ps + pause + 1);
        else if (!t->cdTrackPauseLocked())
          t->setCdTrackStart(s, s - ps - 1);
      } else {
        t->setCdTrackStart(s);
      }
      moved = true;
    } else if (s > start) {
      Ref<XAudioCDTrack> n = i + 1 < int64_t(tracks_.size()) ? tracks_[size_t(i + 1)] : Ref<XAudioCDTrack>();
      // The start stops one frame before the next track's pause begins, so a first frame of 5000
      // allows 4999 at most. The test for 0 comes first because 0 - 1 would wrap round and lift
      // the limit.
      if (n && n->cdTrackFirstFrame() != 0 && s > n->cdTrackFirstFrame() - 1) s = n->cdTrackFirstFrame() - 1;
      const uint64_t length = audioCDLength();
      if (length != 0 && s > length - 1) s = length - 1;
      // A track already past the disc's end is not pulled onto the one before.
      if (s > ps) {
        t->setCdTrackStart(s);
        moved = true;
      }
    }
  }
  if (moved) broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers, t);
  return t->cdTrackStart();
}

uint64_t XAudioCDLayout::setCdTrackPause(int64_t i, uint64_t q) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i), p = cdTrackAtIndex(i - 1);
  if (i == 0 || !t || !p || t->cdTrackPauseLocked()) return cdTrackPause(i);
  const uint64_t start = t->cdTrackStart();
  // An AUTO pause equals the gap between regions, so it is changed by moving the region that
  // begins at the start: going from 200 to 500 shifts it by 300. With two or more regions over the
  // start the pause is set by hand below.
  if (t->cdTrackPreGapMode() == XAudioCDTrack::kPreGapModeAuto && audioCDRegionsListAt(start).size() <= 1) {
    Ref<XAudioCDAudioRegion> r;
    for (const auto& x : audioCDRegionsList()) {
      // Relies on the regions being ordered by offset: past the start none can match.
      if (x->offset() > start) break;
      if (x->offset() == start) {
        r = x;
        break;
      }
    }
    if (!r) {
      ReportError("XAudioCDLayout setCdTrackPause - cdTrack.cdTrackPreGapMode == kXAudioCDTrackPreGapModeAUTO",
                  kCXErrIErr);
      return t->cdTrackPause();
    }
    shiftAudioCDRegion(r->uniqueID(), int64_t(q) - int64_t(t->cdTrackPause()), true);
    return t->cdTrackPause();
  }
  setToManual(*t);
  const uint64_t ps = p->cdTrackStart();
  // The pause may begin at the previous start at the earliest: with starts at 1000 and 1500, a
  // request for 800 becomes 500.
  if (start < ps + q) q = start - ps;
  {
    XLockGuard g(*this);
    t->setCdTrackPause(q);
  }
  broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers, t);
  return t->cdTrackPause();
}

uint64_t XAudioCDLayout::setCdTrackPauseAt(int64_t i, uint64_t f) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  if (i == 0 || !t) return cdTrackPause(i);
  // Has to come first: in AUTO mode setCdTrackPause could shift a region instead of setting the
  // pause.
  setToManual(*t);
  const uint64_t start = t->cdTrackStart(), pause = t->cdTrackPause();
  // f is the frame where the pause shall begin. For a start of 1000, f at 850 gives a pause of 150
  // and f past the start gives none. A locked pause keeps its length instead, so 200 frames from
  // 850 put the start at 1050.
  if (!t->cdTrackPauseLocked()) return setCdTrackPause(i, f < start ? start - f : 0);
  if (editMode_ != 0) {
    setCdTrackStart(i, f + pause);
    return t->cdTrackPause();
  }
  const auto under = audioCDRegionsListAt(start);
  if (under.empty()) {
    ReportError("XAudioCDLayout setCdTrackPause - EASY MODE - POINT 1", kCXErrIErr);
    ReportError("XAudioCDLayout setCdTrackPause - EASY MODE", kCXErrIErr);
  } else {
    shiftAudioCDRegion(under.back()->uniqueID(), int64_t(f + pause) - int64_t(start), true);
  }
  return t->cdTrackPause();
}

uint64_t XAudioCDLayout::setCdTrackLength(int64_t i, uint64_t n) {
  const int64_t count = numOfCDTracks();
  if (count >= 2 && i >= 0 && i < count - 1) {
    Ref<XAudioCDTrack> t = cdTrackAtIndex(i), next = cdTrackAtIndex(i + 1);
    // The length follows from the next start: for a start of 1000, a wanted length of 3000 and a
    // next pause of 200 the next track goes to 4200. setCdTrackStart may limit the move, so the
    // length returned is measured afterwards.
    setCdTrackStart(i + 1, std::min(t->cdTrackStart() + n + next->cdTrackPause(), audioCDLength()));
  }
  return cdTrackLength(i);
}

void XAudioCDLayout::setAllCdTracksPause(uint64_t q, bool shiftRegions, bool overrideLock) {
  // The loop gathers these and a single warning follows at its end, a locked pause taking
  // precedence over a short track. stepOpen delays the undo step until a track is about to change,
  // so a call that finds nothing to do leaves none.
  bool lockedMet = false, tooShort = false, stepOpen = false;
  for (int64_t i = 1; i < numOfCDTracks(); ++i) {
    Ref<XAudioCDTrack> t = cdTrackAtIndex(i), p = cdTrackAtIndex(i - 1);
    if (t->cdTrackPause() == q) continue;
    const bool locked = t->cdTrackPauseLocked();
    if (locked && !overrideLock) {
      lockedMet = true;
      continue;
    }
    if (!stepOpen) {
      setupUndo(localizedUndoName("Set All CD-Track Pauses To"), nullptr);
      stepOpen = true;
    }
    // The lock is lifted for the change and set again at the end of the pass, so overrideLock
    // alters the pause but not the lock.
    if (locked) t->setCdTrackPauseLocked(false);
    const auto under = audioCDRegionsListAt(t->cdTrackStart());
    // A region is shifted only if it is alone over the start and begins there. In the other cases
    // the regions stay and the pause alone is changed.
    if (shiftRegions && under.size() == 1 && under[0]->offset() == t->cdTrackStart()) {
      shiftAudioCDRegion(under[0]->uniqueID(), int64_t(q) - int64_t(t->cdTrackPause()), true);
      if (t->cdTrackPreGapMode() != XAudioCDTrack::kPreGapModeAuto) {
        // A clamped shift leaves less room: the pause still begins at or
        // after the previous start.
        const uint64_t room = t->cdTrackStart() - p->cdTrackStart();
        {
          XLockGuard g(*this);
          t->setCdTrackPause(std::min(q, room));
        }
        if (q > room) tooShort = true;
        broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers, t);
      }
    } else {
      setToManual(*t);
      const uint64_t start = t->cdTrackStart(), ps = p->cdTrackStart();
      uint64_t pause = q;
      if (start < ps + q) {
        pause = start - ps;
        tooShort = true;
      }
      {
        XLockGuard g(*this);
        t->setCdTrackPause(pause);
      }
      broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers, t);
    }
    if (locked) t->setCdTrackPauseLocked(true);
  }
  if ((lockedMet || tooShort) && !gAllPausesWarningSuppressed)
    showAlert(lockedMet ? "Warning: one or more CD-Track pauses were locked. It was not possible to complete the "
                          "operation successfully."
                        : "Warning: one or more CD-Tracks were too short to complete the operation successfully.",
              0, "One or more CD-Track pauses may differ from the expected value.", &gAllPausesWarningSuppressed);
}

void XAudioCDLayout::setCdTrackPauseLocked(int64_t i, bool locked) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  if (!t) return;
  // The first track's pause may be locked but not unlocked. The message is sent although nothing
  // changed, so that a receiver can show the real state again.
  if (i == 0 && !locked) {
    showAlert(kFirstTrackMessage, 0, kFirstTrackExplanation, nullptr);
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackLockChanged);
    return;
  }
  const bool autoMode = t->cdTrackPreGapMode() == XAudioCDTrack::kPreGapModeAuto;
  if (locked && autoMode) {
    const int answer = showAlert(
        "Locking the pregap length, the application will also set the pregap mode to MANUAL.", 0,
        "When AUTO mode is ON, the application will automatically adjust the pregap length to be equal the space "
        "between the underlying AudioRegion and the previous one. This wouldn't be possible if the pergap length is "
        "locked.",
        &gLockAutoQuestionSuppressed, "Continue", "Cancel", {}, {});
    if (answer != kAlertFirstButtonReturn) {
      broadcastMessageToReceivers(kXAudioCDLayoutCDTrackLockChanged);
      return;
    }
  }
  // Opened after the question, so a cancel leaves no step. It covers the mode and the lock
  // together, since a locked pause cannot follow the regions.
  setupUndo(localizedUndoName("Lock/Unlock CD-Track PreGap"), nullptr);
  if (locked && autoMode) t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
  t->setCdTrackPauseLocked(locked);
  broadcastMessageToReceivers(kXAudioCDLayoutCDTrackLockChanged);
}

void XAudioCDLayout::setCdTrackPreGapMode(int64_t i, int64_t m, bool warn) {
  Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
  // Sent on refusals and cancels as well, so that receivers read the mode that really holds.
  const auto done = [&] { broadcastMessageToReceivers(kXAudioCDLayoutCDTrackPregGapModeChanged, t); };
  if (!t || m == t->cdTrackPreGapMode()) return done();
  if (i == 0) {
    if (warn)
      showAlert("Sorry, it is not possible to set the AUTO/MANUAL mode on the first CD-Track.", 0,
                "According to the Redbook standard, the pregap of the first CD-Track is fixed to 2 secs.", nullptr);
    return done();
  }
  if (m != XAudioCDTrack::kPreGapModeAuto) {
    setupUndo(localizedUndoName("Set CD-Track PreGap Mode"), nullptr);
    t->setCdTrackPreGapMode(m);
    return done();
  }
  const uint64_t start = t->cdTrackStart();
  const uint64_t ps = cdTrackAtIndex(i - 1)->cdTrackStart();
  Ref<XAudioCDAudioRegion> c, b;
  regionUnderAndBefore(start, c, b);
  if (!c) {
    ReportError("!currAudioRegion in setCdTrackPreGapMode", kCXErrIErr);
    return;
  }
  const int64_t ci = audioCDRegionIndexByID(c->uniqueID());
  // The first region has none before it from which a gap could be measured, so AUTO is refused.
  bool conflict = ci == 0;
  uint64_t newStart = c->offset(), gap = 0;
  if (!conflict) {
    if (!b) b = audioCDRegionAtIndex(ci - 1);
    if (b) {
      // The gap runs from the end of the region before to this region's start: 4700 and 5000 give
      // 300, and an overlap gives 0. If the previous track starts after that end, it lies inside
      // the gap or beyond it, which is a conflict.
      const uint64_t e = b->endFrameValue();
      if (e >= c->offset())
        gap = 0;
      else if (e < ps)
        conflict = true;
      else
        gap = c->offset() - e;
    }
    if (!conflict && newStart < ps + 1) conflict = true;
    // Leaves the previous track one frame. With its start and the previous region's end both at
    // 4700 and the new start at 5000, a gap of 300 is cut to 299.
    if (!conflict && newStart - std::min(gap, newStart) < ps + 1) gap = newStart - ps - 1;
  }
  if (conflict) {
    if (warn)
      showAlert(
          "Sorry, it is not possible to set to AUTO the pregap of this CD-Track for a conflict with the "
          "previous one",
          0,
          "Check if there is already another CD-Track starting at or after the start of the underlying "
          "Audio Region.",
          nullptr);
    return done();
  }
  if (warn && t->cdTrackPauseLocked()) {
    const int answer =
        showAlert("Setting the pregap mode to AUTO, the application will unlock the pregap length of this CD-Track.", 0,
                  "When AUTO mode is ON, the application will automatically adjust the pregap length to be equal "
                  "the space between the underlying AudioRegion and the previous one.",
                  &gAutoUnlockQuestionSuppressed, "Continue", "Cancel", {}, {});
    if (answer != kAlertFirstButtonReturn) return done();
  }
  setupUndo(localizedUndoName("Set CD-Track PreGap Mode"), nullptr);
  {
    // The lock, the mode, the start and the pause change under one lock of the layout, so no other
    // holder of it sees AUTO with a locked pause or an old start.
    XLockGuard g(*this);
    t->setCdTrackPauseLocked(false);
    t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeAuto);
    t->setCdTrackStart(newStart, gap);
  }
  done();
}

// Gives the pause track i would have with its start at s; nothing is changed. In AUTO mode it is
// measured between the regions around s, so these must already stand at their new places; in other
// modes the present pause is kept while it fits. A conflict is thrown, caught below, reported and
// returned as 0.
uint64_t XAudioCDLayout::pregapLength(int64_t i, uint64_t s) const {
  try {
    if (i == 0) return firstCDTrackPauseFrameLength();
    Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
    if (!t) return 0;
    Ref<XAudioCDTrack> p = cdTrackAtIndex(i - 1);
    ThrowIf(!p, kCXErrAsrt);
    const uint64_t ps = p->cdTrackStart();
    if (t->cdTrackPreGapMode() == XAudioCDTrack::kPreGapModeAuto) {
      Ref<XAudioCDAudioRegion> c, b;
      regionUnderAndBefore(s, c, b);
      ThrowIf(!c, kCXErrNilP);
      const int64_t ci = audioCDRegionIndexByID(c->uniqueID());
      if (ci == 0) return firstCDTrackPauseFrameLength();
      if (!b) b = audioCDRegionAtIndex(ci - 1);
      if (!b) return 0;
      const uint64_t e = b->endFrameValue();
      if (e >= c->offset()) return 0;
      ThrowIf(e < ps, kCXErrIErr);
      return c->offset() - e;
    }
    const int64_t d = int64_t(s) - int64_t(t->cdTrackStart());
    // The pause moves along unless it would reach the previous start. With a start of 5000, a
    // pause of 300 and the previous start at 4500, s at 4900 keeps 300, while s at 4600 leaves 99
    // if the pause is not locked.
    if (d >= 0 || int64_t(t->cdTrackFirstFrame()) + d >= int64_t(ps) + 1) return t->cdTrackPause();
    ThrowIf(int64_t(t->cdTrackStart()) + d < int64_t(ps) + 1 || t->cdTrackPauseLocked(), kCXErrIErr);
    return s - ps - 1;
  } catch (const CXException& e) {
    ReportError("pregapLength", e.GetCode());
    return 0;
  }
}

bool XAudioCDLayout::isThereSpaceForPreGap(uint64_t f, uint64_t g) const {
  Ref<XAudioCDTrack> t = cdTrackAtFrame(f);
  if (!t) {
    ReportError("ERROR: cdTrack NOT FOUND into isThereSpaceForPreGap", kCXErrIErr);
    return true;
  }
  // The pause has to fit behind the track's start: at 1100 with a start of 1000, 100 frames fit
  // and 150 do not. g <= f is tested first, as f - g would wrap round otherwise.
  if (g <= f && f - g >= t->cdTrackStart()) return true;
  if (t->cdTrackFirstFrame() <= f && f < t->cdTrackStart())
    ReportError("ERROR: calling isThereSpaceForPreGap on a cdtrack pregap.", kCXErrIErr);
  return false;
}

// Moves the starts behind f by d, in list order, so that pregapLength finds the previous track
// already at its new place. inclusive takes in a track starting at f itself. The lock is taken for
// each write and not for the whole loop; pregapLength takes it on its own.
void XAudioCDLayout::updateCDTracksOffsetsFrom(uint64_t f, int64_t d, bool inclusive) {
  if (d == 0) return;
  const auto list = cdTracksList();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& t = list[i];
    const uint64_t s = t->cdTrackStart();
    // A first frame of 0 marks a track that begins with the disc, as setupFirstCDTrack builds it;
    // it does not move.
    if (t->cdTrackFirstFrame() == 0 || !(s > f || (inclusive && s == f))) continue;
    const int64_t n = int64_t(s) + d;
    // Moved before the disc's beginning, a track is put at 0 without a pause instead of turning
    // into a huge unsigned start.
    if (n <= 0) {
      XLockGuard g(*this);
      t->setCdTrackStart(0, 0);
      continue;
    }
    const uint64_t pause = pregapLength(int64_t(i), uint64_t(n));
    XLockGuard g(*this);
    t->setCdTrackStart(uint64_t(n), pause);
  }
  {
    XLockGuard g(*this);
    updateAudioCDLength();
  }
  broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers);
}

// Start and end of a range are moved separately, so a range across f is stretched or shrunk. With
// f at 1000 and d at 500, 800 to 1200 becomes 800 to 1700; with d at -500 the end lands at 700,
// before the start, and the length becomes 0.
void XAudioCDLayout::updateMarkersOffsetsFrom(uint64_t f, int64_t d, bool inclusive) {
  if (d == 0) return;
  const auto after = [&](uint64_t x) { return x > f || (inclusive && x == f); };
  const auto moved = [&](uint64_t x) { return int64_t(x) + d < 0 ? uint64_t(0) : uint64_t(int64_t(x) + d); };
  Ref<CfArray> markers = genericMarkersList();
  if (markers)
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i)); m && after(m->position()))
        m->setPosition(moved(m->position()));
  if (Ref<CfArray> regions = audioFileRegionsList())
    for (size_t i = 0; i < regions->count(); ++i) {
      auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
      if (!r) continue;
      const uint64_t s = after(r->start()) ? moved(r->start()) : r->start();
      const uint64_t e = after(r->end()) ? moved(r->end()) : r->end();
      r->setStart(s);
      r->setLength(e > s ? e - s : 0);
    }
  Ref<CfDictionary> info = CfDictionary::make();
  info->setObject("sender", CfRef::retain(this));
  info->setObject("selGenericMarkerArray", markers ? markers : CfArray::make());
  broadcastMessageToReceivers(kXAudioTransportUserGenericMarkersMoved, info);
}

// ---------------------------------------------------------------------------
// First track and splits

Ref<XAudioCDTrack> XAudioCDLayout::setupFirstCDTrack(const XAudioCDTextRecord* record, uint64_t preGap) {
  if (!useCDTracks_) return {};
  // Start and pause are both preGap, so the pause begins at frame 0.
  Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>(preGap, preGap, record);
  t->setAudioCDTrackListener(this);
  initCdTrackID3Tags(t.get());
  // Fixed here because the setters hold to it for index 0: setCdTrackPauseLocked does not unlock
  // it and setCdTrackPreGapMode leaves its mode alone.
  t->setCdTrackPauseLocked(true);
  t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
  std::vector<Ref<XAudioCDTrack>> gone;
  {
    XLockGuard g(*this);
    // The old list goes out and the new track comes in under one lock, so a reader that takes it
    // does not find the list empty in between. The old tracks lose their listener outside it.
    gone.swap(tracks_);
    tracks_.push_back(t);
  }
  for (auto& old : gone) old->setAudioCDTrackListener(nullptr);
  broadcastMessageToReceivers(kXAudioCDLayoutAddFirstCDTrack, t);
  return t;
}

Ref<XAudioCDTrack> XAudioCDLayout::splitCDTrack(const XAudioCDTextRecord* record, uint64_t f, uint64_t g,
                                                Ref<XError>* error) {
  if (!useCDTracks_) return {};
  std::string failure;
  try {
    // Checked first, since f - g below is unsigned and a pause longer than f would wrap round; a
    // split at or past the disc's end is refused too.
    ThrowIf(g > f || f >= audioCDLength(), kCXErrParam);
    int64_t ti = kNone;
    Ref<XAudioCDTrack> t = cdTrackAtFrame(f, &ti);
    ThrowIf(!t, kCXErrNilP);
    if (f < t->cdTrackFirstFrame()) return {};
    if (!roomForCDTrack(error)) return {};
    if (f <= t->cdTrackStart()) {
      failure = "ERROR: you cannot split the CDTrack on its pregap.";
    } else if (f - g < t->cdTrackStart()) {
      // The new pause may not reach back before the split track's start: with that at 1000, a
      // split at 1100 takes a pause of up to 100.
      failure = "ERROR: preGap value too high.";
    } else {
      Ref<XAudioCDTrack> n = makeRef<XAudioCDTrack>(f, g, record);
      n->setAudioCDTrackListener(this);
      initCdTrackID3Tags(n.get());
      n->setCdTrackPauseLocked(g != 0 && defaultCdTrackPreGapIsLocked());
      {
        XLockGuard lock(*this);
        // Directly behind the split track, which keeps the list ordered by start; lookups such as
        // cdTrackAtFrame depend on that order.
        tracks_.insert(tracks_.begin() + ti + 1, n);
      }
      broadcastMessageToReceivers(kXAudioCDLayoutSplitCDTrack);
      return n;
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout splitCDTrack", e.GetCode());
    failure = "Sorry, an error happended splitting the CD-Track.";
  }
  if (error) *error = XError::make(kXAudioCDLayoutErrLocBar, localizedUndoName(failure.c_str()));
  return {};
}

void XAudioCDLayout::splitCDTrackAt(uint64_t f) {
  if (editMode_ == 0) {
    showAlert("Sorry, CDTracks cannot be split manually on EasyMode.", kXAudioCDLayoutErrLocq,
              "Split the underlying Audio Region or step first to Advanced Mode.", nullptr);
    return;
  }
  if (Ref<XError> full; !roomForCDTrack(&full)) {
    showAlert(*full, nullptr);
    return;
  }
  if (isAFrameOnPreGap(f)) {
    showAlert("Sorry, it is not possible to split a CDTrack on a PreGap.", kXAudioCDLayoutErrLocq, nullptr);
    return;
  }
  constexpr const char kAtStart[] = "Sorry, it is not possible to split a CDTrack at the start of another CD-Track.";
  if (isAFrameOnCDTrackFirstFrame(f)) {
    showAlert(kAtStart, kXAudioCDLayoutErrLocr, nullptr);
    return;
  }
  // With room for the default pause the split goes ahead at once; otherwise the user is asked to
  // accept a pause of 0. For a default of 150 and a track starting at 1000, a split at 1100 asks.
  if (isThereSpaceForPreGap(f, defaultCDTrackPauseFrameLength())) {
    if (isAFrameOnCDTrackStart(f))
      showAlert(kAtStart, kXAudioCDLayoutErrLocr, nullptr);
    else
      splitCDTrackAtCallback(f);
    return;
  }
  showAlert(
      "Warning: it will be not possible to set the default value for the new CDTrack PreGap. Do you wish to "
      "continue?",
      0, "Choosing to Continue, the new CDTrack PreGap will be 0 secs long.", nullptr, "Continue", "Cancel",
      [this, f](const CfRef&) { splitCDTrackAtCallback(f); }, {});
}

void XAudioCDLayout::splitCDTrackAtCallback(uint64_t f) {
  setupUndo(localizedUndoName("New CD-Track"), nullptr);
  Ref<XAudioCDTextRecord> record = makeRef<XAudioCDTextRecord>();
  Ref<XAudioCDTrack> at = cdTrackAtFrame(f);
  // The new track is named after the one it is split from: "Song" gives "Song - 1" if that is
  // free.
  record->setCdTextTitle(CfString::fromUTF8(newCDTrackTitle(at ? at->cdTrackTitle() : std::string())));
  const uint64_t pause = defaultCDTrackPauseFrameLength();
  // Reached directly or from the answer to the question, so the room is measured again here and
  // decides between the default pause and 0.
  Ref<XAudioCDTrack> n = splitCDTrack(record.get(), f, isThereSpaceForPreGap(f, pause) ? pause : 0, nullptr);
  if (!n) return;
  n->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
  n->setCdTrackPauseLocked(defaultCdTrackPreGapIsLocked());
}

// ---------------------------------------------------------------------------
// Removals

std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::removeCDTracksFrom(uint64_t a, uint64_t b, bool broadcast) {
  // Unlike doRemoveCDTrack and doRemoveAllCDTracks, this opens no undo step and does not spare the
  // first track: a start from a up to but not including b decides. The removed tracks are returned
  // in their order.
  std::vector<Ref<XAudioCDTrack>> removed;
  int64_t first = kNone;
  {
    XLockGuard g(*this);
    std::vector<Ref<XAudioCDTrack>> kept;
    for (size_t i = 0; i < tracks_.size(); ++i) {
      const uint64_t s = tracks_[i]->cdTrackStart();
      if (a <= s && s < b) {
        if (first == kNone) first = int64_t(i);
        removed.push_back(tracks_[i]);
      } else {
        kept.push_back(tracks_[i]);
      }
    }
    tracks_.swap(kept);
  }
  for (auto& t : removed) t->setAudioCDTrackListener(nullptr);
  if (removed.empty()) return removed;
  // A selection at or behind the first removed track goes to the one before it: with index 3
  // removed, 5 becomes 2. Compared as unsigned, a negative index counts as behind and is reset
  // too.
  if (uint64_t(currentCDTrackIndex_) >= uint64_t(first)) setCurrentCDTrackIndex(first > 0 ? first - 1 : 0, broadcast);
  if (broadcast) broadcastMessageToReceivers(kXAudioCDLayoutRemoveCDTrackMarkers);
  return removed;
}

namespace {
constexpr const char kEmptyTrackTable[] = "Sorry, the CD-Track table is empty";
constexpr const char kEasyModeRemoval[] = "Sorry, CDTracks cannot be removed or added manually on EasyMode.";
constexpr const char kFirstTrackRemoval[] = "Sorry, the first CDTrack cannot be removed manually";
constexpr const char kFirstTrackRemovalExplanation[] = "Remove the first AudioCDRegion, instead.";
}  // namespace

void XAudioCDLayout::removeCDTrack(int64_t i) {
  if (!useCDTracks_) return;
  const int64_t n = numOfCDTracks();
  if (i < 0 || i >= n) {
    if (n == 0) showAlert(kEmptyTrackTable, 0, nullptr);
    return;
  }
  if (editMode_ == 0) {
    showAlert(kEasyModeRemoval, kXAudioCDLayoutErrLoct, "Step first to Advanced Mode.", nullptr);
    return;
  }
  if (i == 0) {
    showAlert(kFirstTrackRemoval, kXAudioCDLayoutErrLoct, kFirstTrackRemovalExplanation, nullptr);
    return;
  }
  // The index is checked above and once more in doRemoveCDTrack, since the list may have changed
  // by the time the user confirms.
  showAlert("Do you really wish to remove the selected CDTrack?", 0, "", &gRemoveTrackQuestionSuppressed, "Remove",
            "Cancel", [this, i](const CfRef&) { doRemoveCDTrack(i); }, {});
}

void XAudioCDLayout::removeAllCDTracks() {
  if (!useCDTracks_) return;
  const int64_t n = numOfCDTracks();
  if (n == 0) {
    showAlert(kEmptyTrackTable, 0, nullptr);
    return;
  }
  if (editMode_ == 0) {
    showAlert(kEasyModeRemoval, kXAudioCDLayoutErrLoct, "First go to Advanced Mode.", nullptr);
    return;
  }
  if (n == 1) {
    showAlert(kFirstTrackRemoval, kXAudioCDLayoutErrLoct, kFirstTrackRemovalExplanation, nullptr);
    return;
  }
  showAlert("Do you really wish to remove all CDTracks?", 0, "", &gRemoveAllTracksQuestionSuppressed, "Remove",
            "Cancel", [this](const CfRef&) { doRemoveAllCDTracks(); }, {});
}

void XAudioCDLayout::doRemoveCDTrack(int64_t i) {
  if (i <= 0 || i >= numOfCDTracks()) return;
  setupUndo(localizedUndoName("Remove CD-Track"), nullptr);
  Ref<XAudioCDTrack> gone;
  {
    XLockGuard g(*this);
    // Held here so that the track outlives the erase and its listener can be cleared after the
    // lock.
    gone = tracks_[size_t(i)];
    tracks_.erase(tracks_.begin() + i);
  }
  gone->setAudioCDTrackListener(nullptr);
  broadcastMessageToReceivers(kXAudioCDLayoutRemoveCDTrackMarkers);
}

void XAudioCDLayout::doRemoveAllCDTracks() {
  if (numOfCDTracks() < 2) return;
  setupUndo(localizedUndoName("Remove All CD-Tracks"), nullptr);
  std::vector<Ref<XAudioCDTrack>> gone;
  {
    XLockGuard g(*this);
    // The first track stays, so the copy starts at the second and resize keeps one.
    gone.assign(tracks_.begin() + 1, tracks_.end());
    tracks_.resize(1);
  }
  for (auto& t : gone) t->setAudioCDTrackListener(nullptr);
  broadcastMessageToReceivers(kXAudioCDLayoutRemoveCDTrackMarkers);
}

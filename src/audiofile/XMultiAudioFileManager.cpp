/*
 * Presents a list of sections, each a stretch of an audio file, as one continuous timeline. Edits
 * trim, copy and reorder section objects and do not touch samples; afterwards the starts are
 * renumbered end to end and the total length is written into the source file's parameters, where
 * numOfFrames() finds it. Reads walk the list from the section holding the start position, either
 * on the caller's thread or on a queue. The object's lock guards the list and is taken again by
 * methods called under it, so it must be recursive. Queued reads take it too, so the queue must be
 * waited for before locking.
 */
#include "audiofile/XMultiAudioFileManager.h"

#include <algorithm>
#include <functional>
#include <string>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSectionItemWithExtAF.h"
#include "audiofile/XMAFManagerBuffers.h"
#include "audiofile/XTemporaryFileLease.h"
#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kReplaceWith[] = "XMultiAudioFileManager replaceWith";
// prepareUndoState() stores under this key and doUndoState() looks it up, so both must use the
// same one.
constexpr const char kStateKey[] = "XMultiAudioFileManager";
constexpr const char kInvalidData[] = "Invalid Data in [XMultiAudioFileManager doUndoState]";

bool wantsSampleData(const CfDictionary* userData) {
  if (!userData) return false;
  CfObject* o = userData->objectForKey(kUndoMustSaveSampleDataKey);
  // The flag may be a boolean or a number. A number other than 0 means yes; a missing key or
  // another type means no.
  if (auto* b = dynamic_cast<CfBoolean*>(o)) return b->value();
  if (auto* n = dynamic_cast<CfNumber*>(o)) return n->int64Value() != 0;
  return false;
}

Ref<CfURL> urlFromRecord(CfObject* o) {
  // Accepts a URL object or a path string. Anything else gives an empty reference, which
  // doUndoState() turns into a failure.
  if (auto* u = dynamic_cast<CfURL*>(o)) return Ref<CfURL>::retain(u);
  if (auto* s = dynamic_cast<CfString*>(o)) return CfURL::fromFilePath(s->toUTF8());
  return {};
}

// A section's share of a read: up to `toRead` frames from timeline position p
// on, cut to the section starting at `from`; `off` is where in the section.
uint64_t shareOfSection(uint64_t from, uint64_t length, uint64_t p, uint32_t toRead, uint64_t& off) {
  // For a section at 1000 with 500 frames, a read of 1000 frames from 1200 gives offset 200 and
  // 300 frames; a read of 100 gives 100. A position before the section is logged and served from
  // the section's first frame.
  off = 0;
  if (p < from)
    SystemLog("offset ERROR in readInternalItem");
  else
    off = p - from;
  if (off >= length) return 0;
  return off + toRead >= length ? length - off : toRead;
}

// One section's share of a read into the write positions `at`. Answers the
// frames read; a section that fails is only logged.
uint32_t readFromSection(XAudioSectionItem* item, uint64_t from, uint64_t length, uint64_t p, uint32_t toRead,
                         float* const* at, uint32_t numOfChannels, bool accumulate) {
  uint64_t off = 0;
  const uint64_t count = shareOfSection(from, length, p, toRead, off);
  if (count == 0 || numOfChannels == 0) return 0;
  uint32_t got = 0;
  // The cast loses nothing, since the share is at most the 32-bit `toRead`. After an error, the
  // frames the section reports as read still count.
  const OSStatus s = item->readSync(at, numOfChannels, uint32_t(count), off, &got, accumulate);
  if (s != 0) SystemLogf("ERROR %d in readInternalItem", int(s));
  return got;
}

}  // namespace

XMultiAudioFileManager::XMultiAudioFileManager() : readQueue_(std::make_unique<XReadOperationQueue>()) {}

// Delegating creates the read queue first. If no source file comes back, the list stays empty.
XMultiAudioFileManager::XMultiAudioFileManager(const CfURL* url) : XMultiAudioFileManager() {
  // The source's record carries the edited length, so it is a file of its
  // own, never one of the handles the sections share.
  sourceAudioFile_ = XExtAFPhysicalFile::physicalFileByURL(url, 1);
  if (sourceAudioFile_) append(XAudioSectionItem::audioSectionItemWithAudioFile(url));
}

XMultiAudioFileManager::~XMultiAudioFileManager() {
  // Queued reads hold a bare pointer to this object, so they must be over before its members go.
  waitForReading();
  readQueue_.reset();
}

Ref<XAudioFilePrms> XMultiAudioFileManager::audioFilePrms() const {
  // The cast is needed because the getter takes the lock and is not const. The reference it
  // returns keeps the file alive after the lock is released.
  Ref<XExtAFPhysicalFile> f = const_cast<XMultiAudioFileManager*>(this)->sourceAudioFile();
  return f ? f->audioFilePrms() : Ref<XAudioFilePrms>();
}

uint64_t XMultiAudioFileManager::numOfFrames() const {
  Ref<XAudioFilePrms> p = audioFilePrms();
  // Answers the stored total, not a fresh sum, so each change to the sections must be followed by
  // updateLength(). Without a source file the length is 0.
  return p ? p->numOfSampleFrames() : 0;
}

Ref<CfURL> XMultiAudioFileManager::sourceFileURL() const {
  Ref<XExtAFPhysicalFile> f = const_cast<XMultiAudioFileManager*>(this)->sourceAudioFile();
  return f ? f->sourceFileURL() : Ref<CfURL>();
}

uint32_t XMultiAudioFileManager::audioFileType() const {
  Ref<XExtAFPhysicalFile> f = const_cast<XMultiAudioFileManager*>(this)->sourceAudioFile();
  return f ? f->audioFileType() : 707406378u;
}

std::string XMultiAudioFileManager::audioFileFormat() const {
  Ref<XExtAFPhysicalFile> f = const_cast<XMultiAudioFileManager*>(this)->sourceAudioFile();
  return f ? f->audioFileFormat() : std::string("-");
}

Ref<XExtAFPhysicalFile> XMultiAudioFileManager::sourceAudioFile() {
  XLockGuard g(*this);
  return sourceAudioFile_;
}

void XMultiAudioFileManager::setSourceAudioFile(const Ref<XExtAFPhysicalFile>& f) {
  XLockGuard g(*this);
  sourceAudioFile_ = f;
}

std::vector<Ref<XAudioSectionItem>> XMultiAudioFileManager::audioSectionItemsList() {
  XLockGuard g(*this);
  // The list is copied, so the caller can walk it without the lock, but the section objects are
  // shared with the timeline and changing one changes it here.
  return audioSectionItemsList_;
}

size_t XMultiAudioFileManager::numOfAudioSectionItems() {
  XLockGuard g(*this);
  return audioSectionItemsList_.size();
}

Ref<XAudioSectionItem> XMultiAudioFileManager::audioSectionItemAtIndex(uint64_t index) {
  XLockGuard g(*this);
  return index < audioSectionItemsList_.size() ? audioSectionItemsList_[size_t(index)] : Ref<XAudioSectionItem>();
}

Ref<XAudioSectionItem> XMultiAudioFileManager::audioSectionItemAt(uint64_t p, uint64_t* outIndex,
                                                                  uint64_t* outFramesInItem) {
  const uint64_t n = numOfFrames();
  // A position equal to the length passes this test but matches no section. The outputs are then
  // 0, whereas this early return leaves them untouched.
  if (n < p || n == 0) return {};
  if (outIndex) *outIndex = 0;
  if (outFramesInItem) *outFramesInItem = 0;
  XLockGuard g(*this);
  for (size_t i = 0; i < audioSectionItemsList_.size(); ++i) {
    const Ref<XAudioSectionItem>& s = audioSectionItemsList_[i];
    const uint64_t f = s->from(), l = s->length();
    // The end is exclusive, so a boundary belongs to the later section. With sections 0 to 100 and
    // 100 to 150, position 100 gives index 1 and 50 frames left.
    if (f <= p && p < f + l) {
      if (outIndex) *outIndex = i;
      if (outFramesInItem) *outFramesInItem = f + l - p;
      return s;
    }
  }
  return {};
}

Ref<CfArray> XMultiAudioFileManager::audioSectionItemsFrom(uint64_t p, uint32_t n) {
  Ref<CfArray> out = CfArray::make(true);
  XLockGuard g(*this);
  for (const Ref<XAudioSectionItem>& s : audioSectionItemsList_) {
    const uint64_t f = s->from();
    // The upper bound is inclusive: for p = 100 and n = 50, a section starting at 150 is listed,
    // while one ending at 100 is not.
    if (f <= p + n && f + s->length() > p) out->appendObject(s);
  }
  return out;
}

// Walks the list without locking it, so callers hold the lock. With no source file there is
// nowhere to store the sum and it is only returned.
uint64_t XMultiAudioFileManager::updateLength() {
  uint64_t sum = 0;
  for (const Ref<XAudioSectionItem>& s : audioSectionItemsList_) sum += s->length();
  if (Ref<XAudioFilePrms> p = audioFilePrms()) p->setNumOfSampleFrames(sum);
  return sum;
}

OSStatus XMultiAudioFileManager::append(const Ref<XAudioSectionItem>& s) {
  if (!s) return 0;
  XLockGuard g(*this);
  return appendLocked(s);
}

OSStatus XMultiAudioFileManager::appendLocked(const Ref<XAudioSectionItem>& s) {
  // Checked before anything changes, so a section that failed to open leaves both the list and the
  // source file as they were.
  if (const OSStatus open = s->openStatus(); open != 0) return open;
  if (!sourceAudioFile_) {
    // The first section's file becomes the source when there is none, which gives the timeline a
    // record to keep its length in.
    if (Ref<CfURL> u = s->url()) sourceAudioFile_ = XExtAFPhysicalFile::physicalFileByURL(u.get(), 1);
  }
  // Summed from the list because the stored length can be out of date: replaceWith() clears the
  // list and appends while the record still holds the old total.
  uint64_t sum = 0;
  for (const Ref<XAudioSectionItem>& x : audioSectionItemsList_) sum += x->length();
  // This alters the section passed in, and that same object enters the list. insert() and
  // replaceWith() therefore hand over copies.
  if (s->from() != sum) s->setFrom(sum);
  audioSectionItemsList_.push_back(s);
  updateLength();
  return 0;
}

OSStatus XMultiAudioFileManager::cut(uint64_t from, uint64_t to) {
  return replaceWith(from, to, std::vector<Ref<XAudioSectionItem>>());
}

OSStatus XMultiAudioFileManager::insert(uint64_t p, const Ref<XAudioSectionItem>& item) {
  std::vector<Ref<XAudioSectionItem>> items;
  if (item) items.push_back(item);
  return insert(p, items);
}

OSStatus XMultiAudioFileManager::insert(uint64_t p, const std::vector<Ref<XAudioSectionItem>>& items) {
  // Inside the timeline, inserting is replacing the empty range [p, p). At or past the end it
  // appends without a gap: position 500 in a timeline of 300 frames puts the section at 300.
  if (p < numOfFrames()) return replaceWith(p, p, items);
  // Every section is checked before the first is appended, so one already known to be unopened
  // does not leave half the list inserted.
  for (const auto& s : items)
    if (s && s->openStatus() != 0) return s->openStatus();
  XLockGuard g(*this);
  for (const auto& s : items) {
    if (!s) continue;
    if (const OSStatus st = appendLocked(s->copyWithZone()); st != 0) return st;
  }
  return 0;
}

OSStatus XMultiAudioFileManager::replaceWith(uint64_t a, uint64_t b, const Ref<XAudioSectionItem>& item) {
  std::vector<Ref<XAudioSectionItem>> items;
  if (item) items.push_back(item);
  return replaceWith(a, b, items);
}

OSStatus XMultiAudioFileManager::replaceWith(uint64_t a, uint64_t b, const std::vector<Ref<XAudioSectionItem>>& items) {
  const uint64_t n = numOfFrames();
  // An empty range with a == b is allowed, and so is b equal to the length; only reversed or
  // outlying ranges are refused.
  if (a > b || n < a || n < b) {
    ReportError(kReplaceWith, kCXErrParam);
    return kCXErrParam;
  }
  // A section whose source could not be opened would add nothing: fail first.
  for (const auto& s : items) {
    if (s && s->openStatus() != 0) {
      ReportError(kReplaceWith, s->openStatus());
      return s->openStatus();
    }
  }
  XLockGuard g(*this);
  auto& list = audioSectionItemsList_;
  if (a == 0 && b == n) {
    list.clear();
    for (const auto& s : items) {
      if (!s) continue;
      if (const OSStatus st = appendLocked(s->copyWithZone()); st != 0) return st;
    }
    // Needed when no section was added, as appendLocked() has then not run and the stored length
    // would still be the old one.
    updateLength();
    return 0;
  }
  // Past the range check, a >= n means a == n: nothing is replaced and the sections simply go on
  // the end.
  if (list.empty() || a >= n) {
    for (const auto& s : items) {
      if (!s) continue;
      if (const OSStatus st = appendLocked(s->copyWithZone()); st != 0) return st;
    }
    return 0;
  }
  // The sections at both edges are split and everything between them is exchanged. Replacing [300,
  // 600) of a single section of 1000 frames at offset 0 by 50 frames leaves a head of 0 to 300,
  // the new section at 300, and a tail at 350 with offset 600 and length 400, 750 frames in all.
  try {
    uint64_t i1 = 0, i2 = 0;
    Ref<XAudioSectionItem> headSrc = audioSectionItemAt(a, &i1, nullptr);
    ThrowIfNil(headSrc.get());
    ThrowIf(headSrc->from() > a, kCXErrAsrt);
    // A copy is trimmed, so the section still in the list stays whole if a later check throws.
    // When `a` is the start of a section, the head has length 0 and is dropped below.
    Ref<XAudioSectionItem> head = headSrc->copyWithZone();
    head->setLength(a - head->from());

    uint64_t inserted = 0;
    for (const auto& s : items)
      if (s) inserted += s->length();

    Ref<XAudioSectionItem> tail;
    if (b >= n) {
      // A range reaching the end leaves no tail, so the last section goes with the rest.
      i2 = list.size() - 1;
    } else {
      // This may be the same section the head came from, which is why head and tail are separate
      // copies. When `b` is a boundary, it is the section starting there, and its copy keeps its
      // full length.
      Ref<XAudioSectionItem> tailSrc = audioSectionItemAt(b, &i2, nullptr);
      ThrowIfNil(tailSrc.get());
      ThrowIf(tailSrc->from() > b, kCXErrAsrt);
      tail = tailSrc->copyWithZone();
      // All three values are read before any is set, because the new offset and length are both
      // worked out from the old start.
      const uint64_t f = tail->from(), l = tail->length(), o = tail->offset();
      tail->setOffset(o + (b - f));
      tail->setLength(f + l - b);
      tail->setFrom(a + inserted);
    }

    // Both edge sections are removed too, their remains being put back as head and tail. The
    // explicit checks stand before this line, so when one throws the list is still whole.
    list.erase(list.begin() + ptrdiff_t(i1), list.begin() + ptrdiff_t(i2) + 1);
    size_t at = size_t(i1);
    uint64_t e = 0;
    auto put = [&](const Ref<XAudioSectionItem>& s) {
      // Each piece goes in behind the previous one, and `e` follows its end so that the later
      // sections can be moved up to it.
      list.insert(list.begin() + ptrdiff_t(at++), s);
      e = s->from() + s->length();
    };
    if (head->length() != 0) put(head);
    uint64_t pos = a;
    for (const auto& s : items) {
      if (!s || s->length() == 0) continue;
      Ref<XAudioSectionItem> c = s->copyWithZone();
      c->setFrom(pos);
      pos += c->length();
      put(c);
    }
    if (tail && tail->length() != 0) put(tail);
    // With no piece put in, `e` was not set, so it becomes the end of the section before the gap,
    // or 0 at the start of the list.
    if (at == size_t(i1)) e = i1 == 0 ? 0 : list[i1 - 1]->from() + list[i1 - 1]->length();
    // Sections behind the edit keep their content and only move. In the example above, one that
    // stood at 1000 would move to 750.
    for (size_t i = at; i < list.size(); ++i) {
      list[i]->setFrom(e);
      e += list[i]->length();
    }
    updateLength();
    return 0;
  } catch (const CXException& ex) {
    ReportError(kReplaceWith, ex.GetCode());
    updateLength();
    return ex.GetCode();
  }
}

OSStatus XMultiAudioFileManager::revert() {
  // Queued reads take the lock to find their sections: wait before taking it.
  waitForReading();
  XLockGuard g(*this);
  audioSectionItemsList_.clear();
  // This status stands when there is no source file to go back to; the timeline is then left
  // empty.
  OSStatus st = kCXErrIErr;
  if (Ref<CfURL> u = sourceAudioFile_ ? sourceAudioFile_->sourceFileURL() : Ref<CfURL>()) {
    appendLocked(XAudioSectionItem::audioSectionItemWithAudioFile(u.get()));
    st = 0;
  }
  updateLength();
  return st;
}

// Answers the list's size when no section ends after p. With ends at 100, 250 and 400, position
// 100 gives index 1, as the end must lie beyond p. It updates lastSection_, so the caller must
// hold the lock.
size_t XMultiAudioFileManager::firstSectionEndingAfter(uint64_t p) const {
  const auto& list = audioSectionItemsList_;
  auto endsAfter = [p](const XAudioSectionItem* s) { return s->from() + s->length() > p; };
  // Sequential reads mostly start in the section where the last one ended.
  const size_t h = lastSection_;
  // The remembered index is only a hint, as edits do not reset it. It counts only if it is in the
  // list, ends after p, and the section before it does not.
  if (h < list.size() && endsAfter(list[h].get()) && (h == 0 || !endsAfter(list[h - 1].get()))) return h;
  // Sections stand in timeline order and end to end, so their ends grow.
  const auto it = std::partition_point(list.begin(), list.end(),
                                       [&](const Ref<XAudioSectionItem>& s) { return !endsAfter(s.get()); });
  return lastSection_ = size_t(it - list.begin());
}

void XMultiAudioFileManager::collectLocked(XMAFManagerBuffers* st, uint64_t p, uint64_t n) const {
  const auto& list = audioSectionItemsList_;
  for (size_t i = firstSectionEndingAfter(p); i < list.size(); ++i) {
    const Ref<XAudioSectionItem>& s = list[i];
    const uint64_t f = s->from();
    if (f > p + n) break;
    // Start and length are stored beside the section because an edit may move the section once the
    // lock is released, while the queued read must go on with the layout it found.
    st->sectArray.push_back({s, f, s->length()});
  }
}

namespace {

// Sections cut from one file with at most this many frames between them are
// fetched from the file together: a short stretch read in vain costs less
// than another call into the kernel.
constexpr uint64_t kReadAheadGap = 256;

// A run of sections over one file, read ahead as one range of that file; the
// file stays locked for the run, so no other reader moves it in between.
class ReadAheadRun {
public:
  ReadAheadRun() = default;
  ReadAheadRun(const ReadAheadRun&) = delete;
  ReadAheadRun& operator=(const ReadAheadRun&) = delete;
  ~ReadAheadRun() { end(); }

  void begin(XExtAFPhysicalFile* file, uint64_t from, uint64_t to) {
    // A file still held from an earlier run would lose its only pointer here and stay locked.
    end();
    file_ = file;
    file_->lock();
    // Asked once, under the lock, so read() can cut each share to the file without asking again.
    frames_ = file_->numOfFrames();
    file_->readAhead(from, to);
  }
  void end() {
    if (!file_) return;
    // Reading ahead ends while the file is still locked, before another reader can get hold of it.
    // Clearing file_ afterwards makes a second call, such as the destructor's, do nothing.
    file_->endReadAhead();
    file_->unlock();
    file_ = nullptr;
  }

  // A section's share of the read as readFromSection gives it, its frames
  // taken straight from the run's file, which the run holds locked: no lock
  // and no length query per section.
  uint32_t read(XAudioSectionItem* item, uint64_t from, uint64_t length, uint64_t p, uint32_t toRead, float* const* at,
                uint32_t numOfChannels, bool accumulate) const {
    uint64_t off = 0;
    uint64_t count = shareOfSection(from, length, p, toRead, off);
    if (count == 0 || numOfChannels == 0) return 0;
    // As the section's own read: cut to the file, and nothing at or past its end.
    const uint64_t pos = off + item->offset();
    if (pos >= frames_) {
      SystemLogf("ERROR %d in readInternalItem", int(kCXErrIErr));
      return 0;
    }
    // A section at offset 5000 read from its frame 200 starts at file frame 5200. If the file has
    // 5300 frames, a share of 500 is cut to 100.
    if (pos + count >= frames_) count = frames_ - pos;
    uint32_t got = 0;
    const OSStatus s = file_->readSync(at, numOfChannels, uint32_t(count), pos, &got, accumulate);
    if (s != 0) SystemLogf("ERROR %d in readInternalItem", int(s));
    return got;
  }
  bool holds(const XAudioSectionItem* item) const { return file_ && item->platformFile() == file_; }

private:
  XExtAFPhysicalFile* file_ = nullptr;
  uint64_t frames_ = 0;
};

// Starts the run of sections from `first` on that lie close together in one
// file, for the timeline frames [p, end); answers the first section after it.
size_t planRun(const std::vector<Ref<XAudioSectionItem>>& list, size_t first, uint64_t p, uint64_t end,
               ReadAheadRun& run) {
  XExtAFPhysicalFile* file = list[first]->platformFile();
  // A section without a platform file cannot join a run and is read on its own.
  if (!file) return first + 1;
  uint64_t runFrom = 0, runTo = 0;
  size_t i = first;
  for (; i < list.size(); ++i) {
    XAudioSectionItem* s = list[i].get();
    const uint64_t f = s->from(), len = s->length();
    // Only the part of the section inside the requested frames counts, so nothing is fetched ahead
    // beyond what this read will use.
    const uint64_t t0 = std::max(p, f), t1 = std::min(end, f + len);
    if (t1 <= t0 || (i > first && s->platformFile() != file)) break;
    // Turns timeline frames into file frames. A section at 1000 with offset 5000, wanted from 1200
    // to 1500, covers file frames 5200 to 5500.
    const uint64_t from = s->offset() + (t0 - f), to = from + (t1 - t0);
    // A step backwards in the file ends the run, as does a wide gap. After a part ending at 1000,
    // one starting at 1200 joins, and one starting at 1300 does not.
    if (i > first && (from < runTo || from - runTo > kReadAheadGap)) break;
    if (i == first) runFrom = from;
    runTo = to;
  }
  // A lone section gains nothing from a run and goes through readFromSection().
  if (i > first + 1) run.begin(file, runFrom, runTo);
  // At least one section is passed over, so the caller moves on even when the first has no frames
  // in the range.
  return std::max(i, first + 1);
}

}  // namespace

uint32_t XMultiAudioFileManager::readLocked(float* const* B, uint32_t C, uint32_t n, uint64_t p, bool accumulate) {
  // These write positions are kept between reads to spare an allocation. They are shared by all
  // reads that come through here, which is one more reason to hold the lock.
  if (readAt_.size() < C) readAt_.resize(C);
  const auto& list = audioSectionItemsList_;
  uint32_t act = 0;
  ReadAheadRun run;
  size_t runEnd = 0;  // the first section after the current run
  for (size_t i = firstSectionEndingAfter(p); i < list.size() && act < n; ++i) {
    XAudioSectionItem* s = list[i].get();
    const uint64_t f = s->from();
    if (f > p + n) break;
    if (i >= runEnd) {
      // Ended before planning, because planRun() may start no run, and the old file would then
      // stay locked while other files are read.
      run.end();
      runEnd = planRun(list, i, p + act, p + n, run);
    }
    // Each channel moves on by the frames already read. A missing buffer stays null instead of
    // becoming a small invalid address.
    for (uint32_t c = 0; c < C; ++c) readAt_[c] = B && B[c] ? B[c] + act : nullptr;
    if (run.holds(s))
      act += run.read(s, f, s->length(), p + act, n - act, readAt_.data(), C, accumulate);
    else
      act += readFromSection(s, f, s->length(), p + act, n - act, readAt_.data(), C, accumulate);
    // The next read probably continues here, so firstSectionEndingAfter() tries this section
    // first.
    lastSection_ = i;
  }
  return act;
}

OSStatus XMultiAudioFileManager::read(XAudioFileBuffers* r, bool sync) {
  if (!r) return 0;
  r->setIoActCount(0);
  if (sync) {
    // Earlier queued reads come first; this one then runs here, with no
    // hand-over to the queue.
    waitForReading();
    XLockGuard g(*this);
    const uint64_t p = r->ioMarker();
    const size_t first = firstSectionEndingAfter(p);
    // Either no section ends after the start, or the first that does begins beyond the request.
    if (first == audioSectionItemsList_.size() || audioSectionItemsList_[first]->from() > p + r->ioReqCount())
      return 0;  // nothing to read: the request is left as the caller set it
    r->setIoActCount(readLocked(r->bufferArray(), r->numOfChannels(), r->ioReqCount(), p, r->accumulate()));
    r->setIoBusy(false);
    return 0;
  }
  // Queued as it stands: the sections are collected when the read runs, on
  // the queue's thread, so the caller never waits for the lock or for
  // earlier reads. The serial queue keeps the reads in order.
  r->setIoBusy(true);
  std::vector<std::function<void()>> ops;
  // The request is held weakly, so one dropped before its turn is skipped. The bare `this` is
  // valid because the destructor waits for the queue.
  ops.emplace_back([this, w = WeakRef<XAudioFileBuffers>(r)] {
    Ref<XMAFManagerBuffers> st;
    {
      // The strong reference and the lock last only for this block. The sections are then read
      // without the lock, so edits need not wait for the file access.
      Ref<XAudioFileBuffers> req = w.lock();
      if (!req) return;
      st = makeRef<XMAFManagerBuffers>(req.get());
      XLockGuard g(*this);
      collectLocked(st.get(), req->ioMarker(), req->ioReqCount());
    }
    while (st->currentSectIndex < st->sectArray.size()) readInternalItem(st.get());
    // Over, whether or not a section was found: a request left busy would
    // never be loaded again.
    if (Ref<XAudioFileBuffers> req = w.lock()) req->setIoBusy(false);
  });
  readQueue_->addOperations(std::move(ops), false);
  return 0;
}

OSStatus XMultiAudioFileManager::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t p, uint32_t* out,
                                          bool accumulate) {
  if (out) *out = 0;
  if (!B) return kCXErrParam;
  waitForReading();
  XLockGuard g(*this);
  const uint32_t got = readLocked(B, C, n, p, accumulate);
  // A read running past the end of the timeline is no error here: the status is 0 and only this
  // count shows that fewer frames came.
  if (out) *out = got;
  return 0;
}

void XMultiAudioFileManager::readInternalItem(XMAFManagerBuffers* st) {
  // Taken anew for each section, because the caller may drop the request between two of them.
  Ref<XAudioFileBuffers> r = st->audioFileBuffers.lock();
  if (r && st->currentSectIndex < st->sectArray.size()) {
    const XMAFManagerBuffers::Section& sec = st->sectArray[st->currentSectIndex];
    // The count of frames read so far also serves as the cursor: the next timeline position is the
    // marker plus this count.
    const uint32_t act = r->ioActCount();
    const uint32_t got =
        readFromSection(sec.item.get(), sec.from, sec.length, r->ioMarker() + act, st->currentNumOfFramesToRead,
                        st->currentBufferArray.data(), uint32_t(st->currentBufferArray.size()), r->accumulate());
    // Count, buffers and remaining frames all move by the same `got`, so the next section
    // continues exactly where this one stopped.
    for (float*& b : st->currentBufferArray)
      if (b) b += got;
    r->setIoActCount(act + got);
    st->currentNumOfFramesToRead -= got;
  }
  // Advances even when the request is gone or nothing was read; the loop in read() relies on this
  // to end.
  ++st->currentSectIndex;
}

void XMultiAudioFileManager::waitForReading() {
  if (readQueue_) readQueue_->waitUntilAllOperationsAreFinished();
}

bool XMultiAudioFileManager::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    Ref<CfDictionary> d = CfDictionary::make(true);
    // Without the wish for sample data an empty dictionary is still stored, so that doUndoState()
    // finds its key and succeeds without changing the timeline.
    if (wantsSampleData(userData)) {
      // A copy of the list, so the records are built without holding the lock.
      std::vector<Ref<XAudioSectionItem>> list = audioSectionItemsList();
      d->setObject("numOfAudioSectionItems", CfNumber::fromInt64(int64_t(list.size())));
      if (!list.empty()) {
        Ref<CfArray> records = CfArray::make(true);
        for (const Ref<XAudioSectionItem>& s : list) {
          Ref<CfDictionary> rec = CfDictionary::make(true);
          if (s->audioSectionPhysicalAudioFile()) {
            rec->setObject("itIsBinaryFile", CfBoolean::from(false));
            if (Ref<CfURL> u = s->url()) {
              rec->setObject("url", u);
              // The step keeps a scratch file it names on disk until it goes.
              if (Ref<XTemporaryFileLease> lease = XTemporaryFileLease::of(u.get()))
                rec->setObject("temporaryFileLease", lease);
            }
            // These three numbers and the URL are what doUndoState() needs to build the section
            // again; the samples themselves are not copied.
            rec->setObject("offset", CfNumber::fromInt64(int64_t(s->offset())));
            rec->setObject("length", CfNumber::fromInt64(int64_t(s->length())));
            rec->setObject("from", CfNumber::fromInt64(int64_t(s->from())));
          }
          records->appendObject(rec);
        }
        d->setObject("audioSectionItemsData", records);
      }
    }
    // Stored last, so an exception while the records are built leaves `state` unchanged.
    state.setObject(kStateKey, d);
    return true;
  } catch (const CXException& e) {
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XMultiAudioFileManager::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  auto* d = dynamic_cast<CfDictionary*>(state.objectForKey(kStateKey));
  if (!d) {
    if (error) *error = XError::make(0, kInvalidData);
    return false;
  }
  // The key was found but the timeline is not to be restored, which counts as success.
  if (!wantsSampleData(userData)) return true;
  try {
    XLockGuard g(*this);
    // Built apart from the current list, so a bad record halfway through leaves the timeline as it
    // was.
    std::vector<Ref<XAudioSectionItem>> rebuilt;
    // An empty timeline is saved without this array, so its absence restores an empty list and is
    // not an error.
    if (auto* records = dynamic_cast<CfArray*>(d->objectForKey("audioSectionItemsData"))) {
      for (size_t i = 0; i < records->count(); ++i) {
        auto* rec = dynamic_cast<CfDictionary*>(records->objectAt(i));
        ThrowIfNil(rec);
        Ref<CfURL> u = urlFromRecord(rec->objectForKey("url"));
        ThrowIfNil(u.get());
        Ref<XAudioSectionItem> s = XAudioSectionItem::audioSectionItemWithAudioFile(
            u.get(), xundostate::uinteger64(*rec, "offset"), xundostate::uinteger64(*rec, "length"),
            xundostate::uinteger64(*rec, "from"));
        // Opening can fail when a file has gone since the state was saved. The whole restore then
        // fails, so no timeline with a hole is made.
        ThrowIf(!s || s->openStatus() != 0, kCXErrNilP);
        rebuilt.push_back(s);
      }
    }
    // The recorded starts are used as they are, without renumbering. Queued reads that have
    // already collected their sections go on with the old objects, which they hold themselves.
    audioSectionItemsList_ = std::move(rebuilt);
    updateLength();
    return true;
  } catch (const CXException& e) {
    if (error) *error = XError::make(e.GetCode(), kInvalidData);
    return false;
  }
}

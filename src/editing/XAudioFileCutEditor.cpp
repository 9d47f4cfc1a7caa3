/*
 * Builds the result of a cut, insert or replace as a sequence of regions in a private layout,
 * which renderTo later writes out in one go. The constructor runs setupAudioCDLayout, which clamps
 * the range, appends the source pieces and the clipboard in their new order, then carries markers
 * and regions over with positions shifted to match. Those steps share four numbers: range start s,
 * range end e, its length, and the clipboard length clip. A piece that cannot be appended is
 * counted without stopping the build, so failedAppends needs a look before rendering.
 */
#include "editing/XAudioFileCutEditor.h"

#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

XAudioFileCutEditor::XAudioFileCutEditor(int32_t funcID, const Ref<XAudioFilePlayer>& source,
                                         const XAudioSelection* selection)
    : funcID_(funcID), sourceAudioFile_(source) {
  // Runs after funcID_ and sourceAudioFile_ are initialised, because the build reads both.
  setupAudioCDLayout(selection);
}

XAudioFileCutEditor::~XAudioFileCutEditor() { dispose(); }

Ref<XError> XAudioFileCutEditor::appendError() const { return appendError_; }
Ref<XAudioCDLayout> XAudioFileCutEditor::audioCDLayout() const { return audioCDLayout_; }
void XAudioFileCutEditor::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) { audioCDLayout_ = layout; }
Ref<XAudioFilePlayer> XAudioFileCutEditor::sourceAudioFile() const { return sourceAudioFile_; }
void XAudioFileCutEditor::setSourceAudioFile(const Ref<XAudioFilePlayer>& player) { sourceAudioFile_ = player; }

Ref<XAudioDocsListController> XAudioFileCutEditor::docsListController() const {
  return sourceAudioFile_ ? sourceAudioFile_->docsListController() : Ref<XAudioDocsListController>();
}

void XAudioFileCutEditor::setupAudioCDLayout(const XAudioSelection* selection) {
  ThrowIf(!sourceAudioFile_, kCXErrNilP);
  XAudioFilePlayer& source = *sourceAudioFile_;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(source.audioFileNumOfChannels(), 1);
  layout->setCheckOfCDTrackWarnings(false);
  layout->setCheckOfAudioCDRegionsWarnings(false);
  layout->setUseCDTracks(false);
  layout->setDocsListController(docsListController());
  // The project's factory lets the layout share the files the editor has open.
  layout->setAudioProject(source.audioProject());
  layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  audioCDLayout_ = layout;

  const uint64_t n = source.numOfFrames();
  // Both ends are clamped to the file: with 1000 frames, a selection of 900 to 1200 gives s = 900,
  // e = 1000 and length 100. Without a selection s and e are both 0, so an insert goes to the very
  // start.
  const uint64_t s = selection ? std::min(selection->start(), n) : 0;
  const uint64_t e = selection ? std::min(selection->end(), n) : s;
  const uint64_t length = e - s;
  Ref<XAudioFileClipboard> clipboard = XAudioFileClipboard::commonAudioFileClipboard();
  const uint64_t clip = funcID_ == kXAudioFileCutEditorCut ? 0 : clipboard->clipboardLength();
  Ref<CfURL> clipURL;
  if (funcID_ != kXAudioFileCutEditorCut)
    if (Ref<XPhysicalAudioFile> f = clipboard->physicalAudioFile()) clipURL = f->sourceFileURL();

  failedAppends_ = 0;
  appendError_ = {};
  auto failed = [&](const Ref<XError>& error) {
    ++failedAppends_;
    // Just the first error object is kept. A failure may come without one, as when the clipboard
    // has no URL, so the count and not appendError_ tells whether something failed.
    if (!appendError_) appendError_ = error;
  };
  auto appendClip = [&](uint64_t from, uint64_t to) {
    // Empty pieces are skipped and do not count as failures; a cut that starts at frame 0 appends
    // the tail alone.
    if (to <= from) return;
    Ref<XAudioSelection> piece = makeRef<XAudioSelection>(-1, from, to - from);
    Ref<XError> error;
    if (!clipURL || !layout->appendAudioCDRegionByURL(clipURL.get(), 0, piece.get(), {}, false, nullptr, &error))
      failed(error);
  };
  // The source's pieces read the player's own physical file: the file on
  // disk lacks the edits not saved yet, which the rendering would drop.
  Ref<XPhysicalAudioFile> sourceFile = source.audioFile() ? source.audioFile()->physicalFile() : nullptr;
  auto appendSource = [&](uint64_t from, uint64_t to) {
    if (to <= from) return;
    Ref<XAudioSelection> piece = makeRef<XAudioSelection>(-1, from, to - from);
    Ref<XError> error;
    // Each piece gets its own editable file object over the one shared physical file, preloaded
    // from the frame where that piece begins.
    Ref<XAudioFile> file = sourceFile ? Ref<XAudioFile>(makeRef<XEditableAudioFile>(sourceFile)) : Ref<XAudioFile>();
    if (file) file->preLoadSync(from);
    if (!file || !layout->appendAudioCDRegionByAudioFile(file, 0, piece.get(), {}, false, nullptr, &error))
      failed(error);
  };
  // With n = 1000, s = 200, e = 300 and clip = 50, a cut gives 200 + 700 = 900 frames and a
  // replace 200 + 50 + 700 = 950. An insert resumes the source at s and ignores e, giving 1050.
  switch (funcID_) {
    case kXAudioFileCutEditorCut:
      appendSource(0, s);
      appendSource(e, n);
      break;
    case kXAudioFileCutEditorInsert:
      appendSource(0, s);
      appendClip(0, clip);
      appendSource(s, n);
      break;
    case kXAudioFileCutEditorReplace:
      appendSource(0, s);
      appendClip(0, clip);
      appendSource(e, n);
      break;
    default: break;
  }
  if (failedAppends_ != 0)
    ReportError("XAudioFileCutEditor setupAudioCDLayout", appendError_ ? appendError_->code() : kCXErrIErr);

  // Carried after the pieces are in place, because the region copies are limited by the layout's
  // length.
  carryGenericMarkers(s, e, length, clip);
  carryRegions(s, e, length, clip);

  layout->connectToAllOutputManagers();
  layout->setPreRollON(true);
  layout->doGoTo(s);
  layout->setIsON(true);
  // Comes last, so the steps of the build do not remain in the layout's undo history.
  layout->cleanUndoRedoHistory();
}

void XAudioFileCutEditor::carryGenericMarkers(uint64_t s, uint64_t e, uint64_t length, uint64_t clip) {
  Ref<CfArray> markers = sourceAudioFile_->genericMarkersList();
  if (!markers) return;
  for (size_t i = 0; i < markers->count(); ++i) {
    auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i));
    if (!m) continue;
    const uint64_t p = m->position();
    // Shifting a copy leaves the player's own marker where it was, since the edit may still be
    // given up.
    Ref<XAudioMarker> copy = m->copy();
    // For a cut of 200 to 300, markers at 200 and below stay, 201 to 300 go, and 301 moves to 201.
    // Replacing the same range by 50 frames moves 301 to 251. In the last two shifts p is greater
    // than e, hence than length, so the unsigned result cannot fall below zero.
    if (p <= s) {
      // unchanged
    } else if (funcID_ != kXAudioFileCutEditorInsert && p <= e) {
      continue;  // inside the range that goes away
    } else if (funcID_ == kXAudioFileCutEditorCut) {
      copy->setPosition(p - length);
    } else if (funcID_ == kXAudioFileCutEditorInsert) {
      copy->setPosition(p + clip);
    } else {
      copy->setPosition(p + clip - length);
    }
    audioCDLayout_->addGenericMarker(copy, false);
  }
}

void XAudioFileCutEditor::carryRegions(uint64_t s, uint64_t e, uint64_t length, uint64_t clip) {
  Ref<CfArray> regions = sourceAudioFile_->audioFileRegionsList();
  if (!regions) return;
  // Signed, because a replacement shorter than the range pulls things back: 50 frames in place of
  // 100 give -50, and a region starting at 300 moves to 250. Insert does not use it.
  const int64_t delta = funcID_ == kXAudioFileCutEditorReplace ? int64_t(clip) - int64_t(length) : -int64_t(length);
  for (size_t i = 0; i < regions->count(); ++i) {
    auto* g = dynamic_cast<XAudioRegion*>(regions->objectAt(i));
    if (!g) continue;
    const uint64_t r = g->start();
    const uint64_t q = g->end();
    Ref<XAudioRegion> copy = g->copy();
    // Limited by the layout's length from here on, not the source's.
    copy->setAudioSelectionDelegate(CfRef::retain(audioCDLayout_.get()));
    if (funcID_ == kXAudioFileCutEditorInsert) {
      // A region that starts at or before the insertion point keeps its start and its length, even
      // when the point lies inside it.
      if (r > s) copy->setStart(r + clip);
    } else if (s < r && r < e) {
      continue;
    } else if (r <= s && s < q && q < e) {
      continue;
    } else if (q <= s) {
      // wholly before the range
    } else if (r >= e) {
      copy->setStart(uint64_t(int64_t(r) + delta));
    } else {
      // r <= s and q >= e: it covers the range
      copy->setLength(uint64_t(int64_t(q - r) + delta));
    }
    audioCDLayout_->addAudioFileRegion(copy, false);
  }
}

bool XAudioFileCutEditor::renderTo(XPhysicalAudioFile* destination, Ref<XError>* error) {
  if (!audioCDLayout_) return false;
  return audioCDLayout_->exportAsAudioFile(destination, nullptr, nullptr, 0, false, error);
}

void XAudioFileCutEditor::dispose() {
  // Makes a second call harmless, which is needed because the destructor calls this again after an
  // explicit dispose.
  if (!audioCDLayout_) return;
  audioCDLayout_->doStop(false);
  audioCDLayout_->dispose();
  audioCDLayout_ = {};
}

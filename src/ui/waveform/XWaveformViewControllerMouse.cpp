// The waveform controller's mouse selection: presses, the 3-pixel drag
// threshold, Shift, and the click series whose double and triple clicks act
// 0.4 s after the first press.
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "platform/foundation/SystemLog.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {
bool shift(uint64_t mods) { return (mods & XKeyboardUtilities::kShiftKeyFlag) != 0; }
}  // namespace

// Compares in pixels, so the threshold feels the same at every zoom. At 100 frames per pixel and a
// press at frame 5000 (pixel 50), frame 5300 counts as a drag and 5299 does not; to the left, 4700
// does. A scale of 0 would divide by zero and counts as no drag.
bool XWaveformViewController::checkDragSensitivity(float x) const {
  const float f = numOfFramesPerPixel();
  if (f == 0) return false;
  const float px = x / f, pressPx = mouseDownFrameCoord_ / f;
  return px >= pressPx + 3 || px <= pressPx - 3;
}

void XWaveformViewController::waveformViewMouseDown(XWaveformView* view, double where, int32_t ch, int32_t area,
                                                    uint64_t mods, int64_t clicks) {
  handleMouseDown(view, where, ch, area, mods, clicks);
}

// Records the press and, on the first click of a series, starts the timer. Later presses only
// update clickInfo_ and the count, which the callback reads when it fires: presses at 0, 150 and
// 300 ms give one callback that sees 3, not a double click followed by a triple.
void XWaveformViewController::handleMouseDown(XWaveformView* view, double where, int32_t ch, int32_t area,
                                              uint64_t mods, int64_t clicks) {
  try {
    // Negative positions are clamped first, because this value is later converted to an unsigned
    // frame number.
    mouseDownFrameCoord_ = std::trunc(float(std::max(0.0, where)));
    if (view != container_) return;
    clickInfo_ = {float(std::max(0.0, where)), ch, area, mods};
    mouseClickCount_ = clicks;
    if (clicks != 1) return;
    waveformViewMouseStartedDrag_ = false;
    // A new series may begin while the old timer is pending; deleting that timer also drops its
    // connection, so the old callback cannot fire.
    delete mouseClickTimer_;
    mouseClickTimer_ = new QTimer;
    mouseClickTimer_->setSingleShot(true);
    QObject::connect(mouseClickTimer_, &QTimer::timeout, [this] { mouseClickTimerCallbak(); });
    mouseClickTimer_->start(kMouseClickIntervalMs);
  } catch (const CXException& e) {
    ReportError("XWaveformViewController waveformViewMouseDown", e.GetCode());
  }
}

// Acts on a count of 2 or 3 only. The cleanup stands after the try block, so it also runs when a
// CXException was reported.
void XWaveformViewController::mouseClickTimerCallbak() {
  try {
    const float x = clickInfo_.framesCoord;
    const int32_t ch = clickInfo_.channelID;
    XAudioTransportUser* t = transportUser();
    if (t && mouseClickCount_ == 2) {
      SystemLog("timer callback - double-click");
      if (t->isThereAudioSelection()) {
        uint64_t s = t->audioSelectionStart(), e = t->audioSelectionEnd();
        // Moves one edge of the existing selection. With 1000 to 5000 selected and a click at
        // 3000, the start moves to the previous marker, say 2000; a click at 6000 moves the end to
        // the next one, say 8000.
        if (double(e) > double(x))
          s = t->prevMarkerPosition(uint64_t(x), true, true);
        else
          e = t->nextMarkerPosition(uint64_t(x), true, true);
        // The positions are unsigned, so an end before the start must give length 0 instead of
        // wrapping to a huge value.
        Ref<XAudioSelection> sel = makeRef<XAudioSelection>(ch, s, e < s ? 0 : e - s);
        t->setAudioSelection(sel.get());
      } else {
        t->setAudioSelectionToRegionBetweenMarkers(uint64_t(x));
      }
    } else if (t && mouseClickCount_ == 3) {
      SystemLog("timer callback - triple-click");
      t->setAudioSelectionToAll();
    }
  } catch (const CXException& e) {
    ReportError("XWaveformViewController mouseClickTimerCallbak", e.GetCode());
  }
  // This runs inside the timer's own timeout signal, so the timer must outlive the call. The
  // pointer is cleared at once, or a later press would delete a timer already gone.
  if (mouseClickTimer_) mouseClickTimer_->deleteLater();
  mouseClickTimer_ = nullptr;
  mouseClickCount_ = 0;
}

// The first dragged call takes this flag down again. If it is still up at mouse-up, no drag came
// in between and the release is handled as a click.
void XWaveformViewController::waveformViewMouseStartDrag(XWaveformView* view, double, int32_t, int32_t, uint64_t) {
  if (view == container_) waveformViewMouseStartedDrag_ = true;
}

void XWaveformViewController::waveformViewMouseDragged(XWaveformView* view, double where, int32_t ch, int32_t,
                                                       uint64_t mods) {
  try {
    if (view != container_) return;
    XAudioTransportUser* t = transportUser();
    const uint64_t press = uint64_t(mouseDownFrameCoord_);
    if (waveformViewMouseStartedDrag_) {
      // A drag is no click.
      delete mouseClickTimer_;
      mouseClickTimer_ = nullptr;
      if (t) {
        // The first drag call sets up the selection at the press, before
        // startAudioSelectionChange: Shift extends what is selected, or selects from the playback
        // position; without Shift it begins empty.
        if (shift(mods)) {
          if (t->isThereAudioSelection())
            t->extendAudioSelectionTo(press, ch);
          else
            t->setAudioSelectionFromPlaybackTo(press, ch);
        } else {
          Ref<XAudioSelection> sel = makeRef<XAudioSelection>(ch, press, 0);
          t->setAudioSelection(sel.get());
        }
        t->startAudioSelectionChange(press, ch, mods);
      }
      // This call's own position is not applied; the next dragged call does that.
      waveformViewMouseStartedDrag_ = false;
      return;
    }
    if (!t) return;
    const double x = std::max(0.0, where);
    // Shift skips the threshold. Without it, coming back to within 3 pixels of the press empties
    // the selection again.
    if (shift(mods) || checkDragSensitivity(float(x))) {
      t->applyAudioSelectionChange(uint64_t(x), ch, mods);
    } else {
      Ref<XAudioSelection> sel = makeRef<XAudioSelection>(ch, press, 0);
      t->setAudioSelection(sel.get());
    }
  } catch (const CXException& e) {
    ReportError("XWaveformViewController waveformViewMouseDragged", e.GetCode());
  }
}

void XWaveformViewController::waveformViewMouseUp(XWaveformView* view, double where, int32_t ch, int32_t, uint64_t mods,
                                                  int64_t clicks) {
  try {
    if (view == container_ && clicks == 1) {
      const double x = std::max(0.0, where);
      if (XAudioTransportUser* t = transportUser()) {
        if (waveformViewMouseStartedDrag_) {
          if (shift(mods)) {
            const uint64_t p = t->checkAutoZero(uint64_t(x), ch);
            if (t->isThereAudioSelection())
              t->extendAudioSelectionTo(p, ch);
            else
              t->setAudioSelectionFromPlaybackTo(p, ch);
          } else if (t->isThereAudioSelection()) {
            // A plain click with a selection only clears it and leaves the playback position
            // alone; without one, the click moves playback.
            SystemLog("waveformViewMouseUp - NO shift key pressed - cleaning audio selection");
            Ref<XAudioSelection> sel = makeRef<XAudioSelection>(ch, uint64_t(x), 0);
            t->setAudioSelection(sel.get());
          } else {
            t->doGoTo(t->checkAutoZero(uint64_t(x), ch));
            // Read back after doGoTo, so it records where the transport really is and not the
            // clicked x.
            t->setLastStartPlayPosition(t->currentPosition());
          }
        } else {
          // A release within the threshold ends at the press frame, so a tiny movement adds no
          // length.
          const bool past = checkDragSensitivity(float(x));
          t->endAudioSelectionChange(past ? uint64_t(x) : uint64_t(mouseDownFrameCoord_), ch, mods);
        }
      }
    }
  } catch (const CXException& e) {
    ReportError("XWaveformViewController waveformViewMouseUp", e.GetCode());
  }
  // Reset for any view and click count, also after an exception.
  waveformViewMouseStartedDrag_ = false;
}

/*
 * Turns mouse reports on the region views, the background and the time ruler into calls on the CD
 * layout. A press on a region stores its area and region-local frame; the drag and release that
 * follow take their function and distance from these, and the release sets the area back to -1,
 * meaning no press. On the background a click just moves the play position. The ruler has its own
 * press, drag and release path: its selection is shown on the ruler during the drag and reaches
 * the layout on release.
 */
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <cmath>
#include <map>
#include <string>

#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDRegionViewController.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"

namespace {
constexpr uint64_t kShift = XKeyboardUtilities::kShiftKeyFlag;
constexpr uint64_t kOption = XKeyboardUtilities::kOptionKeyFlag;

// The cursor images, drawn here: a hand for shifting, brackets for the
// trims, scissors for cutting and a flag for placing track starts.
QPixmap drawCursorImage(const std::string& name) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::black, 3));
  // Each shape is drawn twice, in black 3 wide and then in white 1 wide on top, so the cursor has
  // an outline and shows on light and dark waveforms alike.
  auto stroke = [&p](auto draw) {
    p.setPen(QPen(Qt::black, 3));
    draw();
    p.setPen(QPen(Qt::white, 1));
    draw();
  };
  if (name == "cursor_trascinatore") {
    stroke([&p] {
      p.drawLine(4, 10, 24, 10);
      p.drawLine(4, 10, 8, 6);
      p.drawLine(4, 10, 8, 14);
      p.drawLine(24, 10, 20, 6);
      p.drawLine(24, 10, 20, 14);
    });
  } else if (name == "cursor_trimDx" || name == "cursor_trimSx") {
    const bool right = name == "cursor_trimDx";
    stroke([&p, right] {
      p.drawLine(14, 2, 14, 18);
      p.drawLine(right ? 14 : 6, 10, right ? 22 : 14, 10);
      p.drawLine(right ? 22 : 6, 10, right ? 18 : 10, 6);
      p.drawLine(right ? 22 : 6, 10, right ? 18 : 10, 14);
    });
  } else if (name == "cursor_forbici") {
    stroke([&p] {
      p.drawEllipse(QPointF(5, 16), 3, 3);
      p.drawEllipse(QPointF(15, 16), 3, 3);
      p.drawLine(7, 14, 16, 2);
      p.drawLine(13, 14, 4, 2);
    });
  } else if (name == "cursor_marker") {
    stroke([&p] {
      p.drawLine(16, 8, 16, 30);
      p.drawRect(16, 2, 9, 6);
    });
  }
  // An unknown name falls through all the branches and gives a fully transparent image.
  return pm;
}

// The hot spot is in pixels of the 32 by 32 image, so it must be changed together with the
// drawing.
struct CursorSpec {
  const char* name;
  int hotX, hotY;
};
}  // namespace

QCursor XAudioCDWaveformViewController::cursorNamed(const char* name) {
  // Kept to the end of the process: pixmaps must not outlive the application.
  static auto& cache = *new std::map<std::string, QCursor>;
  // The hot spots lie on the drawn shapes: 14, 10 is the middle of the double arrow and of the bar
  // of both trims, 10, 10 is where the scissors' blades cross, and 16, 8 is the top of the flag's
  // pole.
  static const CursorSpec specs[] = {{"cursor_trascinatore", 14, 10},
                                     {"cursor_trimDx", 14, 10},
                                     {"cursor_trimSx", 14, 10},
                                     {"cursor_forbici", 10, 10},
                                     {"cursor_marker", 16, 8}};
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  QPoint hot(0, 0);
  for (const CursorSpec& s : specs)
    if (std::string(s.name) == name) hot = QPoint(s.hotX, s.hotY);
  QCursor c(drawCursorImage(name), hot.x(), hot.y());
  cache.emplace(name, c);
  return c;
}

// Area 1 gives function 1, or 3 with Shift; area 2 gives 2, or 4 with Shift; other areas give 0
// whatever the keys. The invert setting swaps the two, so area 1 without Shift then gives 3.
int32_t XAudioCDWaveformViewController::areaIDToAudioCDLayoutDragFuncID(int32_t area, uint64_t mods) const {
  bool shift = (mods & kShift) != 0;
  if (invertTrimAndExtendKeyModifiers_) shift = !shift;
  if (area == 1) return shift ? 3 : 1;
  if (area == 2) return shift ? 4 : 2;
  return 0;
}

// An empty result means that this controller has no cursor to offer. The area matters in mode 0
// alone; modes 1 and 2 show one cursor everywhere.
std::optional<QCursor> XAudioCDWaveformViewController::waveformViewCurrentCursor(XWaveformView*, int32_t area,
                                                                                 uint64_t) {
  XAudioCDLayout* l = audioCDLayout();
  if (!l) return std::nullopt;
  switch (l->cursorMode()) {
    case 0: {
      // While a button is down the pressed area wins over the one under the pointer, so a trim
      // keeps its cursor when the pointer strays from the edge.
      const int32_t a = mouseDownAreaID_ >= 0 ? mouseDownAreaID_ : area;
      if (a == 0) return cursorNamed("cursor_trascinatore");
      if (a == 1) return cursorNamed("cursor_trimDx");
      if (a == 2) return cursorNamed("cursor_trimSx");
      return std::nullopt;
    }
    case 1: return cursorNamed("cursor_forbici");
    case 2: return cursorNamed("cursor_marker");
    default: return std::nullopt;
  }
}

// The regions' cursors depend on the layout's mode, so their cursor rectangles have to be set up
// again when it changes.
void XAudioCDWaveformViewController::cursorModeChanged() {
  for (const auto& c : audioRegionWaveformViewList())
    if (XAudioCDRegionWaveformView* v = c->audioCDRegionWaveformView()) v->resetCursorRects();
}

XAudioCDRegionWaveformView* XAudioCDWaveformViewController::asRegionView(XWaveformView* view) const {
  return dynamic_cast<XAudioCDRegionWaveformView*>(view);
}

// A null view or one without a player gives 0.
uint64_t XAudioCDWaveformViewController::regionIDOf(const XAudioCDRegionWaveformView* v) const {
  XAudioFileRegionWAHDEnvPlayer* p = v ? v->audioCDRegionPlayer() : nullptr;
  return p ? p->uniqueID() : 0;
}

uint64_t XAudioCDWaveformViewController::currentModifiers(XWaveformView* view, uint64_t fallback) const {
  if (auto* r = asRegionView(view)) return r->currentModifiers();
  return fallback;
}

// On the background just the start frame is kept, for the click test on release, and the area
// stays untouched. On a region the area and start frame are stored even without a layout, so the
// cursor and a following drag still know of the press.
void XAudioCDWaveformViewController::waveformViewMouseDown(XWaveformView* view, double where, int32_t, int32_t area,
                                                           uint64_t mods, int64_t) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    XAudioCDRegionWaveformView* r = asRegionView(view);
    if (!r) {
      mouseDownStartCoord_ = float(std::trunc(std::max(0.0, where)));
      return;
    }
    where = std::max(0.0, where);
    mouseDownAreaID_ = area;
    mouseDownStartCoord_ = float(std::trunc(where));
    if (!l) return;
    const uint64_t id = regionIDOf(r);
    const uint64_t frame = l->regionFrameToAudioCDLayoutFrame(id, uint64_t(std::trunc(where)));
    mouseDownCoord_ = double(frame);
    l->clickOnAudioCDRegion(id, frame, mods, areaIDToAudioCDLayoutDragFuncID(area, mods));
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController waveformViewMouseDown", e.GetCode());
  }
}

void XAudioCDWaveformViewController::waveformViewMouseStartDrag(XWaveformView* view, double where, int32_t,
                                                                int32_t area, uint64_t mods) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    XAudioCDRegionWaveformView* r = asRegionView(view);
    if (!r) {
      mouseDownStartCoord_ = float(std::trunc(where));
      return;
    }
    // The drag starts where the press was: the first move's distance is
    // part of the drag, not lost to its start.
    const bool pressed = mouseDownAreaID_ >= 0;
    // The area is stored only after the test above, which relies on -1 to tell that no press came
    // before.
    mouseDownAreaID_ = area;
    if (!pressed) {
      where = std::max(0.0, where);
      mouseDownStartCoord_ = float(std::trunc(where));
    }
    if (!l) return;
    mods = currentModifiers(view, mods);
    const uint64_t id = regionIDOf(r);
    // Uses the stored press and not the current pointer: after a press at 250 and a first report
    // at 257, the drag starts at 250 and its first distance is 7.
    const uint64_t frame = l->regionFrameToAudioCDLayoutFrame(id, uint64_t(mouseDownStartCoord_));
    mouseDownCoord_ = double(frame);
    l->startDragAudioCDRegion(id, frame, mods, areaIDToAudioCDLayoutDragFuncID(area, mods));
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController waveformViewMouseStartDrag", e.GetCode());
  }
}

void XAudioCDWaveformViewController::waveformViewMouseDragged(XWaveformView* view, double where, int32_t, int32_t,
                                                              uint64_t mods) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    XAudioCDRegionWaveformView* r = asRegionView(view);
    if (!r || !l) return;
    // The pointer's place on the layout: the region moves under it.
    Ref<XAudioCDAudioRegion> reg = l->audioCDRegionByID(regionIDOf(r));
    // Compared in layout frames because the region-local frame changes when the region itself
    // moves. With the region at 1000 and a press at 250, a pointer at local 260 is at 1260 and the
    // distance is 10. Once the region has moved to 1010 the same pointer is at local 250, still
    // 1260, and the repeated report is ignored.
    const double pointer = where + double(reg ? reg->offset() : 0);
    if (pointer == mouseDownCoord_) return;
    mods = currentModifiers(view, mods);
    // Worked out anew for each report, so pressing or releasing Shift during a drag switches the
    // function, while the area stays that of the press.
    const int32_t funcID = areaIDToAudioCDLayoutDragFuncID(mouseDownAreaID_, mods);
    // Functions 1 and 3 accept a pointer before the region's start. The others are held at its
    // first frame: with a press at 250, a pointer at -30 gives -250, not -280.
    if (where < 0 && funcID != 1 && funcID != 3) {
      ReportError("framesCoord < 0", 0);
      where = 0;
    }
    const int64_t delta = int64_t(std::trunc(where - double(mouseDownStartCoord_)));
    l->dragAudioCDRegion(regionIDOf(r), delta, mods, funcID);
    mouseDownCoord_ = pointer;
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController waveformViewMouseDragged", e.GetCode());
  }
}

void XAudioCDWaveformViewController::waveformViewMouseUp(XWaveformView* view, double where, int32_t, int32_t,
                                                         uint64_t mods, int64_t) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    XAudioCDRegionWaveformView* r = asRegionView(view);
    if (!l) {
      mouseDownAreaID_ = -1;
      return;
    }
    if (!r) {
      const double p = std::trunc(where);
      // A release on the frame of the press is a click. It keeps a selection that contains the
      // frame and drops one that does not.
      if (float(p) == mouseDownStartCoord_) {
        const uint64_t f = uint64_t(std::max(0.0, p));
        if (!l->isInsideSelection(f)) l->cleanAudioSelection();
        l->doGoTo(f);
        l->setLastStartPlayPosition(l->currentPosition());
      }
      return;
    }
    mods = currentModifiers(view, mods);
    const double p = std::trunc(std::max(0.0, where));
    const uint64_t id = regionIDOf(r);
    // Converted before the drag is ended, because ending it may change the region's place on the
    // layout.
    const uint64_t L = l->regionFrameToAudioCDLayoutFrame(id, uint64_t(p));
    const int32_t area = mouseDownAreaID_;
    l->endDragAudioCDRegion(id, L, mods, areaIDToAudioCDLayoutDragFuncID(area, mods));
    // The start is kept as a float, so this side is rounded the same way. Above 16777216 a float
    // can't hold every whole number: 16777217 would be stored as 16777216 and would not equal the
    // unrounded value.
    if (float(p) == mouseDownStartCoord_) {
      if (!l->isInsideSelection(L)) l->cleanAudioSelection();
      l->doGoTo(L);
      // The position is read back from the layout, so what is stored is where it really went.
      l->setLastStartPlayPosition(l->currentPosition());
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformViewController waveformViewMouseUp", e.GetCode());
  }
  // Outside the try, so it also runs after an error. A leftover area would hold the cursor and
  // make the next drag start from an old press.
  mouseDownAreaID_ = -1;
}

// For a region at x 200 and 512 frames per pixel, a local frame of 1000 becomes 200 * 512 + 1000 =
// 103400. Reports from other views pass unchanged.
std::optional<bool> XAudioCDWaveformViewController::waveformViewScrollWheel(XWaveformView* view, float where,
                                                                            int32_t channelID, int32_t areaID,
                                                                            QInputEvent* event) {
  // A wheel over a region centres on the layout frame under the pointer.
  if (XAudioCDRegionWaveformView* r = asRegionView(view)) where += float(r->regionFrame().x()) * numOfFramesPerPixel();
  return XWaveformViewController::waveformViewScrollWheel(view, where, channelID, areaID, event, false);
}

// ---- Time ruler ----

double XAudioCDWaveformViewController::rulerX(XWaveformHRuler* ruler, QPointF windowPos) const {
  if (!ruler) return windowPos.x();
  return ruler->mapFrom(ruler->window(), windowPos).x() + ruler->originX();
}

void XAudioCDWaveformViewController::waveformHRulerMouseDown(XWaveformHRuler* ruler, QMouseEvent* e) {
  XAudioCDLayout* l = audioCDLayout();
  const uint64_t mods = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  // This matters for a double click with Option, which returns below before the other clearing.
  if (e->type() == QEvent::MouseButtonDblClick && l) l->cleanAudioSelection();
  if (mods & kOption) {
    // The flag is set by the Option key and holds for the whole gesture: drag and release follow
    // it to the base even if the key is let go meanwhile.
    timeRulerMouseDownCmdKeyPressed_ = true;
    XWaveformViewController::waveformHRulerMouseDown(ruler, e);
    return;
  }
  timeRulerMouseDownCmdKeyPressed_ = false;
  // Kept in window coordinates; the drag and release handlers compare it with the pointer in the
  // same coordinates.
  setTimeRulerMouseClickPosition(ruler->mapTo(ruler->window(), e->position()));
  if (l) l->cleanAudioSelection();
}

// Shows the range on the ruler alone; the layout's selection is not set until the release.
void XAudioCDWaveformViewController::waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) {
  if (timeRulerMouseDownCmdKeyPressed_) {
    XWaveformViewController::waveformHRulerMouseDragged(ruler, e);
    return;
  }
  const QPointF at = ruler->mapTo(ruler->window(), e->position());
  const QPointF click = timeRulerMouseClickPosition();
  if (at.x() == click.x()) return;
  const double f = framesPerPixelOfStep();
  // Cuts a coordinate down to a whole frame and converts it back, so the shown edges fall on
  // frames. At 0.25 frames per pixel, x 103 gives 25.75 and so frame 25.
  auto snap = [this, f](double x) { return framesToXCoord(std::trunc(std::trunc(x * f))); };
  double a = snap(rulerX(ruler, click)), b = snap(rulerX(ruler, at));
  // Sorting the ends lets the drag go either way: 300 and 120 give a start of 120 and a width of
  // 180. Widths below 5 show an empty range.
  const double lower = std::trunc(std::min(a, b)), upper = std::trunc(std::max(a, b));
  const double width = upper - lower;
  if (width < 5)
    ruler->setCycle(*makeRef<XAudioSelection>(-1, 0, 0));
  else
    ruler->setCycle(*makeRef<XAudioSelection>(-1, uint64_t(std::max(0.0, lower)), uint64_t(width)));
}

void XAudioCDWaveformViewController::waveformHRulerMouseUp(XWaveformHRuler* ruler, QMouseEvent* e) {
  if (timeRulerMouseDownCmdKeyPressed_) {
    XWaveformViewController::waveformHRulerMouseUp(ruler, e);
    return;
  }
  XAudioCDLayout* l = audioCDLayout();
  if (!l) return;
  const QPointF at = ruler->mapTo(ruler->window(), e->position());
  const QPointF click = timeRulerMouseClickPosition();
  const double f = framesPerPixelOfStep();
  const double clickX = rulerX(ruler, click);
  // Less than 5 pixels of travel counts as a click, which goes to the frame of the press: x 120 at
  // 512 frames per pixel is frame 61440.
  if (std::abs(at.x() - click.x()) < 5) {
    if (l->isThereAudioSelection()) l->cleanAudioSelection();
    l->doGoTo(uint64_t(std::max(0.0, std::trunc(f * clickX))));
    return;
  }
  const double x1 = clickX, x2 = rulerX(ruler, at);
  // Both ends are held at 0 or above before the casts, as converting a negative value to an
  // unsigned type is undefined.
  const double lower = std::max(0.0, std::min(x1, x2)), upper = std::max(0.0, std::max(x1, x2));
  ruler->setCycle(*makeRef<XAudioSelection>(-1, uint64_t(lower), uint64_t(upper - lower)));
  // The ruler's range above is in its own coordinates, while the layout takes frames, hence the
  // factor.
  const uint64_t lo = uint64_t(std::trunc(lower * f)), hi = uint64_t(std::trunc(upper * f));
  // A selection must be longer than 5 frames. At 0.5 frames per pixel, 100 to 110 gives 50 to 55
  // and is dropped, while 100 to 112 gives 50 to 56 and is kept.
  if (lo + 5 < hi) {
    l->setAudioSelectionStartEnd(lo, hi);
  } else {
    l->cleanAudioSelection();
    ruler->setCycle(*makeRef<XAudioSelection>(-1, uint64_t(std::max(0.0, clickX)), 0));
  }
  const uint64_t pos = l->currentPosition();
  // The end is exclusive, so a position exactly on cycleEnd() counts as outside and moves to the
  // start of the dragged range.
  if (pos < l->cycleStart() || pos >= l->cycleEnd()) l->doGoTo(lo);
}

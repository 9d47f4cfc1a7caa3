/*
 * Paints the waveform view in layers and keeps the selection that colours its background. A paint
 * shifts the dirty rectangle into document coordinates, drawRect orders the back plane, axes and
 * waveform, and the fill and stroke helpers map their shapes back to the device. Those helpers
 * depend on painter_, which is set only while paintEvent runs. Shapes can be gathered between
 * beginBatch and endBatch, which draws them together. A new selection is compared with the stored
 * one in pixel columns so that only the changed columns are repainted.
 */
#include "ui/waveform/XWaveformContainerView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <deque>

#include "core/XFrameworkManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"

namespace {
QColor toQColor(const Ref<XColor>& c, const QColor& fallback) {
  return c ? QColor::fromRgbF(float(c->red()), float(c->green()), float(c->blue()), float(c->alpha())) : fallback;
}
QColor grey(double w) { return QColor::fromRgbF(float(w), float(w), float(w), 1.0f); }
}  // namespace

XWaveformContainerView::XWaveformContainerView(QWidget* parent)
    : XWaveformView(parent), audioSelection_(makeRef<XAudioSelection>(-1, 0, 0)) {
  reloadWaveformColors();
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  addFrameListener([this] { updateNumOfFramesPerPixel(); });
  // The drawing method is read at each draw.
  settingsObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, "kXFrameworkManagerDefaultWaveformDrawingMethod", nullptr, [this](const Notification&) { update(); });
}

// The settings observer captures this, so it must be gone before the view is.
XWaveformContainerView::~XWaveformContainerView() { NotificationCenter::defaultCenter().removeObserversOf(this); }

void XWaveformContainerView::reloadWaveformColors() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  // Without a manager the factory colours apply; the Qt colour is used only when the chosen colour
  // is null.
  waveformColor = toQColor(m ? m->waveformColor() : XFrameworkManager::factoryWaveformColor(), Qt::green);
  waveformSelectedColor = toQColor(m ? m->waveformSelColor() : XFrameworkManager::factoryWaveformSelColor(), Qt::black);
  backgroundColor = toQColor(m ? m->waveformBackColor() : XFrameworkManager::factoryWaveformBackColor(), Qt::black);
  backgroundSelectedColor =
      toQColor(m ? m->waveformBackSelColor() : XFrameworkManager::factoryWaveformBackSelColor(), Qt::white);
  unprocessedWaveformColor = grey(0.25);
  unprocessedWaveformSelColor = grey(0.55);
  xAxisColor = grey(0.85);
  ampEnvelopeColor = grey(1.0);
}

void XWaveformContainerView::setEmphasizeWaveformColor(bool v) {
  if (v == emphasizeWaveformColor_) return;
  emphasizeWaveformColor_ = v;
  update();
}

// The pointer is borrowed: it keeps no reference to the player, so don't store it.
XAudioFilePlayer* XWaveformContainerView::audioFilePlayer() const {
  return dynamic_cast<XAudioFilePlayer*>(audioGenerator().get());
}

// A file player counts the channels of its file, another source its own output channels; with no
// source there are two lanes.
uint32_t XWaveformContainerView::numOfLanesChannels() const {
  Ref<XAudioGenerator> s = audioGenerator();
  if (auto* p = dynamic_cast<XAudioFilePlayer*>(s.get())) return p->audioFileNumOfChannels();
  return s ? s->numOfChannels() : 2;
}

// ---- Painting ----

void XWaveformContainerView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setClipRect(rect());
  p.setRenderHint(QPainter::Antialiasing, false);
  painter_ = &p;
  const QRect d = e->rect();
  // Only the horizontal extent of the dirty area is used; the layers are always drawn over the
  // full height.
  drawRect(QRectF(double(d.x()) + visibleOriginX(), 0, d.width(), height()));
  painter_ = nullptr;
}

void XWaveformContainerView::drawRect(const QRectF& dirty) {
  double x0 = std::floor(dirty.x());
  double w = dirty.width();
  // Cuts off what lies left of the document: x -5 with width 20 becomes x 0 with width 15.
  if (x0 < 0) {
    w = std::max(0.0, w + x0);
    x0 = 0;
  }
  const QRectF r(x0, 0, w, frameHeight());
  drawBackPlane(r);
  if (drawXAxeOverWaveform()) {
    drawWaveform(r);
    drawAxes(r);
  } else {
    drawAxes(r);
    drawWaveform(r);
  }
}

void XWaveformContainerView::fillDocRect(const QRectF& r, const QColor& c) {
  if (painter_ && r.width() > 0 && r.height() > 0)
    painter_->fillRect(deviceRect(r.x(), r.y(), r.width(), r.height()), c);
}

void XWaveformContainerView::beginBatch(const QColor& c) {
  // Batches don't nest: opening one first draws the one still open.
  endBatch();
  batching_ = true;
  batchColor_ = c;
}

namespace {
// The bound keeps the values within int, to which endBatch casts them.
bool integral(double v) { return v == std::trunc(v) && std::abs(v) < 1e9; }

// Fills one-column spans given left to right as the same pixels in horizontal
// strips, so the image is written row by row: a run of rows that enter the
// covered rows together and leave them together becomes one rectangle.
class StripFiller {
public:
  StripFiller(QPainter* p, const QColor& c) : p_(p), c_(c) {}
  // bands_ holds the rows of the last column, from top to bottom with no gaps or overlaps, each
  // band with the column it began in. Rows that leave are painted and dropped, rows that enter
  // start a new band. Column 0 with rows 2 to 5, then column 1 with rows 4 to 7, paints rows 2 to
  // 3 one column wide, keeps 4 to 5 from column 0 and opens 6 to 7 from column 1.
  void span(int x, int top, int bottom) {
    // A skipped column must stay unpainted, so no band may run across it.
    if (!bands_.empty() && x != lastX_ + 1) closeAll();
    while (!bands_.empty() && bands_.front().top < top) {
      Band& f = bands_.front();
      if (f.bottom < top) {
        fillStrip(f.top, f.bottom, f.from, x);
        bands_.pop_front();
      } else {
        fillStrip(f.top, top - 1, f.from, x);
        f.top = top;
      }
    }
    while (!bands_.empty() && bands_.back().bottom > bottom) {
      Band& b = bands_.back();
      if (b.top > bottom) {
        fillStrip(b.top, b.bottom, b.from, x);
        bands_.pop_back();
      } else {
        fillStrip(bottom + 1, b.bottom, b.from, x);
        b.bottom = bottom;
      }
    }
    if (bands_.empty()) {
      bands_.push_back({top, bottom, x});
    } else {
      if (top < bands_.front().top) bands_.push_front({top, bands_.front().top - 1, x});
      if (bottom > bands_.back().bottom) bands_.push_back({bands_.back().bottom + 1, bottom, x});
    }
    lastX_ = x;
  }
  void closeAll() {
    // The end column is exclusive, hence one past the last column seen.
    for (const Band& b : bands_) fillStrip(b.top, b.bottom, b.from, lastX_ + 1);
    bands_.clear();
  }

private:
  struct Band {
    // Both rows are inclusive; from is the first column of the band.
    int top, bottom, from;
  };
  void fillStrip(int top, int bottom, int from, int to) {
    p_->fillRect(QRect(from, top, to - from, bottom - top + 1), c_);
  }
  QPainter* p_;
  QColor c_;
  std::deque<Band> bands_;
  int lastX_ = 0;
};
}  // namespace

void XWaveformContainerView::endBatch() {
  if (!batching_) return;
  batching_ = false;
  if (painter_) {
    // Spans of whole pixels, one column each and left to right, go in strips.
    bool strips = true;
    for (size_t i = 0; strips && i < batchRects_.size(); ++i) {
      const QRectF& r = batchRects_[i];
      // Gaps between columns are allowed, but x must keep rising; one rectangle that fails the
      // test sends the whole batch through plain fills.
      strips = r.width() == 1 && r.height() >= 1 && integral(r.x()) && integral(r.y()) && integral(r.height()) &&
               (i == 0 || r.x() > batchRects_[i - 1].x());
    }
    if (strips) {
      StripFiller f(painter_, batchColor_);
      // The last row is inclusive: y 3 with height 4 gives rows 3 to 6.
      for (const QRectF& r : batchRects_) f.span(int(r.x()), int(r.y()), int(r.y() + r.height()) - 1);
      f.closeAll();
    } else {
      for (const QRectF& r : batchRects_) painter_->fillRect(r, batchColor_);
    }
    if (!batchLines_.empty()) {
      // Width 0 is a cosmetic pen, one pixel wide at any scale.
      painter_->setPen(QPen(batchColor_, 0));
      painter_->drawLines(batchLines_.data(), int(batchLines_.size()));
    }
    for (const QRectF& r : batchDots_) painter_->fillRect(r, batchColor_);
  }
  // Cleared even when there was no painter, so that old shapes can't turn up in the next batch.
  batchRects_.clear();
  batchLines_.clear();
  batchDots_.clear();
}

void XWaveformContainerView::fillPixel(double x, double row, const QColor& c) {
  if (!painter_) return;
  // Inside a batch the pixel takes the batch's colour and c is not looked at; the same holds for
  // vertical lines in strokeLine.
  if (batching_)
    batchRects_.push_back(deviceRect(x, row, 1, 1));
  else
    painter_->fillRect(deviceRect(x, row, 1, 1), c);
}

void XWaveformContainerView::strokeLine(double x1, double row1, double x2, double row2, const QColor& c) {
  if (!painter_) return;
  if (x1 == x2) {  // vertical: every row between the two ends, both included
    // Rows 3 and 7 give a height of 5, and two equal rows still give one pixel.
    const double lo = std::min(row1, row2), hi = std::max(row1, row2);
    if (batching_)
      batchRects_.push_back(deviceRect(x1, lo, 1, hi - lo + 1));
    else
      painter_->fillRect(deviceRect(x1, lo, 1, hi - lo + 1), c);
    return;
  }
  // The rasteriser may leave out an end pixel of a short aliased line.
  if (batching_ && c == batchColor_) {
    batchLines_.emplace_back(devicePixel(x1, row1), devicePixel(x2, row2));
    // A line starting where the last one ended needs its first pixel once.
    const QRectF first = deviceRect(x1, row1, 1, 1);
    // With a translucent colour the shared pixel is painted for both lines, as it is outside a
    // batch, where each line paints its own two ends.
    if (batchDots_.empty() || batchDots_.back() != first || c.alpha() != 255) batchDots_.push_back(first);
    batchDots_.push_back(deviceRect(x2, row2, 1, 1));
    return;
  }
  // A sloped line in another colour than the open batch's is drawn at once and so ends up beneath
  // the batch's shapes.
  painter_->setPen(QPen(c, 0));
  painter_->drawLine(devicePixel(x1, row1), devicePixel(x2, row2));
  painter_->fillRect(deviceRect(x1, row1, 1, 1), c);
  painter_->fillRect(deviceRect(x2, row2, 1, 1), c);
}

// Splits r into the columns before, inside and after the selection; a part that doesn't occur has
// width 0. At 100 frames per pixel, a selection from 1050 to 3020 covers columns 10 to 30, so an r
// from 0 to 50 splits into 0 to 10, 10 to 30 and 30 to 50.
void XWaveformContainerView::rectsToDraw(const QRectF& r, QRectF* u1, QRectF* s2, QRectF* u3) const {
  const double X0 = r.x(), X1 = r.x() + r.width();
  // One row less than r: drawBackPlane paints the top row black itself.
  const QRectF T(r.x(), r.y(), r.width(), std::max(0.0, r.height() - 1));
  const QRectF empty(r.x(), r.y(), 0, r.height());
  *u1 = *s2 = *u3 = empty;
  const float f = framesPerPixel();
  if (f == 0) return;
  const double S = std::trunc(double(audioSelection_->start()) / double(f));
  const double E = std::trunc(double(audioSelection_->end()) / double(f));
  auto span = [&](double a, double b) { return QRectF(a, T.y(), b - a, T.height()); };
  // A selection that begins and ends in the same column counts as none here.
  if (E < X0 || S > X1 || S == E) {
    *u1 = T;
  } else if (S <= X0) {
    if (E > X1) {
      *s2 = T;
    } else {
      *s2 = span(X0, E);
      *u3 = span(E, X1);
    }
  } else {
    *u1 = span(X0, S);
    if (E > X1) {
      *s2 = span(S, X1);
    } else {
      *s2 = span(S, E);
      *u3 = span(E, X1);
    }
  }
}

void XWaveformContainerView::drawBackPlane(const QRectF& r) {
  if (!drawBackPlane_) return;
  const double top = r.y() + r.height();
  fillDocRect(QRectF(r.x(), top - 1, r.width(), 1), Qt::black);
  if (framesPerPixel() == 0) {
    fillDocRect(QRectF(r.x(), r.y(), r.width(), r.height() - 1), backgroundColor);
    return;
  }
  QRectF a, b, c;
  rectsToDraw(r, &a, &b, &c);
  if (a.width() != 0) fillDocRect(a, backgroundColor);
  if (c.width() != 0) fillDocRect(c, backgroundColor);
  if (b.width() == 0) return;
  // y points up, so channel 0 is the upper half and channel 1 the lower; other codes highlight the
  // full height.
  const double half = b.height() / 2;
  const QRectF lower(b.x(), b.y(), b.width(), half), upper(b.x(), b.y() + half, b.width(), b.height() - half);
  switch (audioSelection_->channelCode()) {
    case 1:
      fillDocRect(lower, backgroundSelectedColor);
      fillDocRect(upper, backgroundColor);
      break;
    case 0:
      fillDocRect(lower, backgroundColor);
      fillDocRect(upper, backgroundSelectedColor);
      break;
    default: fillDocRect(b, backgroundSelectedColor);
  }
}

void XWaveformContainerView::drawAxes(const QRectF& r) {
  if (!drawAxes_) return;
  const bool player = audioFilePlayer() != nullptr;
  const uint32_t n = player ? numOfLanesChannels() : 2;
  if (n == 0) return;
  const double top = r.y() + r.height();
  const double h = top / double(n);
  const double left = std::trunc(r.x()), right = std::trunc(r.x() + r.width());
  const QColor axis = grey(0.4);
  const QColor sep = xAxisColor.isValid() ? xAxisColor : QColor(Qt::white);
  for (uint32_t i = 0; i < n; ++i) {
    // Lanes are counted from the top. With height 200 and two lanes, the centre lines are at rows
    // 149 and 49 and the separator at row 100.
    const double c = top - h / 2 - double(i) * h;
    fillDocRect(QRectF(left, std::trunc(c) - 1, right - left, 1), axis);
    if (i + 1 < n) fillDocRect(QRectF(left, std::trunc(top - double(i + 1) * h), right - left, 1), sep);
  }
}

void XWaveformContainerView::setAudioSelection(const XAudioSelection& sel) {
  const float f = framesPerPixel();
  // Without a scale no columns can be worked out, so the selection is reset to an empty one and
  // everything is repainted.
  if (f == 0) {
    audioSelection_ = makeRef<XAudioSelection>(-1, 0, 0);
    update();
    return;
  }
  const double s = double(sel.start()) / f, e = double(sel.end()) / f;
  const double s0 = double(audioSelection_->start()) / f, e0 = double(audioSelection_->end()) / f;
  double a = 0, b = 0;
  if (sel.channelCode() == audioSelection_->channelCode()) {
    const bool ms = s != s0, me = e != e0;
    if (!ms && !me) return;
    // When both ends move, the range spans the old and new selections; when one moves, it covers
    // just the columns that end crossed.
    if (ms && me) {
      a = std::min(s, s0);
      b = std::max(e, e0);
    } else if (ms) {
      if (s < s0) {
        a = s;
        b = s0;
      } else {
        a = s0 < 1 ? s0 : s0 - 1;
        b = s;
      }
    } else {
      if (e < e0) {
        a = e;
        b = e0;
      } else {
        // Starts one column early so that the old end column is repainted as well: at 100 frames
        // per pixel, an end moving from 3000 to 4500 repaints columns 29 to 45.
        a = e0 < 1 ? e0 : e0 - 1;
        b = e;
      }
    }
  } else {
    // Another channel code changes the highlighted half over the whole selection, so both the old
    // and new extents are repainted.
    a = std::min(s, s0);
    b = std::max(e, e0);
  }
  // Builds a new object, so later changes to the caller's selection don't reach this view.
  audioSelection_ = makeRef<XAudioSelection>(sel.channelCode(), sel.start(), sel.length());
  a = std::trunc(a);
  b = std::trunc(b);
  // The column holding the end is drawn in its new colour too.
  if (b >= a) setNeedsDisplayInRect(QRectF(a, 0, b - a + 1, frameHeight()));
}

/*
 * Each paint converts the dirty rectangle to file frames, makes sure the source buffer covers
 * them, and draws its columns part by part. Reads go into one overview buffer; a second buffer
 * holds the same columns multiplied by the envelope gains, so both must share start and zoom.
 * Positions in the buffers are found by subtracting the pixel of the buffer's first frame.
 * Envelope messages reach the view through a relay set as delegate of an editor object, and either
 * rebuild the second buffer or drop the contents of both.
 */
#include "ui/waveform/XAudioFilePlayerWaveformView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "audiofile/XOverviewBuffer.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioGeneratorGUI.h"

namespace {
// The receiver's delegate must be an object of the object model.
class ViewRelay : public CfObject, public XReceiverDelegate {
public:
  explicit ViewRelay(XAudioFilePlayerWaveformView* v) : view(v) {}
  OSStatus listenToMessageFromController(const CfRef& c, std::string_view m, const CfRef& p) override {
    return view ? view->listenToMessageFromController(c, m, p) : 0;
  }
  XAudioFilePlayerWaveformView* view;
};

QColor highlighted(const QColor& c, double t) {
  return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                          float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
}
}  // namespace

XAudioFilePlayerWaveformView::XAudioFilePlayerWaveformView(QWidget* parent)
    : XWaveformContainerView(parent), audioGeneratorGUI_(makeRef<XAudioGeneratorGUI>()) {
  auto relay = makeRef<ViewRelay>(this);
  relay_ = relay;
  audioGeneratorGUI_->setDelegate(relay);
}

XAudioFilePlayerWaveformView::~XAudioFilePlayerWaveformView() {
  // The relay is reference counted and may outlive the view, so its plain pointer is cleared here;
  // messages after that return 0.
  static_cast<ViewRelay*>(relay_.get())->view = nullptr;
  audioGeneratorGUI_->setAudioGenerator({});
}

void XAudioFilePlayerWaveformView::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  try {
    // Null passes the check. It precedes all changes, so a refused source leaves the view as it
    // was.
    if (source && !dynamic_cast<XAudioFilePlayer*>(source.get())) ThrowIf(true, kCXErrIErr);
    XWaveformView::setAudioGenerator(source);
    audioGeneratorGUI_->setAudioGenerator(source);
    resetGraphicOverviewBuffer();
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformView setAudioGenerator", e.GetCode());
  }
}

void XAudioFilePlayerWaveformView::resetGraphicOverviewBuffer() {
  resetGraphicOverviewBuffer(0);
  resetGraphicOverviewBuffer(1);
}

void XAudioFilePlayerWaveformView::resetGraphicOverviewBuffer(int32_t id) {
  if (id != 0 && id != 1) return;
  allocGraphicOverviewBufferIfNeeded(id);
  XOverviewBuffer* b = id == 0 ? overviewBuffer_.get() : processedOverviewBuffer_.get();
  if (!b) return;
  // The arrays stay allocated, but with no valid columns nothing is drawn from them until they are
  // filled again.
  b->setNumOfValidPixels(0);
  update();
}

void XAudioFilePlayerWaveformView::allocGraphicOverviewBufferIfNeeded(int32_t id) {
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p || (id != 0 && id != 1)) return;
  Ref<XOverviewBuffer>& b = id == 0 ? overviewBuffer_ : processedOverviewBuffer_;
  const uint32_t channels = p->audioFileNumOfChannels();
  if (b && b->numOfChannels() == channels) return;
  const float f = framesPerPixel();
  b = makeRef<XOverviewBuffer>(channels, kBufferLength, 0,
                               XOverviewBuffer::numOfFramesPerPixelToFramesPerPixelID(std::trunc(f)));
}

OSStatus XAudioFilePlayerWaveformView::requestOverviews(XOverviewBuffer* buffer, uint64_t numOfPix) {
  XAudioFilePlayer* p = audioFilePlayer();
  return p ? p->getOverviews(buffer, numOfPix) : kCXErrIErr;
}

// F is the first file frame and N the number of columns. The peaks are read again only when the
// zoom differs or the wanted frames are not all held.
void XAudioFilePlayerWaveformView::setupOverviewToDraw(float F, uint64_t N) {
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    if (!p || p->audioFileNumOfFrames() == 0) {
      if (overviewBuffer_) overviewBuffer_->setNumOfValidPixels(0);
      return;
    }
    allocGraphicOverviewBufferIfNeeded(0);
    XOverviewBuffer* b = overviewBuffer_.get();
    // One read cannot exceed the buffer's 131072 columns; a wider request is reported by the catch
    // below and reads nothing.
    ThrowIf(!b || b->bufferLength() < N, kCXErrIErr);
    const float f = framesPerPixel();
    if (f == 0) return;
    // With 4 frames per pixel and frames 1000 to 1500 held, 50 columns from 1100 end at 1300 and
    // are reused; from 1400 they end at 1600 and are read.
    if (b->numOfFramesPerPixel() == f && double(b->from()) <= double(F) &&
        double(F) + std::trunc(double(N) * double(f)) <= double(b->from() + b->numOfValidFrames()))
      return;
    // The request carries only the buffer and a column count, so zoom and start have to be stored
    // in it first.
    b->setNumOfFramesPerPixel(f);
    b->setFrom(uint64_t(std::max(0.0f, F)));
    requestOverviews(b, N);
    if (useAmpEnvelope()) setupProcessedOverviewWAmpEnvelope();
  } catch (const CXException& e) {
    ReportError("setupOverviewToDraw", e.GetCode());
  }
}

void XAudioFilePlayerWaveformView::setupProcessedOverviewWAmpEnvelope() {
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    XOverviewBuffer* src = overviewBuffer_.get();
    if (!p || !src) return;
    if (!ampEnvelopeGain_) ampEnvelopeGain_.reset(new float[kBufferLength]);
    const uint32_t n = uint32_t(std::min<uint64_t>(src->numOfValidPixels(), kBufferLength));
    // Unity gain first, so that entries the player does not write leave their peaks unchanged.
    std::fill(ampEnvelopeGain_.get(), ampEnvelopeGain_.get() + n, 1.0f);
    p->ampEnvelopeArray(src->from(), ampEnvelopeGain_.get(), n, src->numOfFramesPerPixel());
    allocGraphicOverviewBufferIfNeeded(1);
    XOverviewBuffer* dst = processedOverviewBuffer_.get();
    if (!dst) return;
    const uint32_t channels = std::min(src->numOfChannels(), dst->numOfChannels());
    const int32_t code = p->ampEnvelopeChannelCode();
    for (uint32_t c = 0; c < channels; ++c) {
      // Channel c owns two arrays, minima at 2c and maxima at 2c + 1, so channel 1 uses 2 and 3.
      for (uint32_t k = 2 * c; k < 2 * c + 2; ++k) {
        // Code -1 applies the envelope to all channels; a channel's own number applies it to that
        // one and copies the others.
        if (code == -1 || code == int32_t(c))
          XNumericalUtilities::applyGainBufferToBuffer(src->bufferArray()[k], dst->bufferArray()[k], n,
                                                       ampEnvelopeGain_.get());
        else if (code >= 0 && code < int32_t(channels))
          XNumericalUtilities::copyBuffer(src->bufferArray()[k], dst->bufferArray()[k], n, false);
      }
    }
    // Start, zoom and valid count follow the source, so that one column index fits both buffers.
    dst->setFrom(src->from());
    dst->setFramesPerPixelID(src->framesPerPixelID());
    dst->setNumOfValidPixels(src->numOfValidPixels());
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformView setupProcessedOverviewWAmpEnvelope", e.GetCode());
  }
}

// Column of the view that matches the buffer's first entry: start 5000, file offset 1000 and 4
// frames per pixel give 1000. It is 0 when the buffer starts before the offset.
uint64_t XAudioFilePlayerWaveformView::firstBufferPixel(const XOverviewBuffer& b) const {
  XAudioFilePlayer* p = audioFilePlayer();
  const uint64_t offset = p ? p->audioFileFrameOffset() : 0;
  const float f = framesPerPixel();
  if (f == 0 || offset > b.from()) return 0;
  return uint64_t(double(b.from() - offset) / double(f));
}

void XAudioFilePlayerWaveformView::drawWaveform(const QRectF& r) {
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    const float f = framesPerPixel();
    if (!p || p->audioFileNumOfFrames() == 0 || f == 0) return;
    if (r.x() < 0) SystemLog("-");
    const uint64_t n = uint64_t(r.width()) + (f < 1 ? 1 : 0);
    // Must run before firstBufferPixel, since a read moves the buffer's start. Column 100 at 4
    // frames per pixel with offset 1000 starts at frame 1400.
    setupOverviewToDraw(float(r.x() * double(f) + double(p->audioFileFrameOffset())), n);
    QRectF parts[3];
    rectsToDraw(r, &parts[0], &parts[1], &parts[2]);
    if (!overviewBuffer_) return;
    const uint64_t p0 = firstBufferPixel(*overviewBuffer_);
    // Columns left of the buffer have no peaks, and the unsigned x0 - p0 would wrap.
    if (r.x() < double(p0)) {
      SystemLog("-");
      return;
    }
    for (int i = 0; i < 3; ++i) {
      const QRectF& part = parts[i];
      if (part.width() == 0) continue;
      const uint64_t x0 = uint64_t(part.x()), cols = uint64_t(part.width());
      // The middle part is the selected one.
      const bool sel = i == 1;
      if (drawProcessedWaveform() && processedOverviewBuffer_) {
        if (drawSourceWaveform())
          drawWaveform(overviewBuffer_.get(), part, x0, cols, x0 - p0, unprocessedWaveformColor,
                       unprocessedWaveformSelColor, sel, false);
        drawWaveform(processedOverviewBuffer_.get(), part, x0, cols, x0 - p0, waveformColor, waveformSelectedColor, sel,
                     emphasizeWaveformColor());
      } else if (drawSourceWaveform()) {
        drawWaveform(overviewBuffer_.get(), part, x0, cols, x0 - p0, waveformColor, waveformSelectedColor, sel, false);
      }
    }
    if (XWaveformView::drawEnvelope()) drawEnvelope(r);
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformView drawWaveform", e.GetCode());
  }
}

void XAudioFilePlayerWaveformView::drawWaveform(XOverviewBuffer* buffer, const QRectF& frame, uint64_t x0, uint64_t n,
                                                uint64_t k0, QColor color, QColor selColor, bool selected,
                                                bool emphasize) {
  if (!buffer || !overviewBuffer_ || !buffer->bufferArray()) return;
  if (k0 > buffer->bufferLength()) {
    SystemLog("drawWaveform - ERROR");
    return;
  }
  // The two limits keep the columns inside the arrays and then inside the filled part: k0 200, n
  // 100 and 250 valid columns leave 50.
  if (k0 + n > buffer->bufferLength()) n = buffer->bufferLength() - k0;
  // Columns past the filled ones hold nothing read.
  if (k0 + n > buffer->numOfValidPixels()) n = buffer->numOfValidPixels() > k0 ? buffer->numOfValidPixels() - k0 : 0;
  // Columns per frame when zoomed in past one frame per pixel: 0.25 frames per pixel gives 4, and
  // peaks are then taken at every fourth column.
  uint64_t s = 1;
  if (buffer->framesPerPixelID() < 0) s = uint64_t(1.0f / buffer->numOfFramesPerPixel());
  if (s == 0) s = 1;
  if (emphasize) {
    color = highlighted(color, 0.5);
    selColor = highlighted(color, 0.5);
  }
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  const int64_t method = settings ? settings->waveformDrawingMethod() : 0;
  const uint32_t m = buffer->numOfChannels();
  if (m == 0) return;
  const double H = frame.y() + frame.height();
  const double u = H / double(m);
  const double E = double(yZoomFactor()) * u / 2;
  const int32_t code = audioSelection().channelCode();
  const int32_t fppID = buffer->framesPerPixelID();
  for (uint32_t i = 0; i < m; ++i) {
    // Channels are stacked from H down: with H 200 and two channels, the centres are 150 and 50.
    // Values are clamped to the channel's band, so vertical zoom cannot spill into its neighbour.
    const double A = H - u / 2 - double(i) * u, B = A - u / 2, T = A + u / 2;
    auto y = [&](float v) { return std::trunc(std::clamp(double(v) * E + A, B, T)); };
    // Selection code -1 or anything from 2 up colours every channel; 0 or 1 colours that channel
    // alone.
    const QColor c = (selected && (code == -1 || code >= 2 || code == int32_t(i))) ? selColor : color;
    const float* mins = buffer->bufferArray()[2 * i] + k0;
    const float* maxs = buffer->bufferArray()[2 * i + 1] + k0;
    const double centre = std::trunc(A);
    beginBatch(c);
    if (s == 1 && fppID <= 1) {
      for (uint64_t j = 0; j < n; ++j) {
        const double x = double(x0 + j), yy = y(mins[j]);
        if (method == 0)
          fillPixel(x, yy, c);
        else if (method == 2)
          strokeLine(x, yy, x, centre, c);
        else if (j + 1 < n)
          strokeLine(x, yy, x + 1, y(mins[j + 1]), c);
      }
    } else if (s == 1) {
      // A column covering several frames is a line from minimum to maximum, or one pixel when both
      // round to the same place.
      for (uint64_t j = 0; j < n; ++j) {
        const double x = double(x0 + j), y1 = y(mins[j]), y2 = y(maxs[j]);
        if (y1 == y2)
          fillPixel(x, y2, c);
        else
          strokeLine(x, y1, x, y2, c);
      }
    } else {
      double prevY = 0;
      for (uint64_t j = 0; j < n; j += s) {
        const double x = double(x0 + j), yy = y(mins[j]);
        if (method == 0) {
          fillPixel(x, yy, c);
        } else if (method == 2) {
          strokeLine(x, yy, x, centre, c);
        } else if (j > 0 && ((yy == centre) == (prevY == centre))) {
          // Joins to the previous point only if both lie on the centre line or both lie off it.
          strokeLine(x - double(s), prevY, x, yy, c);
        }
        prevY = yy;
      }
    }
    endBatch();
  }
}

void XAudioFilePlayerWaveformView::drawEnvelope(const QRectF& r) {
  const float f = framesPerPixel();
  if (!ampEnvelopeGain_ || !processedOverviewBuffer_ || f == 0 || !painter()) return;
  const uint64_t p0 = firstBufferPixel(*processedOverviewBuffer_);
  const uint64_t valid = processedOverviewBuffer_->numOfValidPixels();
  const uint64_t x = uint64_t(std::max(0.0, r.x()));
  if (x < p0 || x > p0 + valid) {
    SystemLog("drawEnvelope - ERROR");
    return;
  }
  uint64_t n = uint64_t(r.width());
  if (x - p0 + n > valid) {
    SystemLogf("drawEnvelope - limiting numOfPixels: %llu -> %llu", (unsigned long long)n,
               (unsigned long long)(valid - (x - p0)));
    n = valid - (x - p0);
  }
  if (n == 0) return;
  // Gain 1 lies at half the height: with height 200, gain 0.5 is drawn at 50.
  const double half = r.height() / 2;
  painter()->setRenderHint(QPainter::Antialiasing, true);
  painter()->setPen(QPen(ampEnvelopeColor, 1));
  double prev = std::trunc(double(ampEnvelopeGain_[x - p0]) * half);
  for (uint64_t j = 0; j < n; ++j) {
    const double next = std::trunc(double(ampEnvelopeGain_[x - p0 + j]) * half);
    painter()->drawLine(devicePixel(double(x + j), prev), devicePixel(double(x + j + 1), next));
    prev = next;
  }
  painter()->setRenderHint(QPainter::Antialiasing, false);
}

OSStatus XAudioFilePlayerWaveformView::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                     const CfRef& prms) {
  try {
    if (message != kXAudioGeneratorAmpEnvChanged || controller.get() != audioGenerator().get()) return 0;
    auto* stage = dynamic_cast<CfNumber*>(prms.get());
    // A number of 0 or more rebuilds the enveloped peaks from those already read; a negative,
    // missing or other value drops the contents of both buffers.
    if (stage && stage->int64Value() >= 0)
      setupProcessedOverviewWAmpEnvelope();
    else
      resetGraphicOverviewBuffer();
    update();
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerWaveformView listenToMessageFromController", e.GetCode());
  }
  return 0;
}

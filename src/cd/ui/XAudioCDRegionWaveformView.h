#pragma once
// The waveform of one region of the CD layout, laid over the pane's
// background at the region's place: three hit areas (left handle, body,
// right handle) by the view's width, the cursor of each area as the
// delegate chooses it, and the envelope pictures rebuilt on its player's
// messages. Its own document is the region: x 0 is the region's start.

#include <QCursor>
#include <vector>

#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class XAudioFileRegionWAHDEnvPlayer;
class XWaveformScrollView;

class XAudioCDRegionWaveformView : public XAudioFilePlayerWaveformView {
public:
  explicit XAudioCDRegionWaveformView(QWidget* parent = nullptr);

  // Only a region player with an envelope is taken; anything else is ignored.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  XAudioFileRegionWAHDEnvPlayer* audioCDRegionPlayer() const;

  // Handle width: 0 below 46 pixels, 15 up to 90, 30 above.
  uint64_t trimSize() const;
  uint64_t areaIDSize(int32_t areaID) const;
  int32_t areaID(QPointF documentPoint) const override;
  bool allowNegFramesValues(int32_t) const override { return true; }

  // The region's rectangle in the background's document (y up).
  QRectF regionFrame() const { return regionFrame_; }
  void setRegionFrame(const QRectF& r);
  // Keeps the widget on the visible part of the background at its scroll.
  void placeInSuperview();

  struct CursorRect {
    QRectF rect;  // this view's document coordinates
    QCursor cursor;
  };
  const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }
  // Asks the delegate for the cursors of areas 1, 0 and 2 and applies the
  // one under the pointer.
  void resetCursorRects();
  // The modifiers of the last mouse or key event seen here.
  uint64_t currentModifiers() const { return currentModifiers_; }

  // No scrolling for the left handle; the others scroll the pane.
  bool checkIfNeedsToScrollTo(QPointF point, int32_t areaID) override;
  // Scroll-wheel positions are measured on the background, not the region.
  QPointF localLocation(QPointF widgetPos) const;

  bool loadURLFromDragAndDrop(const QUrl& url) override;
  bool loadAudioFileItemFromDragAndDrop(const CfRef& item) override;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  void updateRegionData() {}

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  XWaveformScrollView* paneScrollView() const;
  void applyCursorAt(QPointF widgetPos);

  QRectF regionFrame_;
  std::vector<CursorRect> cursorRects_;
  uint64_t currentModifiers_ = 0;
};

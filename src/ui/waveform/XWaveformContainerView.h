#pragma once
// The waveform view that draws: the background plane with the selection
// highlighted per channel, the lane lines, and through drawWaveform the
// waveform itself (filled by subclasses). It keeps its own copy of the
// selection and redraws only the columns a new selection changes.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "ui/waveform/XWaveformView.h"

class QDrag;
class QMimeData;
class QPainter;
class QTemporaryDir;
class XAudioFilePlayer;

// The drag type of the documents list's audio-file items.
inline constexpr const char kAudioDocsListAudioFileItemDragUTI[] = "com.BREV.kAudioDocsListAudioFileItemDragUTI";
inline constexpr const char kPromisedFileContentType[] = "com.apple.pasteboard.promised-file-content-type";
inline constexpr const char kPromisedFileURLType[] = "com.apple.pasteboard.promised-file-url";

class XWaveformContainerView : public XWaveformView {
public:
  explicit XWaveformContainerView(QWidget* parent = nullptr);
  ~XWaveformContainerView() override;

  const XAudioSelection& audioSelection() const { return *audioSelection_; }
  virtual void setAudioSelection(const XAudioSelection& selection);

  bool drawAxesEnabled() const { return drawAxes_; }
  void setDrawAxes(bool v) {
    drawAxes_ = v;
    update();
  }
  bool drawBackPlaneEnabled() const { return drawBackPlane_; }
  void setDrawBackPlane(bool v) {
    drawBackPlane_ = v;
    update();
  }
  bool emphasizeWaveformColor() const { return emphasizeWaveformColor_; }
  void setEmphasizeWaveformColor(bool v);

  QColor waveformColor, waveformSelectedColor, backgroundColor, backgroundSelectedColor;
  QColor unprocessedWaveformColor, unprocessedWaveformSelColor, xAxisColor, ampEnvelopeColor;
  // The eight colours from the settings and their fixed defaults.
  void reloadWaveformColors();

  // The source when it is a file player.
  XAudioFilePlayer* audioFilePlayer() const;
  uint32_t numOfLanesChannels() const override;

  // Document rectangles, y up; only valid inside a paint.
  void drawRect(const QRectF& dirty);
  virtual void drawBackPlane(const QRectF& r);
  virtual void drawAxes(const QRectF& r);
  virtual void drawWaveform(const QRectF&) {}
  void drawWaveform(const QRectF& r, uint64_t from, uint64_t numOfPixels) { drawWaveform(r, from, numOfPixels, 0); }
  virtual void drawWaveform(const QRectF&, uint64_t, uint64_t, uint64_t) {}
  void rectsToDraw(const QRectF& r, QRectF* unselected1, QRectF* selected2, QRectF* unselected3) const;
  virtual void updateNumOfFramesPerPixel() {}

  // Painting helpers in document coordinates (y up), antialiasing off.
  void fillDocRect(const QRectF& r, const QColor& c);
  void fillPixel(double x, double row, const QColor& c);
  void strokeLine(double x1, double row1, double x2, double row2, const QColor& c);
  QPainter* painter() const { return painter_; }
  // Between these, fillPixel and strokeLine in the batch's colour collect
  // their rectangles and lines; endBatch draws them.
  void beginBatch(const QColor& c);
  void endBatch();

  // ---- Drop target ----
  // File URLs of audio files, or documents-list items.
  bool containsAcceptableURLsFromPasteboard(const QMimeData* data) const;
  // The URLs that count: existing files whose type is an audio-file type.
  std::vector<QUrl> acceptableURLs(const QMimeData* data) const;
  // The valid items of an entering drag (0: refused); `source` is the drag's source.
  int64_t draggingEntered(const QMimeData* data, const QObject* source);
  int64_t numberOfValidItemsForDrag() const { return numberOfValidItemsForDrag_; }
  bool prepareForDragOperation(const QMimeData* data) const { return containsAcceptableURLsFromPasteboard(data); }
  bool performDragOperation(const QMimeData* data, const QObject* source);
  bool loadURLFromDragAndDrop(const QUrl& url) override;
  bool loadAudioFileItemFromDragAndDrop(const CfRef& item) override;

  // ---- Drag source ----
  QUrl dropDestination() const { return dropDestination_; }
  // The promised file's name: the source's name with the export type's extension.
  std::string promisedFileName() const;
  void startDragAndDropSession() override;
  // Names the file for a folder: a free name there (never one that exists),
  // which becomes dropDestination.
  std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const QUrl& folder);
  // Writes the promised file at dropDestination: a temporary file there,
  // renamed into place when complete, never over an existing file. 0 or a status.
  OSStatus writePromisedFile();
  // The drag ended; with a folder named by the target, the file goes there.
  void draggingSessionEnded(const QUrl& destinationFolder);
  // The documents list accepted the drag: 0 list, 1 editor, 2 CD layout, 3 batch processor.
  void dragDestinationAcceptedDrag(int64_t code) override;
  // The file offered to a target that reads URLs, written when the drag starts.
  QUrl offeredFileURL() const { return offeredFileURL_; }
  // The export of the player's audio (the selection when the setting asks)
  // into a new file in the export type.
  OSStatus exportPromisedAudio(const std::string& path) const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // Runs the drag; tests look at what was offered instead.
  virtual void execDrag(QDrag* drag);

private:
  int64_t numberOfValidItemsForDrag_ = 0;
  QUrl dropDestination_;
  QUrl offeredFileURL_;
  std::unique_ptr<QTemporaryDir> dragFolder_;

  Ref<XAudioSelection> audioSelection_;
  bool drawAxes_ = true;
  bool drawBackPlane_ = true;
  bool emphasizeWaveformColor_ = false;
  uint64_t settingsObserver_ = 0;
  QPainter* painter_ = nullptr;
  bool batching_ = false;
  QColor batchColor_;
  std::vector<QRectF> batchRects_;
  std::vector<QLineF> batchLines_;
  std::vector<QRectF> batchDots_;
};

/*
 * Builds the preview tool window on first demand and keeps its two panes on one player. The
 * factory set by install() lets the preview work through the host interface alone. A player set
 * before the window exists is only stored, and windowDidLoad() hands it on once both views are
 * made; one set later reaches them at once.
 */
#include "batch/gui/XBatchProcessorPreviewWindow.h"

#include <QVBoxLayout>
#include <QWidget>

#include "players/XAudioFilePlayer.h"
#include "ui/controls/XScreenFit.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"

XBatchProcessorPreviewWindow::XBatchProcessorPreviewWindow() = default;

XBatchProcessorPreviewWindow::~XBatchProcessorPreviewWindow() {
  player_ = nullptr;
  // The pointer is null if Qt has already destroyed the window, and deleting null does nothing.
  // Both containers are children of the window and go with it.
  delete window_.data();
}

void XBatchProcessorPreviewWindow::install() {
  XBatchProcessorPreviewWindowHost::setFactory(
      [] { return Ref<XBatchProcessorPreviewWindowHost>(makeRef<XBatchProcessorPreviewWindow>()); });
}

QWidget* XBatchProcessorPreviewWindow::window() {
  if (window_) return window_;
  auto* w = new QWidget(nullptr, Qt::Tool);
  w->setObjectName(kNibName);
  w->setWindowTitle(QStringLiteral("Preview"));
  w->resize(640, 300);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  waveformViewContainer_ = new QWidget(w);
  waveformViewContainer_->setObjectName("waveformViewContainer");
  transportContainer_ = new QWidget(w);
  transportContainer_->setObjectName("transportContainer");
  // Stretch 1 against 0 gives the waveform the spare height when the window grows.
  layout->addWidget(waveformViewContainer_, 1);
  layout->addWidget(transportContainer_, 0);
  window_ = w;
  // window_ is set before this call, so a window() call made during loading gets this window and
  // does not build a second one.
  windowDidLoad();
  return window_;
}

void XBatchProcessorPreviewWindow::windowDidLoad() {
  XBackSquareView::installBackSquareView(transportContainer_);
  waveformView_ = makeRef<XAudioFIleEditorWaveformView>();
  auto* waveLayout = new QVBoxLayout(waveformViewContainer_);
  waveLayout->setContentsMargins(0, 0, 0, 0);
  waveLayout->addWidget(waveformView_->view(waveformViewContainer_));
  transport_ = makeRef<XAudioTransportBarViewController>(kTransportNibName);
  auto* transportLayout = new QVBoxLayout(transportContainer_);
  transportLayout->setContentsMargins(0, 0, 0, 0);
  transportLayout->addWidget(transport_->view(transportContainer_));
  if (player_) handPlayerToViews();
}

QWidget* XBatchProcessorPreviewWindow::waveformViewContainer() const { return waveformViewContainer_; }

QWidget* XBatchProcessorPreviewWindow::transportContainer() const { return transportContainer_; }

void XBatchProcessorPreviewWindow::setAudioFilePlayer(XAudioFilePlayer* player) {
  player_ = player;
  if (window_) handPlayerToViews();
}

void XBatchProcessorPreviewWindow::handPlayerToViews() {
  // A cleared player runs through here too, so both views are handed the new value in place of the
  // old player.
  Ref<XAudioGenerator> source = Ref<XAudioGenerator>::retain(player_);
  if (XAudioTransportUserGUI* gui = transport_ ? transport_->filePlayerGUI() : nullptr) gui->setAudioGenerator(source);
  if (waveformView_) waveformView_->setAudioTransportUser(source);
}

void XBatchProcessorPreviewWindow::setIsVisible(bool visible) {
  // This builds the window even for a call that hides it.
  QWidget* w = window();
  // First shown centred on the project window; where a person moved it after, it stays.
  if (visible && !w->isVisible() && !w->testAttribute(Qt::WA_Moved)) XScreenFit::fitAndCentre(w);
  w->setVisible(visible);
}

// Asks without calling window(), so a query builds nothing.
bool XBatchProcessorPreviewWindow::isVisible() const { return window_ && window_->isVisible(); }

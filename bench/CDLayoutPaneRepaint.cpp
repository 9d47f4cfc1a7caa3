// A full repaint of the CD layout's waveform pane, 1920 pixels wide, with 99
// regions and 99 CD tracks at the fitted zoom, timed in alternation with
// plain QPainter lines of the same overview peaks into a QImage of that
// size (goal: within 2 times the lines).
// Usage: brev_bench_CDLayoutPaneRepaint [pairs]

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XOverviewBuffer.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutWaveformView.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "cd/ui/XAudioCDWaveformView.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioProjectDocument.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformVRuler.h"

namespace {

// These are the size aimed at for the waveform area alone; main adds the ruler's width and 40
// pixels of height, so the widget is asked to be 340 pixels high.
constexpr int kWidth = 1920, kHeight = 300, kRegions = 99;

// Made by sox on the first run and kept for later ones. Only its existence is checked, so a change
// to the sox arguments shows only once the old file is deleted or the name changes.
std::string benchFile() {
  const std::string p = "/tmp/brev-bench-cdpane-3s.wav";
  if (!std::filesystem::exists(p)) {
    const std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + p + " synth 3 sine 440 whitenoise vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when built. The 0 keeps a platform
  // already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // At least 3 pairs: atoi gives 0 for text that is not a number, which becomes 3.
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  // A count of 1 hides the pairs argument from Qt. QApplication keeps a reference to it, so it has
  // to live as long as app.
  int qargc = 1;
  QApplication app(qargc, argv);
  bool met = false;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brev-bench-cdpane-overviews";
  std::filesystem::create_directories(folder);
  {
    Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    manager->setWaveformDrawingMethod(1);
    Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
    project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath(folder.string(), true));
    Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
    layout->setAudioProject(project);
    const Ref<CfURL> url = CfURL::fromFilePath(benchFile());
    for (int i = 0; i < kRegions; ++i)
      if (!layout->appendAudioCDRegionByURL(url.get(), 200, nullptr, {}, true, nullptr, nullptr)) return 1;
    {
      Ref<XAudioCDLayoutWaveformView> pane = makeRef<XAudioCDLayoutWaveformView>();
      // Declared after pane, so the widget is deleted first and the pane's reference is dropped
      // after it.
      std::unique_ptr<QWidget> widget(pane->view());
      XAudioCDWaveformViewController* c = pane->audioCDWaveformViewController();
      widget->resize(kWidth + c->waveformVRuler()->width(), kHeight + 24 + 16);
      widget->show();
      // Applies the sizes at once, so the views have their geometry before the layout is handed to
      // the pane.
      widget->layout()->activate();
      QApplication::processEvents();
      pane->setAudioTransportUser(layout);
      QApplication::processEvents();
      XAudioCDWaveformView* back = c->backgroundView();
      std::printf("pane %d x %d, %lld region views, %lld tracks, %zu start markers, step %d\n", back->width(),
                  back->height(), (long long)c->numOfAudioRegionViews(), (long long)layout->numOfCDTracks(),
                  c->cdTrackStartMarkerViewsArray().size(), c->numOfFramesPerPixelID());

      // Both images take the view's real size, so the two sides fill the same number of pixels.
      QImage image(back->size(), QImage::Format_RGB32);
      auto repaint = [&] { back->render(&image); };
      // One untimed repaint, so that first-paint work stays out of the pairs and comes before the
      // overview buffers are read below.
      repaint();
      // The peer: one vertical line a column and channel from the region
      // views' own peaks, in the same lanes.
      struct Column {
        int x, top, bottom;
      };
      std::vector<Column> columns;
      for (int64_t i = 0; i < c->numOfAudioRegionViews(); ++i) {
        XAudioCDRegionWaveformView* v = c->regionViewAt(i);
        const XOverviewBuffer* b = v->overviewBuffer();
        if (!b) continue;
        const QRectF r = v->regionFrame();
        // Region frames count y upwards from the bottom, while the image counts it downwards: in a
        // view 300 high, a frame from 0 to 300 gives a top of 0.
        const double laneTop = double(back->height()) - r.bottom();
        const double half = r.height() / 2;
        for (uint64_t p = 0; p < b->numOfValidPixels() && p < uint64_t(r.width()); ++p)
          for (int ch = 0; ch < 2; ++ch) {
            // The rows come in pairs, lowest then highest peak: 0 and 1 for the first channel, 2
            // and 3 for the second.
            const float lo = b->bufferArray()[2 * ch][p], hi = b->bufferArray()[2 * ch + 1][p];
            // With a frame 300 high, half is 150 and the channel centres lie at 75 and 225. A peak
            // from -0.5 to 0.5 in the first channel then gives a line from 37 to 112.
            const double mid = laneTop + half * (ch + 0.5);
            columns.push_back({int(r.x() + double(p)), int(mid - hi * half / 2), int(mid - lo * half / 2)});
          }
      }
      std::printf("peer columns %zu\n", columns.size());
      QImage peerImage(back->size(), QImage::Format_RGB32);
      auto lines = [&] {
        QPainter p(&peerImage);
        p.fillRect(peerImage.rect(), Qt::black);
        p.setPen(QColor(90, 160, 160));
        for (const Column& col : columns) p.drawLine(col.x, col.top, col.x, col.bottom);
      };
      printPairHeader("QPainter lines of the same peaks");
      const PairedTiming t = timePairs(repaint, lines, pairs, 3);
      printPair("full repaint, 99 regions, fitted", t, 2);
      met = t.ratio <= 2.0;
    }
    // The pane and its widget are gone by now, so no view still shows the layout when it is
    // disposed.
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // 2 means the goal was missed, 1 that a region could not be appended.
  return met ? 0 : 2;
}

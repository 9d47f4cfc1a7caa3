/*
 * Builds the sox-made audio files, project and players that editor tests run on, and measures what
 * the editor's panes draw. The fixture's methods chain: a file written by sox is opened through
 * the project's factory, wrapped in a player and kept until teardown. The free functions take live
 * views instead, turn the scroll position into frames and compare these with the lens or a
 * requested range. The overview check works on pixels, setting a grab of the widget against a
 * picture that ffmpeg renders at the same size.
 */
#include "EditorPanesSupport.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "audiofile/XEditableAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/editor/XAudioFIleEditorWaveformView.h"
#include "ui/editor/XAudioFileEditorMainViewController.h"
#include "ui/editor/XAudioFileEditorOverview.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"
#include "ui/waveform/XWaveformZoomController.h"

namespace panestest {

QApplication& app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
  // outlast the call.
  static int argc = 1;
  static char name[] = "brev_editor_tests";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

void PanesFixture::SetUp() {
  app();
  manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  project = makeRef<XAudioProjectDocument>();
  factory = project->audioFileFactory();
  std::filesystem::create_directories(dir.path() / "Overviews");
  project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath((dir.path() / "Overviews").string(), true));
}

void PanesFixture::TearDown() {
  // Players are disposed of while the manager is still the default one, which is cleared last.
  for (auto& p : players) p->dispose();
  players.clear();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

std::string PanesFixture::sox(const std::string& name, const std::string& format, const std::string& synth) {
  const std::string path = dir.file(name);
  std::string out;
  // A failed run is reported with sox's own output, as 2>&1 folds stderr into it; the path is
  // returned even then.
  EXPECT_EQ(brevtest::RunCommand("sox -D -R -n " + format + " '" + path + "' synth " + synth + " 2>&1", &out), 0)
      << out;
  return path;
}

Ref<XEditableAudioFile> PanesFixture::openFile(const std::string& path) {
  Ref<XEditableAudioFile> file =
      XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get(), true, factory.get(), true);
  EXPECT_TRUE(file) << path;
  return file;
}

Ref<XAudioFilePlayer> PanesFixture::player(const std::string& path) {
  Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0);
  p->setAudioProject(project);
  return keep(p);
}

double framesPerPixel(const XAudioFIleEditorWaveformView& pane) {
  const int32_t id = pane.numOfFramesPerPixelID();
  // A negative id counts pixels per frame: -4 gives 0.25 frames per pixel, while 32 gives 32. The
  // -1.0 keeps the division out of integers.
  return id < 0 ? -1.0 / id : double(id);
}

void expectLensOnPane(XAudioFileEditorMainViewController& c, double fileFrames, const char* when) {
  XAudioFIleEditorWaveformView& pane = *c.bottomViewController();
  XWaveformScrollView* s = pane.scrollView();
  XWaveformViewController* w = pane.waveformView();
  const double first = w->xCoordToFrames(s->originX());
  const double last = w->xCoordToFrames(s->originX() + s->visibleWidth());
  XWaveformZoomController* lens = c.upperViewController()->waveformZoomController();
  const double f = framesPerPixel(pane);
  EXPECT_NEAR(lens->from(), first, f + 1) << when;
  // The pane can reach past the end of a short file, but the lens is expected to stop there.
  EXPECT_NEAR(lens->to(), std::min(last, fileFrames), f + 1) << when;
}

void expectShows(XAudioFileEditorMainViewController& c, double lo, double hi, double tol, const char* when) {
  XWaveformScrollView* s = c.bottomViewController()->scrollView();
  XWaveformViewController* w = c.bottomViewController()->waveformView();
  const double first = w->xCoordToFrames(s->originX());
  const double last = w->xCoordToFrames(s->originX() + s->visibleWidth());
  EXPECT_NEAR((first + last) / 2, (lo + hi) / 2, tol) << when;
  EXPECT_GE(first, lo - tol) << when;
  EXPECT_LE(last, hi + tol) << when;
  // For a range of 72000 to 158400 the centre must lie near 115200 and at least 43200 frames must
  // show.
  EXPECT_GE(last - first, (hi - lo) / 2) << when;
}

namespace {

// Per column, the rows between the first and the last inked pixel of one lane.
struct Extent {
  // Both stay -1 when the column has no ink.
  int top = -1, bottom = -1;
};

Extent extent(const QImage& img, int x, int y0, int y1, const std::function<bool(QRgb)>& inked) {
  Extent e;
  for (int y = y0; y < y1; ++y)
    if (inked(img.pixel(x, y))) {
      // Set once, while bottom moves on with each inked row, so gaps inside the trace don't split
      // the extent.
      if (e.top < 0) e.top = y;
      e.bottom = y;
    }
  return e;
}

}  // namespace

int overviewColumnsOffFfmpeg(XWaveformContainerView* c, const std::string& audio, const std::string& refPng,
                             int* compared) {
  const int W = c->width(), H = c->height();
  const QImage ours = c->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const std::string cmd = "ffmpeg -loglevel error -y -i '" + audio +
                          "' -filter_complex showwavespic=s=" + std::to_string(W) + "x" + std::to_string(H) +
                          ":split_channels=1:filter=peak '" + refPng + "'";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << cmd;
    return -1;
  }
  const QImage theirs = QImage(QString::fromStdString(refPng)).convertToFormat(QImage::Format_ARGB32);
  // Also catches a picture that failed to load, since a null image measures 0x0.
  if (theirs.size() != QSize(W, H)) {
    ADD_FAILURE() << "ffmpeg's picture is " << theirs.width() << "x" << theirs.height();
    return -1;
  }
  const QColor ink = c->waveformColor;
  // Only the exact waveform colour counts, so blended edge pixels are left out.
  auto oursInked = [&](QRgb px) { return QColor(px).rgb() == ink.rgb(); };
  auto theirsInked = [](QRgb px) { return qAlpha(px) > 0 && (qRed(px) | qGreen(px) | qBlue(px)) != 0; };
  int off = 0;
  *compared = 0;
  for (int x = 0; x < W; ++x)
    for (int lane = 0; lane < 2; ++lane) {
      // Multiplying before halving gives an odd height's spare row to the second lane: with H =
      // 101 the lanes are rows 0 to 49 and 50 to 100.
      const Extent a = extent(ours, x, lane * H / 2, (lane + 1) * H / 2, oursInked);
      Extent b = extent(theirs, x, lane * H / 2, (lane + 1) * H / 2, theirsInked);
      // Where ffmpeg leaves silence blank we draw the lane's centre line.
      if (b.top < 0) b.top = b.bottom = lane * H / 2 + H / 4;
      ++*compared;
      // A blank column of ours has to be ruled out first, because its -1 would pass as within 2 px
      // of row 0 or 1.
      const bool close = a.top >= 0 && std::abs(a.top - b.top) <= 2 && std::abs(a.bottom - b.bottom) <= 2;
      // The count goes up for each mismatch, but only the first eight are printed.
      if (!close && ++off <= 8)
        ADD_FAILURE() << "column " << x << " lane " << lane << ": ours " << a.top << ".." << a.bottom << ", ffmpeg "
                      << b.top << ".." << b.bottom;
    }
  return off;
}

void PanesFixture::savePNG(QWidget* w, const std::string& name) {
  w->grab().save(QString::fromStdString(name + ".png"));
}

}  // namespace panestest

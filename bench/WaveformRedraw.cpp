// Redraws of a 2000 x 400 stereo waveform view of a one-hour sox-made file
// into a QImage, timed in alternation with QPainter::fillRect of the same
// image: the whole file fitted and one frame per pixel, from the view's
// filled buffer (goal: within 25 times the fill) and from an emptied one with
// the overview files and the audio in the page cache (goal: within 40 times);
// and a 10-pixel strip of columns already read (goal: no overview request).
// Usage: brev_bench_WaveformRedraw [pairs]

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioProjectDocument.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {

constexpr int kWidth = 2000, kHeight = 400;

// Counts the overview requests and passes each on unchanged, so the drawing behaves as in the
// plain view.
class CountingView : public XAudioFilePlayerWaveformView {
public:
  // Never set back to 0; a caller takes the difference of two readings.
  int requests = 0;

protected:
  OSStatus requestOverviews(XOverviewBuffer* b, uint64_t n) override {
    ++requests;
    return XAudioFilePlayerWaveformView::requestOverviews(b, n);
  }
};

// The hour of audio is made on the first call and stays on disk for later runs; a file already at
// that path is used as it is. It holds 3600 x 44100 frames of 4 bytes, about 635 MB, which is why
// it is not made anew each time.
const std::string& benchFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-waveform-1h.wav";
    if (!std::filesystem::exists(p)) {
      const std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + p + " synth 3600 sine 440 whitenoise vol 0.5 2>/dev/null";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return p;
  }();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  int qargc = 1;
  QApplication app(qargc, argv);
  // A fixed name, and not removed at the end, so overview files written here are still there for
  // the next run.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brev-bench-waveform-overviews";
  std::filesystem::create_directories(folder);
  {
    // This block releases the manager, project, file and player while the QApplication still
    // exists.
    Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // Method 1 is the row of the lines item in the application's waveform menu.
    manager->setWaveformDrawingMethod(1);
    Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
    project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath(folder.string(), true));
    Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(benchFile()).get(), true,
                                                                 project->audioFileFactory().get(), true);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", benchFile().c_str());
      return 1;
    }
    Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(file, 2, 0);
    {
      // The inner block destroys the pane and the controller before the player they show is
      // disposed of.
      Ref<XWaveformViewController> controller = makeRef<XWaveformViewController>();
      auto* view = new CountingView;
      std::unique_ptr<QWidget> pane(controller->loadView(view));
      pane->show();
      const int bar = controller->scrollView()->horizontalScrollBar()->sizeHint().height();
      // The ruler and the scroll bar take their share of the pane, so both are added to leave the
      // view its 2000 x 400.
      pane->resize(kWidth + controller->waveformVRuler()->width(), kHeight + 24 + bar);
      // Brings the new sizes into effect now; the image below is made from view->size() and would
      // otherwise get the old size.
      pane->layout()->activate();
      QApplication::processEvents();
      controller->setAudioTransportUser(player);
      std::printf("view %d x %d\n", view->width(), view->height());

      QImage image(view->size(), QImage::Format_RGB32);
      // The painter is made and ended inside the function, so its set-up counts in the time
      // compared against.
      auto fill = [&] {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
      };
      auto redraw = [&] { view->render(&image); };
      // The reset is inside the timed function, so each run starts from an empty buffer and pays
      // for reading all the columns it draws.
      auto emptied = [&] {
        view->resetGraphicOverviewBuffer();
        view->render(&image);
      };
      printPairHeader("QPainter::fillRect of the same image");
      struct Zoom {
        const char* name;
        int32_t id;
      };
      for (const Zoom z : {Zoom{"fitted", 0}, Zoom{"1 frame per pixel", 1}}) {
        if (z.id == 0)
          controller->doHFullZoomOut();
        else
          controller->doHZoomByFramesPerPixel(z.id);
        // The middle of the hour is frame 79,380,000. At one frame per pixel the 2000 columns show
        // about 45 ms around it.
        controller->scrollToCenterFrame(player->numOfFrames() / 2);
        // An untimed draw fills the buffer for this zoom, so the first timed run does not pay for
        // the reading.
        redraw();
        const std::string a = std::string("redraw ") + z.name + ", filled";
        const std::string b = std::string("redraw ") + z.name + ", emptied";
        printPair(a.c_str(), timePairs(redraw, fill, pairs, 5), 25);
        std::printf("  columns read %llu\n", (unsigned long long)view->overviewBuffer()->numOfValidPixels());
        printPair(b.c_str(), timePairs(emptied, fill, pairs, 5), 40);
        std::printf("  columns read %llu\n", (unsigned long long)view->overviewBuffer()->numOfValidPixels());
        // Leaves the buffer filled after the emptied runs, whichever function ran last. The
        // counter is read after this draw, so only the strip's own requests are counted.
        redraw();
        const int before = view->requests;
        // Draws columns 300 to 309 over the full height and puts them at the same x in the image.
        view->render(&image, QPoint(300, 0), QRegion(300, 0, 10, kHeight));
        std::printf("%-34s requests %d (goal 0) %s\n", (std::string("10-pixel strip, ") + z.name).c_str(),
                    view->requests - before, view->requests == before ? "met" : "MISSED");
      }
      std::printf("overview requests in all: %d, id %d\n", view->requests, controller->numOfFramesPerPixelID());
    }
    player->dispose();
    // The default is cleared before the local reference goes, so the manager does not outlive this
    // block through it.
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  return 0;
}

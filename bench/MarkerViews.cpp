// Marker views at scale: syncMarkersPosition after a zoom step with 1000
// generic markers and 200 regions (1403 marker views) against QWidget::move
// of as many plain child widgets in the same run (goal: at most 2 x the
// moves); and one tick's playback-cursor move against one QWidget::move
// (goal: at most 2 x).
// Usage: brev_bench_MarkerViews [pairs]

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioProjectDocument.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewController.h"

namespace {

// A generic marker has one view and a region two, and three main ones are added: 1000 + 2 * 200 +
// 3 = 1403.
constexpr int kGeneric = 1000, kRegions = 200;
constexpr uint64_t kFrames = 4000000;

const std::string& benchFile() {
  // The lambda runs once, on the first call; later calls return the stored path. The file is left
  // in place between runs and an existing one is used as it is, so after changing kFrames the old
  // file has to be deleted by hand.
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-markers.wav";
    if (!std::filesystem::exists(p)) {
      const std::string cmd =
          "sox -n -r 44100 -c 1 -b 16 " + p + " synth " + std::to_string(kFrames) + "s sine 440 vol 0.5 2>/dev/null";
      // Without the file there is nothing to measure, and the initializer has no failure value to
      // hand back.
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
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brev-bench-marker-overviews";
  std::filesystem::create_directories(folder);
  {
    Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    Ref<XAudioProjectDocument> project = makeRef<XAudioProjectDocument>();
    project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath(folder.string(), true));
    Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(benchFile()).get(), true,
                                                                 project->audioFileFactory().get(), true);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", benchFile().c_str());
      return 1;
    }
    Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(file, 2, 0);
    // The spacing is 4,000,000 / 1002 = 3992 frames in integer division, so the markers run from
    // 3992 to 3,992,000 and none sits on either end of the file.
    for (int i = 0; i < kGeneric; ++i) player->addGenericMarkerAt(uint64_t(i + 1) * (kFrames / (kGeneric + 2)));
    // Regions start every 20,000 frames and are 10,000 long, so they never overlap. The last one
    // covers 3,980,100 to 3,990,100, still inside the file.
    for (int i = 0; i < kRegions; ++i)
      player->addAudioFileRegion(uint64_t(i) * (kFrames / kRegions) + 100, kFrames / kRegions / 2,
                                 CfString::fromUTF8("r"), true);
    {
      Ref<XWaveformViewController> controller = makeRef<XWaveformViewController>();
      // Declared after the controller, so the pane and its child widgets are destroyed before it.
      std::unique_ptr<QWidget> pane(controller->loadView(new XAudioFilePlayerWaveformView));
      pane->resize(1100, 300);
      pane->show();
      // Applies the layout at once, so the children have their sizes before the player is
      // attached.
      pane->layout()->activate();
      QApplication::processEvents();
      controller->setAudioTransportUser(player);
      // At 2000 frames per pixel the file is 2000 pixels wide, more than the 1100 of the pane.
      controller->doHZoomByFramesPerPixel(2000);
      QApplication::processEvents();
      size_t views = 0;
      // Counted from the controller's four lists rather than computed, so the peer gets as many
      // widgets as there really are.
      for (int l = 0; l < 4; ++l) views += controller->markerViewsList(l).size();

      // The peer: as many plain children of the same parent, each moved.
      QWidget* parent = controller->markerViewsParent();
      std::vector<std::unique_ptr<QWidget>> plain;
      for (size_t i = 0; i < views; ++i) {
        plain.emplace_back(new QWidget(parent));
        plain.back()->setGeometry(int(i % 1000), 0, 11, parent->height());
        plain.back()->show();
      }
      QApplication::processEvents();
      int step = 0, shift = 0;
      const PairedTiming sync = timePairs(
          [&] {
            // Odd calls set 2000 and even calls 1990, so the positions differ from one call to the
            // next: the last generic marker goes from pixel 1996 to 2006. With a fixed zoom there
            // would be nothing to move.
            controller->setNumOfFramesPerPixelID((++step & 1) ? 2000 : 1990);
            controller->syncMarkersPosition();
          },
          [&] {
            // Flips between 0 and 1, because moving a widget to where it already is costs next to
            // nothing.
            shift ^= 1;
            for (size_t i = 0; i < plain.size(); ++i) plain[i]->move(int(i % 1000) + shift, 0);
          },
          pairs, 20);
      // The loop may have stopped at 1990; the cursor timing below counts on 2000 frames per
      // pixel.
      controller->setNumOfFramesPerPixelID(2000);
      controller->syncMarkersPosition();

      QWidget* one = plain.front().get();
      uint64_t position = 0;
      const PairedTiming tick = timePairs(
          [&] {
            // A step of 2000 frames is one pixel at this zoom, so the cursor really moves in each
            // call. It wraps to 0 after 2000 steps, at the end of the file.
            position = (position + 2000) % kFrames;
            player->setCurrentPosition(position);
            controller->syncPlaybackMarkerPosition(false);
          },
          [&] {
            shift ^= 1;
            one->move(shift, 0);
          },
          pairs, 2000);

      std::printf("%zu marker views (%d generic, %d regions, 3 main)\n", views, kGeneric, kRegions);
      printPairHeader("QWidget::move of as many plain children / of one");
      printPair("syncMarkersPosition after a zoom", sync, 2.0);
      printPair("one tick's cursor move", tick, 2.0);
      // The vector and the Qt parent both own these widgets. Deleting them while the parent lives
      // takes them off its child list, so they are not deleted a second time with the pane.
      plain.clear();
    }
    // Comes after the inner block, when the controller and pane that showed this player have been
    // released.
    player->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  return 0;
}

#pragma once
// The editor's panes on sox-made files: the settings, a project with its
// factory and overview folder, players and region players, and a grab of a
// widget into the test's build folder for a look.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"

class XAudioFileEditorMainViewController;
class XAudioFIleEditorWaveformView;
class XWaveformContainerView;

namespace panestest {

QApplication& app();

// Frames per pixel of the waveform pane's step.
double framesPerPixel(const XAudioFIleEditorWaveformView& pane);
// The lens spans the frames the per-file view's waveform pane shows (of a
// file of `fileFrames`), within a pixel's worth.
void expectLensOnPane(XAudioFileEditorMainViewController& c, double fileFrames, const char* when);
// A zoom to a range centres it at a step of at most the range over the
// width (steps above 32 kept to multiples of 32), so the pane shows the
// middle of the range and at least half of it.
void expectShows(XAudioFileEditorMainViewController& c, double lo, double hi, double tol, const char* when);

// The columns of an overview's waveform whose vertical extent per lane is
// more than 2 px off that of ffmpeg's showwavespic (peak filter, channels
// split) of the same file at the same size; the first few are reported.
// `compared` counts the lanes looked at.
int overviewColumnsOffFfmpeg(XWaveformContainerView* waveform, const std::string& audio, const std::string& refPng,
                             int* compared);

class PanesFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // sox -n <format> file synth <synth> [effects]; answers the path.
  std::string sox(const std::string& name, const std::string& format, const std::string& synth);
  Ref<XEditableAudioFile> openFile(const std::string& path);
  Ref<XAudioFile> audioFile(const std::string& path) { return Ref<XAudioFile>::retain(openFile(path).get()); }
  Ref<XAudioFilePlayer> player(const std::string& path);
  // Kept and disposed of at the end.
  template <class P>
  Ref<P> keep(Ref<P> p) {
    players.push_back(p);
    return p;
  }
  // Saves the widget's picture as <name>.png beside the test program.
  static void savePNG(QWidget* w, const std::string& name);

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioFileFactory> factory;
  std::vector<Ref<XAudioFilePlayer>> players;
};

}  // namespace panestest

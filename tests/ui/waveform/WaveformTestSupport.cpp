/*
 * Builds the surroundings of a waveform test: a framework manager and project on a temporary
 * folder, sox-made audio files, players on them, and a pane sized to the pixel. `SetUp` has to run
 * before `player`, which needs the factory, and `makePane` before `attach`, which needs the
 * controller. Players are collected as they are made, so `TearDown` can dispose them after the
 * pane and controller are gone.
 */
#include "WaveformTestSupport.h"

#include <sndfile.h>

#include <QLayout>
#include <QScrollBar>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioProjectDocument.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "support/TestApplication.h"

namespace wftest {

QApplication& app() { return brevtest::testApplication("brev_waveform_tests"); }

// Answers one vector per channel, or an empty result when the file cannot be opened. libsndfile
// delivers interleaved frames: in a stereo file, frame 3 of channel 1 is sample 3 * 2 + 1 = 7.
Channels readChannels(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  Channels out;
  if (!f) return out;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  out.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c) out[size_t(c)][size_t(i)] = inter[size_t(i * info.channels + c)];
  return out;
}

void WaveformFixture::SetUp() {
  app();
  manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  project = makeRef<XAudioProjectDocument>();
  factory = project->audioFileFactory();
  std::filesystem::create_directories(dir.path() / "Overviews");
  project->setAudioFileOverviewsFolderURL(CfURL::fromFilePath((dir.path() / "Overviews").string(), true));
}

void WaveformFixture::TearDown() {
  pane.reset();
  controller = {};
  for (auto& p : players) p->dispose();
  players.clear();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

std::string WaveformFixture::sox(const std::string& name, const std::string& format, const std::string& synth) {
  const std::string path = dir.file(name);
  std::string out;
  // -D turns dithering off and -R keeps sox's random numbers repeatable, so a file has the same
  // samples on every run. The format is given twice, for the null input and for the output.
  EXPECT_EQ(brevtest::RunCommand("sox -D -R " + format + " -n " + format + " '" + path + "' synth " + synth, &out), 0)
      << out;
  return path;
}

Ref<XAudioFilePlayer> WaveformFixture::player(const std::string& path) {
  Ref<XEditableAudioFile> file =
      XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get(), true, factory.get(), true);
  EXPECT_TRUE(file);
  Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(file, 2, 0);
  players.push_back(p);
  return p;
}

void WaveformFixture::makePane(int width, int height) {
  controller = makeRef<XWaveformViewController>();
  view = new CountingWaveformView;
  pane.reset(controller->loadView(view));
  pane->show();
  // The bar and the rulers around the waveform.
  const int barHeight = controller->scrollView()->horizontalScrollBar()->sizeHint().height();
  // This first size is an estimate from the bar's size hint.
  pane->resize(width + controller->waveformVRuler()->width(),
               height + controller->waveformHRuler()->height() + barHeight);
  pane->layout()->activate();
  QApplication::processEvents();
  // The second resize corrects the estimate by what the layout really gave: a view 3 pixels too
  // low makes the pane 3 pixels higher.
  pane->resize(width + controller->waveformVRuler()->width(), pane->height() + (height - view->height()));
  pane->layout()->activate();
  QApplication::processEvents();
  ASSERT_EQ(view->width(), width);
  ASSERT_EQ(view->height(), height);
  ASSERT_EQ(controller->visibleWidth(), double(width));
}

void WaveformFixture::attach(const Ref<XAudioFilePlayer>& p) {
  controller->setAudioTransportUser(p);
  // Lets events queued by the attachment run before the test looks at the view.
  QApplication::processEvents();
}

QImage WaveformFixture::grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace wftest

#pragma once
// A waveform pane on a sox-made file: the controller, a container that counts
// its overview requests, the player and the settings, with grabs of the
// container in document columns (y up) and libsndfile's frames to compare with.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QLayout>
#include <QPaintEvent>
#include <memory>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "core/XFrameworkManager.h"
#include "project/XAudioProjectDocument.h"
#include "players/XAudioFilePlayer.h"
#include "support/TempDir.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformVRuler.h"
#include "ui/waveform/XWaveformViewController.h"

namespace wftest {

QApplication& app();

using Channels = std::vector<std::vector<float>>;
Channels readChannels(const std::string& path);

// Counts every request the view makes of the player.
class CountingWaveformView : public XAudioFilePlayerWaveformView {
public:
  int requests = 0;
  int dragOuts = 0;
  // With it set, a drag-out runs for real up to the drag itself, whose
  // offer is kept here (an offscreen drag would return at once).
  bool realDragOut = false;
  QList<QUrl> offeredUrls;
  QStringList offeredFormats;
  std::vector<QRect> painted;
  void startDragAndDropSession() override {
    ++dragOuts;
    if (realDragOut) XAudioFilePlayerWaveformView::startDragAndDropSession();
  }

protected:
  void execDrag(QDrag* drag) override {
    offeredUrls = drag->mimeData()->urls();
    offeredFormats = drag->mimeData()->formats();
    drag->deleteLater();
    draggingSessionEnded(QUrl());
  }
  void paintEvent(QPaintEvent* e) override {
    painted.push_back(e->rect());
    XAudioFilePlayerWaveformView::paintEvent(e);
  }
  OSStatus requestOverviews(XOverviewBuffer* b, uint64_t n) override {
    ++requests;
    return XAudioFilePlayerWaveformView::requestOverviews(b, n);
  }
};

class WaveformFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // sox -n <format> file synth <synth>; answers the path.
  std::string sox(const std::string& name, const std::string& format, const std::string& synth);
  Ref<XAudioFilePlayer> player(const std::string& path);
  // A pane whose visible waveform is width x height pixels.
  void makePane(int width, int height);
  void attach(const Ref<XAudioFilePlayer>& p);
  // The container's picture.
  QImage grab();

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioFileFactory> factory;
  std::vector<Ref<XAudioFilePlayer>> players;
  Ref<XWaveformViewController> controller;
  std::unique_ptr<QWidget> pane;
  CountingWaveformView* view = nullptr;
};

}  // namespace wftest

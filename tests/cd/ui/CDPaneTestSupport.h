#pragma once
// A CD layout of sox-made files (silence, a full-scale square, silence;
// tracks with pauses) shown in the waveform pane at a fixed size, and the
// mouse as a person moves it: presses, moves with the modifiers held at
// each step, releases, all at one place on the pane while the region views
// move under the pointer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <string>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDTrack.h"
#include "cd/ui/XAudioCDLayoutWaveformView.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "cd/ui/XAudioCDWaveformView.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XAlertPresenter.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioProjectDocument.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/waveform/XWaveformScrollView.h"

namespace cdpanetest {

QApplication& app();

// Alerts answered with their first button and counted.
class CountingAlerts : public XAlertPresenter {
public:
  CountingAlerts() { previous_ = Install(this); }
  ~CountingAlerts() override { Install(previous_); }
  void runAlert(std::string_view m, std::string_view, OSStatus, std::string_view) override { shown.emplace_back(m); }
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
    shown.emplace_back(m);
    return kAlertFirstButtonReturn;
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b, bool, bool* ticked) override {
    if (ticked) *ticked = false;
    return runAlert(m, i, b);
  }
  std::vector<std::string> shown;

private:
  XAlertPresenter* previous_ = nullptr;
};

class CDPaneFixture : public ::testing::Test {
protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 200;
  // The first region starts after the first-track pause; the second after
  // a 500 ms pause; the third overlaps the second by 4410 frames.
  static constexpr uint64_t kSecond = 44100;

  void SetUp() override;
  void TearDown() override;

  std::string soxFile(const std::string& name, const std::string& synth);
  void appendRegion(const std::string& path, int32_t pauseMs);
  // The lower pane at kWidth x kHeight pixels of waveform, showing the layout.
  void makePane();

  XAudioCDWaveformViewController* wf() const { return pane->audioCDWaveformViewController(); }
  XAudioCDWaveformView* back() const { return wf()->backgroundView(); }
  XAudioCDRegionWaveformView* regionView(int64_t i) const { return wf()->regionViewAt(i); }
  Ref<XAudioCDAudioRegion> region(int64_t i) const { return layout->audioCDRegionAtIndex(i); }
  float f() const { return wf()->numOfFramesPerPixel(); }
  size_t undoSteps() const { return layout->undoManager()->undoCount(); }
  // Closes the event's undo group, as the event loop would.
  void settle() const;

  // A press at a point of the background (widget pixels), moves by the
  // given x steps with the modifiers of each step, and the release, all
  // sent to the view pressed, whose place may change under the pointer.
  struct Step {
    int dx;
    Qt::KeyboardModifiers mods;
  };
  void dragOnBackground(QPoint start, const std::vector<Step>& steps, Qt::KeyboardModifiers pressMods = {},
                        Qt::KeyboardModifiers releaseMods = {});
  QPoint regionPoint(int64_t index, int xInRegion) const;

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioCDLayout> layout;
  Ref<XAudioCDLayoutWaveformView> pane;
  std::unique_ptr<QWidget> paneWidget;
  std::string silence, square, silence2;
  CountingAlerts alerts;
};

// The widget under a point of a parent, pressed as a person would.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods);

}  // namespace cdpanetest

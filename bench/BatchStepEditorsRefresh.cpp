// Refreshing the ten numeric step editors of the batch chain from their
// parameters 1,000 times, timed in alternation with setting the same values
// (as formatted text where the editors show text) on as many plain QSlider,
// QLabel and QSpinBox widgets (goal: at most 2 times its time).
// Usage: brev_bench_BatchStepEditorsRefresh [pairs]

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PairedTiming.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "batch/gui/XBatchProcessorLengthGUIControllers.h"
#include "batch/gui/XBatchProcessorLevelGUIControllers.h"
#include "batch/gui/XBatchProcessorPitchGUIControllers.h"

namespace {

// Both timed loops use this count, so the two sides do the same number of rounds.
constexpr int kRefreshes = 1000;
// Sliders, labels and steppers of the ten editors.
constexpr int kSliders = 9, kLabels = 14, kSteppers = 4;

// Nanoseconds since the given moment. The steady clock never runs backwards, even if the system
// time is changed during a run.
double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Eleven pairs by default and never fewer than three, so "0" or "2" still gives 3.
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  int qargc = 1;
  QApplication app(qargc, argv);

  // The number is the function ID from which the loop below makes the parameters, so each editor
  // must stand beside the ID whose parameters it edits. An editor added here also calls for new
  // counts of plain widgets above, or the two sides no longer match.
  const std::vector<std::pair<int64_t, Ref<XBatchProcessorGUIController>>> made = {
      {2, makeRef<XBatchProcessorPitchShifterGUIController>()},
      {3, makeRef<XBatchProcessorTimeStretchingGUIController>()},
      {5, makeRef<XBatchProcessorFadeInOutGUIController>()},
      {6, makeRef<XBatchProcessorNormalizeToGUIController>()},
      {8, makeRef<XBatchProcessorApplyDitherGUIController>()},
      {9, makeRef<XBatchProcessorAddTailGUIController>()},
      {10, makeRef<XBatchProcessorAddPreGapGUIController>()},
      {15, makeRef<XBatchProcessorTrimGUIController>()},
      {16, makeRef<XBatchProcessorLoopOffsetGUIController>()},
      {17, makeRef<XBatchProcessorChangePitchAndSpeedByRPMGUIController>()},
  };
  QWidget editors;
  auto* column = new QVBoxLayout(&editors);
  // Holds a reference to every parameters object until main ends, so they last through all the
  // timed refreshes.
  std::vector<Ref<XBatchProcessorFuncPrms>> prms;
  for (const auto& [id, editor] : made) {
    bool hasEditor = false;
    prms.push_back(XBatchProcessorFuncPrms::make(id, nullptr, &hasEditor));
    editor->setBatchProcessorFuncPrms(prms.back());
    // The layout is installed on the editors widget, so adding a view makes it a child of that
    // widget.
    column->addWidget(editor->view());
  }
  editors.show();

  QWidget plain;
  auto* plainColumn = new QVBoxLayout(&plain);
  // These vectors only borrow their pointers: the widgets become children of plain when added to
  // its layout, and plain deletes them.
  std::vector<QSlider*> sliders;
  std::vector<QLabel*> labels;
  std::vector<QDoubleSpinBox*> steppers;
  for (int i = 0; i < kSliders; ++i) {
    sliders.push_back(new QSlider(Qt::Horizontal));
    // A slider's default maximum is 99, which would clamp the 50000 set in the timed loop; with
    // this range the value lands in the middle.
    sliders.back()->setRange(0, 100000);
    plainColumn->addWidget(sliders.back());
  }
  for (int i = 0; i < kLabels; ++i) plainColumn->addWidget(labels.emplace_back(new QLabel));
  for (int i = 0; i < kSteppers; ++i) {
    steppers.push_back(new QDoubleSpinBox);
    steppers.back()->setRange(-10000, 10000);
    plainColumn->addWidget(steppers.back());
  }
  plain.show();
  // Both windows are shown and laid out before the clock first starts.
  QApplication::processEvents();

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        // One timed call makes 1,000 x 10 = 10,000 editor refreshes.
        for (int i = 0; i < kRefreshes; ++i)
          for (const auto& entry : made) entry.second->syncGUIToBatchProcessor();
        return elapsedNs(start);
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRefreshes; ++i) {
          (void)i;
          const double v = 1.0;  // the values do not change between refreshes on either side
          for (QSlider* s : sliders) s->setValue(static_cast<int>(v * 50000));
          // log2(1.0) is 0, so each label gets "+0.00". The text is formatted again for every
          // label, which keeps the cost of formatting in the peer's time.
          for (QLabel* l : labels) l->setText(QString::asprintf("%+02.2f", 12.0 * std::log2(v)));
          for (QDoubleSpinBox* s : steppers) s->setValue(v);
        }
        return elapsedNs(start);
      },
      pairs, 2);
  // The times are in nanoseconds, so dividing by 1e6 gives milliseconds for all 1,000 refreshes
  // together.
  std::printf(
      "BatchStepEditorsRefresh: %d refreshes of 10 editors %.3f ms, plain widgets %.3f ms, ratio %.2f "
      "(goal <= 2)\n",
      kRefreshes, t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  printRatio("1000 refreshes of 10 step editors", t.ratio);
  // Status 2 tells a missed goal from a normal end with 0.
  return t.ratio <= 2.0 ? 0 : 2;
}

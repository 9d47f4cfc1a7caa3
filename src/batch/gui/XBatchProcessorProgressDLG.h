#pragma once
// The window of a batch run: the shared progress window with the name of the
// file in work and a bar for the whole run under it. It stays up, in one
// application-modal session, from the run's start to its end; the functions'
// own starts and ends leave it as it is, and its Cancel is always active.

#include <QPointer>

#include "batch/XBatchProcessorProgress.h"
#include "ui/controls/XProgressDLG.h"

class QLabel;
class QProgressBar;

class XBatchProcessorProgressDLG : public XProgressDLG, public XBatchProcessorProgressWindow {
public:
  static constexpr int kBatchHeight = 178;
  static constexpr int kTotalBarMaxValue = 1000;

  XBatchProcessorProgressDLG() = default;
  // Installs this window as the one batch runs get.
  static void install();

  void setUserCanCancel(bool canCancel) override;
  bool userCanCancel() const override { return true; }
  void progressStart() override {}
  void progressEnd() override {}

  void setCurrentFileName(const std::string& text) override;
  void setTotalProgress(double ratio) override;
  void batchProcessorProgressStart() override;
  void batchProcessorProgressEnd() override;

  QLabel* currentFile();
  QProgressBar* totalProgressBar();

protected:
  ~XBatchProcessorProgressDLG() override = default;
  void windowDidLoad() override;

private:
  void layoutBatchControls();

  QPointer<QLabel> currentFile_;
  QPointer<QProgressBar> totalProgressBar_;
};

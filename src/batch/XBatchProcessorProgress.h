#pragma once
// The progress reporter of a batch run: the shared reporter's window stays
// up for the whole run and adds the current file's name and a bar for the
// run as a whole; its Cancel is always active and stops the whole run.
// The GUI installs the maker of its window; without one the reporter has no
// window and only the cancel mark works.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/XProgress.h"
#include "core/XProgressWindow.h"

// What a batch run's window adds to a progress window; the window the GUI
// makes is both an XProgressWindow and one of these.
class XBatchProcessorProgressWindow {
public:
  virtual ~XBatchProcessorProgressWindow() = default;
  virtual void setCurrentFileName(const std::string& text) = 0;
  // 0 to 1.
  virtual void setTotalProgress(double ratio) = 0;
  // Shows the window at once in a modal session kept until the end call.
  virtual void batchProcessorProgressStart() = 0;
  // Ends the session, fills the bar and hides the window.
  virtual void batchProcessorProgressEnd() = 0;

  using Factory = std::function<Ref<XProgressWindow>()>;
  static void setFactory(Factory factory);
  static Ref<XProgressWindow> make();
};

class XBatchProcessorProgress : public XProgress {
public:
  // The batch window, no data, "Progress", "Current value:", 500 ms, cancel allowed.
  XBatchProcessorProgress();

  // The window's batch side; null for a window of another kind.
  XBatchProcessorProgressWindow* batchProcessorProgressDLG() const;
  void batchProcessorProgressStart();
  void batchProcessorProgressEnd();
  // Inside a run a function's start only refreshes: a cancel already asked
  // for stays asked for, and the window stays up.
  void progressStart(bool showAtOnce) override;
  // The ratio clipped to [0, 1] into the total bar and the base's bar;
  // -128 once the user has asked to cancel.
  OSStatus batchProgressTotalUpdateByRatio(float ratio);
  void setCurrentFileName(const std::string& text);

protected:
  ~XBatchProcessorProgress() override = default;
};

// The reporter a worker thread of a run sees as the default: no window, and
// every update answers -128 once the run's cancel mark is set.
class XBatchProcessorRowProgress : public XProgress {
public:
  explicit XBatchProcessorRowProgress(const std::atomic<bool>& cancel)
      : XProgress(Ref<XProgressWindow>(), 0, "Progress", "Current value:", 500, true), cancel_(cancel) {}
  void progressStart(bool) override {}
  OSStatus progressUpdate(int64_t) override { return cancel_.load(std::memory_order_relaxed) ? kCXErrUserCanceled : 0; }

protected:
  ~XBatchProcessorRowProgress() override = default;

private:
  const std::atomic<bool>& cancel_;
};

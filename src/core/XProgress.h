#pragma once
// The shared progress reporter of long main-thread operations. It throttles
// its window: nothing is shown before `showWindowTime`, refreshes come at most
// every `refreshTime`, and a Cancel reaches the operation as -128.

#include <cstdint>
#include <functional>
#include <string>

#include "core/XProgressWindow.h"

class XProgress : public CfObject {
public:
  // Milliseconds of host time; tests install their own clock.
  using Clock = std::function<uint64_t()>;

  // "Progress", "Current value:", 500 ms, cancel allowed; window from the factory.
  XProgress();
  XProgress(int64_t total, const std::string& text1, const std::string& text2, uint64_t refreshTime,
            bool userCanCancel);
  // The designated initialiser: a window of the caller's own (or none).
  XProgress(const Ref<XProgressWindow>& progressDLG, int64_t total, const std::string& text1, const std::string& text2,
            uint64_t refreshTime, bool userCanCancel);

  static Ref<XProgress> defaultProgress();
  // Installs a new shared reporter and answers the previous one.
  static Ref<XProgress> setDefaultProgress(const Ref<XProgress>& progress);
  // A reporter the calling thread sees as the default in place of the
  // shared one (a worker thread's own); null gives the shared one back.
  static void setThreadProgress(const Ref<XProgress>& progress);

  virtual void progressSet(int64_t total, const std::string& text1, const std::string& text2, bool userCanCancel);
  void progressSetNTotData(int64_t total);
  void progressSetText(const std::string& text1, const std::string& text2);
  void progressReset();
  void progressStart() { progressStart(false); }
  virtual void progressStart(bool showAtOnce);
  virtual OSStatus progressUpdate(int64_t current);
  OSStatus progressUpdateByRatio(float ratio);
  virtual void progressEnd();
  void resetUserWantsToCancel() { userWantsToCancel_ = false; }

  bool userCanCancel() const { return userCanCancel_; }
  void setUserCanCancel(bool v);
  bool progressDisabled() const { return progressDisabled_; }
  void setProgressDisabled(bool v) { progressDisabled_ = v; }
  bool userWantsToCancel() const { return userWantsToCancel_; }
  uint64_t refreshTime() const { return refreshTime_; }
  void setRefreshTime(uint64_t ms) { refreshTime_ = ms; }
  uint64_t showWindowTime() const { return showWindowTime_; }
  void setShowWindowTime(uint64_t ms) { showWindowTime_ = ms; }
  uint64_t lastTime() const { return lastTime_; }
  void setLastTime(uint64_t ms) { lastTime_ = ms; }
  bool justStarted() const { return justStarted_; }
  void setJustStarted(bool v) { justStarted_ = v; }
  Ref<XProgressWindow> progressDLG() const { return progressDLG_; }
  void setProgressDLG(const Ref<XProgressWindow>& dlg) { progressDLG_ = dlg; }

  void setClock(Clock clock);
  uint64_t now() const;

protected:
  ~XProgress() override = default;

private:
  Ref<XProgressWindow> progressDLG_;
  bool userCanCancel_ = true;
  bool progressDisabled_ = false;
  bool userWantsToCancel_ = false;
  bool justStarted_ = false;
  uint64_t refreshTime_ = 500;
  uint64_t showWindowTime_ = 1000;
  uint64_t lastTime_ = 0;
  Clock clock_;
};

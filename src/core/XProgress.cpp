/*
 * Finds the reporter for the calling thread and decides when its window may open, refresh or
 * close. An operation calls progressSet, then progressStart, then progressUpdate repeatedly, and
 * finally progressEnd. Both waits are measured from lastTime_, which the start, a reset and each
 * refresh that gets through move forward. Without a window, or while disabled, updates return 0
 * and the operation simply runs on.
 */
#include "core/XProgress.h"

#include <chrono>
#include <mutex>

namespace {

// Function-local statics are built on first use, so a factory can be installed even during static
// initialisation of another source file.
std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
XProgressWindow::Factory& factorySlot() {
  static XProgressWindow::Factory f;
  return f;
}

Ref<XProgress>& threadSlot() {
  thread_local Ref<XProgress> own;
  return own;
}

Ref<XProgress>& sharedSlot() {
  static Ref<XProgress> shared;
  return shared;
}

uint64_t hostTimeMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void XProgressWindow::setFactory(Factory factory) {
  std::lock_guard<std::mutex> g(factoryMutex());
  factorySlot() = std::move(factory);
}

Ref<XProgressWindow> XProgressWindow::make() {
  Factory f;
  {
    std::lock_guard<std::mutex> g(factoryMutex());
    f = factorySlot();
  }
  // The copy runs after the lock is released, so a factory may itself call setFactory or make
  // without deadlocking on the non-recursive mutex.
  return f ? f() : Ref<XProgressWindow>();
}

XProgress::XProgress() : XProgress(0, "Progress", "Current value:", 500, true) {}

XProgress::XProgress(int64_t total, const std::string& text1, const std::string& text2, uint64_t refreshTime,
                     bool userCanCancel)
    : XProgress(XProgressWindow::make(), total, text1, text2, refreshTime, userCanCancel) {}

XProgress::XProgress(const Ref<XProgressWindow>& progressDLG, int64_t total, const std::string& text1,
                     const std::string& text2, uint64_t refreshTime, bool userCanCancel)
    : progressDLG_(progressDLG), refreshTime_(refreshTime) {
  // During construction this virtual call runs XProgress's own version, not a subclass override.
  progressSet(total, text1, text2, userCanCancel);
}

Ref<XProgress> XProgress::defaultProgress() {
  // A thread's own reporter wins; otherwise the shared one is created on first demand.
  if (const Ref<XProgress>& own = threadSlot()) return own;
  Ref<XProgress>& shared = sharedSlot();
  if (!shared) shared = makeRef<XProgress>();
  return shared;
}

Ref<XProgress> XProgress::setDefaultProgress(const Ref<XProgress>& progress) {
  Ref<XProgress> previous = sharedSlot();
  sharedSlot() = progress;
  return previous;
}

void XProgress::setThreadProgress(const Ref<XProgress>& progress) { threadSlot() = progress; }

// lastTime_ keeps its reading from the previous clock, so call progressReset or progressStart
// afterwards to time updates against the new one.
void XProgress::setClock(Clock clock) { clock_ = std::move(clock); }

uint64_t XProgress::now() const { return clock_ ? clock_() : hostTimeMs(); }

void XProgress::setUserCanCancel(bool v) {
  userCanCancel_ = v;
  if (progressDLG_) progressDLG_->setUserCanCancel(v);
}

void XProgress::progressSet(int64_t total, const std::string& text1, const std::string& text2, bool userCanCancel) {
  if (progressDisabled_) return;
  progressSetText(text1, text2);
  progressSetNTotData(total);
  progressReset();
  userCanCancel_ = userCanCancel;
  if (progressDLG_) progressDLG_->setUserCanCancel(userCanCancel);
}

void XProgress::progressSetNTotData(int64_t total) {
  if (progressDisabled_) return;
  if (progressDLG_) progressDLG_->setNumToOfData(total);
  progressReset();
}

void XProgress::progressSetText(const std::string& text1, const std::string& text2) {
  if (progressDisabled_) return;
  if (progressDLG_) progressDLG_->setTexts(text1, text2);
}

void XProgress::progressReset() { lastTime_ = now(); }

void XProgress::progressStart(bool showAtOnce) {
  if (progressDisabled_ || !progressDLG_) return;
  resetUserWantsToCancel();
  justStarted_ = true;
  lastTime_ = now();
  if (showAtOnce) progressDLG_->progressStart();
}

// With the default times and a start at 10000 ms, calls before 11000 return 0, the one at 11000
// opens the window, and the next refresh comes no earlier than 11500. A cancel stays in
// userWantsToCancel_ even though later throttled calls return 0.
OSStatus XProgress::progressUpdate(int64_t current) {
  if (progressDisabled_ || !progressDLG_) return 0;
  const uint64_t t = now();
  const uint64_t wait = justStarted_ ? showWindowTime_ : refreshTime_;
  // Adding to lastTime_ instead of subtracting it from t avoids unsigned wrap-around if the clock
  // reads earlier than lastTime_.
  if (t < lastTime_ + wait) return 0;
  // A start with showAtOnce may already have opened the session, which must not be opened twice.
  if (justStarted_ && !progressDLG_->hasSession()) progressDLG_->progressStart();
  const OSStatus status = progressDLG_->progressUpdate(current);
  if (status == kCXErrUserCanceled) userWantsToCancel_ = true;
  lastTime_ = t;
  justStarted_ = false;
  return status;
}

// A total of 200 and a ratio of 0.25 report 50.
OSStatus XProgress::progressUpdateByRatio(float ratio) {
  const int64_t total = progressDLG_ ? progressDLG_->numToOfData() : 0;
  return progressUpdate(static_cast<int64_t>(static_cast<float>(total) * ratio));
}

void XProgress::progressEnd() {
  if (progressDisabled_ || !progressDLG_) return;
  progressDLG_->progressEnd();
}

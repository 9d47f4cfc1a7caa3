#pragma once
// The progress dialog's delegate for work on another thread: the worker sets
// the part done and the abort flag, the dialog reads them.

#include <atomic>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XNewProgressDelegate.h"

class XNewProgressHelper : public CfObject, public XNewProgressDelegate {
public:
  XNewProgressHelper() = default;

  float cycleRatio() const noexcept { return cycleRatio_.load(std::memory_order_acquire); }
  void setCycleRatio(float ratio) noexcept { cycleRatio_.store(ratio, std::memory_order_release); }
  bool mustAbort() const noexcept { return mustAbort_.load(std::memory_order_acquire); }
  void setMustAbort(bool abort) noexcept { mustAbort_.store(abort, std::memory_order_release); }

  float xNewProgressCycleRatio(XNewProgress* dialog) override;
  bool xNewProgressMustAbort(XNewProgress* dialog) override;

protected:
  ~XNewProgressHelper() override = default;

private:
  std::atomic<float> cycleRatio_{0.0f};
  std::atomic<bool> mustAbort_{false};
};

#pragma once
// What the polling progress dialog asks of the work it shows: how much is
// done (0 to 1) and whether it must stop. Asked on the main thread, once
// per pass of the dialog's loop.

class XNewProgress;

class XNewProgressDelegate {
public:
  virtual float xNewProgressCycleRatio(XNewProgress* dialog) = 0;
  virtual bool xNewProgressMustAbort(XNewProgress* dialog) = 0;

protected:
  ~XNewProgressDelegate() = default;
};

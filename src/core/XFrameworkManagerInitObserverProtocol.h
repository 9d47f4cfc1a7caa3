#pragma once
// Who watches the start-up: the splash of the application shell (and tests)
// hear each step's progress ratio and text before the step's work runs.

#include <string>

class XFrameworkManagerInitObserverProtocol {
public:
  virtual ~XFrameworkManagerInitObserverProtocol() = default;
  // ratio from 0 to 1.
  virtual void xFrameworkManagerInitStep(float ratio, const std::string& stepText) = 0;
};

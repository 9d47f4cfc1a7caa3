#pragma once
// Common base of the reverbs: the two controls every reverb offers the
// effect layer. A reverb that lacks one answers 2394.

#include <new>

#include "core/ReportError.h"
#include "dsp/CAlgorithmInPlace.h"

class CReverb : public CAlgorithmInPlace {
public:
  ~CReverb() override = default;

  virtual OSStatus SetDecay(float) { return kCXErrUnimplemented; }
  virtual OSStatus SetHFDamping(float) { return kCXErrUnimplemented; }

protected:
  // Runs the set-up of a reverb's blocks: a failure (the status thrown, or
  // kCXErrMemFull when memory runs out) is reported under `where`, what was
  // built is dropped through `release`, and the status answered.
  template <class Build, class Release>
  static OSStatus BuildGuarded(const char* where, Build&& build, Release&& release) {
    try {
      build();
      return 0;
    } catch (const CXException& e) {
      ReportError(where, e.GetCode());
      release();
      return e.GetCode();
    } catch (const std::bad_alloc&) {
      ReportError(where, kCXErrMemFull);
      release();
      return kCXErrMemFull;
    }
  }
};

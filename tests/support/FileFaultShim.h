#pragma once
// The control of the file-call shim (FileFaultShim.cpp); FileStepFaults is
// its usual front. The step numbers are those of FileStep.

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kFileFaultShimOpen,
  kFileFaultShimWrite,
  kFileFaultShimFsync,
  kFileFaultShimLink,
  kFileFaultShimRename,
  kFileFaultShimUnlink,
  kFileFaultShimClose,
  // Counted by the shim only (read(2)); FileStep has no read.
  kFileFaultShimRead,
  kFileFaultShimSteps
};
enum { kFileFaultShimNone, kFileFaultShimFail, kFileFaultShimKillBefore, kFileFaultShimKillAfter };

// Counts afresh the calls on files inside `folder` (resolved now; up to four
// folders separated by colons) and makes call `at` (from 1) of `step` take
// the action; -1 when a folder is missing.
int FileFaultShimArm(const char* folder, int step, int at, int action, int error);
void FileFaultShimDisarm(void);
int FileFaultShimCount(int step);
int FileFaultShimFired(void);

#ifdef __cplusplus
}
#endif

#include "audiofile/XCompressedFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdint>

#include "core/XProgress.h"
#include "core/XWorkerJob.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"

namespace {

// Progress cycles of a decode, shared out over the declared length.
constexpr int64_t kDecodeSteps = 1000;
// Without a declared length the bar sweeps, a step every this many frames.
constexpr int64_t kFramesPerSweepStep = 65536;

}  // namespace

bool XCompressedFileOpen::mayDecodeWhole(const std::string& path) {
  if (DecodedAudioFile::firstBlockOnly()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool may = DecodedAudioFile::mayDecode(fd);
  ::close(fd);
  return may;
}

OSStatus XCompressedFileOpen::run(const std::string& path, const std::function<OSStatus()>& open,
                                  const std::function<void()>& discard) {
  // Off the window's thread (a worker's own open) there is no window to keep answering.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread() || !mayDecodeWhole(path)) return open();
  Ref<XProgress> progress = XProgress::defaultProgress();
  if (progress) {
    progress->progressSet(kDecodeSteps + 1, "Processing...", "Cycles to process", true);
    progress->progressStart();
  }
  const OSStatus s = XWorkerJob::run(progress.get(), [&](XWorkerJob& job) -> OSStatus {
    const DecodedAudioFile::Watching watching([&job](int64_t decoded, int64_t announced) {
      job.report(announced > 0 ? std::min(kDecodeSteps, decoded * kDecodeSteps / announced)
                               : (decoded / kFramesPerSweepStep) % kDecodeSteps);
      return !job.stopRequested();
    });
    const OSStatus opened = open();
    if (job.stopRequested()) {
      if (opened == 0) discard();
      return kCXErrUserCanceled;
    }
    return opened;
  });
  if (progress) progress->progressEnd();
  return s;
}

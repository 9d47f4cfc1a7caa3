#pragma once
// Fault injection for the file layer (SafeFileReplace::calls(), which the
// safe replace, the chunk writer and the package writer go through): while
// an object of this class is alive, every call is counted per kind (a
// positioned write counts as a write), and the chosen call of the chosen
// kind fails with the chosen errno, or ends the process with SIGKILL just
// before or just after it runs.

#include <array>
#include <cerrno>
#include <cstddef>

namespace brevtest {

enum class FileStep { open, write, fsync, link, rename, unlink };
constexpr std::array<FileStep, 6> kFileSteps{FileStep::open,   FileStep::write,  FileStep::fsync,
                                             FileStep::link,   FileStep::rename, FileStep::unlink};
const char* fileStepName(FileStep step);
// The step of a name given by fileStepName; false for an unknown name.
bool fileStepNamed(const char* name, FileStep* step);

enum class FaultAction { none, fail, killBefore, killAfter };

class FileStepFaults {
public:
  // Counts only.
  FileStepFaults();
  // `at` counts from 1.
  FileStepFaults(FileStep step, int at, FaultAction action, int error = EIO);
  ~FileStepFaults();
  FileStepFaults(const FileStepFaults&) = delete;
  FileStepFaults& operator=(const FileStepFaults&) = delete;

  int count(FileStep step) const;
  // Whether the chosen call came.
  bool fired() const;
};

}  // namespace brevtest

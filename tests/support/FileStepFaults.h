#pragma once
// Fault injection for file calls: while an object of this class is alive,
// every call is counted per kind (a positioned write counts as a write), and
// the chosen call of the chosen kind fails with the chosen errno, or ends
// the process with SIGKILL just before or just after it runs.
//
// Two layers: the constructors without a folder swap the file layer
// (SafeFileReplace::calls(), which the safe replace, the chunk writer and
// the package writer go through); those with a folder arm the shim of
// FileFaultShim.cpp, which sees every call on a file inside that folder,
// whoever makes it (libsndfile, Qt, an encoder), and needs a test program
// that links brev_filefaultshim (or runs with it in LD_PRELOAD).

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

namespace brevtest {

// A failed close has closed the descriptor all the same. The file layer
// has no close of its own: only the shim counts closes.
enum class FileStep { open, write, fsync, link, rename, unlink, close };
constexpr std::array<FileStep, 7> kFileSteps{FileStep::open,   FileStep::write,  FileStep::fsync, FileStep::link,
                                             FileStep::rename, FileStep::unlink, FileStep::close};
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
  // Through the shim, on the files inside `folder` (and its subfolders).
  explicit FileStepFaults(const std::string& folder);
  FileStepFaults(const std::string& folder, FileStep step, int at, FaultAction action, int error = EIO);
  ~FileStepFaults();
  FileStepFaults(const FileStepFaults&) = delete;
  FileStepFaults& operator=(const FileStepFaults&) = delete;

  int count(FileStep step) const;
  // Whether the chosen call came.
  bool fired() const;

  // Whether the program can arm the shim.
  static bool shimLoaded();

private:
  bool shim_ = false;
};

}  // namespace brevtest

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
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  // Through the shim, on the files inside `folder` (and its subfolders;
  // several folders separated by colons).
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

// One row of a table of failed calls: call `at` of `step` fails with `error`.
struct FaultCase {
  FileStep step;
  int at;
  int error;
};
std::string describe(const FaultCase& c);
// The rows for a command: `run` is counted once through the shim on
// `folders`, then every call of each kind in `steps` fails once with each
// error. A kind with more than `most` calls takes `most` of them spread
// evenly, the first and the last among them.
std::vector<FaultCase> faultCases(const std::string& folders, const std::function<void()>& run,
                                  const std::vector<FileStep>& steps, const std::vector<int>& errors, int most = 48);
// The words an alert uses for the system's cause of a failed call.
std::string causeWords(int error);
// Every file below the folder (hidden ones too) by its path inside it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder);
// What differs between two such listings, by name ("" when nothing does).
std::string filesDiffer(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual);

}  // namespace brevtest

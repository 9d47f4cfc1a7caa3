#pragma once
// The journal of the DDP exports: one small note per staging folder, in a
// folder of the application support folder, written before the staging
// folder is made and removed once it is gone. A note names the folder's
// writer (process id and start time), the destination and the staging
// folder's name inside it; the recovery acts on no staging folder that a
// note does not name. A note that does not read back whole and consistent
// is left alone; the folder it still names, if any, is handed out so that
// the person can be told of it.
//
// Errors are errno values (0 for success). Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XDDP_StagingNote {
  std::string writer;       // "<pid>-<start>"
  std::string destination;  // the DDP folder, an absolute path
  std::string staging;      // the staging folder's name inside it
};

class XDDP_StagingJournal {
public:
  explicit XDDP_StagingJournal(std::string folder) : folder_(std::move(folder)) {}

  // The note's bytes (fields ended by NUL, which no path holds), and back;
  // decode refuses all but a whole note whose staging name is its writer's.
  static std::string encode(const XDDP_StagingNote& note);
  static bool decode(std::string_view bytes, XDDP_StagingNote* note);
  // A new staging folder name of the writer: ".brev-ddp-<writer>-" and six letters or digits.
  static std::string newStagingName(const std::string& writer);

  // A file name for a new note of this process.
  static std::string newNoteName();
  std::string notePath(const std::string& noteName) const { return folder_ + "/" + noteName; }
  // Writes the note aside, flushes it and renames it into place; the
  // journal folder is made when it is not there.
  int write(const std::string& noteName, const XDDP_StagingNote& note) const;
  void drop(const std::string& noteName) const;

  struct Entry {
    std::string noteName;
    XDDP_StagingNote note;
  };
  // The notes whose writer is gone; a damaged one is logged and left alone,
  // and the existing folders its bytes still name go into `unreadable`.
  std::vector<Entry> abandoned(std::vector<std::string>* unreadable = nullptr) const;
  // What a write cut short left in the journal folder.
  void sweep() const;

private:
  std::string folder_;
};

#pragma once
// A DDP image set assembled in a hidden folder inside its destination and
// put in place by a commit that a kill at any moment cannot leave half done:
//
//  1. every new file is written and flushed in the staging folder;
//  2. the commit writes the intent ".commit" into it (the names to move in
//     and to remove) with one atomic rename: before that step the old set
//     stands, after it the new one does;
//  3. each old file moves into the staging folder's ".old", each new file
//     into the destination, the destination is flushed and the staging
//     folder (with the old set) removed.
//
// A run that stops between 2 and 3 is finished by recover(), which the next
// export into the folder, the next import from it and the start-up call; a
// staging folder without the intent is emptied and removed, the old set
// untouched. The recovery acts only on the staging folders that the journal
// (XDDP_StagingJournal) names with a writer that is gone, moves and removes
// only the set's own file names, and leaves a folder holding anything else.
// Without a journal folder a cut-off export is left for the person. A
// staging folder whose commit stands but that no readable note names is
// left as well, and the person is told of it while the set fails its
// checksum list (interruptedNotice()).
//
// Errors are errno values (0 for success). Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "core/CXException.h"

class XDDP_StagedImageSet {
public:
  static constexpr const char kFolderPrefix[] = ".brev-ddp-";

  explicit XDDP_StagedImageSet(std::string destination);
  // Removes the staging folder and moves the data file back unless committed.
  ~XDDP_StagedImageSet();
  XDDP_StagedImageSet(const XDDP_StagedImageSet&) = delete;
  XDDP_StagedImageSet& operator=(const XDDP_StagedImageSet&) = delete;

  // Recovers the destination, notes the staging folder in the journal folder
  // (a note that cannot be written fails it, and journalFailure() names the
  // note's file) and creates the folder.
  int create();
  const std::string& journalFailure() const noexcept { return journalFailure_; }
  const std::string& folder() const noexcept { return folder_; }
  // The path of a file of the new set while it is staged.
  std::string stagedPath(const std::string& name) const { return folder_ + "/" + name; }
  // The data file becomes the staged file `name` (flushed): renamed on the
  // same file system, else copied, the original removed after the commit.
  int moveInData(const std::string& dataPath, const std::string& name);
  // Puts the staged files `names` in place of the destination's and removes
  // the destination's `stale` files; on failure the destination is as before.
  // Every name must be one of a set's (EINVAL).
  int commit(const std::vector<std::string>& names, const std::vector<std::string>& stale);

  // Finishes or undoes the noted commits into `destination` whose writer is
  // gone; answers how many staging folders went.
  static size_t recover(const std::string& destination);
  // The folder where each export notes its staging folder while it runs;
  // empty (the initial value) notes nothing.
  static void setJournalFolder(std::string folder);
  static const std::string& journalFolder();
  // Recovers every staging folder noted by a writer that is gone; the
  // interruptedNotice() of each folder a damaged note still names goes into
  // `notices`.
  static size_t recoverNoted(std::vector<std::string>* notices = nullptr);
  // Writes and drops a note of an export into `destination`: the errno of
  // a journal that cannot be written (0 without a journal folder), and the
  // note's file in `notePath`.
  static int probeJournal(const std::string& destination, std::string* notePath);
  // The text of a journal that cannot be written.
  static std::string journalFailureText(const std::string& notePath, int error);
  // What the person is told when `destination` holds the standing commit of
  // an export whose writer is gone and its set fails its checksum list; ""
  // otherwise.
  static std::string interruptedNotice(const std::string& destination);
  // Recovers `folder` and checks its set against its checksum list on a
  // worker behind the progress window: the text naming the list that cannot
  // be read or the files that fail it, "" for a set that verifies or has no
  // list. `status` gets -128 when the person cancelled (and "" comes back).
  static std::string damagedSetText(const std::string& folder, OSStatus* status = nullptr);
  // A file name of a DDP set this program writes: the identifier, map, PQ,
  // CD-Text and checksum files, the PQ stream's other name and an image
  // "<seed>.DAT".
  static bool isSetFileName(std::string_view name);

private:
  int undo(const std::vector<std::string>& placed, const std::vector<std::string>& movedAway);
  void discard();
  void unnote();

  std::string destination_;
  std::string folder_;
  std::string note_;
  std::string journalFailure_;
  std::string dataPath_;
  std::string dataName_;
  bool dataCopied_ = false;
  bool committed_ = false;
  // The intent stands and could not be taken back: recover() finishes it.
  bool leftForRecovery_ = false;
};

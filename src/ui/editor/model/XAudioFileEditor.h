#pragma once
// The model of the single-file audio editor: the ordered list of the files
// open in it, each as a player on every output bus, the current one (or a
// placeholder player without a file), and the notifications that announce
// every change of the list and of the selection. It also routes the editor's
// keys to the current file, answers its undo manager, and keeps the open
// files and their players' states in the project.
//
// Main thread only, except cleanProcessorHistory, which holds the editor's
// own recursive lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/XAudioProjectClient.h"
#include "core/XError.h"
#include "core/XKeyEvent.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class CfDictionary;
class CfURL;
class UndoManager;
class XAudioDocsListController;
class XAudioFilePlayer;
struct Notification;

// Posted on the default centre; the object is a dictionary with "sender"
// (the editor) and, for one item, "item" (the player).
inline constexpr const char kXAudioFileEditorAddItem[] = "XAudioFileEditorAddItem";
inline constexpr const char kXAudioFileEditorSelItem[] = "XAudioFileEditorSelItem";
inline constexpr const char kXAudioFileEditorRemItem[] = "XAudioFileEditorRemItem";
inline constexpr const char kXAudioFileEditorRemAllItems[] = "XAudioFileEditorRemAllItems";

class XAudioFileEditor : public CfObject, public ArchiveCoding, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioFileEditor";
  // No file selected.
  static constexpr int64_t kNotFound = INT64_MAX;

  // init: 2 channels and the application's default number of effect slots.
  XAudioFileEditor();
  XAudioFileEditor(uint32_t numOfChannels, uint32_t numOfSendEfx);
  // Reads the archive of encodeWithCoder; the list starts empty.
  static Ref<XAudioFileEditor> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // The list goes to the placeholder and every player, which keep it.
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  // Disposes every player and the placeholder.
  void dispose();

  // ---- List and selection ----
  Ref<XAudioFilePlayer> loadAudioFileByURL(const Ref<CfURL>& url, bool select = true);
  // The documents list's hand-off: opens its item's current file and
  // selects it; 0 when the file is open in the editor.
  OSStatus loadAudioFileItemIntoAudioEditor(const Ref<CfURL>& itemURL);
  void addByAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  bool removeByAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  void removeAudioFileByURL(const CfURL* url);
  bool removeAllAudioFilePlayers();
  void setCurrentAudioFilePlayerIndex(int64_t index);
  int64_t currentAudioFilePlayerIndex() const noexcept { return currentIndex_; }
  Ref<XAudioFilePlayer> currentAudioFilePlayer() const;
  Ref<XAudioFilePlayer> audioFilePlayerByIndex(int64_t index) const;
  Ref<XAudioFilePlayer> audioFilePlayerByURL(const CfURL* url) const;
  int64_t audioFilePlayerIndex(const XAudioFilePlayer* player) const;
  bool isUsingURL(const CfURL* url) const;
  size_t numOfAudioFilePlayers() const;
  std::vector<Ref<XAudioFilePlayer>> audioFilePlayerList() const;
  std::vector<Ref<XAudioFilePlayer>> filePlayerList() const;
  void setFilePlayerList(const std::vector<Ref<XAudioFilePlayer>>& list);
  Ref<XAudioFilePlayer> emptyAudioFilePlayer() const;

  bool isAudioFilePlayerDirty(const CfURL* url) const;
  bool hasEditedAudioFiles() const;

  // ---- Transport and windows ----
  void doStop();
  void restoreAllPlugInEditorWindowsState();
  void hideAllPlugInEditorWindows(bool remember);
  OSStatus cleanProcessorHistory();

  // ---- The project's Cut, Copy and Paste, on the current file (sender ignored) ----
  bool canCutCopy() const;
  bool canPaste() const;
  // Cuts the range to process (the selection, or the whole file).
  OSStatus cmdCut(const CfRef& sender);
  // Copies the selection, or the whole file without one.
  void cmdCopy(const CfRef& sender);
  // Replaces the selection by the clipboard, or inserts it at the playback
  // position without one.
  OSStatus cmdPaste(const CfRef& sender);

  // ---- Undo ----
  Ref<UndoManager> undoManager() const;
  Ref<UndoManager> audioFileEditorUndoManager() const;
  void setAudioFileEditorUndoManager(const Ref<UndoManager>& manager);

  // ---- Closing questions: 1000, 1001 or 1002 ----
  int askReviewChanges();
  int askSaveChanges(const CfURL* url);
  bool saveAudioFileChanges(Ref<XError>* error);
  bool canClose(const CfRef& sender) const {
    (void)sender;
    return true;
  }
  bool canCloseAll(const CfRef& sender) const {
    (void)sender;
    return true;
  }

  // ---- Keys ----
  bool keyDown(const CfRef& sender, const XKeyEvent& event);
  bool keyUp(const CfRef& sender, const XKeyEvent& event);

  // ---- Project state ----
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  void docsListControllerUnloadedItem(const Notification& notification);

  uint64_t uniqueID() const noexcept { return uniqueID_; }
  uint32_t numOfChannels() const noexcept { return numOfChannels_; }
  void setNumOfChannels(uint32_t n) noexcept { numOfChannels_ = n; }
  uint32_t numOfSendEfx() const noexcept { return numOfSendEfx_; }
  void setNumOfSendEfx(uint32_t n) noexcept { numOfSendEfx_ = n; }

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  ~XAudioFileEditor() override;

private:
  struct RestoredPlayer {
    Ref<XAudioFilePlayer> player;
    size_t entry;  // index of the saved entry it was loaded from
  };

  void commonInit();
  void post(const char* name, const CfRef& item) const;
  // Leaves the output buses and releases the player's real-time side; for a
  // player the list no longer holds, after its removal was announced.
  static void retirePlayer(const Ref<XAudioFilePlayer>& player);
  void turnOff(const Ref<XAudioFilePlayer>& player) const;
  // The player to select after a restore: the one loaded from the saved
  // entry, else the nearest one loaded before it, else the first.
  Ref<XAudioFilePlayer> restoredPlayerForEntry(const std::vector<RestoredPlayer>& loaded, int64_t entry) const;
  int fileNotFoundAlert(const std::string& name) const;
  int playerNotRestoredAlert(const std::string& name) const;

  uint32_t numOfChannels_ = 2;
  uint32_t numOfSendEfx_ = 0;
  uint64_t uniqueID_ = 0;
  int64_t currentIndex_ = kNotFound;
  Ref<XAudioFilePlayer> emptyAudioFilePlayer_;
  mutable std::mutex listGuard_;
  std::vector<Ref<XAudioFilePlayer>> filePlayerList_;
  Ref<UndoManager> undoManager_;
  std::recursive_mutex processorGuard_;
  uint64_t unloadedObserver_ = 0;
};

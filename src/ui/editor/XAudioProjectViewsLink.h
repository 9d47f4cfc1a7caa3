#pragma once
// What the main views of ui ask of the project and its widgets: the
// documents pane, the menus of the documents list's audio files, and what
// the editor's views do with the list they hold (as the outline list it
// is). The project's widget layer implements it and installs it at start-up
// (the tests in their set-up); without it the views act as ones outside any
// project: no pane, menus listing "None", no editor model.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/corefoundation/CfRef.h"

class CfURL;
class QMenu;
class QObject;
class QWidget;
class XAudioDocsListPane;
class XAudioFileEditor;
class XAudioGenerator;
class XOutlineViewListController;

class XAudioProjectViewsLink {
public:
  virtual ~XAudioProjectViewsLink();

  // The documents pane with its buttons built into `host`; null: none.
  virtual std::unique_ptr<XAudioDocsListPane> makeDocsListPane(QWidget* host) = 0;

  // ---- The "Loaded Audio Files" submenu of the main views ----
  // The list's audio files as a new menu the caller owns; choosing an entry
  // calls `chosen` with its tag. A null list gives the "None" entry.
  virtual QMenu* loadedAudioFilesMenu(const XOutlineViewListController* list,
                                      std::function<void(int64_t tag)> chosen) = 0;
  // Adds the file of the menu item `sender` (its "tag") to the list again.
  virtual void loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) = 0;

  // ---- The editor's views and the list they hold ----
  // The editor model the list holds; null: none.
  virtual Ref<XAudioFileEditor> audioFileEditor(const XOutlineViewListController& list) const = 0;
  // The editor model of the source's documents list; null: none.
  virtual Ref<XAudioFileEditor> audioFileEditorOf(const XAudioGenerator& source) const = 0;
  // The file of a list's audio-file item; null for any other object.
  virtual Ref<CfURL> audioFileItemURL(const CfObject* item) const = 0;
  virtual void closeAllAudioFilesOnAudioEditor(XOutlineViewListController& list) = 0;
  // Whether the editor may close the file (the project asks when it must).
  virtual bool editorCanCloseAudioFile(XOutlineViewListController& list, const CfURL* url) = 0;
  // Runs the list's Open panel; the files chosen load into the editor too.
  virtual void openAudioFileIntoAudioEditor(XOutlineViewListController& list, const CfRef& sender) = 0;
  // The project's files as a new menu the caller owns; choosing one loads
  // it into the editor. A null list gives the "None" entry.
  virtual QMenu* audioEditorFilesMenu(const Ref<XOutlineViewListController>& list) = 0;

  // The menu of files outside any project: the one entry "None", tag 0.
  static QMenu* noFilesMenu();

  static XAudioProjectViewsLink* installed() noexcept;
  // Answers the link installed before.
  static XAudioProjectViewsLink* install(XAudioProjectViewsLink* link) noexcept;
};

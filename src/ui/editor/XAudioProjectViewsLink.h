#pragma once
// What the main views of ui ask of the project's widgets: the documents
// pane and the menus of the documents list's audio files. The project's widget layer implements it
// and installs it at start-up (the tests in their set-up); without it the
// menus list "None", as outside any project.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QObject;
class QWidget;
class XAudioDocsListPane;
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

  static XAudioProjectViewsLink* installed() noexcept;
  // Answers the link installed before.
  static XAudioProjectViewsLink* install(XAudioProjectViewsLink* link) noexcept;
};

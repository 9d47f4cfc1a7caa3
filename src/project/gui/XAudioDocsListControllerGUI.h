#pragma once
// The documents list's file commands in a main view's header: an add button
// that pops up its menu (open into the project or into the host, a new
// file, close all) and the submenu of the project's audio files for the
// host's load target. Every action forwards to the documents list.
//
// Main thread only. The documents list is held weakly.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/editor/XAudioDocsListPane.h"

class XAudioDocsListController;
struct Notification;

class XAudioDocsListControllerGUI : public QObject, public XAudioDocsListPane {
public:
  XAudioDocsListControllerGUI();
  ~XAudioDocsListControllerGUI() override;

  // The layout's part: the add and remove buttons in `parent`.
  void buildControls(QWidget* parent);

  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  // The pane's list as the outline list it is (a view of ui holds it so).
  void setDocsList(const Ref<XOutlineViewListController>& list) override;
  int64_t openAudioFileSelectorID() const noexcept { return openAudioFileSelectorID_; }
  void setOpenAudioFileSelectorID(int64_t selectorID);
  void openIntoAudioEditor() override;

  XButton* addDocButton() const override { return addDocButton_; }
  XButton* removeDocButton() const { return removeDocButton_; }
  QMenu* addDocButtonMenu() const { return addDocButtonMenu_.get(); }
  QAction* loadedAudioFile() const { return loadedAudioFile_; }

  // Marks the loaded-files submenu stale; its entries are read from the
  // list when it is about to be seen (a list of many files changes often).
  void setupLoadedAudioFileMenu();
  // The submenu with its entries brought up to date; null without a list.
  QMenu* loadedAudioFileMenu();
  bool validateMenuItem(QAction* item) const;

  // ---- Actions ----
  void openAudioFile(QObject* sender);
  void openAudioFileIntoEditor(QObject* sender);
  void openAudioFileIntoBatchProcessor(QObject* sender);
  void newAudioFile(QObject* sender);
  void newAudioFileIntoEditor(QObject* sender);
  void closeAllAudioFilesOnAudioEditor(QObject* sender);
  void closeCurrentAudioFileOnAudioEditor(QObject* sender);
  void saveAllAudioFilesOnAudioEditor(QObject* sender);
  void openAudioFileIntoAudioCDLayout(QObject* sender);
  void importDualMonoToStereo(QObject* sender);
  void importDualMonoToStereoIntoEditor(QObject* sender);
  void importBinaryAudioFileIntoEditor(QObject* sender);
  void audioFileFromClipboardIntoEditor(QObject* sender);
  void newAudioInput(QObject* sender);
  void newInputRecorder(QObject* sender);
  // From an entry of an instruments menu: its title names the instrument,
  // its menu's title the manufacturer.
  void newAUInstrument(QObject* sender);
  void midiSDSReceive(QObject* sender);
  void addDocButton(QObject* sender);
  void removeDocButton(QObject*) {}
  // From an item of the audio-files submenu (its tag: the file's index).
  void loadAudioFile(QObject* sender);
  void loadAudioFileIntoAudioEditor(QObject* sender);
  void loadAudioFileIntoAudioCDLayout(QObject* sender);

private:
  void openWithSelectorID(QObject* sender, int64_t selectorID);
  void buildAddDocButtonMenu();

  WeakRef<XAudioDocsListController> docsListController_;
  int64_t openAudioFileSelectorID_ = 0;
  QPointer<XButton> addDocButton_, removeDocButton_;
  std::unique_ptr<QMenu> addDocButtonMenu_;
  std::unique_ptr<QMenu> loadedAudioFileMenu_;
  std::unique_ptr<QMenu> loadedAudioFileEntries_;
  bool loadedAudioFileMenuStale_ = true;
  QPointer<QAction> loadedAudioFile_;
};

#pragma once
// The GUI object of one file player: the transport-user strip plus the
// file's information fields, the generic-marker table and the region
// outline, the application-wide auto-zero button, the plug-in effects
// submenu, and every editing, processing, export and transfer command of the
// editor's menus, each forwarded to the player with the range or argument it
// needs and enabled by the player's rules. It follows the player through the
// player's messages. Every outlet may be absent; each refresh skips it.
//
// Main thread only.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfArray.h"
#include "players/XAudioFilePlayerProcessorPrmsDLGOwner.h"
#include "ui/editor/XAudioFilePlayerGUIRegionsModel.h"
#include "ui/editor/XAudioFilePlayerGenericMarkersTableModel.h"
#include "ui/controls/XTableView.h"
#include "ui/editor/XAudioTransportUserGUI.h"

class QAction;
class QLabel;
class QMenu;
class QTreeView;
class XAudioFilePlayer;
class XAudioFilePlayerGUIRegionsModel;
class XAudioFilePlayerGenericMarkersTableModel;
class XAudioMarker;
class XAudioRegion;
class XAudioSelection;

class XAudioFilePlayerGUI : public XAudioTransportUserGUI,
                            public XAudioFilePlayerProcessorPrmsDLGOwner,
                            public XTableViewDelegate {
public:
  // Menu command tags of the built-in effects (the effect's type number).
  static int32_t builtInEffectTag(std::string_view selector);

  XAudioFilePlayerGUI();

  // ---- Outlets (weak) ----
  struct InfoFields {
    QPointer<QLabel> audioFileName, audioFilePath, audioFileTimeLength, audioFileFramesLength, audioFileFormat,
        audioFileSampleRate, audioFileBitDepth, audioFileInfo, audioFileSourceName;
  };
  InfoFields& infoFields() { return info_; }
  XToggleButton* autoZeroButton() const { return autoZeroButton_; }
  void setAutoZeroButton(XToggleButton* b);
  QAction* editAUPlugin() const { return editAUPlugin_; }
  void setEditAUPlugin(QAction* item) { editAUPlugin_ = item; }
  // Connecting a table or outline installs this GUI's item model and delegates.
  XTableView* markersTableView() const { return markersTableView_; }
  void setMarkersTableView(XTableView* table);
  QTreeView* regionsTableView() const { return regionsTableView_; }
  void setRegionsTableView(QTreeView* outline);
  bool settingAutoZero() const noexcept { return settingAutoZero_; }

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  XAudioFilePlayer* audioFilePlayer() const;
  Ref<XAudioFilePlayer> audioFilePlayerRef() const;

  // ---- Information fields ----
  virtual void updateTextFields();

  // ---- Auto-zero ----
  void updateAutoZeroButton();
  void autoZeroButton(QObject* sender);

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Commands (XAudioFilePlayerGUICommands.cpp); a menu item's action
  // is its object name ("cutSelection:") ----
  bool performAction(std::string_view selector, QObject* sender);
  bool validateMenuItem(QAction* item);
  // A menu item of a command: titled (localized), named by the selector,
  // sending it to this GUI; the menu validates its items each time it opens.
  QAction* addMenuCommand(QMenu* menu, const char* title, const char* selector);
  // A menu item of the plug-in submenu: its title is the plug-in, its menu's
  // title the maker.
  void editAUEffect(QObject* sender);
  // A copy of the selection, or the whole file over all channels.
  Ref<XAudioSelection> audioSelectionToProcess() const;
  void trimSelection(QObject* sender);
  void trimLoop(QObject* sender);
  void XAudioFileProcessorPrmsDLGEndSheet(XAudioFilePlayerProcessorPrmsDLG* sheet, int64_t response) override;

  // ---- Generic-marker table (XAudioFilePlayerGUIMarkers.cpp) ----
  // Rows: the player's markers sorted by position, read at each reload.
  const Ref<CfArray>& sortedGenericMarkersArray() const { return sortedMarkers_; }
  int64_t numberOfRowsInTableView() const;
  Ref<XAudioMarker> sortedGenericMarkerByIndex(int64_t index) const;
  void reloadGenericMarkersArray();
  void syncSelectedGenericMarkers();
  void genericMarkerHasBeenSelectedByIndex(int64_t row, bool select, bool exclusive);
  void genericMarkerHasBeenSelected(const XAudioMarker* marker, bool select, bool exclusive);
  // The cells' edits; the marker is named by its ID.
  void selectGenericMarker(uint64_t markerID);
  void lockGenericMarker(int64_t markerID, bool lock);
  void renameGenericMarker(uint64_t markerID, const QString& name);
  void setGenericMarkerPosition(uint64_t markerID, const QString& text);
  void endEditingGenericMarkerName(int64_t row, const QString& name);
  void tableViewDidClickedRow(XTableView* table, int64_t row) override;
  // The context menu's commands act on this row (the clicked row).
  int64_t clickedRow() const noexcept { return clickedRow_; }
  void setClickedRow(int64_t row) noexcept { clickedRow_ = row; }
  void playbackToGenericMarkerByTableRowIndex(QObject* sender);
  void copyGenericMarkerByTableRowIndex(QObject* sender);
  void duplicateGenericMarkerByTableRowIndex(QObject* sender);
  void deleteGenericMarkerByTableRowIndex(QObject* sender);
  void lockGenericMarkerByTableRowIndex(QObject* sender);
  void unlockGenericMarkerByTableRowIndex(QObject* sender);
  void selectGenericMarkerByTableRowIndex(QObject* sender);
  void unselectGenericMarkerByTableRowIndex(QObject* sender);
  // The editor type of a position cell: the x-axis unit's.
  int64_t positionEditorType() const;
  // The frame a typed position stands for, by the x-axis unit (negative
  // values give 0, overflow the largest frame, non-finite values 0).
  uint64_t framesFromTypedText(const QString& text) const;

  // ---- Region outline (XAudioFilePlayerGUIRegions.cpp) ----
  XAudioFilePlayerGUIRegionsModel* regionsModel() const { return regionsModel_; }
  void updateAudioRegionsList();
  void addAudioFileRegionOnTableView(const XAudioRegion* region);
  void removeAudioFileRegionOnTableView(const XAudioRegion* region);
  void reloadAudioRegionsArray();
  // The outline's row height, 2 more for a region's own (root) row.
  static constexpr int kRegionsOutlineRowHeight = 20;
  static constexpr int kRegionsRootRowExtraHeight = 2;
  int outlineViewHeightOfRowByItem(const CfObject* item) const;
  void removeAudioFileRegion(uint64_t regionID);
  void audioFileRegionHide(uint64_t regionID, bool hide);
  void audioFileRegionRename(uint64_t regionID, const QString& name);
  void audioFileRegionSetStart(uint64_t regionID, const QString& text);
  void audioFileRegionSetEnd(uint64_t regionID, const QString& text);
  void audioFileRegionSetLength(uint64_t regionID, const QString& text);

protected:
  ~XAudioFilePlayerGUI() override;
  void undoNamed(const char* name);

private:
  void installAUEffectsMenu();
  // Refreshes the rows (all, or those whose selection changed) and selects
  // exactly the selected markers' rows.
  void mirrorMarkerSelection(bool reloadRows);
  void fillInfoFields(XAudioFilePlayer& player);

  InfoFields info_;
  QPointer<XToggleButton> autoZeroButton_;
  QPointer<QAction> editAUPlugin_;
  QPointer<XTableView> markersTableView_;
  QPointer<QTreeView> regionsTableView_;
  QPointer<QMenu> auEffectsMenu_;
  QPointer<XAudioFilePlayerGenericMarkersTableModel> markersModel_;
  QPointer<XAudioFilePlayerGUIRegionsModel> regionsModel_;
  Ref<CfArray> sortedMarkers_;
  // The selection the rows show, by sorted index.
  std::vector<char> shownSelection_;
  int64_t clickedRow_ = -1;
  bool settingAutoZero_ = false;
  uint64_t autoZeroObserver_ = 0;
};

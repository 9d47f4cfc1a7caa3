#pragma once
// The controller of the CD layout's region and CD-track tables and of its
// buttons: the item models of both tables, the selection following the
// layout's current region and track (and back), the playing-row indicator,
// the disc length text, the three time-display modes of the position fields,
// the typed position, the mode buttons, the pop-up menus, the cell buttons
// and the commands they send to the layout. It follows the layout through its
// messages and passes every message on to its delegate.
//
// Main thread only.

#include <QPointer>
#include <functional>
#include <string_view>

#include "ui/controls/XTableView.h"
#include "ui/editor/XAudioTransportUserGUI.h"

class QAbstractItemModel;
class QLabel;
class QMenu;
class QMimeData;
class XAudioCDAudioRegion;
class XAudioCDLayout;
class XAudioCDLayoutTableModel;

inline constexpr const char kAudioCDLayoutGUIWantsToShowAudioCDInfoView[] =
    "kAudioCDLayoutGUIWantsToShowAudioCDInfoView";
inline constexpr const char kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView[] =
    "kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView";
inline constexpr const char kAudioCDLayoutGUIWantsToShowCDTrackInfoView[] =
    "kAudioCDLayoutGUIWantsToShowCDTrackInfoView";
inline constexpr const char kAudioCDLayoutGUIWantsToToggleAudioCDInfoView[] =
    "kAudioCDLayoutGUIWantsToToggleAudioCDInfoView";
inline constexpr const char kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView[] =
    "kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView";
inline constexpr const char kAudioCDLayoutGUIWantsToToggleCDTrackInfoView[] =
    "kAudioCDLayoutGUIWantsToToggleCDTrackInfoView";

class XAudioCDLayoutGUI : public XAudioTransportUserGUI, public XTableViewDelegate {
public:
  static constexpr int64_t kNoRow = INT64_MAX;

  // The controls of this object's interface; each may be absent.
  struct CDOutlets {
    QPointer<XTableView> audioRegionsListTableView, audioCDTracksListTableView;
    QPointer<QLabel> audioCDInfo, audioCDTotTime, cursorToCDTrackIcon;
    QPointer<QWidget> cursorButtonsContainer;
    QPointer<XToggleButton> timeDisplayOnRegions, timeDisplayOnCDTracks, timeDisplayOnAudioCD;
    QPointer<XToggleButton> cursorToRegionShifter, cursorToRegionCutter, cursorToCDTrack;
    QPointer<XToggleButton> editModeToEasy, editModeToAdvanced;
    QPointer<XButton> commandsButton, cdTrackCommandsButton, audioCDExportButton, audioCDBurnButton;
    QPointer<QMenu> commandsMenu, cdTrackCommandsMenu, audioCDExportMenu, audioCDBurnMenu;
    QPointer<XButton> infoAudioRegionButton, cdTrackInfoButton, audioCDInfoButton;
    QPointer<XButton> remAudioRegionButton, replaceAudioRegionButton, importAudioRegion, audioCDExportCueListButton;
  };

  XAudioCDLayoutGUI();

  CDOutlets& cdOutlets() { return cd_; }

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  bool shouldReceiveTimePollingMessages() const override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  Ref<XAudioCDLayout> audioCDLayout() const;
  // The layout's sync button, as the mixer's CD-layout strip shows it.
  XToggleButton* syncButton() { return outlets().syncButton; }
  void setSyncButton(XToggleButton* b) { outlets().syncButton = b; }

  // ---- Tables ----
  QAbstractItemModel* audioRegionsModel() const;
  QAbstractItemModel* cdTracksModel() const;
  void refreshTables();
  void reloadAudioRegionsTable();
  void reloadCDTracksTable();
  void updateAudioRegionsListTableSelection();
  void updateCDTrackListTableSelection();
  void audioRegionsTableClick();
  void cdTrackTableClick();
  void audioRegionsDoubleClick();
  void cdTrackTableDoubleClick();
  void tableViewDidKeyDownOnRow(XTableView* table, int64_t row, QKeyEvent* event) override;
  int64_t audioCDRegionPlayingIndex() const noexcept { return audioCDRegionPlayingIndex_; }
  int64_t cdTrackPlayingIndex() const noexcept { return cdTrackPlayingIndex_; }
  // The text of a cell as the table shows it; empty for an unknown column.
  QString regionCellText(std::string_view column, int64_t row) const;
  QString cdTrackCellText(std::string_view column, int64_t row) const;

  // ---- Displays ----
  int32_t timeDisplayMode() const noexcept { return timeDisplayMode_; }
  void setTimeDisplayMode(int32_t mode);
  void updateDisplayModeButtons();
  void updateAudioCDInfoText();
  void updatePlaybackMarker() override;
  using XAudioTransportUserGUI::draggingMarker;
  void startDraggingMarker(const XAudioMarker* marker) override;
  void draggingMarker(const XAudioMarker* marker) override;
  void endDraggingMarker(const XAudioMarker* marker) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;

  // ---- Mode buttons ----
  void updateCursorModeButtons();
  void updateEditModeButtons();

  // ---- Commands; a menu item's action is its selector ----
  // Runs the command of the selector; false for one this controller lacks.
  bool performCDAction(std::string_view selector, QObject* sender);
  // NO without a layout; else the layout's answer.
  bool validateMenuItem(QAction* item);
  void popUpMenu(QMenu* menu, QWidget* button);

  // Cell buttons: the sender's tag (its "tag" property) is the item's ID.
  void audioRegionSpeakerButton(QObject* sender);
  void cdTrackSpeakerButton(QObject* sender);
  void audioRegionFadeInMode(QObject* sender);
  void audioRegionFadeOutMode(QObject* sender);
  void cdTrackLockPauseLength(QObject* sender);
  void cdTrackPreGapMode(QObject* sender);

  // ---- Region-table drag and drop ----
  // Runs a row drag (a QDrag by default); tests hand the drop over.
  using DragRunner = std::function<void(QWidget* source, QMimeData* data)>;
  static void setDragRunner(DragRunner runner);
  // A drag of one row starts: records it and runs the drag with the
  // region's file URL; nothing without a layout or for another table.
  void beginRowDrag(int64_t row);
  void endRowDrag();
  int64_t itemBeingDraggedID() const noexcept { return itemBeingDraggedID_; }
  // The gap row of a drop point (drops between r - 1 and r), or -1 for a
  // point on a row.
  int64_t dropRowAt(const QPoint& viewportPos) const;
  // Copy for a row drag with Ctrl or any accepted drag from elsewhere,
  // move for a plain row drag; none when refused.
  Qt::DropAction validateDrop(const QMimeData* data, bool fromTable, Qt::KeyboardModifiers mods, int64_t row) const;
  bool containsAcceptableURLsFromPasteboard(const QMimeData* data) const;
  // The number of dropped items the layout can take.
  int64_t numberOfValidItems(const QMimeData* data) const;
  bool acceptDrop(const QMimeData* data, bool fromTable, Qt::KeyboardModifiers mods, int64_t row);
  void performInsertWithDragInfo(const QMimeData* data, int64_t row);

protected:
  ~XAudioCDLayoutGUI() override;

private:
  friend class XAudioCDLayoutTableModel;
  void reloadTable(XTableView* table, XAudioCDLayoutTableModel* model);
  void makeCellWidgets(XTableView* table, XAudioCDLayoutTableModel* model);
  void selectRow(XTableView* table, int64_t row);
  int64_t selectedRow(XTableView* table) const;
  QString timeText(int64_t frames) const;
  void playbackRowsFollow(bool makeCurrent);
  void wireCDOutlets();
  void fadeMode(QObject* sender, bool fadeIn);

  CDOutlets cd_;
  XAudioCDLayoutTableModel* regionsModel_ = nullptr;
  XAudioCDLayoutTableModel* tracksModel_ = nullptr;
  int32_t timeDisplayMode_ = 0;
  int64_t audioCDRegionPlayingIndex_ = kNoRow;
  int64_t cdTrackPlayingIndex_ = kNoRow;
  Ref<XAudioCDAudioRegion> itemBeingDragged_;
  int64_t itemBeingDraggedID_ = -1;
  QPointer<QObject> dropFilter_;
  void installDropFilter();
};

#pragma once
// The track sheet's page: date and time, the session's remembered texts
// (engineer, notes, producer, label; kept for the run, never stored), the
// project file and application, the disc's CD-Text, length and track count,
// the time-unit pop-up, and the CD-track and region tables, each as tall as
// its rows so the page never scrolls inside. Also the sheet as a styled
// text for the RTF export.
//
// Main thread only.

#include <QPointer>
#include <QString>
#include <memory>

#include "cd/ui/XRTFTextWriter.h"
#include "platform/corefoundation/CfRef.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class XAudioCDLayout;
class XAudioCDLayoutGUI;
class XTableView;

class XAudioCDLayoutTrackSheetViewController {
public:
  // Page heights around the two tables.
  static constexpr float kHeadHeight = 470.0f;
  static constexpr float kRegionsTitleHeight = 60.0f;
  // Pop-up items and their unit codes.
  static constexpr int kCDTimeItem = 0;
  static constexpr int kTimeItem = 1;
  static constexpr int32_t kCDTimeUnit = 4;
  static constexpr int32_t kTimeUnit = 0;

  XAudioCDLayoutTrackSheetViewController();
  ~XAudioCDLayoutTrackSheetViewController();
  XAudioCDLayoutTrackSheetViewController(const XAudioCDLayoutTrackSheetViewController&) = delete;
  XAudioCDLayoutTrackSheetViewController& operator=(const XAudioCDLayoutTrackSheetViewController&) = delete;

  // The page, built on first use.
  QWidget* view();
  QWidget* pageView() { return view(); }
  void viewDidLoad();

  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  Ref<XAudioCDLayout> audioCDLayout() const;
  const Ref<XAudioCDLayoutGUI>& audioCDLayoutGUI() const { return audioCDLayoutGUI_; }

  void fillAudioCDInfo();
  void resizeTables();
  // The pop-up's action: item 1 is hours-minutes-seconds-milliseconds,
  // any other CD time.
  void timeUnitsCntrl(int item);
  // The sheet's display unit (4 or 0).
  int32_t displayUnit() const;
  void saveDefaults();
  XStyledText exportAsText() const;
  QString audioCDTitle() const;
  // A time of the sheet's display unit.
  QString timeText(uint64_t frames) const;

  // The remembered texts back to their start (for a new run).
  static void resetRememberedValues();

  // The page's controls.
  XTableView* cdTracksTable() const;
  XTableView* audioRegionsTable() const;
  QComboBox* timeUnitsCntrlPopUp() const;
  QLineEdit* field(const char* name) const;

private:
  void buildView();
  QString text(const QLineEdit* field) const;

  QPointer<QWidget> pageView_;
  WeakRef<XAudioCDLayout> audioCDLayout_;
  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
  QPointer<XTableView> cdTracksTable_, audioRegionsTable_;
  QPointer<QComboBox> timeUnitsCntrl_;
  QPointer<QLineEdit> dateYear_, dateMonth_, dateDay_, dateDayHour_, dateDayMin_;
  QPointer<QLineEdit> soundEngineer_, fileName_, applicationVersion_;
  QPointer<QLineEdit> audioCDInfoTitle_, audioCDInfoArtist_, audioCDInfoNotes_, audioCDInfoEanUpcCode_;
  QPointer<QLineEdit> audioCDInfoLength_, audioCDInfoNumOfCDTracks_, audioCDInfoProducedBy_, audioCDInfoRecordLabel_;
};

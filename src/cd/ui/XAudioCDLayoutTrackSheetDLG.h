#pragma once
// The track sheet's window: the page in a scroll view, the fit-vertically
// check box (remembered for the run, on at start), Print, Export as PDF,
// Export as RTF and Cancel. Application modal; the modal run ends with 0
// (Cancel) or 1 (a completed export); printing leaves the window open.
// PDF and RTF files are written aside and renamed over the chosen path;
// printing goes through the print dialog.
//
// Main thread only.

#include <QPointer>
#include <QString>
#include <memory>

#include "platform/corefoundation/CfRef.h"

class QCheckBox;
class QFileDialog;
class QPagedPaintDevice;
class QPushButton;
class QScrollArea;
class QWidget;
class XAudioCDLayout;
class XAudioCDLayoutTrackSheetViewController;
class XCancelOnCloseDialog;

class XAudioCDLayoutTrackSheetDLG {
public:
  static constexpr int kCancelled = 0;
  static constexpr int kExported = 1;

  explicit XAudioCDLayoutTrackSheetDLG(QWidget* owner = nullptr);
  ~XAudioCDLayoutTrackSheetDLG();
  XAudioCDLayoutTrackSheetDLG(const XAudioCDLayoutTrackSheetDLG&) = delete;
  XAudioCDLayoutTrackSheetDLG& operator=(const XAudioCDLayoutTrackSheetDLG&) = delete;

  // Fills the layout's track-sheet slot: the sheet over the active window.
  static void install();
  // Opens the sheet on the layout and runs it modally; answers the code.
  static int runForLayout(XAudioCDLayout& layout, QWidget* owner);
  // The check box's remembered state back to on (for a new run).
  static void resetRememberedValues();

  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  Ref<XAudioCDLayout> audioCDLayout() const;
  XAudioCDLayoutTrackSheetViewController* trackSheetViewController() const { return trackSheetViewController_.get(); }
  void resizePageView();
  void windowDidLoad();
  void saveDefaults();
  int runModal();

  void exportAsPDFButton() { exportAs(true); }
  void exportAsRTFButton() { exportAs(false); }
  void printButton() { exportAsPDF(QString(), true); }
  void cancelButton();
  // The save panel as a sheet on the window; OK exports and ends the run.
  void exportAs(bool pdf);
  // To the file when a path is given, else to the printer through the print
  // dialog. False when nothing was written or printed.
  bool exportAsPDF(const QString& path, bool print);
  bool exportAsRTF(const QString& path);

  // Draws the page on the printer or PDF writer: scaled to the paper's
  // width, and onto one page's height when fitting vertically (then
  // centred); otherwise over as many pages as it needs, breaking between
  // table rows.
  static bool printView(QWidget* page, QPagedPaintDevice& printer, bool fitVertically);

  XCancelOnCloseDialog* window() const { return window_.get(); }
  QScrollArea* pageViewContainer() const;
  QCheckBox* resizetoFitVertically() const;
  QFileDialog* exportPanel() const;

private:
  void end(int code);
  // The alert of a failed export; `path` names the folder of a file call's cause.
  void showFailure(int32_t code, const QString& path);

  std::unique_ptr<XCancelOnCloseDialog> window_;
  WeakRef<XAudioCDLayout> audioCDLayout_;
  std::unique_ptr<XAudioCDLayoutTrackSheetViewController> trackSheetViewController_;
  QPointer<QScrollArea> pageViewContainer_;
  QPointer<QCheckBox> resizetoFitVertically_;
  QPointer<QFileDialog> exportPanel_;
};

#pragma once
// The CD layout's controls: each group (the layout's mode, disc and export
// buttons; the region table's buttons; the CD-track table's; the two tables;
// the disc length; the time-display buttons and position fields) built into
// a parent and connected to the outlets of an XAudioCDLayoutGUI. The layout
// view places the groups in its panes, each pane with its own GUI; an object
// of this class holds them all in one panel with one GUI.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class QBoxLayout;
class QLabel;
class XAudioCDLayout;
class XAudioCDLayoutGUI;
class XTableView;

class XAudioCDLayoutTablesView : public CfObject {
public:
  // Builds the panel inside the container (which it fills).
  explicit XAudioCDLayoutTablesView(QWidget* container);

  QWidget* view() const { return view_; }
  const Ref<XAudioCDLayoutGUI>& gui() const { return gui_; }
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);

  // The groups; the layouts returned are the caller's to place. The GUI's
  // awakeFromNib comes after them, then sizeColumns.
  static QBoxLayout* buildLayoutControls(QWidget* parent, XAudioCDLayoutGUI& gui);
  static QBoxLayout* buildRegionControls(QWidget* parent, XAudioCDLayoutGUI& gui);
  static QBoxLayout* buildCDTrackControls(QWidget* parent, XAudioCDLayoutGUI& gui);
  static XTableView* buildRegionTable(QWidget* parent, XAudioCDLayoutGUI& gui);
  static XTableView* buildCDTrackTable(QWidget* parent, XAudioCDLayoutGUI& gui);
  static QLabel* buildDiscLength(QWidget* parent, XAudioCDLayoutGUI& gui);
  static QBoxLayout* buildPositionControls(QWidget* parent, XAudioCDLayoutGUI& gui);
  static void sizeColumns(XAudioCDLayoutGUI& gui);

protected:
  ~XAudioCDLayoutTablesView() override;

private:
  QPointer<QWidget> view_;
  Ref<XAudioCDLayoutGUI> gui_;
};

#pragma once
// The insert table of a mixer strip: the insert-effect table of the strip's
// source with two backdrops and a switch that hides the table itself.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

class XAudioMixerStripFxViewController : public XAudioInsertFxViewsTableViewController {
public:
  static constexpr const char kNibName[] = "XAudioMixerStripFxViewController";

  XAudioMixerStripFxViewController() = default;

  bool tableViewHidden() const { return tableViewHidden_; }
  // Hides or shows only the table; the backdrops and the header stay.
  void setTableViewHidden(bool hidden);

  QWidget* backSquareContainer() const { return backSquareContainer_; }
  QWidget* backSquareContainer2() const { return backSquareContainer2_; }

protected:
  ~XAudioMixerStripFxViewController() override = default;
  void viewDidLoad() override;

private:
  QPointer<QWidget> backSquareContainer_, backSquareContainer2_;
  bool tableViewHidden_ = false;
};

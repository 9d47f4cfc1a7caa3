#pragma once
// The options of replacing a CD-layout region's file: keep the region's
// length, keep its track's CD-Text, keep its insert effects, or replace the
// project's audio file itself (which greys the three out). Every view starts
// from the last confirmed choices of the run (from the settings the first
// time); saveLastValues confirms them.
//
// Main thread only.

#include <QWidget>

#include "cd/layout/XAudioCDLayoutDialogs.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class XAudioCDReplaceByURLCustomGUI : public QWidget {
public:
  explicit XAudioCDReplaceByURLCustomGUI(QWidget* parent = nullptr);

  void enableCntrls();
  void saveLastValues();
  bool keepAudioRegionLength() const;
  bool keepAudioRegionCDTexts() const;
  bool keepAudioRegionInsertFXs() const;
  bool replaceAudioFile() const;
  XAudioCDReplaceOptions options() const;
  // The run's confirmed values are forgotten (the next view reads the settings).
  static void resetLastValues();

  QCheckBox* keepLength() const { return keepLength_; }
  QCheckBox* keepCDTexts() const { return keepCDTexts_; }
  QCheckBox* keepInsertFXs() const { return keepInsertFXs_; }
  QRadioButton* replaceProjectAudioFile() const { return replaceProjectAudioFile_; }
  QRadioButton* loadAsNewAudioFile() const { return loadAsNewAudioFile_; }
  QLabel* bottomBoxText() const { return bottomBoxText_; }

private:
  QCheckBox* keepLength_;
  QCheckBox* keepCDTexts_;
  QCheckBox* keepInsertFXs_;
  QRadioButton* replaceProjectAudioFile_;
  QRadioButton* loadAsNewAudioFile_;
  QLabel* bottomBoxText_;
};

#pragma once
// The statistics part of the peak and RMS sheet and of the normalize-to
// sheet: the first peak (value, dB, frame, time), the RMS (value, dB), the
// clipped samples (count, ratio) and the box that puts a generic marker on
// the peak. Shows what the record holds; reports nothing.

#include <QWidget>

class QCheckBox;
class QLabel;
class XAudioFileStatistcs;

class XAudioFileStatisticsPanel : public QWidget {
public:
  explicit XAudioFileStatisticsPanel(QWidget* parent = nullptr);

  // The texts of each field for a record at a rate.
  void initDLGPrms(const XAudioFileStatistcs* statistics, float sampleRate, bool addGenericMarker);

  QLabel* peakValue() const { return peakValue_; }
  QLabel* peakdBValue() const { return peakdBValue_; }
  QLabel* peakFramePosition() const { return peakFramePosition_; }
  QLabel* peakTimePosition() const { return peakTimePosition_; }
  QLabel* rmsRatioValue() const { return rmsRatioValue_; }
  QLabel* rmsdBValue() const { return rmsdBValue_; }
  QLabel* numOfClipsValue() const { return numOfClipsValue_; }
  QLabel* numOfClipsRatioValue() const { return numOfClipsRatioValue_; }
  QCheckBox* addGenericMarkerCntrl() const { return addGenericMarkerCntrl_; }

private:
  QLabel* field(const char* name);

  QLabel* peakValue_;
  QLabel* peakdBValue_;
  QLabel* peakFramePosition_;
  QLabel* peakTimePosition_;
  QLabel* rmsRatioValue_;
  QLabel* rmsdBValue_;
  QLabel* numOfClipsValue_;
  QLabel* numOfClipsRatioValue_;
  QCheckBox* addGenericMarkerCntrl_;
};

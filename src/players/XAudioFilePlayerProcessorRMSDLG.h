#pragma once
// The peak and RMS sheet: shows a statistics record at the file's rate and
// reads back whether a generic marker goes on the first peak. That choice is
// shared with the normalize-to sheet and kept for the run at every change.

#include "audiofile/XAudioFileStatistcs.h"
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerProcessorRMSDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  void setPrms(const Ref<XAudioFileStatistcs>& statistics, float sampleRate);
  Ref<XAudioFileStatistcs> statistics() const { return statistics_; }
  float sampleRate() const noexcept { return sampleRate_; }
  // The remembered choice.
  bool addGenericMarker() const;
  void setAddGenericMarker(bool v);

protected:
  ~XAudioFilePlayerProcessorRMSDLG() override;
  // Called after new values arrived, for the GUI to show them.
  virtual void prmsChanged() {}

private:
  Ref<XAudioFileStatistcs> statistics_;
  float sampleRate_ = 44100.0f;
};

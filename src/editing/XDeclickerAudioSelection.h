#pragma once
// One click found by the declicker: its frames in one channel, and whether
// it is to be repaired.

#include "audiofile/XAudioSelection.h"

class XDeclickerAudioSelection : public XAudioSelection {
public:
  XDeclickerAudioSelection(int32_t channelCode, uint64_t start, uint64_t length)
      : XAudioSelection(channelCode, start, length) {}

  bool on() const noexcept { return on_; }
  void setOn(bool v) noexcept { on_ = v; }

protected:
  ~XDeclickerAudioSelection() override = default;

private:
  bool on_ = false;
};

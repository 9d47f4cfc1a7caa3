#pragma once
// The object a stage asks for the sample rate it currently runs at.
// Implementers must also derive from CfObject (held weakly).

class XCurrentSampleRateDelegate {
public:
  virtual ~XCurrentSampleRateDelegate() = default;
  virtual float currentSampleRate() = 0;
};

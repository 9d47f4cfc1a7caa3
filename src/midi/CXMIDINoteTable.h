#pragma once
// The 128 MIDI notes: names ("C-2" .. "G8", note 69 "A3" at 220 Hz) as
// length-prefixed strings and frequencies, and the note nearest to a frequency.

#include <cstdint>
#include <memory>

class CXMIDINoteTable {
public:
  CXMIDINoteTable();
  virtual ~CXMIDINoteTable();

  // `out` holds 256 bytes. Notes 0..127 only.
  virtual void GetNoteName(uint8_t note, uint8_t* out) const;
  virtual float GetNoteFrequency(uint8_t note) const;
  // Below note 9 or at note 126 and up: an empty name, the rest unchanged.
  virtual void FindNote(float frequency, float* deviation, uint8_t* name, int16_t* note) const;

private:
  std::unique_ptr<float[]> frequencies_;
  std::unique_ptr<uint8_t[]> names_;
};

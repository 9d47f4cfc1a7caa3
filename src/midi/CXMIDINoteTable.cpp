/*
 * Fills two tables once in the constructor and answers lookups from them. Either both tables exist
 * or neither does; without them a name lookup writes nothing and a frequency lookup gives 0.
 */
#include "midi/CXMIDINoteTable.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr int kSlot = 256;
constexpr const char* kClasses[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}  // namespace

CXMIDINoteTable::CXMIDINoteTable()
    : frequencies_(new (std::nothrow) float[128]), names_(new (std::nothrow) uint8_t[128 * kSlot]) {
  if (!frequencies_ || !names_) {
    frequencies_.reset();
    names_.reset();
    return;
  }
  std::memset(names_.get(), 0, 128 * kSlot);
  for (int n = 0; n < 128; ++n) {
    char text[16];
    // Note 69 gives class 9 and octave 69 / 12 - 2 = 3, so its slot holds the length 2 followed by
    // "A3".
    const int len = std::snprintf(text, sizeof text, "%s%d", kClasses[n % 12], n / 12 - 2);
    uint8_t* slot = names_.get() + n * kSlot;
    slot[0] = static_cast<uint8_t>(len);
    std::memcpy(slot + 1, text, static_cast<size_t>(len));
  }
  double base = 4.087899455;
  for (int i = 0; i < 12; ++i) {
    if (i > 0) base *= 1.0594630943592953;
    double f = base;
    // Each pitch class starts in the lowest octave and doubles every 12 notes, so rounding from
    // the semitone factor builds up over at most 11 steps. Note 69 is 6.875 Hz doubled five times,
    // 220 Hz.
    for (int n = i; n < 128; n += 12, f *= 2.0) frequencies_[n] = static_cast<float>(f);
  }
}

CXMIDINoteTable::~CXMIDINoteTable() = default;

void CXMIDINoteTable::GetNoteName(uint8_t note, uint8_t* out) const {
  if (!out || !names_ || note > 127) return;
  const uint8_t* slot = names_.get() + note * kSlot;
  // Copies the length byte and the text without a terminating zero.
  std::memcpy(out, slot, static_cast<size_t>(slot[0]) + 1);
}

float CXMIDINoteTable::GetNoteFrequency(uint8_t note) const {
  return frequencies_ && note <= 127 ? frequencies_[note] : 0.0f;
}

void CXMIDINoteTable::FindNote(float x, float* deviation, uint8_t* name, int16_t* note) const {
  if (!frequencies_) return;
  int r = 127;
  for (int i = 1; i <= 126; ++i)
    if (frequencies_[i] > x) {
      r = i;
      break;
    }
  if (r < 10 || r == 127) {
    if (name) name[0] = 0;
    return;
  }
  const float up = frequencies_[r] - x;
  const float down = x - frequencies_[r - 1];
  // The nearer note is chosen by distance in Hz, and a tie goes to the upper one. For 225 Hz, r is
  // 70 (about 233.1); 8.1 up exceeds 5 down, so the answer is note 69 with deviation 5.
  const int n = up > down ? r - 1 : r;
  if (name) GetNoteName(static_cast<uint8_t>(n), name);
  if (note) *note = static_cast<int16_t>(n);
  if (deviation) *deviation = x - frequencies_[n];
}

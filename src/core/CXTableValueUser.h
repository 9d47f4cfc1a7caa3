#pragma once
// Maps a normalised position (0 ... 1) to a value and back, linearly between
// a minimum and a maximum or through a table sampled at equal steps of the
// position (linear interpolation between entries). The table is expected to
// be non-decreasing.

#include <cstdint>
#include <memory>

#include "core/CXException.h"

class CXTableValueUser {
public:
  CXTableValueUser() = default;
  CXTableValueUser(const CXTableValueUser&) = delete;
  CXTableValueUser& operator=(const CXTableValueUser&) = delete;
  virtual ~CXTableValueUser();

  // Keeps a copy; no values or a count of 0 clears the table. Answers
  // OnTableChanged's result, or the failure's code (then without a table).
  virtual OSStatus SetLogTable(const double* values, uint32_t count);
  virtual bool HasTable() const { return table_ != nullptr; }
  virtual uint32_t GetTableSize() const { return tableSize_; }
  // The position is clamped to 0 ... 1; a position that is not a number
  // counts as 0.
  virtual double ValueFromPosition(double position) const;
  // A value that is not a number gives 0.
  virtual double PositionFromValue(double value) const;
  virtual void SetMinimum(double value) { minimum_ = value; }
  virtual void SetMaximum(double value) { maximum_ = value; }
  virtual double GetMinimum() const { return minimum_; }
  virtual double GetMaximum() const { return maximum_; }
  // With a table: the value equals its first entry; without: the value is 0.
  virtual bool IsFirstValue(double value) const;
  // Called at the end of every SetLogTable.
  virtual OSStatus OnTableChanged() { return 0; }

private:
  std::unique_ptr<double[]> table_;
  uint32_t tableSize_ = 0;
  double minimum_ = 0.0;
  double maximum_ = 1.0;
};

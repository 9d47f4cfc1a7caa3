/*
 * Converts between a 0 to 1 position and a value, using the table while one is set and the minimum
 * and maximum otherwise. SetLogTable replaces table and size together, and both conversions rely
 * on a present table having at least one entry.
 */
#include "core/CXTableValueUser.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/ReportError.h"

CXTableValueUser::~CXTableValueUser() = default;

OSStatus CXTableValueUser::SetLogTable(const double* values, uint32_t count) {
  table_.reset();
  tableSize_ = 0;
  try {
    if (values && count > 0) {
      std::unique_ptr<double[]> copy(new (std::nothrow) double[count]);
      ThrowIf(!copy, kCXErrMemFull);
      std::memcpy(copy.get(), values, sizeof(double) * count);
      table_ = std::move(copy);
      tableSize_ = count;
    }
  } catch (const CXException& e) {
    table_.reset();
    tableSize_ = 0;
    ReportError("CXTableValueUser::SetLogTable failed", e.GetCode());
    // Code 0 is no failure and goes on to OnTableChanged.
    if (e.GetCode() != 0) return e.GetCode();
  }
  return OnTableChanged();
}

double CXTableValueUser::ValueFromPosition(double position) const {
  double p = std::isnan(position) ? 0.0 : position;
  if (p < 0.0) p = 0.0;
  if (p > 1.0) p = 1.0;
  if (table_) {
    const uint32_t last = tableSize_ - 1;
    const double x = p * static_cast<double>(last);
    // Handles the end apart, since i + 1 would lie past it; a one-entry table always returns here.
    // For {0, 10, 40}, position 0.75 gives x = 1.5 and the value 25.
    if (x >= static_cast<double>(last)) return table_[last];
    const uint32_t i = static_cast<uint32_t>(x);
    return table_[i] + (table_[i + 1] - table_[i]) * (x - static_cast<double>(i));
  }
  return minimum_ + (maximum_ - minimum_) * p;
}

double CXTableValueUser::PositionFromValue(double value) const {
  if (std::isnan(value)) return 0.0;
  if (!table_) {
    // Testing the maximum first also covers equal limits, so the division below never meets a zero
    // range.
    if (value >= maximum_) return 1.0;
    if (value <= minimum_) return 0.0;
    return (value - minimum_) / (maximum_ - minimum_);
  }
  const uint32_t last = tableSize_ - 1;
  if (value >= table_[last]) return 1.0;
  if (value <= table_[0]) return 0.0;
  // Here table[0] < value < table[last], so some i < last has table[i + 1] > value.
  uint32_t i = 0;
  while (i + 1 < last && !(table_[i + 1] > value)) ++i;
  // In {0, 10, 40}, value 25 stops at i = 1 with f = 0.5, giving 1.5 / 2 = 0.75.
  const double lo = table_[i];
  const double hi = table_[i + 1];
  const double f = hi == lo ? 0.0 : (value - lo) / (hi - lo);
  return (static_cast<double>(i) + f) / static_cast<double>(last);
}

bool CXTableValueUser::IsFirstValue(double value) const { return table_ ? value == table_[0] : value == 0.0; }

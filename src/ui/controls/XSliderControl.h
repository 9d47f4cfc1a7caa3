#pragma once
// What every table-mapped control offers (linear sliders, their cells and the
// rotary knobs), so that a value field can drive any of them.

#include <QString>
#include <cstdint>

#include "core/CXException.h"

inline constexpr const char XSliderMouseDown[] = "XSliderMouseDown";
inline constexpr const char XSliderMouseUp[] = "XSliderMouseUp";

class XSliderControl {
public:
  virtual ~XSliderControl() = default;

  // Copies the table (ascending) and resets the control to its first entry.
  // A null table answers 'nilP', a count of 0 changes nothing and answers 0.
  virtual OSStatus setTable(const double* table, uint32_t count) = 0;
  virtual void reset() = 0;
  virtual double tableValue() const = 0;
  virtual void setTableValue(double value) = 0;
  virtual double normToTableValue(double norm) const = 0;
  virtual double tableValueToNorm(double value) const = 0;
  virtual double normalizedValue() const = 0;
  virtual void setNormalizedValue(double norm) = 0;
  virtual bool isTableMinValue(double value) const = 0;
  // Linear amplitude of the table value read as decibels; 0 at the bottom.
  virtual double dBToDoubleValue() const = 0;
  virtual void doubleTodBValue(double amplitude) = 0;
  virtual QString minTextValue() const = 0;
  virtual QString maxTextValue() const = 0;
  virtual QString getSliderTextValue() const = 0;
  virtual double minValue() const = 0;
  virtual double maxValue() const = 0;
};

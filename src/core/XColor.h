#pragma once
// An RGBA colour value (components 0 to 1) as the settings keep it. Colours are
// stored in the user defaults as data of their own fixed form (archivedData).

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfRef.h"

class XColor : public CfObject {
public:
  static Ref<XColor> colorWithRed(double red, double green, double blue, double alpha);
  static Ref<XColor> colorWithDeviceWhite(double white, double alpha);

  double red() const noexcept { return r_; }
  double green() const noexcept { return g_; }
  double blue() const noexcept { return b_; }
  double alpha() const noexcept { return a_; }

  // Four IEEE-754 doubles, red, green, blue, alpha, big-endian: 32 bytes.
  Ref<CfData> archivedData() const;
  // Null when the data is not of that form or holds a component that is not a
  // finite number.
  static Ref<XColor> fromArchivedData(const CfData& data);

  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

private:
  XColor(double r, double g, double b, double a) noexcept : r_(r), g_(g), b_(b), a_(a) {}
  double r_, g_, b_, a_;
};

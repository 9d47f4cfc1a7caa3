/*
 * Creates colour values, turns them into a fixed archive and back, and compares and hashes them by
 * their four components. Writing and reading use the same layout, so a colour with finite
 * components comes back bit for bit.
 */
#include "core/XColor.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr size_t kArchivedColorLength = 32;
}

Ref<XColor> XColor::colorWithRed(double red, double green, double blue, double alpha) {
  return Ref<XColor>::adopt(new XColor(red, green, blue, alpha));
}

Ref<XColor> XColor::colorWithDeviceWhite(double white, double alpha) {
  return Ref<XColor>::adopt(new XColor(white, white, white, alpha));
}

Ref<CfData> XColor::archivedData() const {
  uint8_t out[kArchivedColorLength];
  const double comps[4] = {r_, g_, b_, a_};
  for (int c = 0; c < 4; ++c) {
    uint64_t bits = std::bit_cast<uint64_t>(comps[c]);
    // Shifting fixes the byte order whatever the machine's own: 1.0 is stored as 3F F0 and six
    // zero bytes.
    for (int i = 0; i < 8; ++i) out[c * 8 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  }
  return CfData::make(out, sizeof out);
}

Ref<XColor> XColor::fromArchivedData(const CfData& data) {
  // The loops below index up to byte 31, so the length must be settled first.
  if (data.length() != kArchivedColorLength) return {};
  const std::vector<uint8_t>& b = data.bytes();
  double comps[4];
  for (int c = 0; c < 4; ++c) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | b[c * 8 + i];
    comps[c] = std::bit_cast<double>(bits);
    if (!std::isfinite(comps[c])) return {};
  }
  return colorWithRed(comps[0], comps[1], comps[2], comps[3]);
}

std::string XColor::description() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "XColor(%g, %g, %g, %g)", r_, g_, b_, a_);
  return buf;
}

bool XColor::isEqual(const CfObject* other) const noexcept {
  auto* o = dynamic_cast<const XColor*>(other);
  return o && o->r_ == r_ && o->g_ == g_ && o->b_ == b_ && o->a_ == a_;
}

size_t XColor::hash() const noexcept {
  std::hash<double> h;
  // The shifts make the order of components count; without them, swapping red and green would give
  // the same hash.
  return h(r_) ^ (h(g_) << 1) ^ (h(b_) << 2) ^ (h(a_) << 3);
}

#include "platform/corefoundation/CfDate.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

Ref<CfDate> CfDate::fromAbsoluteTime(double t) { return Ref<CfDate>::adopt(new CfDate(t)); }

Ref<CfDate> CfDate::now() {
  using namespace std::chrono;
  double unix = duration<double>(system_clock::now().time_since_epoch()).count();
  return fromAbsoluteTime(unix - kCfAbsoluteTimeIntervalSince1970);
}

std::string CfDate::description() const {
  double unix = std::floor(t_ + kCfAbsoluteTimeIntervalSince1970);
  // A stored date may lie beyond time_t; converting it would be undefined.
  if (!std::isfinite(unix) || unix < double(std::numeric_limits<std::time_t>::min()) ||
      unix >= double(std::numeric_limits<std::time_t>::max()))
    return "<invalid date>";
  std::time_t tt = static_cast<std::time_t>(unix);
  std::tm tm{};
  if (!gmtime_r(&tt, &tm)) return "<invalid date>";
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool CfDate::isEqual(const CfObject* other) const noexcept {
  auto* d = dynamic_cast<const CfDate*>(other);
  return d && d->t_ == t_;
}

size_t CfDate::hash() const noexcept { return std::hash<double>()(t_); }

#include "platform/corefoundation/CfCallBacks.h"

#include <functional>

#include "platform/corefoundation/CfString.h"

namespace cfcb {

const void* retainObject(const void* v) {
  if (v) static_cast<const CfObject*>(v)->retain();
  return v;
}

void releaseObject(const void* v) {
  if (v) static_cast<const CfObject*>(v)->release();
}

bool equalObjects(const void* a, const void* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return static_cast<const CfObject*>(a)->isEqual(static_cast<const CfObject*>(b));
}

size_t hashObject(const void* v) { return v ? static_cast<const CfObject*>(v)->hash() : 0; }

const void* copyStringKey(const void* v) {
  auto* o = static_cast<const CfObject*>(v);
  if (auto* s = dynamic_cast<const CfString*>(o); s && s->isMutable()) return s->copy().detach();
  return retainObject(v);
}

size_t hash(CfHashCallBack f, const void* v) { return f ? f(v) : std::hash<const void*>()(v); }

}  // namespace cfcb

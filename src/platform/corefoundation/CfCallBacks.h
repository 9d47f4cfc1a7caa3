#pragma once
// Element callbacks of the collections. A null callbacks pointer means raw
// pointers: neither retained nor released, compared and hashed by identity.
// A null member in a structure means the same for that one operation.

#include <cstddef>

using CfRetainCallBack = const void* (*)(const void*);
using CfReleaseCallBack = void (*)(const void*);
using CfEqualCallBack = bool (*)(const void*, const void*);
using CfHashCallBack = size_t (*)(const void*);

namespace cfcb {
// CfObject* values: retained, released, compared with isEqual, hashed with hash.
const void* retainObject(const void* v);
void releaseObject(const void* v);
bool equalObjects(const void* a, const void* b);
size_t hashObject(const void* v);
// CfString* keys copied on insertion, so a later change of a mutable key
// cannot break the table.
const void* copyStringKey(const void* v);

inline const void* retain(CfRetainCallBack f, const void* v) { return f ? f(v) : v; }
inline void release(CfReleaseCallBack f, const void* v) {
  if (f) f(v);
}
inline bool equal(CfEqualCallBack f, const void* a, const void* b) { return a == b || (f && a && b && f(a, b)); }
size_t hash(CfHashCallBack f, const void* v);
}  // namespace cfcb

#pragma once
// Typed array of raw pointers. With no callbacks (the default) it neither
// retains nor releases its elements and compares them by identity.

#include <cstdint>

#include "core/TMutableArray.h"
#include "platform/corefoundation/CfArray.h"

template <class T>
class CXArray;

template <class T>
class CXArray<T*> : public TMutableArray {
public:
  explicit CXArray(const CfArrayCallBacks* callbacks = nullptr) : TMutableArray(0, callbacks) {}
  CXArray(const CXArray&) = delete;
  CXArray& operator=(const CXArray&) = delete;
  ~CXArray() override {
    if (CfArray* a = Get()) a->removeAll();
  }

  int64_t GetCount() const noexcept {
    const CfArray* a = Get();
    return a ? static_cast<int64_t>(a->count()) : 0;
  }

  void AppendValue(T* value) {
    if (CfArray* a = Get()) a->append(value);
  }

  // False for an index out of range or no out-parameter.
  bool GetValueAtIndex(int64_t index, T** value) const noexcept {
    if (!value || index < 0 || index >= GetCount()) return false;
    *value = static_cast<T*>(const_cast<void*>(Get()->valueAt(static_cast<size_t>(index))));
    return true;
  }

  // The element, or null for an index out of range.
  T* ValueAtIndex(int64_t index) const noexcept {
    T* v = nullptr;
    return GetValueAtIndex(index, &v) ? v : nullptr;
  }

  // False for an index out of range.
  bool RemoveValueAtIndex(int64_t index) {
    if (index < 0 || index >= GetCount()) return false;
    Get()->removeAt(static_cast<size_t>(index));
    return true;
  }

  void RemoveAllValues() {
    if (CfArray* a = Get()) a->removeAll();
  }

  // -1 when absent.
  int64_t GetFirstIndexOfValue(const T* value) const noexcept {
    const CfArray* a = Get();
    return a ? static_cast<int64_t>(a->indexOf(value)) : -1;
  }

  bool ContainsValue(const T* value) const noexcept { return GetFirstIndexOfValue(value) >= 0; }
};

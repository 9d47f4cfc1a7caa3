#pragma once
// Owning wrapper of one value object: the common base of the T… wrappers.
// A wrapper releases what it holds on every path, exceptions included.

#include <cstdint>

#include "core/TBase.h"
#include "platform/corefoundation/CfRef.h"

// Tag of the constructors that make a new, empty object.
struct TNewObject {
  explicit TNewObject() = default;
};
inline constexpr TNewObject kTNewObject{};

class TCFType : public TBase {
public:
  // Ownership modes for a wrapper given an existing object.
  static constexpr int kAdopt = 0;   // the caller's reference passes to the wrapper
  static constexpr int kRetain = 1;  // the wrapper takes a reference of its own
  static constexpr int kCopy = 2;    // a new copy is made and adopted

  TCFType() noexcept = default;
  // Copies share the object (one more reference).
  TCFType(const TCFType& other) noexcept;
  TCFType(TCFType&& other) noexcept;
  TCFType& operator=(const TCFType& other) noexcept;
  TCFType& operator=(TCFType&& other) noexcept;
  ~TCFType() override;

  CfString* CopyDescription() const override;
  uint64_t GetRetainCount() const override;
  // Adjust the object's count without changing what the wrapper holds.
  void Release() override;
  void Retain() override;

  CfObject* GetObject() const noexcept { return ref_; }
  bool IsNull() const noexcept { return ref_ == nullptr; }

protected:
  // Takes the new object first (retaining it in retain mode), then lets the
  // old one go, so setting the same object again is harmless.
  void SetObject(CfObject* obj, int mode) noexcept;
  // Holds obj by mode; kCopy holds obj->copy() (or mutableCopy() when asked).
  template <class T>
  void Hold(T* obj, int mode, bool mutableCopy = false) {
    if (mode == kCopy && obj) {
      if constexpr (requires { obj->mutableCopy(); }) {
        CfObject* c = mutableCopy ? obj->mutableCopy().detach() : obj->copy().detach();
        SetObject(c, kAdopt);
      } else {
        SetObject(obj->copy().detach(), kAdopt);
      }
      return;
    }
    SetObject(obj, mode == kAdopt ? kAdopt : kRetain);
  }
  template <class T>
  void Adopt(Ref<T> obj) noexcept {
    SetObject(obj.detach(), kAdopt);
  }
  template <class T>
  T* As() const noexcept {
    return static_cast<T*>(ref_);
  }

  CfObject* ref_ = nullptr;
};

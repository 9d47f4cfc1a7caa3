#pragma once
// Owning wrapper of a bag (values with repeat counts).

#include "core/TCFType.h"
#include "platform/corefoundation/CfBag.h"

class TBag : public TCFType {
public:
  TBag() noexcept = default;
  TBag(CfBag* bag, int mode);
  // A new bag without values, created mutable.
  explicit TBag(const CfBagCallBacks* callbacks);
  ~TBag() override = default;

  CfBag* Get() const noexcept { return As<CfBag>(); }

  bool ContainsValue(const void* value) const;
  const void* GetValue(const void* value) const;
  size_t GetCount() const;
  size_t GetCountOfValue(const void* value) const;
  void AddValue(const void* value);
  void RemoveValue(const void* value);
  void RemoveAllValues();
  void ReplaceValue(const void* value);
  void SetValue(const void* value);
};

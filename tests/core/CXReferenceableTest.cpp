#include <gtest/gtest.h>

#include <algorithm>

#include "core/CXCocoaDelegateWrapper.h"
#include "core/CXReferenceable.h"
#include "core/CXUniqueIDUser.h"
#include "platform/corefoundation/CfString.h"

namespace {

struct Counted : CXReferenceable {
  explicit Counted(int* destroyed, int* dereferenced) : destroyed_(destroyed), deref_(dereferenced) {}
  ~Counted() override { ++*destroyed_; }
  void OnDereferenced() override { ++*deref_; }
  int* destroyed_;
  int* deref_;
};

struct Pinned : CXReferenceable {
  bool CanDereference() const override { return false; }
};

}  // namespace

TEST(CXReferenceableTest, CountsAndDestroysOnLastDereference) {
  int destroyed = 0, dereferenced = 0;
  auto* o = new Counted(&destroyed, &dereferenced);
  EXPECT_EQ(o->GetReferenceCount(), 1u);
  EXPECT_FALSE(o->IsShared());
  EXPECT_TRUE(o->Reference());
  EXPECT_EQ(o->GetReferenceCount(), 2u);
  EXPECT_TRUE(o->IsShared());
  o->Retain();  // the same as Reference
  EXPECT_EQ(o->GetRetainCount(), 3u);
  o->Release();
  EXPECT_TRUE(o->Dereference());
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(o->Dereference());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(dereferenced, 3);

  CXReference(nullptr);
  CXRelease(nullptr);
  auto* p = new Pinned;
  EXPECT_FALSE(p->Dereference());
  EXPECT_EQ(p->GetReferenceCount(), 1u);
  delete p;
}

TEST(CXUniqueIDUserTest, RestoredIDsAreNeverHandedOutAgain) {
  CXUniqueIDUser first;
  CXUniqueIDUser second;
  EXPECT_EQ(second.GetUniqueID(), first.GetUniqueID() + 1);
  // 100 in a fresh process; higher if other objects took IDs before.
  const int32_t restored = std::max(100, second.GetUniqueID() + 1);
  EXPECT_EQ(first.SetUniqueID(restored), 0);
  EXPECT_EQ(first.GetUniqueID(), restored);
  CXUniqueIDUser next;
  EXPECT_EQ(next.GetUniqueID(), restored + 1);
  next.SetUniqueID(5);  // a lower ID does not move the counter back
  CXUniqueIDUser after;
  EXPECT_EQ(after.GetUniqueID(), restored + 2);
}

TEST(CXCocoaDelegateWrapperTest, HoldsOneStrongReference) {
  auto a = CfString::fromUTF8("a");
  auto b = CfString::fromUTF8("b");
  {
    CXCocoaDelegateWrapper w(a);
    EXPECT_EQ(a->retainCount(), 2);
    EXPECT_EQ(w.SetDelegate(b), 0);
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(b->retainCount(), 2);
    EXPECT_EQ(w.GetDelegate().get(), b.get());
  }
  EXPECT_EQ(b->retainCount(), 1);
  CXCocoaDelegateWrapper empty;
  EXPECT_EQ(empty.GetDelegate().get(), nullptr);
}

TEST(TTypeTest, ReleaseCountsDownAndNeverWrapsBelowZero) {
  struct Plain : TType {};
  auto* t = new Plain;
  EXPECT_EQ(t->GetRetainCount(), 0u);
  t->Release();  // never retained: stays at 0
  EXPECT_EQ(t->GetRetainCount(), 0u);
  t->Retain();
  t->Retain();
  t->Release();
  EXPECT_EQ(t->GetRetainCount(), 1u);
  CfString* d = t->CopyDescription();
  EXPECT_EQ(d->toUTF8(), "TType, retain count 1");
  d->release();
  t->Release();  // the last reference destroys it (checked by the sanitizer build)
}

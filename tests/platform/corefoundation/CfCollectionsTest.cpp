/*
 * Checks the reference-counted value and container classes: how values compare, hash, convert and
 * copy, and how arrays, dictionaries, sets and bags hold them. Most container tests keep one local
 * Ref and read its retainCount after each step, so a missed or doubled release shows as a wrong
 * number. Containers made with the default callbacks retain values and compare them by content,
 * while those made with null callbacks store bare pointers and compare addresses. The expected
 * counts build on the steps before them, so reordering statements inside a test changes the
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBag.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNull.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfSet.h"
#include "platform/corefoundation/CfString.h"

TEST(CfValues, NumbersCompareByValueAcrossTypes) {
  Ref<CfNumber> i = CfNumber::fromInt64(3, CfNumberType::SInt16);
  Ref<CfNumber> d = CfNumber::fromDouble(3.0);
  Ref<CfNumber> f = CfNumber::fromDouble(3.5, CfNumberType::Float32);
  EXPECT_TRUE(i->isEqual(d.get()));
  // Numbers that are equal must also hash alike whatever their stored type, or a hashed lookup
  // with 3.0 would miss a key stored as 3.
  EXPECT_EQ(i->hash(), d->hash());
  EXPECT_FALSE(i->isEqual(f.get()));
  EXPECT_EQ(f->int64Value(), 3);
  // Storing into a narrower type keeps the low bits: 300 is 256 + 44, so one byte holds 44.
  EXPECT_EQ(CfNumber::fromInt64(300, CfNumberType::SInt8)->int64Value(), 44);
  // Conversion from a double never overflows: NaN answers 0 and a value above the range stops at
  // the largest int64.
  EXPECT_EQ(CfNumber::fromDouble(NAN)->int64Value(), 0);
  EXPECT_EQ(CfNumber::fromDouble(1e30)->int64Value(), INT64_MAX);
  // Copying a number hands back the same object, so identity is compared and not just the value.
  EXPECT_EQ(i->copy().get(), i.get());
}

TEST(CfValues, SharedBooleansNullDataAndDates) {
  EXPECT_EQ(CfBoolean::from(true).get(), CfBoolean::from(true).get());
  EXPECT_FALSE(CfBoolean::from(false)->value());
  // true and the number 1 stay different although both could be read as 1.
  EXPECT_FALSE(CfBoolean::from(true)->isEqual(CfNumber::fromInt64(1).get()));
  EXPECT_EQ(CfNull::null().get(), CfNull::null().get());

  const uint8_t bytes[] = {0xde, 0xad, 0xbe, 0xef, 0x01};
  Ref<CfData> a = CfData::make(bytes, sizeof bytes);
  Ref<CfData> m = a->mutableCopy();
  EXPECT_TRUE(a->isEqual(m.get()));
  // The mutable copy has its own bytes, so appending to it leaves the source as it was and the two
  // stop being equal.
  m->append(bytes, 1);
  EXPECT_FALSE(a->isEqual(m.get()));
  // Bytes are printed in groups of four, so the fifth stands after a space.
  EXPECT_EQ(a->description(), "<deadbeef 01>");

  EXPECT_EQ(CfDate::fromAbsoluteTime(0)->description(), "2001-01-01T00:00:00Z");
  // Dates a damaged file may hold, past what the calendar conversion takes.
  for (double t : {2.3e24, -2.3e24, 1e300, std::nan("")})
    EXPECT_EQ(CfDate::fromAbsoluteTime(t)->description(), "<invalid date>") << t;
  EXPECT_TRUE(CfDate::fromAbsoluteTime(5)->isEqual(CfDate::fromAbsoluteTime(5).get()));
}

TEST(CfArray, TypeCallBacksRetainAndReleaseValues) {
  Ref<CfString> s = CfString::fromUTF8("x");
  {
    Ref<CfArray> a = CfArray::make();
    a->appendObject(s);
    a->append(s.get());
    // One count for the local Ref and one for each of the two slots, whether the value came in as
    // a Ref or as a plain pointer.
    EXPECT_EQ(s->retainCount(), 3);
    a->removeAt(0);
    EXPECT_EQ(s->retainCount(), 2);
    a->set(0, s.get());  // setting the same value again is harmless
    EXPECT_EQ(s->retainCount(), 2);
    Ref<CfArray> c = a->copy();
    // The copy retains its element too: the local Ref, the slot in a and the slot in c make 3.
    EXPECT_EQ(s->retainCount(), 3);
    EXPECT_FALSE(c->isMutable());
    EXPECT_TRUE(c->isEqual(a.get()));
    EXPECT_EQ(a->indexOf(CfString::fromUTF8("x").get()), 0);  // by value
  }
  // Both arrays went out of scope at the brace and gave back their counts, leaving the local Ref.
  EXPECT_EQ(s->retainCount(), 1);
  Ref<CfArray> a = CfArray::make();
  // Writing past the end throws, since an empty array takes an insert at 0 only, whereas reading
  // past the end just answers null.
  EXPECT_THROW(a->insert(1, s.get()), std::out_of_range);
  EXPECT_EQ(a->valueAt(5), nullptr);
}

TEST(CfArray, RawPointersAreNeitherRetainedNorComparedByValue) {
  int x = 1, y = 1;
  // Null callbacks turn off retaining and comparing by value, so the caller must keep whatever it
  // stores alive.
  Ref<CfArray> a = CfArray::make(true, nullptr);
  a->append(&x);
  a->insert(0, &y);
  EXPECT_EQ(a->valueAt(0), &y);
  EXPECT_EQ(a->indexOf(&x), 1);
  // z holds the same 1 as x but lives at another address, so it isn't found.
  int z = 1;
  EXPECT_EQ(a->indexOf(&z), -1);
  Ref<CfString> s = CfString::fromUTF8("kept");
  a->append(s.get());
  EXPECT_EQ(s->retainCount(), 1);
  // A copy takes over the callbacks. With the type callbacks instead, it would treat &x and &y as
  // objects.
  EXPECT_EQ(a->mutableCopy()->callBacks(), nullptr);
}

TEST(CfDictionary, ValueKeysInsertionOrderAndOwnership) {
  Ref<CfDictionary> d = CfDictionary::make();
  Ref<CfNumber> one = CfNumber::fromInt64(1);
  d->setObject("b", one);
  d->setObject("a", CfString::fromUTF8("A"));
  d->set(CfNumber::fromInt64(7).get(), one.get());
  // The local Ref, the value under "b" and the value under the number 7 make 3.
  EXPECT_EQ(one->retainCount(), 3);
  EXPECT_EQ(d->objectForKey("b"), one.get());
  EXPECT_EQ(d->get(CfNumber::fromDouble(7.0).get()), one.get());  // equal keys of another type
  ASSERT_EQ(d->count(), 3u);
  // keys() follows insertion order, here "b", "a", 7, so index 1 is "a".
  EXPECT_EQ(static_cast<const CfObject*>(d->keys()[1])->description(), "a");
  d->setObject("b", CfString::fromUTF8("B"));  // replacing keeps the key's place
  EXPECT_EQ(static_cast<const CfObject*>(d->keys()[0])->description(), "b");
  EXPECT_EQ(one->retainCount(), 2);
  d->removeObjectForKey("a");
  EXPECT_FALSE(d->objectForKey("a"));
  EXPECT_EQ(d->objectForKey("b")->description(), "B");
  // Setting an empty Ref removes the key, which leaves only the number key 7.
  d->setObject("b", {});
  EXPECT_EQ(d->count(), 1u);

  Ref<CfDictionary> c = d->copy();
  EXPECT_TRUE(c->isEqual(d.get()));
  EXPECT_FALSE(c->isMutable());
  d.reset();
  // The copy holds its own count on the value under 7, so dropping the original leaves the local
  // Ref and the copy's entry.
  EXPECT_EQ(one->retainCount(), 2);
  c.reset();
  EXPECT_EQ(one->retainCount(), 1);
}

// Small tables are searched key by key, larger ones hashed: every size
// across the change finds, replaces and removes alike, in both directions.
TEST(CfDictionary, LookupsHoldAtEverySizeGrowingAndShrinking) {
  // The dictionary holds one entry more than the set, because of the extra number key. With n = 8
  // the set has 8 entries and the dictionary 9, so the two cross a given size in different rounds.
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 10u, 17u, 40u}) {
    SCOPED_TRACE(n);
    Ref<CfDictionary> d = CfDictionary::make();
    Ref<CfSet> set = CfSet::make();
    for (size_t i = 0; i < n; ++i) {
      d->setObject("k" + std::to_string(i), CfNumber::fromInt64(int64_t(i)));
      set->add(CfString::fromUTF8("v" + std::to_string(i)).get());
    }
    // A key equal by value, not the same object, and a key of another type.
    d->set(CfNumber::fromInt64(3).get(), CfString::fromUTF8("three").get());
    EXPECT_EQ(d->get(CfNumber::fromDouble(3.0).get()), d->get(CfNumber::fromInt64(3).get()));
    for (size_t i = 0; i < n; ++i) {
      auto* v = dynamic_cast<CfNumber*>(d->objectForKey("k" + std::to_string(i)));
      ASSERT_TRUE(v);
      EXPECT_EQ(v->int64Value(), int64_t(i));
      EXPECT_TRUE(set->contains(CfString::fromUTF8("v" + std::to_string(i)).get()));
    }
    // The first name past the range was never added, so a lookup that misses must end and answer
    // nothing at each size.
    EXPECT_FALSE(d->objectForKey("k" + std::to_string(n)));
    EXPECT_FALSE(set->contains(CfString::fromUTF8("v" + std::to_string(n)).get()));
    // Replacing keeps the count; removing every other key shrinks past the change.
    for (size_t i = 0; i < n; ++i) d->setObject("k" + std::to_string(i), CfNumber::fromInt64(int64_t(100 + i)));
    // Only the n text keys were replaced; the extra one is the number key 3.
    EXPECT_EQ(d->count(), n + 1);
    for (size_t i = 0; i < n; i += 2) {
      d->removeObjectForKey("k" + std::to_string(i));
      set->remove(CfString::fromUTF8("v" + std::to_string(i)).get());
    }
    for (size_t i = 0; i < n; ++i) {
      CfObject* v = d->objectForKey("k" + std::to_string(i));
      EXPECT_EQ(v != nullptr, i % 2 == 1) << i;
      if (v) {
        EXPECT_EQ(dynamic_cast<CfNumber*>(v)->int64Value(), int64_t(100 + i));
      }
      EXPECT_EQ(set->contains(CfString::fromUTF8("v" + std::to_string(i)).get()), i % 2 == 1) << i;
    }
    // The odd indexes are left: for n = 9 those are 1, 3, 5 and 7, which is 9 / 2 = 4.
    EXPECT_EQ(set->count(), n / 2);
    // Growing again after the removals.
    for (size_t i = 0; i < n; i += 2) d->setObject("k" + std::to_string(i), CfNumber::fromInt64(int64_t(i)));
    for (size_t i = 0; i < n; ++i) EXPECT_TRUE(d->objectForKey("k" + std::to_string(i))) << i;
    EXPECT_EQ(d->count(), n + 1);
    d->removeAll();
    // An emptied table must take entries again and must not find anything left over from before,
    // such as "k1".
    d->setObject("k0", CfNumber::fromInt64(1));
    EXPECT_TRUE(d->objectForKey("k0"));
    EXPECT_FALSE(d->objectForKey("k1"));
  }
}

TEST(CfDictionary, MutableTextKeyIsCopiedWithCopyStringCallBacks) {
  Ref<CfDictionary> d =
      CfDictionary::make(true, &kCfCopyStringDictionaryKeyCallBacks, &kCfTypeDictionaryValueCallBacks);
  // The key is mutable, so the dictionary has to store its own copy. Had it kept this object, the
  // append below would change the key under its stored hash and "name" would be lost.
  Ref<CfString> key = CfString::fromUTF8("name", true);
  d->set(key.get(), CfNumber::fromInt64(1).get());
  key->appendUTF8("changed");
  EXPECT_TRUE(d->objectForKey("name"));

  // Both ints are 0, so only their addresses can tell key from value.
  int a = 0, b = 0;
  Ref<CfDictionary> raw = CfDictionary::make(true, nullptr, nullptr);
  raw->set(&a, &b);
  EXPECT_EQ(raw->get(&a), &b);
  raw->remove(&a);
  EXPECT_EQ(raw->count(), 0u);
}

TEST(CfSetAndBag, DistinctValuesAndCounts) {
  Ref<CfSet> s = CfSet::make();
  s->add(CfString::fromUTF8("a").get());
  s->add(CfString::fromUTF8("a").get());
  s->add(CfString::fromUTF8("b").get());
  EXPECT_EQ(s->count(), 2u);
  EXPECT_TRUE(s->contains(CfString::fromUTF8("b").get()));
  s->remove(CfString::fromUTF8("a").get());
  EXPECT_EQ(s->count(), 1u);
  EXPECT_TRUE(s->copy()->isEqual(s.get()));

  Ref<CfBag> bag = CfBag::make();
  Ref<CfString> x = CfString::fromUTF8("x");
  bag->add(x.get());
  bag->add(CfString::fromUTF8("x").get());
  bag->add(CfString::fromUTF8("y").get());
  EXPECT_EQ(bag->count(), 3u);
  EXPECT_EQ(bag->countOfValue(x.get()), 2u);
  // The bag keeps the first of equal values and counts the second, so x has the local Ref and one
  // from the bag.
  EXPECT_EQ(x->retainCount(), 2);  // stored once
  bag->remove(x.get());
  EXPECT_EQ(bag->countOfValue(x.get()), 1u);
  // The last occurrence goes here, and with it the bag's hold on x; only "y" is left.
  bag->remove(x.get());
  EXPECT_FALSE(bag->contains(x.get()));
  EXPECT_EQ(x->retainCount(), 1);
  EXPECT_EQ(bag->count(), 1u);
}

// replace and setValue put the new one of two equal values in the old one's
// place, keep a bag's count and release the old value; replace without an
// equal value changes nothing.
TEST(CfSetAndBag, ReplacePutsTheEqualValueInPlaceAndReleasesTheOld) {
  Ref<CfString> old = CfString::fromUTF8("v"), fresh = CfString::fromUTF8("v"), other = CfString::fromUTF8("w");
  Ref<CfSet> s = CfSet::make();
  Ref<CfBag> bag = CfBag::make();
  s->add(old.get());
  bag->add(old.get());
  bag->add(old.get());
  // The bag counts the value twice but retains it once, so the local Ref, the set and the bag make
  // 3.
  EXPECT_EQ(old->retainCount(), 3);
  s->replace(other.get());
  bag->replace(other.get());
  EXPECT_EQ(s->count(), 1u);
  EXPECT_EQ(bag->count(), 2u);
  EXPECT_EQ(other->retainCount(), 1);

  s->replace(fresh.get());
  bag->setValue(fresh.get());
  // The lookup goes by value and returns the stored pointer, so searching with the old object
  // shows which of the two equal ones is now held.
  EXPECT_EQ(s->get(old.get()), fresh.get());
  EXPECT_EQ(bag->get(old.get()), fresh.get());
  EXPECT_EQ(bag->countOfValue(fresh.get()), 2u);
  EXPECT_EQ(old->retainCount(), 1);
  EXPECT_EQ(fresh->retainCount(), 3);
}

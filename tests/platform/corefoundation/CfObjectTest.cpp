/*
 * Exercises the reference counting beneath the object classes, and the decoding of UTF-8 into
 * strings. A small probe type adds to a counter when it is destroyed, so the tests can tell that
 * an object died, and died once. Strong references, casts and weak references are tried in one
 * thread first, then a weak lock races the last release. The string tests cover well-formed text
 * both ways and the replacement characters given for malformed bytes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

namespace {
// Adds one to the caller's counter on destruction. It keeps only the pointer, so the int must
// outlive each Probe.
struct Probe : CfObject {
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  int* deaths_;
};
}  // namespace

TEST(CfObject, RefCountingDestroysAtLastRelease) {
  int deaths = 0;
  {
    Ref<Probe> a = makeRef<Probe>(&deaths);
    EXPECT_EQ(a->retainCount(), 1);
    Ref<Probe> b = a;
    EXPECT_EQ(a->retainCount(), 2);
    Ref<CfObject> base = b;
    EXPECT_EQ(a->retainCount(), 3);
    EXPECT_EQ(refCast<Probe>(base).get(), a.get());
    // A cast to a class the object doesn't have gives an empty Ref.
    EXPECT_FALSE(refCast<CfString>(base));
  }
  EXPECT_EQ(deaths, 1);
}

TEST(CfObject, WeakRefEmptiesWhenObjectGoes) {
  int deaths = 0;
  WeakRef<Probe> w;
  {
    Ref<Probe> a = makeRef<Probe>(&deaths);
    w = WeakRef<Probe>(a);
    EXPECT_FALSE(w.expired());
    EXPECT_TRUE(w.is(a.get()));
    // The Ref from lock() is a temporary that ends with this statement, so it doesn't keep the
    // object alive past the brace.
    EXPECT_EQ(w.lock().get(), a.get());
  }
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(w.expired());
  EXPECT_FALSE(w.lock());
}

TEST(CfObject, WeakLockRacingLastReleaseNeverResurrects) {
  for (int round = 0; round < 200; ++round) {
    int deaths = 0;
    Ref<Probe> strong = makeRef<Probe>(&deaths);
    WeakRef<Probe> weak(strong);
    std::atomic<bool> go{false};
    std::thread t([&] {
      // Spinning until go is set brings the first lock() close to the reset in the main thread.
      while (!go.load()) {}
      for (int i = 0; i < 100; ++i) {
        Ref<Probe> p = weak.lock();
        if (!p) break;
      }
    });
    go = true;
    strong.reset();
    // The last release may happen in either thread, and deaths is a plain int, so it is read only
    // after the join.
    t.join();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(weak.lock());
  }
}

TEST(CfString, Utf8RoundTrip) {
  // The literals are split because a hex escape takes in each hex digit that follows, and the
  // letter e is one.
  const char* texts[] = {"", "plain",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e",
                         "\xF0\x9F\x8E\xB5 note"};
  for (const char* t : texts) {
    auto s = CfString::fromUTF8(t);
    EXPECT_EQ(s->toUTF8(), t);
  }
  // A character beyond U+FFFF takes a surrogate pair, so length() counts 2 UTF-16 units.
  EXPECT_EQ(CfString::fromUTF8("\xF0\x9F\x8E\xB5")->length(), 2u);
  EXPECT_TRUE(CfString::fromUTF8("a")->isEqual(CfString::fromUTF8("a").get()));
}

// Each undecodable byte in these inputs becomes one U+FFFD, so a surrogate encoded in three bytes
// gives three, and the letter after the damage is kept.
TEST(CfString, MalformedUtf8NeverSwallowsFollowingText) {
  struct Case {
    const char* in;
    std::u16string out;
  } cases[] = {
      {"\xC3"
       "A",
       u"\uFFFD"
       "A"},  // lead byte without continuation
      {"\xE2\x82"
       "B",
       u"\uFFFD\uFFFD"
       "B"},  // cut-short three-byte sequence
      {"\xC0\xAF"
       "C",
       u"\uFFFD\uFFFD"
       "C"},  // overlong form
      {"\xED\xA0\x80"
       "D",
       u"\uFFFD\uFFFD\uFFFD"
       "D"},  // encoded surrogate
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(CfString::fromUTF8(c.in)->utf16(), c.out) << c.in;
}

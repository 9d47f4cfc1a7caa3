/*
 * Checks wrapper classes that own a reference-counted object: how the ownership mode changes the
 * retain count, and how calls reach the object held. Inner scopes end the wrappers' lives early,
 * so the tests can see that the count falls back to its starting value. Strings and numbers come
 * first, then collections and data, and finally file addresses and streams, where a file is
 * written and read back. A wrapper whose creation fails holds null, which is tested with IsNull.
 */
#include <gtest/gtest.h>

#include "core/TArray.h"
#include "core/TBag.h"
#include "core/TData.h"
#include "core/TDictionary.h"
#include "core/TMutableArray.h"
#include "core/TMutableBag.h"
#include "core/TMutableData.h"
#include "core/TMutableDictionary.h"
#include "core/TMutableSet.h"
#include "core/TMutableString.h"
#include "core/TNumber.h"
#include "core/TReadStream.h"
#include "core/TSet.h"
#include "core/TString.h"
#include "core/TURL.h"
#include "core/TWriteStream.h"
#include "support/TempDir.h"

TEST(TCFType, OwnershipModes) {
  // The string is made mutable so that changing it later separates a copy, which keeps "before",
  // from a retained reference, which sees "after".
  Ref<CfString> src = CfString::fromUTF8("before", true);
  {
    TString copied(src.get(), TCFType::kCopy);
    TString retained(src.get(), TCFType::kRetain);
    EXPECT_EQ(src->retainCount(), 2);  // retain adds one; copy adds none
    src->setText(u"after");
    EXPECT_EQ(copied.Get()->toUTF8(), "before");
    EXPECT_EQ(retained.Get()->toUTF8(), "after");
    EXPECT_NE(copied.Get(), src.get());
  }
  EXPECT_EQ(src->retainCount(), 1);
  {
    CfString* given = src.get();
    // This extra reference is the one the adopting wrapper takes over and releases at the end of
    // the scope. Without it the wrapper would give up the reference that src still relies on.
    given->retain();
    TString adopted(given, TCFType::kAdopt);
    EXPECT_EQ(src->retainCount(), 2);  // adopt adds none to the caller's
    EXPECT_EQ(adopted.GetRetainCount(), 2u);
    adopted.Retain();
    EXPECT_EQ(src->retainCount(), 3);
    // A manual Retain needs its own Release, since the wrapper gives back just the one reference
    // it adopted.
    adopted.Release();
    EXPECT_EQ(adopted.Get(), given);
  }
  EXPECT_EQ(src->retainCount(), 1);

  // Immutable types: copy means retain.
  Ref<CfNumber> n = CfNumber::fromInt64(5);
  TNumber wrapped(n.get(), TCFType::kCopy);
  EXPECT_EQ(wrapped.Get(), n.get());
  EXPECT_EQ(n->retainCount(), 2);

  // Copy mode of a mutable wrapper gives a mutable copy.
  TMutableString m(src.get(), 0, TCFType::kCopy);
  EXPECT_TRUE(m.Get()->isMutable());
  EXPECT_NE(m.Get(), src.get());

  TString empty;
  EXPECT_TRUE(empty.IsNull());
  CfString* d = wrapped.CopyDescription();
  EXPECT_EQ(d->toUTF8(), "5");
  // CopyDescription hands its caller a reference, so it has to be released by hand.
  d->release();
}

TEST(TCFType, TextConstructorsAndQueries) {
  const uint8_t pascal[] = {3, 0x8E, 'a', 'b'};
  // The expected literal is split because a hex escape takes in every hex digit that follows:
  // "\xA9ab" would be read as one escape.
  EXPECT_EQ(TString(pascal, CfStringEncoding::MacRoman).Get()->toUTF8(),
            "\xC3\xA9"
            "ab");
  EXPECT_TRUE(TString("\xff", CfStringEncoding::UTF8).IsNull());  // a failed creation holds null
  TString fmt(nullptr, "%d-%s", 7, "x");
  EXPECT_EQ(fmt.Get()->toUTF8(), "7-x");
  TString text("Hello World", CfStringEncoding::ASCII);
  TString sub(text.Get(), 6, 5);
  EXPECT_EQ(sub.Get()->toUTF8(), "World");
  EXPECT_TRUE(text.HasSuffix(sub.Get()));
  EXPECT_EQ(text.Find(CfString::fromUTF8("world").get(), kCfCompareCaseInsensitive), (CfRange{6, 5}));
  EXPECT_EQ(text.GetCharacterAtIndex(4), u'o');
  char16_t chars[3] = {};
  // Five characters are requested from index 9 of an 11-character text. The two that exist are
  // copied and the request does not fail.
  text.GetCharacters(9, 5, chars);
  EXPECT_EQ(std::u16string(chars, 2), u"ld");
  char c[6];
  // Eleven characters and a terminator cannot fit in six bytes, so the call reports failure.
  EXPECT_FALSE(text.GetCString(c, sizeof c, CfStringEncoding::ASCII));
  TMutableString grown(nullptr, "%s", "abc");
  EXPECT_TRUE(grown.Get()->isMutable());
  EXPECT_EQ(grown.Get()->toUTF8(), "abc");
}

TEST(TCFType, CollectionWrappers) {
  Ref<CfString> a = CfString::fromUTF8("a");
  const void* values[] = {a.get(), a.get()};
  {
    TMutableArray arr(values, 2, 0, &kCfTypeArrayCallBacks);
    EXPECT_EQ(arr.Get()->count(), 2u);
    // The same object fills two slots and is retained once for each, on top of the reference held
    // by a.
    EXPECT_EQ(a->retainCount(), 3);
    TArray frozen(arr.Get(), TCFType::kCopy);
    EXPECT_FALSE(frozen.Get()->isMutable());
    arr.Get()->removeAll();
    EXPECT_EQ(frozen.Get()->count(), 2u);
  }
  EXPECT_EQ(a->retainCount(), 1);

  // Without callbacks the array stores bare pointers and neither retains nor releases them, so the
  // address of a plain int is acceptable.
  TMutableArray raw(0, nullptr);
  int x;
  raw.Get()->append(&x);
  EXPECT_EQ(raw.Get()->valueAt(0), &x);

  TMutableBag bag(0, &kCfTypeBagCallBacks);
  bag.AddValue(a.get());
  // A different object with equal text counts as the same value, so the bag compares by content.
  // Removing the value later takes away one of the two occurrences.
  bag.AddValue(CfString::fromUTF8("a").get());
  EXPECT_EQ(bag.GetCount(), 2u);
  EXPECT_EQ(bag.GetCountOfValue(a.get()), 2u);
  bag.RemoveValue(a.get());
  EXPECT_TRUE(bag.ContainsValue(a.get()));
  bag.RemoveAllValues();
  EXPECT_EQ(bag.GetCount(), 0u);

  // detach passes ownership to the raw pointers. The releases below must follow the construction
  // of dict, which by then holds its own references.
  const void* keys[] = {CfString::fromUTF8("k").detach()};
  const void* vals[] = {CfNumber::fromInt64(1).detach()};
  TDictionary dict(keys, vals, 1, &kCfTypeDictionaryKeyCallBacks, &kCfTypeDictionaryValueCallBacks);
  static_cast<const CfObject*>(keys[0])->release();
  static_cast<const CfObject*>(vals[0])->release();
  EXPECT_EQ(dict.Get()->objectForKey("k")->description(), "1");
  TMutableDictionary md(dict.Get(), 0, TCFType::kCopy);
  md.Get()->setObject("j", a);
  EXPECT_EQ(dict.Get()->count(), 1u);
  EXPECT_EQ(md.Get()->count(), 2u);

  TMutableSet set(0, &kCfTypeSetCallBacks);
  set.Get()->add(a.get());
  TSet setCopy(set.Get(), TCFType::kCopy);
  set.Get()->removeAll();
  EXPECT_EQ(setCopy.Get()->count(), 1u);

  TMutableData data("abc", 3, 16);
  // kTNewObject asks for a new empty object, whereas the default constructor used for held leaves
  // the wrapper null.
  TData fresh(kTNewObject);
  EXPECT_TRUE(fresh.Get()->isMutable());
  EXPECT_EQ(fresh.Get()->length(), 0u);
  EXPECT_EQ(data.Get()->length(), 3u);
  TData held;
  EXPECT_TRUE(held.IsNull());
}

TEST(TCFType, AddressesAndStreams) {
  // Declared first, so it is destroyed last and outlives the streams that use its files.
  brevtest::TempDir dir;
  TURL dirURL(CfString::fromUTF8(dir.path().string()).get(), TURL::kPOSIXPathStyle, true, nullptr);
  ASSERT_FALSE(dirURL.IsNull());
  TURL file(CfString::fromUTF8("take 1.raw").get(), TURL::kPOSIXPathStyle, false, dirURL.Get());
  ASSERT_FALSE(file.IsNull());
  EXPECT_EQ(file.Get()->path(), dir.file("take 1.raw"));
  EXPECT_TRUE(TURL(CfString::fromUTF8("C:\\x").get(), 2, false, nullptr).IsNull());

  TWriteStream w(file.Get());
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.GetStatus(), CfStreamStatus::Open);
  EXPECT_EQ(w.Get()->write("12345", 5), 5);
  // The offset equals the five bytes written so far. The returned object belongs to the caller.
  CfObject* offset = w.CopyProperty(kCfStreamPropertyFileCurrentOffset);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->description(), "5");
  offset->release();
  w.Close();

  TReadStream r(file.Get());
  ASSERT_TRUE(r.Open());
  Ref<CfNumber> two = CfNumber::fromInt64(2);
  EXPECT_TRUE(r.SetProperty(kCfStreamPropertyFileCurrentOffset, two.get()));
  char buf[8];
  // Reading starts at offset 2, so three of the five bytes remain and the count is shorter than
  // the buffer.
  EXPECT_EQ(r.Get()->read(buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "345");
  EXPECT_EQ(r.GetError(), CfStreamError{});

  const uint8_t bytes[] = {1, 2};
  TReadStream mem(bytes, 2);
  ASSERT_TRUE(mem.Open());
  EXPECT_EQ(mem.Get()->read(buf, 8), 2);
}

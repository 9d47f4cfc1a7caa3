// The bound on one string, key or data item of a property list, in both
// forms, checked before libplist builds anything; and the keyed archiver,
// which refuses an archive with an item its reader's bound would refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"

namespace {

std::string repeated(const std::string& unit, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += unit;
  return s;
}

}  // namespace

TEST(PropertyListItemBounds, AnItemPastTheBoundIsRefusedInBothFormsAndOneAtItReads) {
  constexpr size_t kBytes = 3000;
  struct Case {
    const char* what;
    std::string key;
    CfRef value;
    const char* kind;  // as the refusal names it
  };
  const std::vector<uint8_t> bytes(kBytes, 7);
  const Case cases[] = {
      {"an ASCII string", "k", CfString::fromUTF8(std::string(kBytes, 'a')), "string of 3000 bytes"},
      // Two bytes a character both as UTF-8 (XML) and as UTF-16 (binary).
      {"a UTF-16 string", "k", CfString::fromUTF8(repeated("\xC3\xA9", kBytes / 2)), "string of 3000 bytes"},
      {"a data item", "k", CfData::make(bytes.data(), bytes.size()), "data item of "},
      {"a key", std::string(kBytes, 'k'), CfString::fromUTF8("v"), "key of 3000 bytes"},
  };
  for (const Case& c : cases) {
    for (const PropertyList::Format format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
      const bool xml = format == PropertyList::Format::XML;
      SCOPED_TRACE(std::string(c.what) + (xml ? " in XML" : " in binary"));
      Ref<CfDictionary> d = CfDictionary::make(true);
      d->setObject(c.key, c.value);
      const std::vector<uint8_t> list = PropertyList::serialize(d.get(), format);
      ASSERT_FALSE(list.empty());
      // An XML data item is judged by the bytes its base64 text stands for,
      // line breaks and indentation counted: a little room over its size.
      const bool estimated = xml && c.kind[0] == 'd';
      PropertyList::Limits limits;
      limits.maxItemBytes = estimated ? kBytes + kBytes / 8 : kBytes;
      std::string error;
      EXPECT_TRUE(PropertyList::parse(list, &error, nullptr, limits)) << error;
      limits.maxItemBytes = kBytes - 1;
      EXPECT_FALSE(PropertyList::parse(list, &error, nullptr, limits));
      EXPECT_NE(error.find(c.kind), std::string::npos) << error;
      EXPECT_NE(error.find("2999 bytes one item may hold"), std::string::npos) << error;
    }
  }
}

TEST(PropertyListItemBounds, TheArchiverRefusesAnItemItsReaderWouldRefuse) {
  Ref<CfDictionary> root = CfDictionary::make(true);
  root->setObject("name", CfString::fromUTF8(std::string(5000, 'n')));
  KeyedUnarchiver::Limits limits;
  limits.maxItemBytes = 5000;
  std::string error;
  const std::vector<uint8_t> archive = KeyedArchiver::archivedData(root, &error, &limits);
  ASSERT_FALSE(archive.empty()) << error;
  EXPECT_TRUE(KeyedUnarchiver::unarchive(archive, {}, &error, limits)) << error;
  limits.maxItemBytes = 4999;
  EXPECT_TRUE(KeyedArchiver::archivedData(root, &error, &limits).empty());
  EXPECT_EQ(error, "it would hold a text or data item of 5000 bytes, and at most 4999 can be read back in one item");
  EXPECT_FALSE(KeyedUnarchiver::unarchive(archive, {}, &error, limits));
  EXPECT_NE(error.find("string of 5000 bytes"), std::string::npos) << error;
}

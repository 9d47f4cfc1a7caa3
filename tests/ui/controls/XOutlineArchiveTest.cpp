/*
 * Archives an outline controller to bytes and checks them from two sides: the project's own
 * unarchiver must rebuild the tree, and a Python script must find the expected keys and class
 * names in the property list. Both start from the same small tree, built by one helper, while a
 * second helper does the decoding and hands back a null reference on failure. The last test feeds
 * that decoder archives with the wrong kind of object, or with half the bytes gone, and expects a
 * refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ControlsTestSupport.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/model/XOutlineViewListController.h"

namespace {

// The second root has no children on purpose, so an empty list goes through the archive too. The
// accented name does the same for text outside ASCII.
Ref<XOutlineViewListController> twoRoots() {
  auto c = Ref<XOutlineViewListController>::adopt(new XOutlineViewListController);
  auto audio = makeRef<XOutlineViewRootItem>("Audio Files", 1);
  audio->addChild(makeRef<XOutlineViewListItem>("Drums.wav"));
  audio->addChild(makeRef<XOutlineViewListItem>("Bass \u00e9t\u00e9.aif"));
  auto cd = makeRef<XOutlineViewRootItem>("CD Layouts", 7);
  c->setItems({audio, cd});
  return c;
}

// Registers the archive classes before each decode, so no test depends on another having run
// first. The result is null when decoding fails or the top object is not a controller; error may
// then say why.
Ref<XOutlineViewListController> decode(const std::vector<uint8_t>& bytes, std::string* error) {
  XOutlineViewListController::registerArchiveClasses();
  return refCast<XOutlineViewListController>(
      KeyedUnarchiver::unarchive(bytes, XOutlineViewListController::archiveClasses(), error));
}

}  // namespace

TEST(XOutlineArchive, ControllerRoundTripsWithNewItemIDs) {
  auto original = twoRoots();
  // Read from "Drums.wav" before archiving, to be compared with the same item after decoding: a
  // decoded item must get an ID of its own.
  const int64_t oldID = original->items()[0]->children()[0]->uniqueID();
  std::string error;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(original, &error);
  ASSERT_FALSE(bytes.empty()) << error;

  SystemLogCapture log;
  auto back = decode(bytes, &error);
  ASSERT_TRUE(back) << error;
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "XOutlineViewListController initWithCoder"), lines.end());
  ASSERT_EQ(back->items().size(), 2u);
  EXPECT_EQ(back->items()[0]->name(), "Audio Files");
  EXPECT_EQ(back->items()[0]->type(), 1);
  EXPECT_EQ(back->items()[1]->type(), 7);
  EXPECT_TRUE(back->items()[1]->children().empty());
  // An assertion that stops the test, because the next lines dereference the items at index 0 and
  // 1.
  ASSERT_EQ(back->numOfItems(1), 2);
  EXPECT_EQ(back->itemByType(1, 1)->name(), "Bass \u00e9t\u00e9.aif");
  EXPECT_NE(back->itemByType(1, 0)->uniqueID(), oldID);
}

TEST(XOutlineArchive, PythonReadsTheArchivesKeys) {
  brevtest::TempDir dir;
  const std::string path = dir.file("outline.plist");
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(twoRoots());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Python opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A keyed archive keeps its objects in one flat table, and references are UIDs whose data is an
  // index into it; d() follows one such reference. The type is printed without d() because it is
  // stored as a plain number in the root's own record.
  const std::string script =
      "import plistlib,sys\n"
      "p=plistlib.load(open(sys.argv[1],'rb'))\n"
      "o=p['$objects']\n"
      "def d(u): return o[u.data]\n"
      "top=d(p['$top']['root'])\n"
      "print(d(top['$class'])['$classname'])\n"
      "for r in d(top['items'])['NS.objects']:\n"
      "  r=d(r)\n"
      "  kids=[d(d(k)['name']) for k in d(r['children'])['NS.objects']]\n"
      "  print(d(r['$class'])['$classname'], d(r['name']), r['type'], kids)\n";
  std::ofstream(dir.file("read.py")) << script;
  std::string out;
  // Needs python3 on the path. The output is streamed into the failure message, so a Python
  // traceback shows up there.
  ASSERT_EQ(brevtest::RunCommand("python3 " + dir.file("read.py") + " " + path, &out), 0) << out;
  EXPECT_EQ(out,
            "XOutlineViewListController\n"
            "XOutlineViewRootItem Audio Files 1 ['Drums.wav', 'Bass \u00e9t\u00e9.aif']\n"
            "XOutlineViewRootItem CD Layouts 7 []\n");
}

TEST(XOutlineArchive, WrongObjectsInTheListsAreRefused) {
  // Roots whose children are roots, and a controller whose items are items.
  auto badRoot = Ref<XOutlineViewListController>::adopt(new XOutlineViewListController);
  // Writes a normal root first and then encodes another list under the same "children" key,
  // holding a root where the decoder expects plain items.
  struct NestedRoot : XOutlineViewRootItem {
    using XOutlineViewRootItem::XOutlineViewRootItem;
    void encodeWithCoder(KeyedArchiver& coder) const override {
      XOutlineViewRootItem::encodeWithCoder(coder);
      Ref<CfArray> list = CfArray::make(true);
      list->appendObject(makeRef<XOutlineViewRootItem>("inner", 2));
      coder.encodeObject("children", list);
    }
  };
  badRoot->setItems({makeRef<NestedRoot>("A", 1)});
  std::string error;
  EXPECT_FALSE(decode(KeyedArchiver::archivedData(badRoot), &error));
  // The message must name the key, which ties the refusal to the nested list and not to some other
  // failure.
  EXPECT_NE(error.find("children"), std::string::npos) << error;

  // This archive is well formed; only its top object has the wrong type.
  const std::vector<uint8_t> itemOnly = KeyedArchiver::archivedData(makeRef<XOutlineViewListItem>("x"));
  error.clear();
  EXPECT_FALSE(decode(itemOnly, &error));  // not a controller
  const std::vector<uint8_t> truncated(itemOnly.begin(), itemOnly.begin() + itemOnly.size() / 2);
  // Cleared so that a message left by the previous decode cannot satisfy the check below.
  error.clear();
  EXPECT_FALSE(decode(truncated, &error));
  EXPECT_FALSE(error.empty());
}

/*
 * Tests writing an object graph as a keyed archive, reading it back, and refusing archives that
 * are damaged or too large. A sample model object goes through the archiver to bytes and through
 * the unarchiver to a new object, which is compared field by field. Outside tools also read the
 * same bytes, so that writer and reader can't merely agree with each other on a wrong form.
 * Damaged archives are built by a Python helper and must give both an empty result and an error
 * text. The last test holds writer and reader to the same limits.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace {

// A small model object: fields of every kind plus a child of its own class.
class Marker : public CfObject, public ArchiveCoding {
public:
  std::string name;
  int32_t frame = 0;
  int64_t big = 0;
  float gain = 0;
  double time = 0;
  bool on = false;
  std::vector<uint8_t> blob;
  Ref<Marker> child;
  CfRef extra;

  // The name is written to the archive and looked up in the class registry on reading, so it must
  // match the one registered in SetUp and the one in the allowed set.
  const char* archiveClassName() const override { return "XMarker"; }
  // These names follow the class's own in the archive's class list, and NSObject ends it: XMarker,
  // XItem, NSObject.
  std::vector<std::string> archiveSuperclassNames() const override { return {"XItem"}; }
  // Keys and types here must match those in decode. A new field has to be added in both places.
  void encodeWithCoder(KeyedArchiver& c) const override {
    c.encodeString("name", name);
    c.encodeInt32("frame", frame);
    c.encodeInt64("big", big);
    c.encodeFloat("gain", gain);
    c.encodeDouble("time", time);
    c.encodeBool("on", on);
    // The key starts with a dollar sign on purpose. The archive uses such names for itself, as in
    // $class, so the writer stores this one as $$blob and the reader must find it again as $blob.
    c.encodeBytes("$blob", blob.data(), blob.size());
    // Empty references are left out, and decode gets an empty Ref back for the absent key. The
    // innermost child ends the recursion this way.
    if (child) c.encodeObject("child", child);
    if (extra) c.encodeObject("extra", extra);
  }
  // The factory the registry calls for XMarker. It doesn't check for errors after each field: a
  // value of the wrong type or range makes the whole unarchive call fail, as the damaged cases
  // below expect.
  static CfRef decode(KeyedUnarchiver& d) {
    auto m = makeRef<Marker>();
    m->name = d.decodeStringForKey("name");
    m->frame = d.decodeInt32ForKey("frame");
    m->big = d.decodeInt64ForKey("big");
    m->gain = d.decodeFloatForKey("gain");
    m->time = d.decodeDoubleForKey("time");
    m->on = d.decodeBoolForKey("on");
    m->blob = d.decodeBytesForKey("$blob");
    m->child = refCast<Marker>(d.decodeObject("child"));
    m->extra = d.decodeObject("extra");
    return m;
  }
};

// Registers the model class around each test. The registry is reached through static calls and
// outlives the fixture, so TearDown takes the entry out again.
class KeyedArchiveTest : public ::testing::Test {
protected:
  void SetUp() override { ArchiveClassRegistry::registerClass("XMarker", Marker::decode); }
  void TearDown() override { ArchiveClassRegistry::unregisterClass("XMarker"); }

  // Builds a new graph on each call, so comparing a decoded object with another sample() tests
  // equality by value. The numbers are picked to show loss: 1 << 40 doesn't fit in 32 bits, and
  // 0.1f and 1/3 have no exact binary form.
  Ref<Marker> sample() {
    auto m = makeRef<Marker>();
    m->name = "Intro";
    m->frame = -44100;
    m->big = int64_t(1) << 40;
    m->gain = 0.1f;
    m->time = 1.0 / 3.0;
    m->on = true;
    m->blob = {1, 2, 3};
    m->child = makeRef<Marker>();
    m->child->name = "Inner";
    auto list = CfArray::make(true);
    auto shared = CfString::fromUTF8("shared");
    // The same string goes in twice, which lets the round trip check that sharing is kept and not
    // turned into two copies.
    list->appendObject(shared);
    list->appendObject(shared);
    list->appendObject(CfNumber::fromDouble(2.5f, CfNumberType::Float32));
    // Made immutable while the list and the data inside are mutable, so the tests can see that
    // each keeps its own kind.
    auto dict = CfDictionary::make(false);
    dict->setObject("when", CfDate::fromAbsoluteTime(12.25));
    const uint8_t raw[] = {9, 8};
    dict->setObject("bytes", CfData::make(raw, 2, true));
    dict->setObject("list", list);
    m->extra = dict;
    return m;
  }
  // Names the model classes the reader may create. Dictionaries, arrays, dates and data decode
  // without being listed.
  const std::set<std::string> allowed{"XMarker"};
};

}  // namespace

TEST_F(KeyedArchiveTest, RoundTripKeepsFieldsValuesAndSharing) {
  std::string err;
  auto bytes = KeyedArchiver::archivedData(sample(), &err);
  ASSERT_FALSE(bytes.empty()) << err;
  auto m = refCast<Marker>(KeyedUnarchiver::unarchive(bytes, allowed, &err));
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->name, "Intro");
  EXPECT_EQ(m->frame, -44100);
  EXPECT_EQ(m->big, int64_t(1) << 40);
  EXPECT_EQ(m->gain, 0.1f);
  EXPECT_EQ(m->time, 1.0 / 3.0);
  EXPECT_TRUE(m->on);
  EXPECT_EQ(m->blob, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(m->child);
  EXPECT_EQ(m->child->name, "Inner");
  auto dict = refCast<CfDictionary>(m->extra);
  ASSERT_TRUE(dict);
  EXPECT_FALSE(dict->isMutable());
  EXPECT_TRUE(dict->isEqual(sample()->extra.get())) << dict->description();
  auto list = dynamic_cast<CfArray*>(dict->objectForKey("list"));
  ASSERT_TRUE(list && list->isMutable());
  // The pointers are compared, since two equal copies would pass a comparison by value.
  EXPECT_EQ(list->objectAt(0), list->objectAt(1)) << "a shared object decodes once";
  EXPECT_EQ(static_cast<CfNumber*>(list->objectAt(2))->numberType(), CfNumberType::Float32);
  EXPECT_TRUE(static_cast<CfData*>(dict->objectForKey("bytes"))->isMutable());
}

TEST_F(KeyedArchiveTest, PeersSeeThePlatformArchiveForm) {
  brevtest::TempDir dir;
  auto bytes = KeyedArchiver::archivedData(sample());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the tool opens it.
  std::ofstream(dir.file("a.archive"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string out;
  // Needs plistutil on the machine; without it the command fails and so does the test.
  ASSERT_EQ(brevtest::RunCommand("plistutil -i " + dir.file("a.archive") + " -o -", &out), 0) << out;
  EXPECT_NE(out.find("<string>NSKeyedArchiver</string>"), std::string::npos);
  EXPECT_NE(out.find("<key>CF$UID</key>"), std::string::npos);

  out.clear();
  // The script follows the archive by hand: the root UID leads to the object, its $class UID to
  // the class record, and the name's UID to the text. Numbers and bytes sit in the object itself.
  // The list of class records has none for strings or numbers, as those are stored as plain
  // values.
  const char* script =
      "import plistlib,sys\n"
      "a=plistlib.load(open(sys.argv[1],'rb'))\n"
      "o=a['$objects']\n"
      "r=o[a['$top']['root'].data]\n"
      "cls=o[r['$class'].data]\n"
      "names=sorted(x['$classname'] for x in o if isinstance(x,dict) and '$classname' in x)\n"
      "print(a['$archiver'], a['$version'], o[0], cls['$classes'], o[r['name'].data], r['frame'], r['$$blob'])\n"
      "print(names)\n";
  std::ofstream(dir.file("check.py")) << script;
  ASSERT_EQ(brevtest::RunCommand("python3 " + dir.file("check.py") + " " + dir.file("a.archive"), &out), 0) << out;
  EXPECT_EQ(out,
            "NSKeyedArchiver 100000 $null ['XMarker', 'XItem', 'NSObject'] Intro -44100 b'\\x01\\x02\\x03'\n"
            "['NSDate', 'NSDictionary', 'NSMutableArray', 'NSMutableData', 'XMarker']\n");
}

TEST_F(KeyedArchiveTest, ObjectsThatCannotBeCodedAreRefused) {
  struct Plain : CfObject {};
  std::string err;
  EXPECT_TRUE(KeyedArchiver::archivedData(makeRef<Plain>(), &err).empty());
  EXPECT_FALSE(err.empty());
  auto m = sample();
  // One object deep in the graph that can't be coded refuses the whole archive; it isn't left out
  // silently.
  m->extra = makeRef<Plain>();
  err.clear();
  EXPECT_TRUE(KeyedArchiver::archivedData(m, &err).empty());
  EXPECT_FALSE(err.empty());
}

namespace {
// Builds an archive from a python expression for $objects and a root UID.
std::vector<uint8_t> craft(const std::string& objects, const std::string& extra = "") {
  // Entry 1 of the list is the root, so the expression must put $null at 0 and the root at 1. The
  // extra text runs after the archive is built and before it is written, and can overwrite parts
  // of it; it has to end with a newline because the write follows directly.
  brevtest::TempDir dir;
  std::string py = "import plistlib\nU=plistlib.UID\nobjs=" + objects +
                   "\na={'$archiver':'NSKeyedArchiver','$version':100000,'$top':{'root':U(1)},'$objects':objs}\n" +
                   extra + "open('" + dir.file("x") + "','wb').write(plistlib.dumps(a,fmt=plistlib.FMT_BINARY))\n";
  std::ofstream(dir.file("make.py")) << py;
  std::string out;
  // This check matters because an unarchive of empty bytes is refused too, so a broken script
  // could otherwise pass for a damaged archive.
  EXPECT_EQ(brevtest::RunCommand("python3 " + dir.file("make.py"), &out), 0) << out;
  std::ifstream in(dir.file("x"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST_F(KeyedArchiveTest, DamagedArchivesAreRefusedWithAnError) {
  auto good = KeyedArchiver::archivedData(sample());
  // The class records are spliced in by position, so the U(2) in the cases must match where the
  // record stands in each list.
  const std::string cls = "{'$classname':'XMarker','$classes':['XMarker','NSObject']}";
  const std::string arr = "{'$classname':'NSArray','$classes':['NSArray','NSObject']}";
  // Most cases break one rule of an otherwise well-formed archive. XEvil is allowed but not
  // registered, so being allowed isn't enough. In the cycle, entry 1 has child 3 and entry 3 has
  // child 1. In the deep case 999 arrays stand at 1 to 999, each holding the next entry; 'end' is
  // at 1000 and the shared class record at 1001, with no cycle, so depth alone is at fault.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::set<std::string> allowed;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40), allowed},
      {"not allowed", good, {}},
      {"unknown class", craft("['$null', {'$class':U(2)}, {'$classname':'XEvil','$classes':['XEvil']}]"), {"XEvil"}},
      {"cycle", craft("['$null', {'$class':U(2),'child':U(3)}, " + cls + ", {'$class':U(2),'child':U(1)}]"), allowed},
      {"array cycle", craft("['$null', {'$class':U(2),'NS.objects':[U(1)]}, " + arr + "]"), allowed},
      {"UID past the end", craft("['$null', {'$class':U(2),'child':U(99)}, " + cls + "]"), allowed},
      {"class UID past the end", craft("['$null', {'$class':U(7)}]"), allowed},
      {"wrong field type", craft("['$null', {'$class':U(2),'child':'text'}, " + cls + "]"), allowed},
      {"wrong top", craft("['$null', 'x']", "a['$top']={'root':'x'}\n"), allowed},
      {"wrong archiver", craft("['$null', 'x']", "a['$archiver']='Other'\n"), allowed},
      {"no $null", craft("['x', 'y']"), allowed},
      {"int32 out of range", craft("['$null', {'$class':U(2),'frame':1<<40}, " + cls + "]"), allowed},
      {"array of non-UIDs", craft("['$null', {'$class':U(2),'NS.objects':[1,2]}, " + arr + "]"), allowed},
      {"dictionary lengths differ",
       craft("['$null', {'$class':U(3),'NS.keys':[U(2)],'NS.objects':[]}, 'k', "
             "{'$classname':'NSDictionary','$classes':['NSDictionary','NSObject']}]"),
       allowed},
      {"too deep",
       craft("['$null'] + [{'$class':U(1001),'NS.objects':[U(i+2)]} for i in range(999)] + ['end', " + arr + "]"),
       allowed},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(KeyedUnarchiver::unarchive(c.bytes, c.allowed, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
  std::string err;
  KeyedUnarchiver::Limits tight;
  // Four objects are too few for the sample. The same bytes are then read with the default limits,
  // which shows that the limit caused the refusal.
  tight.maxObjects = 4;
  EXPECT_FALSE(KeyedUnarchiver::unarchive(good, allowed, &err, tight));
  EXPECT_TRUE(KeyedUnarchiver::unarchive(good, allowed, &err)) << err;
}

TEST_F(KeyedArchiveTest, HostileListsAnswerTheArchiveError) {
  std::string err;
  // The allowed set is empty, yet the archive opens, as it yields only dictionaries and strings
  // here.
  auto root = refCast<CfDictionary>(KeyedUnarchiver::unarchive(brevtest::SoundArchive(), {}, &err));
  ASSERT_TRUE(root) << err;
  auto inner = dynamic_cast<CfDictionary*>(root->objectForKey("XExtAFPhysicalFile"));
  ASSERT_TRUE(inner);
  auto test = dynamic_cast<CfString*>(inner->objectForKey("Test"));
  EXPECT_EQ(test ? test->toUTF8() : "", "Test");
  for (const auto& h : brevtest::HostilePlists()) {
    err.clear();
    EXPECT_FALSE(KeyedUnarchiver::unarchive(h.bytes, allowed, &err)) << h.name;
    // The error must carry the archive's own wording, so a caller sees the same kind of message
    // whatever was wrong inside the list.
    EXPECT_NE(err.find("archive unreadable"), std::string::npos) << h.name << ": " << err;
  }
}

// The writer refuses an archive exactly when the reader would: swept across
// the bounds on objects (many texts), on nodes (one text referred to many
// times) and on bytes (one long text).
TEST_F(KeyedArchiveTest, AnArchiveIsRefusedExactlyWhenItWouldNotBeReadBack) {
  auto distinct = CfArray::make(true);
  for (int i = 0; i < 200; ++i) distinct->appendObject(CfString::fromUTF8("t" + std::to_string(i)));
  auto repeated = CfArray::make(true);
  auto one = CfString::fromUTF8("one");
  // One object referred to 2000 times: few entries in the archive, but many references to walk. It
  // must still be read at some bound below 800, so references aren't counted one for one against
  // maxObjects.
  for (int i = 0; i < 2000; ++i) repeated->appendObject(one);
  struct Case {
    const char* what;
    CfRef root;
    bool sweepBytes;
  } cases[] = {{"objects", distinct, false},
               {"nodes", repeated, false},
               {"bytes", CfString::fromUTF8(std::string(5000, 'x')), true}};
  for (const Case& c : cases) {
    // Written under the default limits, this is the reference that each bounded attempt is
    // compared with.
    const std::vector<uint8_t> whole = KeyedArchiver::archivedData(c.root);
    ASSERT_FALSE(whole.empty()) << c.what;
    int refused = 0, read = 0;
    for (size_t bound = 1; bound < (c.sweepBytes ? whole.size() + 20 : 800); ++bound) {
      // Moves the byte sweep straight to the interesting part. The first pass jumps from 1 to 20
      // below the full size, and the loop then runs to 19 above it, 40 bounds in all. After the
      // jump the condition is false, so it happens once.
      if (c.sweepBytes && bound + 20 < whole.size()) bound = whole.size() - 20;
      KeyedUnarchiver::Limits limits;
      if (c.sweepBytes)
        limits.maxBytes = bound;
      else
        limits.maxObjects = bound;
      std::string why;
      const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(c.root, &why, &limits);
      std::string readError;
      // The reader gets the unbounded bytes, because a refused write leaves nothing to read. Both
      // sides judge the same content under the same limits.
      const bool readsBack = bool(KeyedUnarchiver::unarchive(whole, {}, &readError, limits));
      ASSERT_EQ(!bytes.empty(), readsBack) << c.what << " at " << bound << ": " << why << " / " << readError;
      if (bytes.empty()) {
        EXPECT_NE(why.find("can be read back"), std::string::npos) << why;
        ++refused;
      } else {
        // Limits decide only whether an archive is written and never change its bytes.
        EXPECT_EQ(bytes, whole);
        ++read;
      }
    }
    // Both outcomes must occur in each sweep. If all bounds fell on one side, the agreement
    // checked above would say nothing about the edge.
    EXPECT_GT(refused, 0) << c.what;
    EXPECT_GT(read, 0) << c.what;
  }
}

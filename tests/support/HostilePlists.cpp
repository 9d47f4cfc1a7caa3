/*
 * Builds binary property lists from objects appended to one vector, and uses them to make keyed
 * archives that differ from a sound one by a single fault. An object's position in that vector is
 * its reference; `build` then lays the objects out in order and adds the offset table and the
 * trailer. The XML archives skip the writer and are pasted together as text. `HostilePlists` calls
 * both builders anew for its rows, and `HostilePlistBytes` looks up one row of that table.
 */
#include "support/HostilePlists.h"

namespace brevtest {

namespace {

// Most significant byte first. Bits above `bytes` are dropped without notice: 0x12345 in 2 bytes
// becomes 23 45, so an object index past 65,535 cannot be written as a reference.
void putBE(std::vector<uint8_t>& b, uint64_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A marker with its count: in the low nibble, or after it as an integer.
std::vector<uint8_t> marker(uint8_t type, uint64_t count) {
  std::vector<uint8_t> b;
  // A low nibble of 15 is taken as the sign that the count follows, so 14 is the largest count
  // that fits: 14 ASCII bytes give 5E, 15 give 5F 10 0F.
  if (count < 15) {
    b.push_back(static_cast<uint8_t>(type << 4 | count));
    return b;
  }
  b.push_back(static_cast<uint8_t>(type << 4 | 0xF));
  // The count is itself an integer object whose marker 0x1n announces 2^n bytes. A 30,000-byte
  // text thus begins 5F 11 75 30.
  if (count < 0x100)
    b.push_back(0x10), putBE(b, count, 1);
  else if (count < 0x10000)
    b.push_back(0x11), putBE(b, count, 2);
  else if (count < 0x100000000)
    b.push_back(0x12), putBE(b, count, 4);
  else
    b.push_back(0x13), putBE(b, count, 8);
  return b;
}

}  // namespace

// Objects are only ever appended here, so an index handed out stays valid for the writer's life.
// Equal contents are not merged: sharing happens only where a caller passes the same index twice.
BinaryPlistWriter::Index BinaryPlistWriter::add(std::vector<uint8_t> b) {
  objects_.push_back(std::move(b));
  return Index(objects_.size() - 1);
}

BinaryPlistWriter::Index BinaryPlistWriter::ascii(std::string_view s) {
  std::vector<uint8_t> b = marker(0x5, s.size());
  b.insert(b.end(), s.begin(), s.end());
  return add(std::move(b));
}

// The count is in 16-bit units, not bytes: five units give the marker 65 and ten bytes of text.
BinaryPlistWriter::Index BinaryPlistWriter::utf16(std::u16string_view s) {
  std::vector<uint8_t> b = marker(0x6, s.size());
  for (char16_t u : s) putBE(b, u, 2);
  return add(std::move(b));
}

BinaryPlistWriter::Index BinaryPlistWriter::integer(uint64_t v) {
  std::vector<uint8_t> b{0x13};
  putBE(b, v, 8);
  return add(std::move(b));
}

// The low nibble of 0x83 is the byte count less one, hence four bytes. The number is a position in
// the archive's $objects array, not an index of this writer.
BinaryPlistWriter::Index BinaryPlistWriter::uid(uint32_t v) {
  std::vector<uint8_t> b{0x83};
  putBE(b, v, 4);
  return add(std::move(b));
}

// Items are written as bare numbers and not checked, so an array may name an object that does not
// exist yet, itself included.
BinaryPlistWriter::Index BinaryPlistWriter::array(const std::vector<Index>& items) {
  std::vector<uint8_t> b = marker(0xA, items.size());
  for (Index i : items) putBE(b, i, 2);
  return add(std::move(b));
}

// All the key references come first, then all the value references: the pairs (a, b), (c, d) are
// stored as a c b d. The count is of pairs.
BinaryPlistWriter::Index BinaryPlistWriter::dict(const std::vector<std::pair<Index, Index>>& entries) {
  std::vector<uint8_t> b = marker(0xD, entries.size());
  for (const auto& e : entries) putBE(b, e.first, 2);
  for (const auto& e : entries) putBE(b, e.second, 2);
  return add(std::move(b));
}

BinaryPlistWriter::Index BinaryPlistWriter::raw(std::vector<uint8_t> b) { return add(std::move(b)); }

std::vector<uint8_t> BinaryPlistWriter::build(Index top) const {
  std::vector<uint8_t> b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<uint32_t> offsets;
  for (const auto& o : objects_) {
    // Taken before the object's bytes go in, and counted from the start of the header, so object 0
    // is at 8.
    offsets.push_back(uint32_t(b.size()));
    b.insert(b.end(), o.begin(), o.end());
  }
  // Even-sized, with a gap byte before the table where needed: libsndfile
  // cannot open an AIFF file whose odd-sized chunk is over 8 KB, and a
  // framed list is an AIFF chunk in the application-chunk tests.
  if ((b.size() + objects_.size() * 4 + 32) % 2) b.push_back(0);
  // Read after the gap byte, so that the trailer points at the table itself.
  uint64_t table = b.size();
  for (uint32_t o : offsets) putBE(b, o, 4);
  // Begins the 32-byte trailer: 6 zeros, 2 size bytes and three 8-byte numbers.
  b.insert(b.end(), 6, 0);
  b.push_back(4);  // offset size
  b.push_back(2);  // reference size
  putBE(b, objects_.size(), 8);
  putBE(b, top, 8);
  putBE(b, table, 8);
  return b;
}

// Reads the low half of the trailer's last 8-byte number. The list must come from `build`; one
// under four bytes would make the start index wrap.
uint32_t BinaryPlistWriter::tableOffset(const std::vector<uint8_t>& list) {
  uint32_t v = 0;
  for (size_t k = list.size() - 4; k < list.size(); ++k) v = v << 8 | list[k];
  return v;
}

// Relies on the 4-byte entries `build` writes: with the table at 600, entry 3 is bytes 612 to 615.
// `i` is not checked against the number of objects.
void BinaryPlistWriter::setOffset(std::vector<uint8_t>& list, Index i, uint32_t offset) {
  size_t at = tableOffset(list) + size_t(i) * 4;
  for (int k = 0; k < 4; ++k) list[at + size_t(k)] = static_cast<uint8_t>(offset >> (8 * (3 - k)));
}

namespace {

// The first two add an entry to the root dictionary, the next five replace the text "Test",
// `offsetIntoTable` alters the finished list, and the rest append to $objects.
enum class Fault {
  none,
  keyUTF16Nul,
  keyASCIINul,
  stringUTF16Nul,
  stringASCIINul,
  loneSurrogate,
  asciiHighBit,
  lengthPastEnd,
  offsetIntoTable,
  cycle,
  deep,
  hugeCount,
  sharedExpansion,
  sharedText,
  sharedInteger,
  wideInteger,
};

// $objects: 0 "$null", 1 the root NSDictionary, 2 its class, 3 its key,
// 4 the inner NSDictionary, 5 its key "Test", 6 its value "Test"; a fault
// may add a seventh object.
std::vector<uint8_t> binaryArchive(Fault fault) {
  BinaryPlistWriter w;
  using I = BinaryPlistWriter::Index;
  // Made once and shared by both dictionaries. Writer indices and archive UIDs are separate
  // numberings: "$class" is index 0 here, while UID 0 is "$null".
  I cls = w.ascii("$class"), keys = w.ascii("NS.keys"), objs = w.ascii("NS.objects");
  I null = w.ascii("$null");
  std::vector<std::pair<I, I>> rootEntries = {
      {cls, w.uid(2)}, {keys, w.array({w.uid(3)})}, {objs, w.array({w.uid(4)})}};
  // The explicit length 5 keeps the zero and the "x" after it; without it the string would end at
  // "NS.".
  if (fault == Fault::keyUTF16Nul) rootEntries.emplace_back(w.utf16(std::u16string(u"NS.\0x", 5)), w.integer(1));
  if (fault == Fault::keyASCIINul) rootEntries.emplace_back(w.ascii(std::string("NS.\0x", 5)), w.integer(1));
  I root = w.dict(rootEntries);
  I classDesc = w.dict({{w.ascii("$classname"), w.ascii("NSDictionary")},
                        {w.ascii("$classes"), w.array({w.ascii("NSDictionary"), w.ascii("NSObject")})}});
  I rootKey = w.ascii("XExtAFPhysicalFile");
  I inner = w.dict({{cls, w.uid(2)}, {keys, w.array({w.uid(5)})}, {objs, w.array({w.uid(6)})}});
  I testKey = w.ascii("Test");
  I value = 0;
  switch (fault) {
    case Fault::stringUTF16Nul: value = w.utf16(std::u16string(u"Te\0st", 5)); break;
    case Fault::stringASCIINul: value = w.ascii(std::string("Te\0st", 5)); break;
    case Fault::loneSurrogate: value = w.utf16(std::u16string{u'T', char16_t(0xD800), u'e'}); break;
    case Fault::asciiHighBit: value = w.ascii("Te\xFFst"); break;
    // A length of a million over four bytes of text.
    case Fault::lengthPastEnd: value = w.raw({0x5F, 0x12, 0x00, 0x0F, 0x42, 0x40, 'T', 'e', 's', 't'}); break;
    default: value = w.ascii("Test"); break;
  }
  // The order must match the UIDs used above. Anything appended later takes position 7, which no
  // UID names, so the sound part keeps its numbering.
  std::vector<I> objects = {null, root, classDesc, rootKey, inner, testKey, value};
  // Holds only while no other object is made before `objectsArray`.
  if (fault == Fault::cycle) objects.push_back(w.next());  // the $objects array itself, made next
  if (fault == Fault::deep) {
    I a = w.array({});
    for (int i = 1; i < 5000; ++i) a = w.array({a});
    objects.push_back(a);
  }
  // Forty arrays, each holding the next one twice: 2^40 elements once the
  // shared references are expanded.
  if (fault == Fault::sharedExpansion) {
    I a = w.array({});
    // Each round costs five bytes, a marker and two references, but doubles the expanded size.
    for (int i = 0; i < 40; ++i) a = w.array({a, a});
    objects.push_back(a);
  }
  // Twenty arrays, each holding the next one twice, over one 30,000-byte
  // text or one integer: a million copies of it once the references are
  // expanded, 30 GB of text.
  if (fault == Fault::sharedText || fault == Fault::sharedInteger) {
    I a = fault == Fault::sharedText ? w.ascii(std::string(30000, 't')) : w.integer(7);
    for (int i = 0; i < 20; ++i) a = w.array({a, a});
    objects.push_back(a);
  }
  // 2^64 - 1 as sixteen bytes, the way other writers store an integer past
  // 2^63; libplist keeps its low eight bytes, which read as -1.
  if (fault == Fault::wideInteger)
    objects.push_back(w.raw({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // An array of ten million elements in a file of a few hundred bytes.
  if (fault == Fault::hugeCount) objects.push_back(w.raw({0xAF, 0x12, 0x00, 0x98, 0x96, 0x80}));
  I objectsArray = w.array(objects);
  if (fault == Fault::cycle && objects.back() != objectsArray) return {};  // the generator lost its way
  I top = w.dict({{w.ascii("$archiver"), w.ascii("NSKeyedArchiver")},
                  {w.ascii("$version"), w.integer(100000)},
                  {w.ascii("$top"), w.dict({{w.ascii("root"), w.uid(1)}})},
                  {w.ascii("$objects"), objectsArray}});
  std::vector<uint8_t> list = w.build(top);
  // Has to follow `build`, which fixes the table's place. Where the value's marker should be, a
  // reader now finds 00 00 00 08, the offset of object 0.
  if (fault == Fault::offsetIntoTable) BinaryPlistWriter::setOffset(list, value, BinaryPlistWriter::tableOffset(list));
  return list;
}

std::string uidXML(int i) { return "<dict><key>CF$UID</key><integer>" + std::to_string(i) + "</integer></dict>"; }

// Neither argument is escaped, so markup, character references and raw bytes reach the list as
// given.
std::vector<uint8_t> xmlArchive(const std::string& extraRootEntry, const std::string& value) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key><integer>100000</integer>"
      "<key>$top</key><dict><key>root</key>" +
      uidXML(1) +
      "</dict><key>$objects</key><array>"
      "<string>$null</string>"
      "<dict><key>$class</key>" +
      uidXML(2) + "<key>NS.keys</key><array>" + uidXML(3) + "</array><key>NS.objects</key><array>" + uidXML(4) +
      "</array>" + extraRootEntry +
      "</dict>"
      "<dict><key>$classname</key><string>NSDictionary</string><key>$classes</key><array>"
      "<string>NSDictionary</string><string>NSObject</string></array></dict>"
      "<string>XExtAFPhysicalFile</string>"
      "<dict><key>$class</key>" +
      uidXML(2) + "<key>NS.keys</key><array>" + uidXML(5) + "</array><key>NS.objects</key><array>" + uidXML(6) +
      "</array></dict>"
      "<string>Test</string><string>" +
      value + "</string></array></dict></plist>\n";
  return {s.begin(), s.end()};
}

}  // namespace

std::vector<uint8_t> SoundArchive() { return binaryArchive(Fault::none); }
std::vector<uint8_t> SoundXMLArchive() { return xmlArchive("", "Test"); }

std::vector<HostilePlist> HostilePlists() {
  // An array, so that `sizeof` less the terminator counts past the zero byte inside the key; a
  // length found by searching for the terminator would stop there.
  static const char kZeroKey[] = "<key>NS.\0x</key><integer>1</integer>";
  return {
      {"U+0000 in a UTF-16 key", binaryArchive(Fault::keyUTF16Nul), true},
      {"U+0000 in an ASCII key", binaryArchive(Fault::keyASCIINul), true},
      {"U+0000 in a UTF-16 string", binaryArchive(Fault::stringUTF16Nul), true},
      {"U+0000 in an ASCII string", binaryArchive(Fault::stringASCIINul), true},
      {"lone UTF-16 surrogate", binaryArchive(Fault::loneSurrogate), true},
      {"ASCII string past 7 bits", binaryArchive(Fault::asciiHighBit), true},
      {"string length past the end", binaryArchive(Fault::lengthPastEnd), false},
      {"offset table pointing into itself", binaryArchive(Fault::offsetIntoTable), false},
      {"array holding itself", binaryArchive(Fault::cycle), false},
      {"5,000-deep nesting", binaryArchive(Fault::deep), false},
      {"10 M-element count", binaryArchive(Fault::hugeCount), false},
      {"shared references expanding to 2^40 elements", binaryArchive(Fault::sharedExpansion), false},
      {"shared references expanding to 2^20 copies of a 30,000-byte text", binaryArchive(Fault::sharedText), false},
      {"shared references expanding to 2^20 copies of an integer", binaryArchive(Fault::sharedInteger), false},
      {"16-byte integer of 2^64 - 1", binaryArchive(Fault::wideInteger), true},
      {"XML zero byte in a key", xmlArchive(std::string(kZeroKey, sizeof kZeroKey - 1), "Test"), false},
      {"XML invalid UTF-8 in a string", xmlArchive("", "Te\xC0\x80st"), false},
      {"XML U+0000 character reference", xmlArchive("", "Te&#0;st"), false},
      {"XML lone surrogate reference", xmlArchive("", "Te&#xD800;st"), true},
  };
}

std::vector<uint8_t> HostilePlistBytes(std::string_view name) {
  // Builds the whole table on each call, which is why the bytes can be moved out of the row. The
  // name must match exactly.
  for (HostilePlist& h : HostilePlists())
    if (h.name == name) return std::move(h.bytes);
  return {};
}

}  // namespace brevtest

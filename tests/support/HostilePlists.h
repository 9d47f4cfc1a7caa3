#pragma once
// Property lists no writer would make, for the damaged-input tables of the
// property-list, archive, settings and application-chunk suites. Each one is
// a keyed archive of a small root dictionary with one fault put into it, so
// the same bytes serve as a plain list, a settings file, an archive and the
// payload of an application chunk.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevtest {

// Writes a binary property list object by object. References are object
// indices; `next()` is the index the next object gets, so an object may
// refer to itself or to one made later.
class BinaryPlistWriter {
public:
  using Index = uint32_t;

  Index next() const { return Index(objects_.size()); }
  Index ascii(std::string_view bytes);     // kept byte for byte
  Index utf16(std::u16string_view units);  // kept unit for unit
  Index integer(uint64_t v);
  Index uid(uint32_t v);
  Index array(const std::vector<Index>& items);
  Index dict(const std::vector<std::pair<Index, Index>>& entries);
  Index raw(std::vector<uint8_t> objectBytes);  // an object's bytes as given
  void replace(Index i, std::vector<uint8_t> objectBytes) { objects_[i] = std::move(objectBytes); }

  // References and offsets take 2 and 4 bytes; the list has an even size.
  std::vector<uint8_t> build(Index top) const;
  // Points entry `i` of the offset table of a built list at `offset`.
  static void setOffset(std::vector<uint8_t>& list, Index i, uint32_t offset);
  // Where the offset table of a built list begins.
  static uint32_t tableOffset(const std::vector<uint8_t>& list);

private:
  Index add(std::vector<uint8_t> b);
  std::vector<std::vector<uint8_t>> objects_;
};

struct HostilePlist {
  std::string name;
  std::vector<uint8_t> bytes;
  // Only a text is bad and the rest is sound: a settings file made of it
  // keeps its other entries ("$archiver", "$version").
  bool onlyATextIsBad;
};

// The archive of {"XExtAFPhysicalFile": {"Test": "Test"}}, sound, in both
// forms: the hostile lists are these with one fault put in.
std::vector<uint8_t> SoundArchive();
std::vector<uint8_t> SoundXMLArchive();
// The table of hostile lists.
std::vector<HostilePlist> HostilePlists();
// The bytes of the row of that name; empty when there is none.
std::vector<uint8_t> HostilePlistBytes(std::string_view name);

}  // namespace brevtest

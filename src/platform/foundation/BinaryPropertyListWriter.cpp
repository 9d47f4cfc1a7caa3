/*
 * Turns a property-list tree, or pieces handed in one at a time, into a numbered table of objects
 * and then lays that table out as a binary list. Scalars are encoded to their final bytes at once
 * and pooled by those bytes; containers keep only the references of their items, so children are
 * added first. Reference and offset widths depend on the whole table, so nothing is laid out
 * before finish(). The node and byte counters stay readable afterwards.
 */
#include "platform/foundation/BinaryPropertyListWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/PropertyList.h"

namespace {

// 1, 2, 4 or 8 bytes, as libplist sizes integers, references and offsets.
unsigned neededBytes(uint64_t v) {
  if (v <= 0xFFu) return 1;
  if (v <= 0xFFFFu) return 2;
  if (v <= 0xFFFFFFFFu) return 4;
  return 8;
}

void putBE(std::string& out, uint64_t v, unsigned bytes) {
  for (unsigned i = bytes; i-- > 0;) out.push_back(static_cast<char>(uint8_t(v >> (8 * i))));
}

unsigned log2Of(unsigned bytes) { return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3; }

// 300 becomes 0x11 0x01 0x2C. A negative number cast to uint64_t has its top bit set, so it takes
// the full 8 bytes.
std::string encodedInteger(uint64_t v) {
  std::string s;
  const unsigned n = neededBytes(v);
  s.push_back(static_cast<char>(0x10 | log2Of(n)));
  putBE(s, v, n);
  return s;
}

// A marker with its count: in the low nibble below 15, else as an integer.
void putMarker(std::string& out, uint8_t marker, uint64_t count) {
  // A count of 20 on an array marker gives 0xAF 0x10 0x14. A count of 15 takes the long form too,
  // because a low nibble of 15 announces the integer.
  if (count < 15) {
    out.push_back(static_cast<char>(marker | count));
  } else {
    out.push_back(static_cast<char>(marker | 0x0F));
    out += encodedInteger(count);
  }
}

std::string real(double v) {
  std::string s;
  const float f = static_cast<float>(v);
  // Four bytes are used only when the value survives the trip through float: 0.5 does, 0.1 does
  // not. NaN never equals itself, so it takes 8.
  if (static_cast<double>(f) == v) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    s.push_back(static_cast<char>(0x22));
    putBE(s, bits, 4);
  } else {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    s.push_back(static_cast<char>(0x23));
    putBE(s, bits, 8);
  }
  return s;
}

// ASCII as bytes; anything else as UTF-16 (big-endian), as libplist does.
// A malformed sequence becomes U+FFFD.
std::string encodedText(const char* p, size_t n) {
  bool ascii = true;
  for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
  std::string s;
  if (ascii) {
    putMarker(s, 0x50, n);
    s.append(p, n);
    return s;
  }
  std::vector<uint16_t> units;
  units.reserve(n);
  auto u = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
  for (size_t i = 0; i < n;) {
    uint32_t c = u(i);
    size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    // A stray continuation byte, or a sequence cut off by the end of the text, costs one U+FFFD
    // and one byte; decoding resumes at the very next byte.
    if (more == 4 || i + more >= n) {
      units.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (more) c &= (0x3F >> more);
    bool good = true;
    for (size_t k = 1; k <= more; ++k) {
      if ((u(i + k) & 0xC0) != 0x80) good = false;
      c = (c << 6) | (u(i + k) & 0x3F);
    }
    if (!good || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      units.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += more + 1;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
      c -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 | (c >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  // The count is in UTF-16 units, so a surrogate pair counts as 2.
  putMarker(s, 0x60, units.size());
  for (uint16_t w : units) putBE(s, w, 2);
  return s;
}

}  // namespace

// Answers the reference of an equal scalar already in the table, or adds this one. The marker is
// part of the pooled bytes, so integer 1 (0x10 0x01) and UID 1 (0x80 0x01) stay apart. The
// encoding must not be empty, as its first byte is read.
uint64_t BinaryPropertyListWriter::scalar(std::string encoded) {
  auto it = shared_.find(encoded);
  if (it != shared_.end()) return it->second;
  const uint8_t marker = static_cast<uint8_t>(encoded[0]);
  uint64_t itemBytes = 0;
  if (const uint8_t kind = marker >> 4; kind >= 0x4 && kind <= 0x6) {
    // The marker, and the length's own integer when it does not fit in it.
    const size_t header = (marker & 0xF) != 0xF ? 1 : 2 + (size_t(1) << (static_cast<uint8_t>(encoded[1]) & 0xF));
    itemBytes = encoded.size() - header;
    largestItem_ = std::max<uint64_t>(largestItem_, itemBytes);
  }
  const uint64_t ref = objects_.size();
  objects_.push_back(Object{encoded, 0, {}, itemBytes});
  shared_.emplace(std::move(encoded), ref);
  return ref;
}

uint64_t BinaryPropertyListWriter::container(uint8_t marker, std::vector<uint64_t> refs) {
  // An array naming the same 3-byte text twice adds 2 nodes and 6 bytes, though the text is stored
  // once. Nested containers have itemBytes 0 and have already counted their own items.
  expanded_ += refs.size();
  // Only scalars are shared; a container's items are counted once, by it.
  for (uint64_t r : refs)
    if (r < objects_.size()) expandedBytes_ += objects_[r].itemBytes;
  objects_.push_back(Object{{}, marker, std::move(refs)});
  return objects_.size() - 1;
}

uint64_t BinaryPropertyListWriter::add(plist_t node, bool& ok) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return scalar(std::string(1, static_cast<char>(b ? 0x09 : 0x08)));
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return scalar(encodedInteger(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return scalar(real(v));
    }
    case PLIST_DATE: {
      const double t = PropertyList::dateValue(node);
      uint64_t bits;
      std::memcpy(&bits, &t, 8);
      std::string s(1, static_cast<char>(0x33));
      putBE(s, bits, 8);
      return scalar(std::move(s));
    }
    case PLIST_STRING: {
      uint64_t n = 0;
      const char* p = plist_get_string_ptr(node, &n);
      return scalar(encodedText(p ? p : "", p ? size_t(n) : 0));
    }
    case PLIST_DATA: {
      uint64_t n = 0;
      const char* p = plist_get_data_ptr(node, &n);
      std::string s;
      putMarker(s, 0x40, n);
      if (p) s.append(p, size_t(n));
      return scalar(std::move(s));
    }
    case PLIST_UID: {
      uint64_t v = 0;
      plist_get_uid_val(node, &v);
      return uid(v);
    }
    case PLIST_ARRAY: {
      std::vector<uint64_t> refs;
      for (plist_t item : PropertyList::arrayItems(node)) refs.push_back(add(item, ok));
      return container(0xA0, std::move(refs));
    }
    case PLIST_DICT: {
      std::vector<uint64_t> keys, values;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t v = nullptr;
        plist_dict_next_item(node, it, &key, &v);
        if (!v) {
          std::free(key);
          break;
        }
        keys.push_back(scalar(encodedText(key ? key : "", key ? std::strlen(key) : 0)));
        std::free(key);
        values.push_back(add(v, ok));
      }
      std::free(it);
      keys.insert(keys.end(), values.begin(), values.end());
      return container(0xD0, std::move(keys));
    }
    // The walk goes on with 0 as a placeholder reference; the cleared flag makes finish() answer
    // an empty list.
    default: ok = false; return 0;
  }
}

uint64_t BinaryPropertyListWriter::add(plist_t node) { return node ? add(node, ok_) : (ok_ = false, 0); }

uint64_t BinaryPropertyListWriter::text(const std::string& utf8) {
  return scalar(encodedText(utf8.data(), utf8.size()));
}

uint64_t BinaryPropertyListWriter::integer(uint64_t value) { return scalar(encodedInteger(value)); }

uint64_t BinaryPropertyListWriter::uid(uint64_t value) {
  // UIDs are cut to 32 bits, so the width is 1, 2 or 4, and the marker holds the width less one:
  // 300 gives 0x81 0x01 0x2C.
  const uint64_t v = static_cast<uint32_t>(value);
  const unsigned n = neededBytes(v);
  std::string s(1, static_cast<char>(0x80 | (n - 1)));
  putBE(s, v, n);
  return scalar(std::move(s));
}

uint64_t BinaryPropertyListWriter::array(std::vector<uint64_t> items) { return container(0xA0, std::move(items)); }

// Both lists must have the same length and order, since finish() takes half the references as the
// number of pairs.
uint64_t BinaryPropertyListWriter::dictionary(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values) {
  std::vector<uint64_t> refs(keys);
  refs.insert(refs.end(), values.begin(), values.end());
  return container(0xD0, std::move(refs));
}

std::vector<uint8_t> BinaryPropertyListWriter::write(plist_t root) {
  objects_.clear();
  shared_.clear();
  expanded_ = 1;
  expandedBytes_ = 0;
  largestItem_ = 0;
  ok_ = true;
  return finish(add(root));
}

std::vector<uint8_t> BinaryPropertyListWriter::finish(uint64_t top) {
  shared_.clear();
  if (!ok_ || top >= objects_.size()) return {};
  const unsigned refSize = neededBytes(objects_.size());
  std::vector<uint8_t> out;
  std::string body = "bplist00";
  std::vector<uint64_t> offsets;
  offsets.reserve(objects_.size());
  for (Object& o : objects_) {
    offsets.push_back(body.size());
    if (!o.marker) {
      body += o.scalar;
    } else {
      putMarker(body, o.marker, o.marker == 0xD0 ? o.refs.size() / 2 : o.refs.size());
      for (uint64_t r : o.refs) putBE(body, r, refSize);
    }
    // Frees each object once its bytes are in the body, so the table and the finished list are
    // never both held in full.
    o = Object{};
  }
  const uint64_t table = body.size();
  // The table starts after the last object, so a width that holds its position holds each offset.
  const unsigned offsetSize = neededBytes(table);
  for (uint64_t off : offsets) putBE(body, off, offsetSize);
  // The trailer is 32 bytes: 6 zeros, the two widths, then the object count, top reference and
  // table position in 8 bytes each.
  body.append(6, '\0');
  body.push_back(static_cast<char>(offsetSize));
  body.push_back(static_cast<char>(refSize));
  putBE(body, objects_.size(), 8);
  putBE(body, top, 8);
  putBE(body, table, 8);
  objects_ = {};
  out.assign(body.begin(), body.end());
  return out;
}

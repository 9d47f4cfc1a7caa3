#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyListWriter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Well-formed UTF-8 without U+0000: no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool isSoundUTF8(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned c = s[i];
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t k;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      k = 1;
    else if (c == 0xE0)
      k = 2, lo = 0xA0;
    else if (c == 0xED)
      k = 2, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF)
      k = 2;
    else if (c == 0xF0)
      k = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3)
      k = 3;
    else if (c == 0xF4)
      k = 3, hi = 0x8F;
    else
      return false;
    if (n - i - 1 < k) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t j = 2; j <= k; ++j)
      if ((s[i + j] & 0xC0) != 0x80) return false;
    i += k + 1;
  }
  return true;
}

// A text as libplist holds it. Its getters assert that the stored length is
// the C length, so that is checked before any of them is called.
bool isSoundText(const char* p, uint64_t len) {
  return p && std::memchr(p, 0, static_cast<size_t>(len)) == nullptr &&
         isSoundUTF8(reinterpret_cast<const unsigned char*>(p), static_cast<size_t>(len));
}

// What a check of a list found: nothing, damage to its structure (nothing in
// it can be trusted), or only a bad text or integer in a sound structure.
enum class Fault { none, structure, text };

// A string, key or data item larger than the limits let one be is refused
// before the library copies it.
bool itemFits(uint64_t bytes, const char* what, const PropertyList::Limits& limits, std::string& error) {
  if (bytes <= limits.maxItemBytes) return true;
  error = std::string("property list ") + what + " of " + std::to_string(bytes) + " bytes is larger than the " +
          std::to_string(limits.maxItemBytes) + " bytes one item may hold";
  return false;
}

// The kind of item an XML element opened at p (after its '<') holds: a
// string, a key, a data item or an integer; null for any other element.
const char* xmlItemKind(const char* p, size_t n) {
  for (const char* name : {"string", "key", "data", "integer"}) {
    const size_t k = std::strlen(name);
    if (n > k && std::memcmp(p, name, k) == 0 && (p[k] == '>' || std::isspace(static_cast<unsigned char>(p[k]))))
      return name;
  }
  return nullptr;
}

// Check of a binary list before libplist sees it: every offset, length and
// reference inside the file, no object reachable from itself, bounded depth
// and expanded size, every integer within 64 signed bits, and every key and
// string a text libplist can hold: ASCII strings 7-bit, UTF-16 strings with
// paired surrogates, neither with U+0000. Also records the width of each
// real.
class BinaryScan {
public:
  // `topIsKey`: the top object is read as a dictionary key (its texts are
  // reported as a key's).
  BinaryScan(const uint8_t* p, size_t n, const PropertyList::Limits& l, std::vector<uint8_t>* widths,
             bool topIsKey = false)
      : p_(p), n_(n), limits_(l), widths_(widths), topIsKey_(topIsKey) {}

  // A bad text or integer does not stop the walk: the rest of the structure
  // is still checked, so that Fault::text says everything else is sound.
  Fault run(std::string& error) {
    if (n_ < 8 + 32) return broken(error, "binary property list truncated");
    const uint8_t* t = p_ + n_ - 32;
    offSize_ = t[6];
    refSize_ = t[7];
    count_ = be(t + 8, 8);
    top_ = be(t + 16, 8);
    table_ = be(t + 24, 8);
    if (offSize_ < 1 || offSize_ > 8 || refSize_ < 1 || refSize_ > 8)
      return broken(error, "binary property list has a bad trailer");
    if (count_ == 0 || top_ >= count_) return broken(error, "binary property list has no valid top object");
    if (count_ > limits_.maxNodes) return broken(error, "binary property list has too many objects");
    uint64_t tableEnd = n_ - 32;
    if (table_ < 8 || table_ > tableEnd || count_ > (tableEnd - table_) / offSize_)
      return broken(error, "binary property list offset table out of range");
    // Every entry, reachable or not, points at an object before the table.
    for (uint64_t i = 0; i < count_; ++i) {
      uint64_t off;
      if (!offsetOf(i, off)) return broken(error, "binary property list object offset out of range");
    }
    state_.assign(count_, 0);
    // The expanded size first, in one pass over the objects: the walk
    // below meets every node of the expanded tree.
    expanded_.assign(count_, Expanded{});
    Expanded all;
    if (!measure(top_, 1, all, error) || !expansionFits(all, error)) return Fault::structure;
    if (!visit(top_, 1, topIsKey_, error)) return Fault::structure;
    if (!valueError_.empty()) {
      error = valueError_;
      return Fault::text;
    }
    return Fault::none;
  }

  // After run(): the key and value references of a top-level dictionary;
  // false when the top object is no dictionary.
  bool topEntries(std::vector<std::pair<uint64_t, uint64_t>>& out) {
    uint64_t pos;
    if (!offsetOf(top_, pos) || (p_[pos] >> 4) != 0xD) return false;
    uint8_t info = p_[pos++] & 0xF;
    uint64_t len = 0;
    std::string ignored;
    if (!length(pos, info, len, ignored) || !fits(pos, len * 2, refSize_, ignored)) return false;
    out.clear();
    for (uint64_t i = 0; i < len; ++i)
      out.emplace_back(be(p_ + pos + i * refSize_, refSize_), be(p_ + pos + (len + i) * refSize_, refSize_));
    return true;
  }
  uint64_t objectCount() const { return count_; }

private:
  static constexpr uint8_t kOnPath = 1, kTextChecked = 2, kMeasuring = 4, kMeasured = 8;

  // The nodes libplist's parse builds from an object and the bytes of the
  // strings, keys and data items it copies: a referenced object is copied
  // whole at every reference.
  struct Expanded {
    uint64_t nodes = 0, bytes = 0;
  };
  static uint64_t sum(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
  }

  static uint64_t be(const uint8_t* q, size_t k) {
    uint64_t v = 0;
    for (size_t i = 0; i < k; ++i) v = (v << 8) | q[i];
    return v;
  }
  bool fail(std::string& error, const char* text) {
    error = text;
    return false;
  }
  Fault broken(std::string& error, const char* text) {
    error = text;
    return Fault::structure;
  }
  bool offsetOf(uint64_t obj, uint64_t& off) {
    off = be(p_ + table_ + obj * offSize_, offSize_);
    return off >= 8 && off < table_;
  }
  // Reads the count that follows a marker whose low nibble is 0xF.
  bool length(uint64_t& pos, uint8_t info, uint64_t& len, std::string& error) {
    if (info != 0xF) {
      len = info;
      return true;
    }
    if (pos >= table_) return fail(error, "binary property list length out of range");
    uint8_t m = p_[pos++];
    if ((m >> 4) != 0x1 || (m & 0xF) > 3) return fail(error, "binary property list has a bad length");
    size_t k = size_t(1) << (m & 0xF);
    if (pos + k > table_) return fail(error, "binary property list length out of range");
    len = be(p_ + pos, k);
    pos += k;
    return true;
  }
  // Objects end before the offset table, so no count can exceed what is
  // left of the file divided by the size of one element.
  bool fits(uint64_t pos, uint64_t count, uint64_t unit, std::string& error) {
    if (count > (table_ - pos) / unit) return fail(error, "binary property list object runs past its end");
    return true;
  }
  // The count of a container's references (a dictionary's keys and values)
  // after its marker, all within the file.
  bool references(uint64_t& pos, uint8_t type, uint8_t info, uint64_t& len, uint64_t& refs, std::string& error) {
    if (!length(pos, info, len, error)) return false;
    if (type == 0xD && len > std::numeric_limits<uint64_t>::max() / 2)
      return fail(error, "binary property list object runs past its end");
    refs = type == 0xD ? len * 2 : len;
    return fits(pos, refs, refSize_, error);
  }
  // Memoised per object, so that the pass is linear in the object table
  // however often the objects are shared.
  bool measure(uint64_t obj, size_t depth, Expanded& out, std::string& error) {
    if (depth > limits_.maxDepth) return fail(error, "property list nested too deeply");
    if (state_[obj] & kMeasured) {
      out = expanded_[obj];
      return true;
    }
    if (state_[obj] & kMeasuring) return fail(error, "binary property list contains a reference cycle");
    uint64_t pos;
    if (!offsetOf(obj, pos)) return fail(error, "binary property list object offset out of range");
    const uint8_t type = p_[pos] >> 4, info = p_[pos] & 0xF;
    ++pos;
    Expanded e{1, 0};
    uint64_t len = 0;
    switch (type) {
      case 0x4:
      case 0x5:
      case 0x6:
        if (!length(pos, info, len, error) || !fits(pos, len, type == 0x6 ? 2 : 1, error)) return false;
        e.bytes = type == 0x6 ? len * 2 : len;
        break;
      case 0xA:
      case 0xC:
      case 0xD: {
        uint64_t refs = 0;
        if (!references(pos, type, info, len, refs, error)) return false;
        state_[obj] |= kMeasuring;
        for (uint64_t i = 0; i < refs; ++i) {
          const uint64_t child = be(p_ + pos + i * refSize_, refSize_);
          if (child >= count_) return fail(error, "binary property list reference out of range");
          Expanded c;
          if (!measure(child, depth + 1, c, error)) return false;
          e.nodes = sum(e.nodes, c.nodes);
          e.bytes = sum(e.bytes, c.bytes);
        }
        state_[obj] &= uint8_t(~kMeasuring);
        break;
      }
      default: break;  // a scalar without bytes of its own; the walk checks it
    }
    state_[obj] |= kMeasured;
    expanded_[obj] = e;
    out = e;
    return true;
  }
  bool expansionFits(const Expanded& e, std::string& error) {
    const uint64_t nodesForSize = uint64_t(n_) * limits_.maxNodesPerByte;
    auto tell = [&](uint64_t n, const char* what, uint64_t most, const std::string& why) {
      error = "property list expands to " + std::to_string(n) + what + " (a shared object counted at each reference)" +
              ", more than the " + std::to_string(most) + why;
      return false;
    };
    if (e.nodes > limits_.maxNodes) return tell(e.nodes, " nodes", limits_.maxNodes, " a list may hold");
    if (e.bytes > limits_.maxExpandedBytes)
      return tell(e.bytes, " bytes of strings and data", limits_.maxExpandedBytes, " a list may hold");
    if (e.nodes > nodesForSize)
      return tell(e.nodes, " nodes", nodesForSize, " a list of " + std::to_string(n_) + " bytes may expand to");
    return true;
  }
  // A 16-byte integer holds a value in 64 signed bits when its high half
  // only extends the sign of its low half; libplist keeps the low half.
  void checkWideInteger(uint64_t pos) {
    const uint64_t high = be(p_ + pos, 8), low = be(p_ + pos + 8, 8);
    if ((high == 0 && low >> 63 == 0) || (high == ~uint64_t(0) && low >> 63 == 1)) return;
    if (!valueError_.empty()) return;
    valueError_ = high == 0 ? "property list integer " + std::to_string(low) + " does not fit in 64 signed bits"
                            : std::string("property list integer of 16 bytes does not fit in 64 signed bits");
  }
  // Each text object is checked once however often it is referenced.
  void checkText(uint64_t obj, bool utf16, uint64_t pos, uint64_t len, bool key) {
    if (state_[obj] & kTextChecked) return;
    state_[obj] |= kTextChecked;
    const char* fault = nullptr;
    if (!utf16) {
      for (uint64_t i = 0; i < len && !fault; ++i) {
        uint8_t c = p_[pos + i];
        if (c == 0)
          fault = key ? "property list key holds U+0000" : "property list string holds U+0000";
        else if (c >= 0x80)
          fault = key ? "property list ASCII key is not 7-bit" : "property list ASCII string is not 7-bit";
      }
    } else {
      for (uint64_t i = 0; i < len && !fault; ++i) {
        unsigned u = unsigned(p_[pos + 2 * i]) << 8 | p_[pos + 2 * i + 1];
        if (u == 0) {
          fault = key ? "property list key holds U+0000" : "property list string holds U+0000";
        } else if (u >= 0xD800 && u <= 0xDBFF) {
          unsigned v = i + 1 < len ? (unsigned(p_[pos + 2 * i + 2]) << 8 | p_[pos + 2 * i + 3]) : 0;
          if (v < 0xDC00 || v > 0xDFFF)
            fault = key ? "property list key is not valid UTF-16" : "property list string is not valid UTF-16";
          ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
          fault = key ? "property list key is not valid UTF-16" : "property list string is not valid UTF-16";
        }
      }
    }
    if (fault && valueError_.empty()) valueError_ = fault;
  }
  bool visit(uint64_t obj, size_t depth, bool key, std::string& error) {
    if (depth > limits_.maxDepth) return fail(error, "property list nested too deeply");
    if (++nodes_ > limits_.maxNodes) return fail(error, "property list has too many nodes");
    uint64_t pos;
    if (!offsetOf(obj, pos)) return fail(error, "binary property list object offset out of range");
    uint8_t m = p_[pos++];
    uint8_t type = m >> 4, info = m & 0xF;
    uint64_t len = 0;
    switch (type) {
      case 0x0:
        if (m != 0x00 && m != 0x08 && m != 0x09 && m != 0x0F)
          return fail(error, "binary property list has an unknown object");
        return true;
      case 0x1:
        if (info > 4) return fail(error, "binary property list has a bad integer");
        if (!fits(pos, size_t(1) << info, 1, error)) return false;
        if (info == 4) checkWideInteger(pos);
        return true;
      case 0x2:
        if (info != 2 && info != 3) return fail(error, "binary property list has a bad real");
        if (widths_) widths_->push_back(static_cast<uint8_t>(1u << info));
        return fits(pos, size_t(1) << info, 1, error);
      case 0x3:
        if (m != 0x33) return fail(error, "binary property list has a bad date");
        return fits(pos, 8, 1, error);
      case 0x4:
        return length(pos, info, len, error) && fits(pos, len, 1, error) && itemFits(len, "data item", limits_, error);
      case 0x5:
      case 0x6:
        if (!length(pos, info, len, error) || !fits(pos, len, type == 0x6 ? 2 : 1, error)) return false;
        if (!itemFits(type == 0x6 ? 2 * len : len, key ? "key" : "string", limits_, error)) return false;
        checkText(obj, type == 0x6, pos, len, key);
        return true;
      case 0x8: return fits(pos, uint64_t(info) + 1, 1, error);
      case 0xA:
      case 0xC:
      case 0xD: {
        uint64_t refs = 0;
        if (!references(pos, type, info, len, refs, error)) return false;
        if (state_[obj] & kOnPath) return fail(error, "binary property list contains a reference cycle");
        state_[obj] |= kOnPath;
        for (uint64_t i = 0; i < refs; ++i) {
          uint64_t child = be(p_ + pos + i * refSize_, refSize_);
          if (child >= count_) return fail(error, "binary property list reference out of range");
          if (type == 0xD && i < len) {
            uint64_t kpos;
            if (!offsetOf(child, kpos)) return fail(error, "binary property list object offset out of range");
            uint8_t kt = p_[kpos] >> 4;
            if (kt != 0x5 && kt != 0x6) return fail(error, "property list dictionary key is not a text");
          }
        }
        // Keys hold no reals; they are visited for the limits and their
        // texts, the values in order.
        for (uint64_t i = 0; i < refs; ++i) {
          uint64_t child = be(p_ + pos + i * refSize_, refSize_);
          if (!visit(child, depth + 1, type == 0xD && i < len, error)) return false;
        }
        state_[obj] &= uint8_t(~kOnPath);
        return true;
      }
      default: return fail(error, "binary property list has an unknown object");
    }
  }

  const uint8_t* p_;
  size_t n_;
  const PropertyList::Limits& limits_;
  std::vector<uint8_t>* widths_;
  bool topIsKey_;
  uint8_t offSize_ = 0, refSize_ = 0;
  uint64_t count_ = 0, top_ = 0, table_ = 0;
  size_t nodes_ = 0;
  std::vector<uint8_t> state_;
  std::vector<Expanded> expanded_;
  // A bad text or an integer out of range: the structure around it is sound.
  std::string valueError_;
};

// The bytes of an item's text from `from` up to its closing tag, as the
// parser reads it: CDATA sections hold text (a "</string" too), comments
// none. `text`, when given, receives the text. Answers where the closing tag
// (or the end of the list) is.
size_t xmlItemContent(const char* p, size_t n, size_t from, size_t& bytes, std::string* text) {
  bytes = 0;
  auto take = [&](size_t at, size_t k) {
    bytes += k;
    if (text) text->append(p + at, k);
  };
  size_t i = from;
  while (i < n) {
    const char* lt = static_cast<const char*>(std::memchr(p + i, '<', n - i));
    const size_t at = lt ? size_t(lt - p) : n;
    take(i, at - i);
    if (at == n) return n;
    auto starts = [&](const char* s) {
      return n - at >= std::strlen(s) && std::memcmp(p + at, s, std::strlen(s)) == 0;
    };
    const char* close = starts("<![CDATA[") ? "]]>" : starts("<!--") ? "-->" : nullptr;
    if (!close) return at;  // the closing tag, or an element the parse refuses
    const size_t open = close[0] == ']' ? 9 : 4;
    const char* stop = static_cast<const char*>(memmem(p + at + open, n - at - open, close, 3));
    const size_t last = stop ? size_t(stop - p) : n;
    if (close[0] == ']') take(at + open, last - at - open);
    i = stop ? last + 3 : n;
  }
  return n;
}

// An integer's text, decimal or hexadecimal with its sign, within 64
// signed bits: libplist keeps larger values as unsigned ones, which a
// number here cannot hold.
bool xmlIntegerFits(const std::string& text, std::string& error) {
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  unsigned base = 10;
  if (n - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) base = 16, i += 2;
  const uint64_t most = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t v = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                      ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                      : -1;
    if (d < 0) return true;  // the parse stops where the digits do
    if (v > (most - unsigned(d)) / base) {
      error = "property list integer " + text.substr(0, 40) + " does not fit in 64 signed bits";
      return false;
    }
    v = v * base + unsigned(d);
  }
  return true;
}

// Nesting depth and element count of an XML list, counted on the raw text,
// which must be UTF-8 without U+0000: libplist takes its texts as C strings
// and would cut them short at a zero byte.
bool scanXML(const char* p, size_t n, const PropertyList::Limits& limits, std::string& error) {
  if (!isSoundUTF8(reinterpret_cast<const unsigned char*>(p), n)) {
    error = std::memchr(p, 0, n) ? "XML property list holds U+0000" : "XML property list is not valid UTF-8";
    return false;
  }
  size_t depth = 0, elements = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != '<') continue;
    if (i + 1 >= n) break;
    char c = p[i + 1];
    if (c == '!' && i + 3 < n && p[i + 2] == '-' && p[i + 3] == '-') {
      const char* end = static_cast<const char*>(memmem(p + i, n - i, "-->", 3));
      if (!end) break;
      i = static_cast<size_t>(end - p) + 2;
      continue;
    }
    if (c == '?' || c == '!') continue;
    const char* close = static_cast<const char*>(memchr(p + i, '>', n - i));
    if (!close) break;
    size_t j = static_cast<size_t>(close - p);
    if (c == '/') {
      if (depth > 0) --depth;
    } else if (p[j - 1] != '/') {
      if (++depth > limits.maxDepth + 1) {  // the <plist> element itself
        error = "property list nested too deeply";
        return false;
      }
    }
    if (c != '/' && ++elements > limits.maxNodes * 2) {
      error = "property list has too many nodes";
      return false;
    }
    if (const char* kind = p[j - 1] != '/' ? xmlItemKind(p + i + 1, n - i - 1) : nullptr) {
      // Up to its closing tag, which is scanned next; base64 takes four
      // characters for three bytes.
      const bool data = kind[0] == 'd', integer = kind[0] == 'i';
      size_t bytes = 0;
      std::string digits;
      const size_t end = xmlItemContent(p, n, j + 1, bytes, integer ? &digits : nullptr);
      if (integer ? !xmlIntegerFits(digits, error)
                  : !itemFits(data ? bytes / 4 * 3 : bytes, data ? "data item" : kind, limits, error))
        return false;
      j = end - 1;
    }
    i = j;
  }
  return true;
}

// Every key and string of a tree read from XML. Its texts were whole C
// strings, so the getters' length assertion holds; what a character
// reference made of them (a lone surrogate, say) may still be no UTF-8.
bool treeTextsSound(plist_t node, size_t depth, std::string& error) {
  if (depth > 1024) {
    error = "property list nested too deeply";
    return false;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      if (isSoundText(p, len)) return true;
      error = "property list string is not valid UTF-8 or holds U+0000";
      return false;
    }
    case PLIST_ARRAY: {
      for (plist_t item : PropertyList::arrayItems(node))
        if (!treeTextsSound(item, depth + 1, error)) return false;
      return true;
    }
    case PLIST_DICT: {
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      bool ok = true;
      while (ok) {
        char* key = nullptr;
        plist_t v = nullptr;
        plist_dict_next_item(node, it, &key, &v);
        if (!v) {
          free(key);
          break;
        }
        if (!key || !isSoundText(key, std::strlen(key))) {
          error = "property list key is not valid UTF-8";
          ok = false;
        } else {
          ok = treeTextsSound(v, depth + 1, error);
        }
        free(key);
      }
      free(it);
      return ok;
    }
    default: return true;
  }
}

size_t countReals(plist_t node, size_t depth) {
  if (depth > 512) return 0;
  switch (plist_get_node_type(node)) {
    case PLIST_REAL: return 1;
    case PLIST_ARRAY: {
      size_t k = 0;
      for (plist_t item : PropertyList::arrayItems(node)) k += countReals(item, depth + 1);
      return k;
    }
    case PLIST_DICT: {
      size_t k = 0;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        plist_t v = nullptr;
        plist_dict_next_item(node, it, nullptr, &v);  // keys hold no reals
        if (!v) break;
        k += countReals(v, depth + 1);
      }
      free(it);
      return k;
    }
    default: return 0;
  }
}

struct TreeReader {
  const PropertyList::Limits& limits;
  const std::vector<uint8_t>* widths;
  size_t nextReal = 0;
  size_t nodes = 0;
  std::string error;

  CfRef read(plist_t node, size_t depth) {
    if (depth > limits.maxDepth) {
      error = "property list nested too deeply";
      return {};
    }
    if (++nodes > limits.maxNodes) {
      error = "property list has too many nodes";
      return {};
    }
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return CfBoolean::from(b != 0);
      }
      case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return CfNumber::fromInt64(static_cast<int64_t>(v));
      }
      case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        bool single = widths && nextReal < widths->size() && (*widths)[nextReal] == 4;
        ++nextReal;
        return CfNumber::fromDouble(d, single ? CfNumberType::Float32 : CfNumberType::Float64);
      }
      case PLIST_STRING: {
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(node, &len);
        if (!isSoundText(p, len)) {
          error = "property list string is not valid UTF-8 or holds U+0000";
          return {};
        }
        return CfString::fromUTF8(std::string_view(p, static_cast<size_t>(len)));
      }
      case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        return CfData::make(p, static_cast<size_t>(len));
      }
      case PLIST_DATE: return CfDate::fromAbsoluteTime(PropertyList::dateValue(node));
      case PLIST_ARRAY: {
        auto a = CfArray::make(true);
        for (plist_t item : PropertyList::arrayItems(node)) {
          CfRef v = read(item, depth + 1);
          if (!v) return {};
          a->appendObject(v);
        }
        return a;
      }
      case PLIST_DICT: {
        auto d = CfDictionary::make(true);
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
          char* key = nullptr;
          plist_t v = nullptr;
          plist_dict_next_item(node, it, &key, &v);
          if (!v) {
            free(key);
            break;
          }
          if (!key || !isSoundText(key, std::strlen(key))) {
            error = "property list key is not valid UTF-8";
            free(key);
            ok = false;
            break;
          }
          CfRef value = read(v, depth + 1);
          if (!value) {
            free(key);
            ok = false;
            break;
          }
          d->setObject(key, value);
          free(key);
        }
        free(it);
        if (!ok) return {};
        return d;
      }
      case PLIST_UID: error = "property list holds an archive reference where a value was expected"; return {};
      default: error = "property list holds an unknown node"; return {};
    }
  }
};

struct TreeWriter {
  size_t maxDepth;
  std::string error;

  plist_t write(const CfObject* v, size_t depth) {
    if (!v) {
      error = "property list value is missing";
      return nullptr;
    }
    if (depth > maxDepth) {
      error = "property list value nested too deeply (or contains itself)";
      return nullptr;
    }
    switch (v->kind()) {
      case CfTypeKind::String: return plist_new_string(static_cast<const CfString*>(v)->toUTF8().c_str());
      case CfTypeKind::Number: {
        auto n = static_cast<const CfNumber*>(v);
        if (n->isFloat()) return plist_new_real(n->doubleValue());
        return plist_new_uint(static_cast<uint64_t>(n->int64Value()));
      }
      case CfTypeKind::Boolean: return plist_new_bool(static_cast<const CfBoolean*>(v)->value() ? 1 : 0);
      case CfTypeKind::Data: {
        auto d = static_cast<const CfData*>(v);
        return plist_new_data(reinterpret_cast<const char*>(d->bytes().data()), d->length());
      }
      case CfTypeKind::Date: {
        plist_t p = PropertyList::newDate(static_cast<const CfDate*>(v)->absoluteTime());
        if (!p) error = "property list date out of range";
        return p;
      }
      case CfTypeKind::Array: {
        auto a = static_cast<const CfArray*>(v);
        if (!a->hasCallBacks()) {
          error = "array of raw pointers cannot be stored in a property list";
          return nullptr;
        }
        plist_t out = plist_new_array();
        for (size_t i = 0; i < a->count(); ++i) {
          plist_t item = write(a->objectAt(i), depth + 1);
          if (!item) {
            plist_free(out);
            return nullptr;
          }
          plist_array_append_item(out, item);
        }
        return out;
      }
      case CfTypeKind::Dictionary: {
        auto d = static_cast<const CfDictionary*>(v);
        plist_t out = plist_new_dict();
        for (const void* k : d->keys()) {
          auto key = static_cast<const CfObject*>(k);
          if (!key || key->kind() != CfTypeKind::String) {
            error = "property list dictionary key is not a text";
            plist_free(out);
            return nullptr;
          }
          plist_t item = write(static_cast<const CfObject*>(d->get(k)), depth + 1);
          if (!item) {
            plist_free(out);
            return nullptr;
          }
          plist_dict_set_item(out, static_cast<const CfString*>(key)->toUTF8().c_str(), item);
        }
        return out;
      }
      default:
        error = "value of kind " + std::to_string(static_cast<int>(v->kind())) + " (" + v->description() +
                ") cannot be stored in a property list";
        return nullptr;
    }
  }
};

}  // namespace

plist_t PropertyList::newDate(double t) {
  if (!std::isfinite(t)) return nullptr;
  double sec = std::floor(t);
  double usec = std::round((t - sec) * 1e6);
  if (usec >= 1e6) {
    sec += 1;
    usec = 0;
  }
  if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) return nullptr;
  return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec));
}

double PropertyList::dateValue(plist_t node) {
  int32_t sec = 0, usec = 0;
  plist_get_date_val(node, &sec, &usec);
  return double(sec) + double(usec) / 1e6;
}

std::string PropertyList::stringValue(plist_t node) {
  uint64_t len = 0;
  const char* p = plist_get_string_ptr(node, &len);
  return p ? std::string(p, static_cast<size_t>(len)) : std::string();
}

namespace {

// The checks, then libplist's parse. `fault` says what a refusal was for.
// Without `checkTexts` the texts of an XML tree are left to the caller
// (treeToValue checks each one it reads).
PlistPtr parseChecked(const void* bytes, size_t length, std::string& error, const PropertyList::Limits& limits,
                      std::vector<uint8_t>* realWidths, PropertyList::Format* format, Fault& fault, bool checkTexts,
                      bool topIsKey = false) {
  fault = Fault::structure;
  if (realWidths) realWidths->clear();
  if (!bytes || length == 0) {
    error = "property list is empty";
    return {};
  }
  if (length > limits.maxBytes || length > std::numeric_limits<uint32_t>::max()) {
    error = "property list is too large";
    return {};
  }
  auto p = static_cast<const char*>(bytes);
  bool binary = length >= 8 && std::memcmp(p, "bplist00", 8) == 0;
  if (binary) {
    BinaryScan scan(reinterpret_cast<const uint8_t*>(p), length, limits, realWidths, topIsKey);
    fault = scan.run(error);
    if (fault != Fault::none) {
      if (realWidths) realWidths->clear();
      return {};
    }
  } else {
    if (length >= 6 && std::memcmp(p, "bplist", 6) == 0) {
      error = "binary property list of an unknown version";
      return {};
    }
    if (!scanXML(p, length, limits, error)) return {};
  }
  plist_t root = nullptr;
  plist_from_memory(p, static_cast<uint32_t>(length), &root);
  if (!root) {
    fault = Fault::structure;
    error = binary ? "binary property list is damaged" : "XML property list is damaged";
    return {};
  }
  PlistPtr tree(root);
  if (!binary && checkTexts && !treeTextsSound(root, 1, error)) {
    fault = Fault::text;
    return {};
  }
  fault = Fault::none;
  if (format) *format = binary ? PropertyList::Format::Binary : PropertyList::Format::XML;
  return tree;
}

void setTop(std::vector<uint8_t>& b, uint64_t top) {
  for (int k = 0; k < 8; ++k) b[b.size() - 16 + size_t(k)] = static_cast<uint8_t>(top >> (8 * (7 - k)));
}

// Parses of one object each cost the whole object table, so reading a
// binary list entry by entry is bounded by entries times objects.
constexpr uint64_t kEntryByEntryBudget = uint64_t(1) << 25;

}  // namespace

PlistPtr PropertyList::parseTree(const void* bytes, size_t length, std::string* error, const Limits& limits,
                                 std::vector<uint8_t>* realWidths, Format* format) {
  std::string err;
  Fault fault;
  PlistPtr t = parseChecked(bytes, length, err, limits, realWidths, format, fault, true);
  if (!t) setError(error, err);
  return t;
}

CfRef PropertyList::parseDictionaryEntries(const void* bytes, size_t length, std::string* error,
                                           std::vector<std::string>* dropped, const Limits& limits) {
  if (dropped) dropped->clear();
  std::string err;
  Fault fault;
  Format format = Format::XML;
  std::vector<uint8_t> widths;
  PlistPtr t = parseChecked(bytes, length, err, limits, &widths, &format, fault, false);
  if (!t && fault != Fault::text) {
    setError(error, err);
    return {};
  }
  if (t && plist_get_node_type(static_cast<plist_t>(t.get())) != PLIST_DICT) {
    setError(error, "property list root is not a dictionary");
    return {};
  }
  if (t) {
    CfRef all = treeToValue(static_cast<plist_t>(t.get()), &err, limits, &widths);
    if (all) return all;
  }
  auto d = CfDictionary::make(true);
  auto drop = [&](std::string name, const std::string& why) {
    if (dropped) dropped->push_back(std::move(name) + ": " + why);
  };
  if (t && format == Format::XML) {
    // XML keys were whole C strings: the key getter is safe here.
    auto root = static_cast<plist_t>(t.get());
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (size_t i = 1;; ++i) {
      char* key = nullptr;
      plist_t v = nullptr;
      plist_dict_next_item(root, it, &key, &v);
      if (!v) {
        free(key);
        break;
      }
      std::string why;
      if (!key || !isSoundText(key, std::strlen(key))) {
        drop("entry " + std::to_string(i), "key is not valid UTF-8");
      } else if (CfRef value = treeToValue(v, &why, limits)) {
        d->setObject(key, value);
      } else {
        drop(std::string("\"") + key + "\"", why);
      }
      free(key);
    }
    free(it);
    return d;
  }
  // A binary list whose structure is sound: each key and value is read on
  // its own by pointing the trailer's top object at it, so that a bad text
  // costs only the entry that reaches it.
  auto p = static_cast<const uint8_t*>(bytes);
  BinaryScan scan(p, length, limits, nullptr);
  std::string ignored;
  std::vector<std::pair<uint64_t, uint64_t>> entries;
  if (scan.run(ignored) == Fault::structure || !scan.topEntries(entries)) {
    setError(error, "property list root is not a dictionary");
    return {};
  }
  if (entries.size() > kEntryByEntryBudget / scan.objectCount()) {
    setError(error, "property list is too large to read entry by entry (" + err + ")");
    return {};
  }
  std::vector<uint8_t> copy(p, p + length);
  for (size_t i = 0; i < entries.size(); ++i) {
    setTop(copy, entries[i].first);
    std::string why;
    PlistPtr k = parseChecked(copy.data(), copy.size(), why, limits, nullptr, nullptr, fault, true, true);
    if (!k || plist_get_node_type(static_cast<plist_t>(k.get())) != PLIST_STRING) {
      drop("entry " + std::to_string(i + 1), k ? "key is not a text" : why);
      continue;
    }
    std::string key = stringValue(static_cast<plist_t>(k.get()));
    setTop(copy, entries[i].second);
    PlistPtr v = parseChecked(copy.data(), copy.size(), why, limits, &widths, nullptr, fault, true);
    CfRef value = v ? treeToValue(static_cast<plist_t>(v.get()), &why, limits, &widths) : CfRef();
    if (value)
      d->setObject(key, value);
    else
      drop("\"" + key + "\"", why);
  }
  return d;
}

std::vector<uint8_t> PropertyList::writeTree(plist_t tree, Format format) {
  std::vector<uint8_t> out;
  char* buf = nullptr;
  uint32_t len = 0;
  if (format == Format::Binary) {
    // libplist's own writer grows with the square of the node count.
    return BinaryPropertyListWriter().write(tree);
  } else {
    plist_to_xml(tree, &buf, &len);
    if (buf) out.assign(buf, buf + len);
    plist_to_xml_free(buf);
  }
  return out;
}

PlistPtr PropertyList::valueToTree(const CfObject* value, std::string* error, size_t maxDepth) {
  TreeWriter w{maxDepth, {}};
  plist_t t = w.write(value, 1);
  if (!t) setError(error, w.error);
  return PlistPtr(t);
}

CfRef PropertyList::treeToValue(plist_t tree, std::string* error, const Limits& limits,
                                const std::vector<uint8_t>* realWidths) {
  if (!tree) {
    setError(error, "property list is empty");
    return {};
  }
  // Widths that do not match the tree (duplicate keys collapsed, say) are
  // not trusted: every real then reads as Float64.
  if (realWidths && countReals(static_cast<plist_t>(tree), 1) != realWidths->size()) realWidths = nullptr;
  TreeReader r{limits, realWidths, 0, 0, {}};
  CfRef v = r.read(tree, 1);
  if (!v) setError(error, r.error.empty() ? "property list could not be read" : r.error);
  return v;
}

std::vector<uint8_t> PropertyList::serialize(const CfObject* value, Format format, std::string* error) {
  PlistPtr t = valueToTree(value, error);
  if (!t) return {};
  std::vector<uint8_t> out = writeTree(static_cast<plist_t>(t.get()), format);
  if (out.empty()) setError(error, "property list could not be written");
  return out;
}

CfRef PropertyList::parse(const void* bytes, size_t length, std::string* error, Format* format, const Limits& limits) {
  std::vector<uint8_t> widths;
  PlistPtr t = parseTree(bytes, length, error, limits, &widths, format);
  if (!t) return {};
  return treeToValue(static_cast<plist_t>(t.get()), error, limits, &widths);
}

bool PropertyList::isPropertyListValue(const CfObject* value, std::string* error) {
  return deepCopy(value, error) != nullptr;
}

namespace {
CfRef copyValue(const CfObject* v, size_t depth, std::string& error) {
  if (!v) {
    error = "property list value is missing";
    return {};
  }
  if (depth > 256) {
    error = "property list value nested too deeply (or contains itself)";
    return {};
  }
  switch (v->kind()) {
    case CfTypeKind::String: return makeRef<CfString>(static_cast<const CfString*>(v)->utf16());
    case CfTypeKind::Number:
    case CfTypeKind::Boolean:
    case CfTypeKind::Date: return CfRef::retain(const_cast<CfObject*>(v));
    case CfTypeKind::Data: {
      auto d = static_cast<const CfData*>(v);
      return CfData::make(d->bytes().data(), d->length(), d->isMutable());
    }
    case CfTypeKind::Array: {
      auto a = static_cast<const CfArray*>(v);
      if (!a->hasCallBacks()) {
        error = "array of raw pointers cannot be stored in a property list";
        return {};
      }
      auto out = CfArray::make(true);
      for (size_t i = 0; i < a->count(); ++i) {
        CfRef item = copyValue(a->objectAt(i), depth + 1, error);
        if (!item) return {};
        out->appendObject(item);
      }
      return out;
    }
    case CfTypeKind::Dictionary: {
      auto d = static_cast<const CfDictionary*>(v);
      auto out = CfDictionary::make(true);
      for (const void* k : d->keys()) {
        auto key = static_cast<const CfObject*>(k);
        if (!key || key->kind() != CfTypeKind::String) {
          error = "property list dictionary key is not a text";
          return {};
        }
        CfRef item = copyValue(static_cast<const CfObject*>(d->get(k)), depth + 1, error);
        if (!item) return {};
        out->setObject(static_cast<const CfString*>(key)->toUTF8(), item);
      }
      return out;
    }
    default: error = "value (" + v->description() + ") cannot be stored in a property list"; return {};
  }
}
}  // namespace

CfRef PropertyList::deepCopy(const CfObject* value, std::string* error) {
  std::string err;
  CfRef c = copyValue(value, 1, err);
  if (!c) setError(error, err);
  return c;
}

std::vector<plist_t> PropertyList::arrayItems(plist_t node) {
  std::vector<plist_t> items;
  if (!node || plist_get_node_type(node) != PLIST_ARRAY) return items;
  items.reserve(plist_array_get_size(node));
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  for (plist_t item = nullptr;;) {
    plist_array_next_item(node, iter, &item);
    if (!item) break;
    items.push_back(item);
  }
  free(iter);
  return items;
}

CfRef PropertyList::withURLsAsText(CfObject* o) {
  if (auto* u = dynamic_cast<CfURL*>(o)) return CfString::fromUTF8(u->absoluteString());
  if (auto* a = dynamic_cast<CfArray*>(o)) {
    Ref<CfArray> out = CfArray::make(true);
    for (size_t i = 0; i < a->count(); ++i) out->appendObject(withURLsAsText(a->objectAt(i)));
    return out;
  }
  if (auto* d = dynamic_cast<CfDictionary*>(o)) {
    Ref<CfDictionary> out = CfDictionary::make(true);
    const auto keys = d->keys();
    const auto values = d->values();
    for (size_t i = 0; i < keys.size(); ++i)
      out->setObject(static_cast<const CfString*>(keys[i])->toUTF8(),
                     withURLsAsText(static_cast<CfObject*>(const_cast<void*>(values[i]))));
    return out;
  }
  return CfRef::retain(o);
}

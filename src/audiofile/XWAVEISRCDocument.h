#pragma once
// The EBU Core document of the broadcast-wave 'axml' chunk that carries a
// recording's ISRC: one line of ISO Latin-1 text. Our own document is
// rewritten whole; a document of another program is kept and only its ISRC
// identifier is updated (or ours inserted into its core metadata).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corefoundation/CfString.h"

class XWAVEISRCDocument {
public:
  // Everything before the code and after it.
  static const std::string& prefix();
  static const std::string& suffix();

  // The document around the code (escaped for XML), as Latin-1 bytes; false
  // when the code holds a character outside Latin-1.
  static bool document(const CfString* code, std::vector<uint8_t>* out);
  // Whether the bytes are a document we wrote.
  static bool isOwnDocument(const std::vector<uint8_t>& bytes);
  // The foreign document with its last "ISRC:" identifier set to the code,
  // or our identifier added to its core metadata; false when the document
  // does not parse or has no core metadata to hold it.
  static bool updateForeignDocument(const std::vector<uint8_t>& bytes, const CfString* code, std::vector<uint8_t>* out);
  // Latin-1 text with &, <, >, " and ' as character entities.
  static std::string escaped(const std::string& latin1);
};

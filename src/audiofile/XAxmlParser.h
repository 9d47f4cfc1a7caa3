#pragma once
// Event parser for the small XML documents of the broadcast-wave 'axml'
// chunk. Namespace processing is off, so element names keep their prefixes.
// Document type declarations are refused and entities are never resolved
// (no external entity can be fetched or expanded), and documents larger than
// kMaxDocumentBytes are not parsed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfObject.h"

class XAxmlParser : public CfObject {
public:
  static constexpr size_t kMaxDocumentBytes = size_t(1) << 20;

  using StartElement = std::function<void(XAxmlParser*, const std::string& elementName, const std::string& namespaceURI,
                                          const std::string& qualifiedName, const CfDictionary* attributes)>;
  using FoundCharacters = std::function<void(XAxmlParser*, const std::string& characters)>;
  using EndElement = std::function<void(XAxmlParser*, const std::string& elementName, const std::string& namespaceURI,
                                        const std::string& qualifiedName)>;

  // Bytes in ISO Latin-1 (the document's own encoding declaration is ignored).
  explicit XAxmlParser(std::vector<uint8_t> latin1Bytes);

  void setDelegate(StartElement start, FoundCharacters characters, EndElement end);
  // Synchronous; false on malformed or refused input (events already
  // delivered stay delivered).
  bool parse();
  const std::string& parserError() const noexcept { return error_; }

protected:
  ~XAxmlParser() override = default;

private:
  std::vector<uint8_t> bytes_;
  StartElement start_;
  FoundCharacters characters_;
  EndElement end_;
  std::string error_;
};

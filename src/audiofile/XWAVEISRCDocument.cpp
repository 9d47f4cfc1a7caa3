/*
 * Builds, recognises and edits the XML text that carries an ISRC. A new document is the fixed
 * prefix, the escaped code and the fixed suffix, and recognition tests for exactly that frame.
 * Foreign XML is scanned with a stream reader only to find byte offsets; the change is then
 * spliced into a copy of the original bytes, so everything outside the splice stays as it was.
 */
#include "audiofile/XWAVEISRCDocument.h"

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

#include "audiofile/XAxmlParser.h"

namespace {
// Ends right after "ISRC:", so the escaped code can follow directly. Shared by the whole-document
// prefix and by the insertion into foreign metadata, which keeps the two forms of the identifier
// identical.
const char kIdentifierOpen[] =
    "<ebucore:identifier typeLabel=\"GUID\" typeDefinition=\"Globally Unique Identifier\" formatLabel=\"ISRC\""
    " formatDefinition=\"International Standard Recording Code\""
    " formatLink=\"http://www.ebu.ch/metadata/cs/ebu_IdentifierTypeCodeCS.xml#3.7\"><dc:identifier>ISRC:";
const char kIdentifierClose[] = "</dc:identifier></ebucore:identifier>";
}  // namespace

const std::string& XWAVEISRCDocument::prefix() {
  static const std::string p = std::string(
                                   "<ebucore:ebuCoreMain xmlns:dc=\" http://purl.org/dc/elements/1.1/\""
                                   " xmlns:ebucore=\"urn:ebu:metadata-schema:ebuCore_2012\"><ebucore:coreMetadata>") +
                               kIdentifierOpen;
  return p;
}

const std::string& XWAVEISRCDocument::suffix() {
  static const std::string s = std::string(kIdentifierClose) + "</ebucore:coreMetadata></ebucore:ebuCoreMain>";
  return s;
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "A&B"
// becomes "A&amp;B".
std::string XWAVEISRCDocument::escaped(const std::string& in) {
  std::string out;
  for (char c : in) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Fails for a null code, one that does not convert to Latin-1, and one that converts to no bytes,
// so no caller writes an empty ISRC.
static bool latin1Code(const CfString* code, std::string* out) {
  return code && code->toBytes(CfStringEncoding::ISOLatin1, *out) && !out->empty();
}

bool XWAVEISRCDocument::document(const CfString* code, std::vector<uint8_t>* out) {
  std::string latin1;
  if (!latin1Code(code, &latin1)) return false;
  std::string doc = prefix() + escaped(latin1) + suffix();
  out->assign(doc.begin(), doc.end());
  return true;
}

bool XWAVEISRCDocument::isOwnDocument(const std::vector<uint8_t>& bytes) {
  const std::string& p = prefix();
  const std::string& s = suffix();
  size_t n = bytes.size();
  while (n > 0 && bytes[n - 1] == 0) --n;  // a zeroed tail some writers leave
  // Must come before the comparisons: it keeps both inside the buffer and stops prefix and suffix
  // from overlapping.
  if (n < p.size() + s.size()) return false;
  if (!std::equal(p.begin(), p.end(), bytes.begin())) return false;
  if (!std::equal(s.begin(), s.end(), bytes.begin() + ptrdiff_t(n - s.size()))) return false;
  // The code was escaped when written, so a raw '<' between prefix and suffix means further markup
  // that a whole rewrite would lose.
  for (size_t i = p.size(); i < n - s.size(); ++i)
    if (bytes[i] == '<') return false;  // more than our one identifier
  return true;
}

// Collects offsets in one pass and edits only after the whole document has parsed; `out` is not
// touched when the answer is false.
bool XWAVEISRCDocument::updateForeignDocument(const std::vector<uint8_t>& bytes, const CfString* code,
                                              std::vector<uint8_t>* out) {
  std::string latin1;
  if (!latin1Code(code, &latin1) || bytes.size() > XAxmlParser::kMaxDocumentBytes) return false;
  // Offsets of a Latin-1 QString are byte offsets of the chunk.
  QXmlStreamReader reader(QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  // Names are compared with their literal prefixes, such as "dc:identifier", so the reader must
  // not resolve or demand namespace declarations.
  reader.setNamespaceProcessing(false);
  const std::string doc0(bytes.begin(), bytes.end());
  // An end tag starts at the last "</" before the reader's offset after it.
  // -1 for an empty-element tag, which has no end tag to insert before.
  auto endTagStart = [&](qint64 after, const char* name) {
    // The search starts one byte before the offset, so it finds the tag just read. For "<a></a>"
    // with offset 7 it finds "</" at 3. After an empty-element tag it finds some earlier end tag
    // or none, and the name comparison is there to turn that down.
    size_t at = doc0.rfind("</", size_t(after > 0 ? after - 1 : 0));
    if (at == std::string::npos || doc0.compare(at + 2, std::strlen(name), name) != 0) return qint64(-1);
    return qint64(at);
  };
  // Byte offsets into doc0, with -1 for not found. Later matches overwrite the ISRC pair, so the
  // last one wins, while coreEnd keeps the first.
  qint64 idStart = -1, isrcStart = -1, isrcEnd = -1, coreEnd = -1;
  QString text;
  while (!reader.atEnd()) {
    QXmlStreamReader::TokenType t = reader.readNext();
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return false;
    if (t == QXmlStreamReader::StartElement && reader.qualifiedName() == QLatin1String("dc:identifier")) {
      // The offset just after the start tag, where the identifier's text begins.
      idStart = reader.characterOffset();
      text.clear();
    } else if (t == QXmlStreamReader::Characters && idStart >= 0) {
      text += reader.text();
    } else if (t == QXmlStreamReader::EndElement && reader.qualifiedName() == QLatin1String("dc:identifier")) {
      qint64 end = -1;
      if (idStart >= 0 && text.trimmed().startsWith(QLatin1String("ISRC:")) &&
          (end = endTagStart(reader.characterOffset(), "dc:identifier")) >= idStart) {
        isrcStart = idStart;
        isrcEnd = end;
      }
      // Stops text collection until the next identifier opens.
      idStart = -1;
    } else if (t == QXmlStreamReader::EndElement && reader.qualifiedName() == QLatin1String("ebucore:coreMetadata") &&
               coreEnd < 0) {
      coreEnd = endTagStart(reader.characterOffset(), "ebucore:coreMetadata");
    }
  }
  // A parse error may come after usable offsets were found; they are dropped, so a damaged
  // document is not edited.
  if (reader.hasError()) return false;
  std::string doc = doc0;
  if (isrcStart >= 0) {
    // Replaces all the text between the tags, including surrounding blanks: " ISRC:OLD " becomes
    // "ISRC:NEW".
    doc.replace(size_t(isrcStart), size_t(isrcEnd - isrcStart), "ISRC:" + escaped(latin1));
  } else if (coreEnd >= 0) {
    doc.insert(size_t(coreEnd), std::string(kIdentifierOpen) + escaped(latin1) + kIdentifierClose);
  } else {
    return false;
  }
  out->assign(doc.begin(), doc.end());
  return true;
}

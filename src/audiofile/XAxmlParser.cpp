/*
 * Turns a Latin-1 XML document into start, text and end callbacks on the calling thread. parse()
 * pulls tokens from a QXmlStreamReader and forwards each to the matching callback until the input
 * ends, is refused or proves malformed. Callbacks must be set beforehand; an empty one is skipped.
 */
#include "audiofile/XAxmlParser.h"

#include <QString>
#include <QXmlStreamReader>

#include "platform/corefoundation/CfString.h"

XAxmlParser::XAxmlParser(std::vector<uint8_t> latin1Bytes) : bytes_(std::move(latin1Bytes)) {}

void XAxmlParser::setDelegate(StartElement start, FoundCharacters characters, EndElement end) {
  start_ = std::move(start);
  characters_ = std::move(characters);
  end_ = std::move(end);
}

bool XAxmlParser::parse() {
  error_.clear();
  // Exactly 1048576 bytes still pass; one more is refused before any event is delivered.
  if (bytes_.size() > kMaxDocumentBytes) {
    error_ = "document too large";
    return false;
  }
  // A QString input makes the reader ignore any encoding declaration: the
  // bytes are Latin-1 by definition of the chunk.
  QXmlStreamReader reader(QString::fromLatin1(reinterpret_cast<const char*>(bytes_.data()), qsizetype(bytes_.size())));
  reader.setNamespaceProcessing(false);
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      // Returning here ends parsing at once, so no later element reaches the callbacks.
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        error_ = "document type declarations and entities are not accepted";
        return false;
      case QXmlStreamReader::StartElement:
        if (start_) {
          Ref<CfDictionary> attributes = CfDictionary::make(true);
          for (const QXmlStreamAttribute& a : reader.attributes())
            attributes->setObject(a.qualifiedName().toString().toStdString(),
                                  CfString::fromUTF8(a.value().toString().toStdString()));
          std::string name = reader.qualifiedName().toString().toStdString();
          // Without namespace processing there is no separate local name, so the qualified name
          // serves as both arguments.
          start_(this, name, reader.namespaceUri().toString().toStdString(), name, attributes.get());
        }
        break;
      case QXmlStreamReader::Characters:
        // Text can arrive in several pieces and includes whitespace between elements, so receivers
        // must join what they need.
        if (characters_) characters_(this, reader.text().toString().toStdString());
        break;
      case QXmlStreamReader::EndElement:
        if (end_) {
          std::string name = reader.qualifiedName().toString().toStdString();
          end_(this, name, reader.namespaceUri().toString().toStdString(), name);
        }
        break;
      default: break;
    }
  }
  // Malformed input ends the loop just as a normal end does; only this test tells them apart.
  if (reader.hasError()) {
    error_ = reader.errorString().toStdString();
    return false;
  }
  return true;
}

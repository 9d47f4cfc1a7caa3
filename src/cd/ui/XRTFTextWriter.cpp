/*
 * Turns styled runs into a complete RTF document in memory, then writes it through a file that
 * replaces the target on commit. The header sets code page, font and size for the whole text. Each
 * non-empty run becomes a brace group of its own, so bold ends with its run.
 */
#include "cd/ui/XRTFTextWriter.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/SafeFileReplace.h"

QString XStyledText::plainText() const {
  QString all;
  for (const Run& r : runs) all += r.text;
  return all;
}

namespace {

void rtfWriterAppendUnit(QByteArray& out, char16_t unit) {
  char word[16];
  std::snprintf(word, sizeof word, "\\u%d?", int(int16_t(unit)));
  out += word;
}

void rtfWriterAppendText(QByteArray& out, const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\t') {
      out += "\\tab ";
    } else if (u == u'\n') {
      out += "\\par\n";
    } else if (u == u'\\' || u == u'{' || u == u'}') {
      // These three are RTF syntax and would open a group or a control word if written bare.
      out += '\\';
      out += char(u);
    } else if (u >= 0x20 && u < 0x7F) {
      out += char(u);
    } else if (u >= 0xA0 && u <= 0xFF) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", unsigned(u));
      out += hex;
    } else {
      rtfWriterAppendUnit(out, u);
    }
  }
}

}  // namespace

QByteArray XRTFTextWriter::rtfData(const XStyledText& text) {
  QByteArray out;
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}}\n";
  char size[32];
  // RTF counts font sizes in half-points: 14.0 points give \fs28, and 10.25 points round to \fs21.
  std::snprintf(size, sizeof size, "\\f0\\fs%d\n", int(std::lround(text.pointSize * 2.0)));
  out += size;
  for (const XStyledText::Run& r : text.runs) {
    if (r.text.isEmpty()) continue;
    out += r.bold ? "{\\b " : "{";
    rtfWriterAppendText(out, r.text);
    out += "}";
  }
  out += "}\n";
  return out;
}

int XRTFTextWriter::writeFile(const std::string& path, const XStyledText& text) {
  const QByteArray data = rtfData(text);
  SafeFileReplace file(path, ".rtf");
  if (int err = file.create()) return err;
  if (int err = file.write(data.constData(), size_t(data.size()))) return err;
  return file.commit();
}

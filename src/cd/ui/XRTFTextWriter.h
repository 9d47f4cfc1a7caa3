#pragma once
// A text of plain and bold runs in one font size, written as RTF: tabs and
// line ends as control words, U+00A0..U+00FF as \'hh of the ANSI code page,
// every other non-ASCII or control character as \uN with a "?" fallback
// (N the signed 16-bit UTF-16 unit, two for a character beyond the BMP).

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

struct XStyledText {
  struct Run {
    QString text;
    bool bold = false;
  };
  std::vector<Run> runs;
  double pointSize = 14.0;

  void append(const QString& text, bool bold) { runs.push_back({text, bold}); }
  QString plainText() const;
};

class XRTFTextWriter {
public:
  XRTFTextWriter() = delete;

  static QByteArray rtfData(const XStyledText& text);
  // Written aside and renamed over the path; errno on failure (the path
  // then keeps its old content).
  static int writeFile(const std::string& path, const XStyledText& text);
};

// The track sheet opened from the layout's command and used as a person
// would: fields typed, the time unit picked, exported as RTF (read back by a
// small RTF reader and by unrtf) and as PDF (read by pdftotext and pdfinfo),
// printed, cancelled; the remembered fields coming back within the run; a
// failed write leaving the old file whole.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "CDLayoutGUITestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"
#include "cd/ui/XAudioCDLayoutTrackSheetViewController.h"
#include "core/XAppGlobals.h"
#include "platform/foundation/SafeFileReplace.h"
#include "ui/controls/XCancelOnCloseDialog.h"

namespace fs = std::filesystem;

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using cduitest::CDLayoutGUIFixture;

// A reader of the RTF subset a track sheet needs: groups, \b, \par, \tab,
// \'hh (code page 1252), \uN with \ucN fallback skipping, escaped
// specials; answers the text and the lines set wholly in bold, as JSON.
constexpr const char kRTFReader[] = R"PY(
import json, re, sys
data = open(sys.argv[1], 'rb').read().decode('ascii')
word = re.compile(r'([a-zA-Z]+)(-?\d+)? ?')
out, stack = [], []
state = {'skip': False, 'bold': False, 'uc': 1}
skip = 0
def emit(ch):
    global skip
    if skip > 0:
        skip -= 1
        return
    if not state['skip']:
        out.append((ch, state['bold']))
i = 0
while i < len(data):
    c = data[i]
    if c == '{':
        stack.append(dict(state))
        i += 1
        if data.startswith('\\fonttbl', i) or data.startswith('\\*', i):
            state['skip'] = True
    elif c == '}':
        state = stack.pop()
        i += 1
    elif c == '\\':
        n = data[i + 1]
        if n in '\\{}':
            emit(n)
            i += 2
        elif n == "'":
            emit(bytes([int(data[i + 2:i + 4], 16)]).decode('cp1252'))
            i += 4
        else:
            m = word.match(data, i + 1)
            w, arg = m.group(1), m.group(2)
            i = m.end()
            if w == 'par':
                emit('\n')
            elif w == 'tab':
                emit('\t')
            elif w == 'b':
                state['bold'] = arg != '0'
            elif w == 'uc':
                state['uc'] = int(arg)
            elif w == 'u':
                v = int(arg)
                emit(chr(v + 65536 if v < 0 else v))
                skip = state['uc']
    elif c in '\r\n':
        i += 1
    else:
        emit(c)
        i += 1
text = ''.join(ch for ch, _ in out).encode('utf-16-le', 'surrogatepass').decode('utf-16-le')
lines, bold, cur, allbold = [], [], '', True
for ch, b in out:
    if ch == '\n':
        if cur:
            (bold if allbold else lines).append(cur)
        cur, allbold = '', True
    else:
        cur += ch
        allbold = allbold and b
print(json.dumps({'text': text, 'bold': [l.encode('utf-16-le', 'surrogatepass').decode('utf-16-le') for l in bold]}))
)PY";

// Reads in binary so bytes compare unchanged. A file that can't be opened gives an empty string,
// which then fails the caller's comparison.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Drops only the empty lines at the end; those in between stay. "a\n\nb\n\n" gives "a", "" and
// "b".
QStringList linesOf(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Times computed from frames at 44100 Hz, in each of the sheet's units.
QString cdTime(uint64_t frames) {
  // Integer division cuts every part down, never rounds up. 66150 frames are 1500 ms and 112 CD
  // frames (112.5 cut), which print as 00:01:37, since 112 % 75 is 37.
  const uint64_t ms = frames * 1000 / 44100, cd = frames * 75 / 44100;
  return QString::asprintf(ms / 60000 <= 100 ? "%02d:%02d:%02d" : "%03d:%02d:%02d", int(ms / 60000),
                           int(ms / 1000 % 60), int(cd % 75));
}
QString hmsTime(uint64_t frames) {
  // The same 66150 frames print here as 00:00:01:500, with the milliseconds as a fourth part.
  const uint64_t ms = frames * 1000 / 44100;
  return QString::asprintf("%02d:%02d:%02d:%03d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                           int(ms % 1000));
}

// Calls the function once the event loop runs again (inside a modal run).
void later(std::function<void()> f, int ms = 0) { QTimer::singleShot(ms, qApp, std::move(f)); }

// Looks for the sheet by object name among the visible top-level windows. The visibility test
// matters: the failed-write test also holds a sheet of its own that it never shows, and that one
// must not be taken for the opened one. The cast relies on the name belonging to this dialog type
// alone.
XCancelOnCloseDialog* openSheet() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("XAudioCDLayoutTrackSheetDLG") && w->isVisible())
      return static_cast<XCancelOnCloseDialog*>(w);
  return nullptr;
}

// Drives the sheet through the layout's real command. runCommand blocks while the sheet is modal,
// so everything a test does to the sheet happens in a driver called from a timer. giveTexts fills
// the model and expectedLines computes from it what an export must contain, so the two have to
// change together.
class TrackSheet : public CDLayoutGUIFixture {
protected:
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    // Both classes remember values beyond the life of one sheet, so both are cleared; otherwise a
    // test would start with what an earlier one typed.
    XAudioCDLayoutTrackSheetViewController::resetRememberedValues();
    XAudioCDLayoutTrackSheetDLG::resetRememberedValues();
    // The hook is process-wide and install() replaces it, so the earlier one is kept here for
    // TearDown to put back.
    previous_ = XAudioCDLayoutDialogs::shared().trackSheet;
    XAudioCDLayoutTrackSheetDLG::install();
    XAppGlobals::initAppGlobals();
  }
  void TearDown() override {
    XAudioCDLayoutDialogs::shared().trackSheet = previous_;
    CDLayoutGUIFixture::TearDown();
  }

  // Names, codes and comments with what RTF must escape: Latin-1, other
  // BMP characters, one beyond the BMP, braces and backslashes.
  void giveTexts(XAudioCDLayout& l) {
    // Each setter's undo step would copy the whole layout.
    l.setUndoRedoEnabled(false);
    // The code set on the disc text here comes back as a literal in expectedLines, in the EAN/UPC
    // line.
    Ref<XAudioCDTextRecord> disc = l.audioCDTextRecord();
    disc->setCdTextTitle(CfString::fromUTF8("Élan — Sommernächte ☃ 𝄞"));
    disc->setCdTextPerformer(CfString::fromUTF8("Ørsted & Çelik {live}"));
    disc->setCdTextISRCCode(CfString::fromUTF8("4006381333931"));
    // The titles repeat every three tracks, so a layout with three tracks shows each of them once.
    const char* titles[] = {"Café au lait", "日本語の歌", "Back\\slash {x}"};
    for (int64_t i = 0; i < l.numOfCDTracks(); ++i) {
      l.setCdTrackTitle(i, titles[i % 3]);
      l.setCdTrackIsrcCode(i, "DEA560700001");
      l.setCdTrackComment(i, i % 2 ? "naïve – ok" : "plain");
    }
    for (int64_t j = 0; j < l.numOfAudioCDRegions(); ++j) {
      Ref<XAudioCDAudioRegion> r = l.audioCDRegionAtIndex(j);
      r->setTitle(j % 2 ? "Région ½" : "Ström");
      r->setComment(j % 2 ? "€ 5" : "");
      // A gain of 0.5 is 20 * log10(0.5) = -6.02 dB and 1.0 is 0 dB. expectedLines carries these
      // as the literals "-6.02" and "+0.00", chosen by the same j % 2.
      r->setGain(j % 2 ? 0.5f : 1.0f);
      // The fade lengths fall between whole units, so a sheet that rounded would show up: 4410
      // frames are 7.5 CD frames and must print as 7, and 1765 frames are 40.02 ms and must print
      // as 40.
      r->setFadeInLength(4410 + 37 * uint64_t(j));
      r->setFadeOutLength(588 * 3 + 1);
    }
    l.setUndoRedoEnabled(true);
  }

  // The sheet's lines as the model gives them, times from frames.
  QStringList expectedLines(XAudioCDLayout& l, bool cd, const QStringList& head) {
    // Every time in the expected lines goes through this one formatter, so one flag switches the
    // whole sheet between the two units.
    auto t = [cd](uint64_t f) { return cd ? cdTime(f) : hmsTime(f); };
    QStringList e = head;
    e << "AudioCD Info";
    e << "Title:\t" + QString::fromStdString(l.audioCDTextRecord()->cdTextTitle()->toUTF8());
    e << "Artist/Performer:\t" + QString::fromStdString(l.audioCDTextRecord()->cdTextPerformer()->toUTF8());
    // These texts come from the fixture's members and not from the sheet's fields, so the
    // comparison also covers the typing. A driver must have typed them before it exports.
    e << "Produced by:\t" + produced << "Record Label:\t" + label << "Notes:\t" + notes;
    e << "EAN/UPC Code:\t4006381333931";
    e << "Total Length:\t" + t(l.audioCDLength());
    e << (cd ? "Time Units:\tMM:Secs:CD-Frames" : "Time Units:\tHH:MM:Secs:msecs");
    e << QString::asprintf("Number of CD-Tracks:\t%ld", long(l.numOfCDTracks()));
    e << "CD-Tracks:"
      << "ID\tPause\tStart\tLength\tEnd\tTitle\tISRC\tComment";
    // Indexes count from 0 in the model and from 1 in the sheet, so track 0 prints as 001. The end
    // column is start plus length, the first frame after the track.
    for (int64_t i = 0; i < l.numOfCDTracks(); ++i) {
      const uint64_t s = l.cdTrackStart(i), n = l.cdTrackLength(i);
      e << QString::asprintf("%03ld", long(i + 1)) + '\t' + t(l.cdTrackPause(i)) + '\t' + t(s) + '\t' + t(n) + '\t' +
               t(s + n) + '\t' + QString::fromStdString(l.cdTrackTitle(i)) + "\tDEA560700001\t" +
               QString::fromStdString(l.cdTrackComment(i));
    }
    e << "AudioRegions:"
      << "ID\tStart\tLength\tName\tGain\tFadeIn\tFadeOut\tComment";
    for (int64_t j = 0; j < l.numOfAudioCDRegions(); ++j) {
      Ref<XAudioCDAudioRegion> r = l.audioCDRegionAtIndex(j);
      // The region table has no end column, unlike the track table. A region without a comment
      // still ends in a tab, because the empty cell is kept.
      e << QString::asprintf("%03ld", long(j + 1)) + '\t' + t(r->offset()) + '\t' + t(r->length()) + '\t' +
               QString::fromStdString(r->title()) + '\t' + (j % 2 ? "-6.02" : "+0.00") + '\t' + t(r->fadeInLength()) +
               '\t' + t(r->fadeOutLength()) + '\t' + QString::fromStdString(r->comment());
    }
    return e;
  }

  // The head lines of the sheet from what its fields show.
  QStringList headLines(const QMap<QString, QString>& f) {
    // Date, time, file name and application are taken from the sheet as it was shown, so the test
    // holds even if the minute changes before the check. The engineer comes from the fixture, to
    // check what was typed.
    return {"Mastering Session",
            "Date (YY-MM-DAY):\t" + f["dateYear"] + '-' + f["dateMonth"] + '-' + f["dateDay"],
            "Time (HH-MM):\t" + f["dateDayHour"] + ':' + f["dateDayMin"],
            "Audio Engineer/Studio:\t" + engineer,
            "Project File Name:\t" + f["fileName"],
            "Application:\t" + f["applicationVersion"]};
  }

  // Takes a copy of the texts at this moment, keyed by object name; later edits don't reach it.
  // Line edits without a name are left out.
  static QMap<QString, QString> fieldsOf(QWidget* sheet) {
    QMap<QString, QString> m;
    for (QLineEdit* e : sheet->findChildren<QLineEdit*>())
      if (!e->objectName().isEmpty()) m[e->objectName()] = e->text();
    return m;
  }
  // Types over whatever the field holds: everything is selected first, so the first key replaces
  // it. An ASSERT in here leaves only this helper, and the calling test goes on.
  static void type(QWidget* sheet, const char* name, const QString& text) {
    auto* e = sheet->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_TRUE(e) << name;
    e->selectAll();
    // Qt Test types ASCII only: other characters go as key events with text.
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
        QTest::keyClick(e, char(c.unicode()));
      } else {
        // A character beyond the BMP takes two QChars and must arrive in one event, as half a pair
        // is no character. For such a pair n is 2, and i moves one further besides the loop's own
        // step.
        const int n = c.isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
      }
    }
  }
  static void click(QWidget* sheet, const char* name) {
    auto* b = sheet->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Answers the open export panel with the path, as a person types it.
  static void answerPanel(const std::string& path) {
    // Called before the click that opens the panel: the timer fires only when the event loop runs
    // again, and by then the panel is up. The path is captured by value because the caller may
    // have returned by then.
    later([path] {
      XCancelOnCloseDialog* sheet = openSheet();
      ASSERT_TRUE(sheet);
      auto* panel = sheet->findChild<QFileDialog*>(QStringLiteral("XAudioCDLayoutTrackSheetExportPanel"));
      ASSERT_TRUE(panel && panel->isVisible());
      auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      // The proposed name must already end in the format's extension, ".pdf" for a path such as
      // sheet.pdf.
      EXPECT_TRUE(name->text().endsWith(QStringLiteral(".") + QString::fromStdString(path).section('.', -1)));
      name->setText(QString::fromStdString(path));
      // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The call
      // is virtual, so the file dialog's own accept still runs.
      static_cast<QDialog*>(panel)->accept();
      EXPECT_TRUE(sheet->isVisible()) << "the export runs once the panel's accept has returned";
    });
  }
  // Runs the layout's track-sheet command; the driver acts inside the modal run.
  void runCommand(XAudioCDLayout& l, std::function<void(XCancelOnCloseDialog*)> driver) {
    bool ran = false;
    // Polls for the sheet from inside the modal loop, queueing itself again every 10 ms while
    // tries remain. The lambda refers to itself and to locals of this function, so it must not run
    // after runCommand has returned.
    std::function<void(int)> drive = [&](int tries) {
      XCancelOnCloseDialog* sheet = openSheet();
      if (!sheet && tries > 0) {
        later([&drive, tries] { drive(tries - 1); }, 10);
        return;
      }
      // Set before the check for a missing sheet, so "the poll ran but found nothing" is reported
      // apart from "the poll never ran".
      ran = true;
      if (!sheet) {
        ADD_FAILURE() << "no track sheet open";
        return;
      }
      EXPECT_TRUE(sheet->isModal());
      EXPECT_EQ(sheet->windowModality(), Qt::ApplicationModal);
      driver(sheet);
    };
    // Queued before the command, since performAction does not return while the sheet is up. 300
    // tries at 10 ms give the sheet about three seconds to appear.
    later([&drive] { drive(300); });
    // Returns only when the sheet has closed, so each driver has to end the run itself, by an
    // export that closes the sheet, by Cancel or by Escape. A driver that left the sheet open
    // would hang the test here.
    l.performAction("audioCDExportCueList:", {});
    EXPECT_TRUE(ran);
    EXPECT_FALSE(openSheet()) << "the sheet stays open";
  }

  QJsonObject readRTF(const std::string& path) {
    const std::string script = dir.file("rtfread.py");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << kRTFReader;
    std::string out;
    EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 '" + script + "' '" + path + "'", &out)) << out;
    // Output that isn't JSON gives an empty object, so the text comparison in the test fails
    // instead of the parse crashing.
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  }
  // A failing command is recorded as a test failure, but its output is still returned and the test
  // continues.
  static std::string run(const std::string& command) {
    std::string out;
    EXPECT_EQ(0, brevtest::RunCommand(command, &out)) << command << "\n" << out;
    return out;
  }
  static int pdfPages(const std::string& path) {
    std::smatch m;
    const std::string info = run("pdfinfo '" + path + "'");
    // Answers -1 when pdfinfo prints no page count, a value that fails both the check for one page
    // and the check for more than one.
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }
  // Every expected row is one line of the PDF's text, its cells in order;
  // the captions and column titles are there too.
  static void expectRowsInPDF(const std::string& path, const QStringList& rows) {
    // The -layout option keeps the cells of a table row on one text line, which the search per row
    // below depends on.
    const QString all = QString::fromStdString(run("pdftotext -layout '" + path + "' -"));
    for (const char* caption :
         {"Mastering Session", "Audio Engineer/Studio:", "Title:", "Artist/Performer:", "EAN/UPC Code:",
          "Number of CD-Tracks:", "Time Units:", "CD-Tracks:", "AudioRegions:", "ISRC", "Fade Out"})
      EXPECT_TRUE(all.contains(QString::fromUtf8(caption))) << caption << " not in " << path;
    const QStringList text = all.split('\n');
    for (const QString& row : rows) {
      QStringList cells = row.split('\t', Qt::SkipEmptyParts);
      QString pattern;
      // Joins the cells with whitespace only, so they must stand next to each other in the given
      // order. Cells are escaped because they can hold characters with a meaning in a pattern. The
      // match is not anchored, so a row may name just the first columns and the line may go on.
      for (const QString& c : cells) pattern += (pattern.isEmpty() ? "" : "\\s+") + QRegularExpression::escape(c);
      const QRegularExpression re(pattern);
      bool found = false;
      for (const QString& line : text) found = found || re.match(line).hasMatch();
      EXPECT_TRUE(found) << "not in the PDF: " << row.toStdString();
    }
  }

  // Typed into the sheet by the tests. Between them they hold Latin-1 letters, other BMP
  // characters, braces and a backslash, so both the key events and the RTF escaping are exercised.
  QString engineer = QStringLiteral("Studio Nord – Jörg"), produced = QStringLiteral("Ana {prod}"),
          label = QStringLiteral("Label ☃"), notes = QStringLiteral("Back\\slash notes");
  // The hook that was in place before install(); it is empty if there was none.
  std::function<void(XAudioCDLayout&)> previous_;
};

TEST_F(TrackSheet, ExportsRTFAndPDFInBothUnitsFromTheLayoutCommand) {
  giveTexts(*layout);
  layout->setXAxisUnit(1);  // frames: the sheet opens on hours-minutes-seconds
  const std::string rtf = dir.file("sheet.rtf"), pdf = dir.file("sheet.pdf");
  // Lives outside the driver because the expected lines are built after the sheet has closed, when
  // its fields can no longer be read.
  QMap<QString, QString> shown;
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    auto* unit = sheet->findChild<QComboBox*>(QStringLiteral("timeUnitsCntrl"));
    EXPECT_EQ(unit->currentIndex(), 1);
    EXPECT_EQ(layout->xAxisUnit(), 1) << "opening leaves the layout's unit";
    shown = fieldsOf(sheet);
    EXPECT_EQ(shown["audioCDInfoTitle"].toStdString(), "Élan — Sommernächte ☃ 𝄞");
    EXPECT_EQ(shown["audioCDInfoLength"], hmsTime(layout->audioCDLength()));
    EXPECT_EQ(shown["audioCDInfoNumOfCDTracks"], "3");
    EXPECT_EQ(shown["dateYear"], QString::number(QDate::currentDate().year()));
    // One-digit values must be padded, so July has to read 07.
    for (const char* two : {"dateMonth", "dateDay", "dateDayHour", "dateDayMin"}) EXPECT_EQ(shown[two].size(), 2);
    type(sheet, "soundEngineer", engineer);
    type(sheet, "audioCDInfoProducedBy", produced);
    type(sheet, "audioCDInfoRecordLabel", label);
    type(sheet, "audioCDInfoNotes", notes);
    // The answer is queued first and the click follows. The export then closes the sheet, so this
    // driver needs no Cancel.
    answerPanel(rtf);
    click(sheet, "exportAsRTFButton");
  });
  const QStringList hms = expectedLines(*layout, false, headLines(shown));
  {
    const QJsonObject read = readRTF(rtf);
    // Blank lines are spacing in the document and are dropped; everything else must match in text
    // and order, tabs included.
    EXPECT_EQ(linesOf(read["text"].toString()).join('\n').split('\n', Qt::SkipEmptyParts), hms);
    QStringList bold;
    for (const QJsonValue& v : read["bold"].toArray()) bold << v.toString();
    // The reader counts a line as bold only if each of its characters is, so captions with a plain
    // value after them, such as "Title:", must not appear in this list.
    EXPECT_EQ(bold, (QStringList{"Mastering Session", "AudioCD Info",
                                 "CD-Tracks:", "ID\tPause\tStart\tLength\tEnd\tTitle\tISRC\tComment",
                                 "AudioRegions:", "ID\tStart\tLength\tName\tGain\tFadeIn\tFadeOut\tComment"}));
    // unrtf's text after its header: code page 1252 bytes, "?" for each
    // UTF-16 unit it has no mapping for, and each tab as spaces to a tab
    // stop followed by a line break (trailing spaces left out here).
    const QString unrtf = QString::fromLatin1(run("unrtf --text '" + rtf + "'"));
    QStringList peer;
    // The text starts after the first line of dashes; the 18 steps over the dashes matched and
    // their line break.
    for (const QString& l : unrtf.mid(unrtf.indexOf("-----------------\n") + 18).split('\n')) {
      const QString cut = QString(l).remove(QRegularExpression(" +$"));
      if (!cut.isEmpty()) peer << cut;
    }
    QStringList want;
    for (const QString& line : hms) {
      QString bytes;
      for (const QChar c : line)
        bytes += c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF) ? c : QChar('?');
      want << bytes.split('\t', Qt::SkipEmptyParts);
    }
    EXPECT_EQ(peer.join('\n').toStdString(), want.join('\n').toStdString());
  }

  // The second opening: the remembered texts, CD time picked by key.
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    const QMap<QString, QString> again = fieldsOf(sheet);
    EXPECT_EQ(again["soundEngineer"], engineer);
    EXPECT_EQ(again["audioCDInfoNotes"], notes);
    EXPECT_EQ(again["audioCDInfoProducedBy"], produced);
    EXPECT_EQ(again["audioCDInfoRecordLabel"], label);
    auto* unit = sheet->findChild<QComboBox*>(QStringLiteral("timeUnitsCntrl"));
    unit->setFocus();
    // One step up from index 1 selects CD time. Opening the sheet left the layout's unit alone,
    // but a choice made here is written to the layout, which moves from 1 to 4.
    QTest::keyClick(unit, Qt::Key_Up);
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_EQ(layout->xAxisUnit(), 4);
    EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("audioCDInfoLength"))->text(),
              cdTime(layout->audioCDLength()));
    // Read again instead of reusing the first opening's fields, since the clock may have moved on
    // between the two.
    shown = fieldsOf(sheet);
    sheet->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/track-sheet.png"));
    answerPanel(pdf);
    click(sheet, "exportAsPDFButton");
  });
  const QStringList cd = expectedLines(*layout, true, headLines(shown));
  EXPECT_EQ(pdfPages(pdf), 1);
  // Keeps the table rows, which start with three digits and a tab: three tracks and three regions
  // make the six expected next.
  const QStringList rows = cd.filter(QRegularExpression("^\\d{3}\t"));
  ASSERT_EQ(rows.size(), 6);
  // The page's tables show the natural columns, titles and codes included.
  QStringList tableRows;
  // The page orders its columns differently from the RTF: here the pause follows start and end, so
  // the rows are built anew instead of taken from the expected lines.
  for (int64_t i = 0; i < layout->numOfCDTracks(); ++i)
    tableRows << QString::asprintf("%03ld\t", long(i + 1)) + cdTime(layout->cdTrackStart(i)) + '\t' +
                     cdTime(layout->cdTrackStart(i) + layout->cdTrackLength(i)) + '\t' +
                     cdTime(layout->cdTrackPause(i));
  expectRowsInPDF(pdf, tableRows);
  // This time without -layout, as only the presence of the texts counts and not their columns.
  const std::string text = run("pdftotext '" + pdf + "' -");
  for (const char* s : {"Élan — Sommernächte ☃", "Café au lait", "Studio Nord – Jörg", "Région ½", "DEA560700001"})
    EXPECT_NE(text.find(s), std::string::npos) << s;

  // The next opening starts in CD time; printing leaves the window open.
  const std::string printed = dir.file("printed.pdf");
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    // The layout still has the unit the previous driver chose, and the sheet opens on it.
    EXPECT_EQ(sheet->findChild<QComboBox*>(QStringLiteral("timeUnitsCntrl"))->currentIndex(), 0);
    // Queued before the click because the print dialog is modal and the click does not return
    // until it has closed.
    later([printed] {
      auto* panel = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(panel);
      // The dialog's own destination: print to a PDF file.
      auto* printers = panel->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* file = panel->findChild<QLineEdit*>(QStringLiteral("filename"));
      ASSERT_TRUE(printers && file);
      // The file destination is the last entry of the list, after any printers the machine has.
      // The path is entered after this choice, so nothing the choice puts into the field can
      // replace it.
      printers->setCurrentIndex(printers->count() - 1);
      file->setText(QString::fromStdString(printed));
      panel->accept();
    });
    click(sheet, "printButton");
    // Unlike a successful export, printing does not close the sheet, so Cancel has to end the run.
    EXPECT_TRUE(sheet->isVisible());
    click(sheet, "cancelButton");
  });
  EXPECT_EQ(pdfPages(printed), 1);
  expectRowsInPDF(printed, tableRows);
}

TEST_F(TrackSheet, RemembersTextsAndFitOnCancelButNotAcrossRuns) {
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("resizetoFitVertically"))->isChecked());
    EXPECT_TRUE(fieldsOf(sheet)["soundEngineer"].isEmpty());
    type(sheet, "soundEngineer", engineer);
    type(sheet, "audioCDInfoNotes", notes);
    // Turns the fitting off; together with the typed texts this is what the next opening must
    // still show.
    click(sheet, "resizetoFitVertically");
    QTest::keyClick(sheet, Qt::Key_Escape);  // counts as Cancel
  });
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    EXPECT_FALSE(sheet->findChild<QCheckBox*>(QStringLiteral("resizetoFitVertically"))->isChecked());
    EXPECT_EQ(fieldsOf(sheet)["soundEngineer"], engineer);
    EXPECT_EQ(fieldsOf(sheet)["audioCDInfoNotes"], notes);
    // Nothing was typed into this field, so it must stay empty while its neighbours are filled
    // again.
    EXPECT_TRUE(fieldsOf(sheet)["audioCDInfoRecordLabel"].isEmpty());
    click(sheet, "cancelButton");
  });
  // A new run starts empty and fitting.
  XAudioCDLayoutTrackSheetViewController::resetRememberedValues();
  // Stands for a new run of the program. Both stores have to be cleared, or part of the earlier
  // input would come back.
  XAudioCDLayoutTrackSheetDLG::resetRememberedValues();
  runCommand(*layout, [&](XCancelOnCloseDialog* sheet) {
    EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("resizetoFitVertically"))->isChecked());
    EXPECT_TRUE(fieldsOf(sheet)["soundEngineer"].isEmpty());
    click(sheet, "cancelButton");
  });
}

TEST_F(TrackSheet, NinetyNineTracksSizeTheTablesAndFitOnePageOrRunOver) {
  const std::string file = dir.file("short.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + file + "' synth 0.3 sine 440"));
  // A layout of its own, apart from the fixture's, so the test disposes of it at the end.
  auto big = makeRef<cduitest::RecordingLayout>();
  big->setUndoRedoEnabled(false);
  for (int i = 0; i < 99; ++i)
    ASSERT_TRUE(big->appendAudioCDRegionByURL(CfURL::fromFilePath(file).get(), i == 0 ? 0 : 200, nullptr, {}, true,
                                              nullptr, nullptr));
  // Each append adds one track and one region, so both tables get 99 rows.
  ASSERT_EQ(big->numOfCDTracks(), 99);
  ASSERT_EQ(big->numOfAudioCDRegions(), 99);
  giveTexts(*big);
  big->setXAxisUnit(4);
  const std::string fit = dir.file("fit.pdf"), over = dir.file("over.pdf");
  runCommand(*big, [&](XCancelOnCloseDialog* sheet) {
    // Every row shows without scrolling inside; the page is the sum of its parts.
    auto* tracks = sheet->findChild<XTableView*>(QStringLiteral("cdTracksTable"));
    auto* regions = sheet->findChild<XTableView*>(QStringLiteral("audioRegionsTable"));
    for (XTableView* t : {tracks, regions}) {
      EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
      EXPECT_GE(t->viewport()->height(), 99 * t->rowHeight(0));
      // The last pixel line of the 99 rows must still hit row index 98. With rows 20 high that is
      // y = 1979.
      EXPECT_EQ(t->rowAt(99 * t->rowHeight(0) - 1), 98);
    }
    QWidget* page = sheet->findChild<QScrollArea*>(QStringLiteral("pageViewContainer"))->widget();
    // Only the two table heights depend on the number of rows; the rest of the page is constant. A
    // change to the page's spacing has to be repeated here.
    EXPECT_EQ(page->height(), 470 + tracks->height() + 60 + regions->height());
    EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("resizetoFitVertically"))->isChecked());
    answerPanel(fit);
    click(sheet, "exportAsPDFButton");
  });
  EXPECT_EQ(pdfPages(fit), 1);
  // Overwriting is allowed because the output folder may still hold the copy from an earlier run,
  // and copy_file would throw.
  fs::copy_file(fit, BREV_TEST_OUTPUT_DIR "/track-sheet-one-page.pdf", fs::copy_options::overwrite_existing);
  runCommand(*big, [&](XCancelOnCloseDialog* sheet) {
    // Fitting was on, as checked in the first run, so this one click turns it off and lets the
    // pages run over.
    click(sheet, "resizetoFitVertically");
    answerPanel(over);
    click(sheet, "exportAsPDFButton");
  });
  EXPECT_GT(pdfPages(over), 1);
  fs::copy_file(over, BREV_TEST_OUTPUT_DIR "/track-sheet-pages.pdf", fs::copy_options::overwrite_existing);
  // No row is lost or cut at a page break.
  QStringList rows;
  for (int64_t i = 0; i < 99; ++i)
    rows << QString::asprintf("%03ld\t", long(i + 1)) + cdTime(big->cdTrackStart(i)) + '\t' +
                cdTime(big->cdTrackStart(i) + big->cdTrackLength(i));
  // Region rows are numbered from 001 like the track rows; their differing times keep one table
  // from standing in for the other wherever the two differ.
  for (int64_t j = 0; j < 99; ++j) {
    Ref<XAudioCDAudioRegion> r = big->audioCDRegionAtIndex(j);
    rows << QString::asprintf("%03ld\t", long(j + 1)) + cdTime(r->offset()) + '\t' + cdTime(r->offset() + r->length());
  }
  // The same rows are looked for in both files, so neither shrinking to one page nor breaking into
  // several may drop one.
  expectRowsInPDF(over, rows);
  expectRowsInPDF(fit, rows);
  big->dispose();
}

TEST_F(TrackSheet, AFailedWriteLeavesTheOldFileWholeAndSaysSo) {
  const std::string rtf = dir.file("old.rtf"), pdf = dir.file("old.pdf");
  std::ofstream(rtf) << "old rtf";
  std::ofstream(pdf) << "old pdf";
  // This sheet is never shown; its export methods are called directly, without a panel.
  XAudioCDLayoutTrackSheetDLG sheet(window.get());
  sheet.setAudioCDLayout(layout);
  SafeFileReplace::Calls& calls = SafeFileReplace::calls();
  // The table of file calls is shared by the whole process and is reached by reference above, so a
  // copy of the real calls is taken before any is replaced.
  const SafeFileReplace::Calls saved = calls;
  struct Step {
    const char* name;
    std::function<void()> fail;
  };
  const Step steps[] = {{"write",
                         [&] {
                           // Fails the way the system call does, with -1 and errno set, so the
                           // code under test goes through its normal error path.
                           calls.write = [](int, const void*, size_t) -> ssize_t {
                             errno = ENOSPC;
                             return -1;
                           };
                         }},
                        {"rename", [&] {
                           calls.rename = [](const char*, const char*) {
                             errno = EIO;
                             return -1;
                           };
                         }}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    alerts.shown.clear();
    s.fail();
    EXPECT_FALSE(sheet.exportAsRTF(QString::fromStdString(rtf)));
    // The PDF export is tried only with the failing rename. In the write step its file is merely
    // checked to be untouched by the RTF export.
    if (std::string(s.name) == "rename") {
      EXPECT_FALSE(sheet.exportAsPDF(QString::fromStdString(pdf), false));
    }
    // Put back before the next step, so each step runs with its own fault alone; otherwise the
    // failing write would still be in place when rename is tested.
    calls = saved;
    EXPECT_EQ(readAll(rtf), "old rtf");
    EXPECT_EQ(readAll(pdf), "old pdf");
    // A replacement writes under a hidden name first; none of those may remain after a failure.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();
    ASSERT_FALSE(alerts.shown.empty());
    // A search backwards limited to position 0 is a "starts with" test: the message must open with
    // this sentence and may go on with the cause.
    EXPECT_EQ(alerts.shown.front().rfind("Sorry, it was not possible to complete the operation.", 0), 0u);
  }
  // Through the panel: a PDF that fails leaves the window open, an RTF that
  // fails ends the run as an export does; neither leaves a file.
  for (const bool pdfCase : {true, false}) {
    SCOPED_TRACE(pdfCase ? "pdf" : "rtf");
    const std::string fresh = dir.file(pdfCase ? "fresh.pdf" : "fresh.rtf");
    alerts.shown.clear();
    bool stillOpen = false;
    runCommand(*layout, [&](XCancelOnCloseDialog* open) {
      // Replaced only once the sheet is open, so the fault hits the export and not the opening.
      calls.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
      };
      answerPanel(fresh);
      // The export runs after this click has returned, so the fault must stay in place until the
      // panel is gone. Restoring the calls at once would let the rename succeed. The wait is
      // limited to 500 rounds of 10 ms, about five seconds.
      click(open, pdfCase ? "exportAsPDFButton" : "exportAsRTFButton");
      // The panel goes once its completion, the export, has run.
      for (int i = 0; i < 500 && open->findChild<QFileDialog*>(QStringLiteral("XAudioCDLayoutTrackSheetExportPanel"));
           ++i)
        QTest::qWait(10);
      calls = saved;
      // Looks the sheet up anew, because the one handed to the driver may have closed by now. If
      // it is still open, Cancel ends the run, without which runCommand would not return.
      stillOpen = openSheet() != nullptr;
      if (stillOpen) click(openSheet(), "cancelButton");
    });
    calls = saved;
    EXPECT_EQ(stillOpen, pdfCase);
    EXPECT_FALSE(fs::exists(fresh));
    // One failure, one message: the panel path must not report the same error twice.
    EXPECT_EQ(alerts.shown.size(), 1u);
  }
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(SafeFileReplace::isHiddenName(e.path().filename().string())) << e.path();

  // And a good write replaces them whole.
  EXPECT_TRUE(sheet.exportAsRTF(QString::fromStdString(rtf)));
  // The opening bytes show that the old text was replaced by a real document of each format.
  EXPECT_EQ(readAll(rtf).rfind("{\\rtf1", 0), 0u);
  EXPECT_TRUE(sheet.exportAsPDF(QString::fromStdString(pdf), false));
  EXPECT_EQ(readAll(pdf).rfind("%PDF", 0), 0u);
}

}  // namespace

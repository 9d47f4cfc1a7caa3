/*
 * Builds the track sheet's page, a white form with head fields above two tables, fills it from the
 * layout and also delivers its content as styled text. The page is built on the first call to
 * view(); setAudioCDLayout then connects the layout to the page's own GUI, fills the fields and
 * sizes the tables, in that order. The time unit is kept in that GUI, and the times here are
 * formatted through displayUnit, so the GUI's unit must be set before any time text is made. Four
 * of the typed texts outlive the page in a static record. The layout itself is held weakly and
 * locked where it is used.
 */
#include "cd/ui/XAudioCDLayoutTrackSheetViewController.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XAudioCDLayoutTableModel.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "dsp/XOneStageEnvelope.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/controls/XTableHeaderCell.h"
#include "ui/controls/XTableView.h"

namespace {

// The four texts of the session kept for the run.
struct TrackSheetRemembered {
  // saveDefaults copies these from the page and fillAudioCDInfo puts them into the next one. They
  // are typed by the user and not taken from the layout, so they would be lost with the page
  // otherwise.
  QString soundEngineer, notes, producedBy, recordLabel;
};

TrackSheetRemembered& trackSheetRemembered() {
  static TrackSheetRemembered r;
  return r;
}

// A null string becomes an empty one, so a missing CD-Text entry shows as an empty field.
QString trackSheetCfText(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }

QLabel* trackSheetCaption(QWidget* parent, const char* text, bool bold = false, int pointSize = 11) {
  auto* l = new QLabel(brevCDLocalized(text), parent);
  QFont f = l->font();
  f.setPointSize(pointSize);
  f.setBold(bold);
  l->setFont(f);
  return l;
}

// The object name is what field() searches for, so it must be unique among the page's line edits.
// A width of 0 leaves the width to the grid.
QLineEdit* trackSheetField(QWidget* parent, const char* name, int width = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setFrame(false);
  if (width > 0) e->setFixedWidth(width);
  return e;
}

XTableView* trackSheetTable(QWidget* parent, const char* name) {
  auto* t = new XTableView(parent);
  t->setObjectName(QString::fromLatin1(name));
  // No vertical scroll bar is needed because resizeTables makes the table as high as all its rows.
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(22);
  // Fixed rows of one height let trackSheetTableHeight multiply the default row height by the row
  // count instead of asking each row.
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->horizontalHeader()->setStretchLastSection(true);
  // The colours are set here and not inherited, so the table stays dark on light under a dark
  // application palette too.
  QPalette p = t->palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor::fromRgbF(0.94f, 0.95f, 0.97f));
  p.setColor(QPalette::Text, Qt::black);
  t->setPalette(p);
  t->setAlternatingRowColors(true);
  return t;
}

// T = b + ((r + s) x n + (h + 2)), in single precision; Qt's rows hold
// their grid line, so s is 0.
float trackSheetTableHeight(const XTableView* t, int64_t rows) {
  const float r = float(t->verticalHeader()->defaultSectionSize());
  const float s = 0.0f;
  const float h = float(t->horizontalHeader()->sizeHint().height());
  const float b = float(t->horizontalScrollBar()->sizeHint().height());
  // Example: 10 rows of 22, a header of 24 and a scroll bar of 14 give 14 + (220 + 26) = 260. Room
  // for the horizontal scroll bar is included even when it is hidden.
  return b + ((r + s) * float(rows) + (h + 2.0f));
}

// The width that shows every column whole.
int trackSheetTableWidth(XTableView* t) {
  // Also changes the table: its columns are first set to the width of their contents.
  t->resizeColumnsToContents();
  int w = 2 * t->frameWidth();
  for (int c = 0; c < t->horizontalHeader()->count(); ++c)
    if (!t->isColumnHidden(c)) w += t->columnWidth(c) + 8;
  return w;
}

}  // namespace

XAudioCDLayoutTrackSheetViewController::XAudioCDLayoutTrackSheetViewController() = default;

XAudioCDLayoutTrackSheetViewController::~XAudioCDLayoutTrackSheetViewController() {
  // The GUI lets go of the layout while the tables it serves still exist; the page with the tables
  // is deleted after that.
  if (audioCDLayoutGUI_) audioCDLayoutGUI_->setAudioGenerator({});
  // The pointer is a QPointer, so if a parent widget has already destroyed the page this deletes
  // null, which does nothing.
  delete pageView_.data();
}

void XAudioCDLayoutTrackSheetViewController::resetRememberedValues() { trackSheetRemembered() = {}; }

// Builds the page on demand. viewDidLoad must follow buildView because it works on the tables and
// on the models attached to them there.
QWidget* XAudioCDLayoutTrackSheetViewController::view() {
  if (!pageView_) {
    buildView();
    viewDidLoad();
  }
  return pageView_;
}

// Creates the page without a parent, so this object owns it until it is placed somewhere. The
// order in which widgets are added to the column is the order from top to bottom on paper.
void XAudioCDLayoutTrackSheetViewController::buildView() {
  auto* page = new QWidget;
  pageView_ = page;
  page->setObjectName(QStringLiteral("pageView"));
  // An explicit palette keeps the sheet black on white whatever the application's theme, on screen
  // as well as in print.
  QPalette paper = page->palette();
  paper.setColor(QPalette::Window, Qt::white);
  paper.setColor(QPalette::WindowText, Qt::black);
  paper.setColor(QPalette::Base, Qt::white);
  paper.setColor(QPalette::Text, Qt::black);
  page->setPalette(paper);
  // A child widget does not paint its own background by default; this makes the page white once it
  // sits in the scroll area.
  page->setAutoFillBackground(true);

  auto* column = new QVBoxLayout(page);
  // Without margins and spacing the page's height is just the sum of its four parts, which is how
  // resizeTables computes it.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* head = new QWidget(page);
  head->setObjectName(QStringLiteral("pageHead"));
  // The height is fixed because resizeTables adds the same constant to the page's height; a change
  // to the head's rows may need a change to the constant.
  head->setFixedHeight(int(kHeadHeight));
  auto* grid = new QGridLayout(head);
  grid->setContentsMargins(24, 16, 24, 6);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // The row counter is shared with the addRow and addPair lambdas below, which capture it by
  // reference, so the order of the calls is the order of the rows.
  int row = 0;
  grid->addWidget(trackSheetCaption(head, "Mastering Session", true, 16), row++, 0, 1, 4);

  dateYear_ = trackSheetField(head, "dateYear", 44);
  dateMonth_ = trackSheetField(head, "dateMonth", 26);
  dateDay_ = trackSheetField(head, "dateDay", 26);
  dateDayHour_ = trackSheetField(head, "dateDayHour", 26);
  dateDayMin_ = trackSheetField(head, "dateDayMin", 26);
  // Puts several small widgets into one grid cell, packed to the left by the stretch at the end.
  auto joined = [head](std::initializer_list<QWidget*> parts) {
    auto* box = new QWidget(head);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    for (QWidget* w : parts) line->addWidget(w);
    line->addStretch(1);
    return box;
  };
  const std::pair<QLineEdit*, const char*> dateNames[] = {
      {dateYear_, "Year"}, {dateMonth_, "Month"}, {dateDay_, "Day"}, {dateDayHour_, "Hour"}, {dateDayMin_, "Minute"}};
  // These five share two captions, so none has a caption as its buddy; the accessible names tell
  // them apart.
  for (const auto& [field, name] : dateNames) field->setAccessibleName(brevCDLocalized(name));
  auto* dash1 = new QLabel(QStringLiteral("-"), head);
  auto* dash2 = new QLabel(QStringLiteral("-"), head);
  auto* colon = new QLabel(QStringLiteral(":"), head);
  grid->addWidget(trackSheetCaption(head, "Date (YY-MM-DAY):"), row, 0);
  grid->addWidget(joined({dateYear_, dash1, dateMonth_, dash2, dateDay_}), row, 1);
  grid->addWidget(trackSheetCaption(head, "Time (HH-MM):"), row, 2);
  grid->addWidget(joined({dateDayHour_, colon, dateDayMin_}), row++, 3);

  // Each caption names its field for screen readers.
  auto captionOf = [head](const char* caption, QWidget* field) {
    QLabel* l = trackSheetCaption(head, caption);
    l->setBuddy(field);
    return l;
  };
  // One caption and a field across the remaining three columns; addPair below puts two captioned
  // fields into the same four columns.
  auto addRow = [&](const char* caption, QLineEdit* field) {
    grid->addWidget(captionOf(caption, field), row, 0);
    grid->addWidget(field, row++, 1, 1, 3);
  };
  auto addPair = [&](const char* c1, QWidget* f1, const char* c2, QWidget* f2) {
    grid->addWidget(captionOf(c1, f1), row, 0);
    grid->addWidget(f1, row, 1);
    grid->addWidget(captionOf(c2, f2), row, 2);
    grid->addWidget(f2, row++, 3);
  };
  soundEngineer_ = trackSheetField(head, "soundEngineer");
  fileName_ = trackSheetField(head, "fileName");
  applicationVersion_ = trackSheetField(head, "applicationVersion");
  addRow("Audio Engineer/Studio:", soundEngineer_);
  addRow("Project File Name:", fileName_);
  addRow("Application:", applicationVersion_);
  grid->setRowMinimumHeight(row++, 8);
  grid->addWidget(trackSheetCaption(head, "AudioCD Info", true, 14), row++, 0, 1, 4);
  audioCDInfoTitle_ = trackSheetField(head, "audioCDInfoTitle");
  audioCDInfoArtist_ = trackSheetField(head, "audioCDInfoArtist");
  audioCDInfoProducedBy_ = trackSheetField(head, "audioCDInfoProducedBy");
  audioCDInfoRecordLabel_ = trackSheetField(head, "audioCDInfoRecordLabel");
  audioCDInfoNotes_ = trackSheetField(head, "audioCDInfoNotes");
  audioCDInfoEanUpcCode_ = trackSheetField(head, "audioCDInfoEanUpcCode");
  audioCDInfoLength_ = trackSheetField(head, "audioCDInfoLength");
  audioCDInfoNumOfCDTracks_ = trackSheetField(head, "audioCDInfoNumOfCDTracks");
  // Computed from the layout: shown, not typed.
  for (QLineEdit* e :
       {fileName_.data(), applicationVersion_.data(), audioCDInfoLength_.data(), audioCDInfoNumOfCDTracks_.data()})
    e->setReadOnly(true);
  timeUnitsCntrl_ = new QComboBox(head);
  timeUnitsCntrl_->setObjectName(QStringLiteral("timeUnitsCntrl"));
  // The order of the items must agree with kCDTimeItem and kTimeItem, which are used as indexes of
  // this combo box.
  timeUnitsCntrl_->addItem(QStringLiteral("MM:Secs:CD-Frames"));
  timeUnitsCntrl_->addItem(QStringLiteral("HH:MM:Secs:msecs"));
  // `activated` is sent when the user picks an item and not on setCurrentIndex, so setting the
  // index from code does not call the handler again.
  QObject::connect(timeUnitsCntrl_, &QComboBox::activated, page, [this](int item) { timeUnitsCntrl(item); });
  addPair("Title:", audioCDInfoTitle_, "Artist/Performer:", audioCDInfoArtist_);
  addPair("Produced by:", audioCDInfoProducedBy_, "Record Label:", audioCDInfoRecordLabel_);
  addRow("Notes:", audioCDInfoNotes_);
  addPair("EAN/UPC Code:", audioCDInfoEanUpcCode_, "Total Length:", audioCDInfoLength_);
  addPair("Number of CD-Tracks:", audioCDInfoNumOfCDTracks_, "Time Units:", timeUnitsCntrl_);
  // This empty row takes the head's spare height and so pushes the "CD-Tracks:" caption down to
  // the table it belongs to.
  grid->setRowStretch(row++, 1);
  grid->addWidget(trackSheetCaption(head, "CD-Tracks:", true, 14), row++, 0, 1, 4);
  column->addWidget(head);

  cdTracksTable_ = trackSheetTable(page, "cdTracksTable");
  cdTracksTable_->setAccessibleName(brevCDLocalized("CD-Tracks"));
  column->addWidget(cdTracksTable_);
  auto* regionsTitle = new QWidget(page);
  regionsTitle->setObjectName(QStringLiteral("audioRegionsTitle"));
  regionsTitle->setFixedHeight(int(kRegionsTitleHeight));
  auto* titleLine = new QVBoxLayout(regionsTitle);
  titleLine->setContentsMargins(24, 0, 24, 6);
  titleLine->addStretch(1);
  titleLine->addWidget(trackSheetCaption(regionsTitle, "AudioRegions:", true, 14));
  column->addWidget(regionsTitle);
  audioRegionsTable_ = trackSheetTable(page, "audioRegionsTable");
  audioRegionsTable_->setAccessibleName(brevCDLocalized("AudioRegions"));
  column->addWidget(audioRegionsTable_);

  // A layout GUI of the page's own serves both tables and holds its unit.
  audioCDLayoutGUI_ = makeRef<XAudioCDLayoutGUI>();
  // The tables must be in the outlets before awakeFromNib, which sets up the tables it finds
  // there.
  audioCDLayoutGUI_->cdOutlets().audioCDTracksListTableView = cdTracksTable_;
  audioCDLayoutGUI_->cdOutlets().audioRegionsListTableView = audioRegionsTable_;
  audioCDLayoutGUI_->awakeFromNib();
  for (XTableView* t : {cdTracksTable_.data(), audioRegionsTable_.data()}) {
    // With no selection and no focus, clicks leave no highlight that would then appear in the
    // print or PDF.
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
  }
}

// Gives both tables their white-on-styled header and hides the play button column.
void XAudioCDLayoutTrackSheetViewController::viewDidLoad() {
  for (XTableView* t : {cdTracksTable_.data(), audioRegionsTable_.data()}) {
    if (!t) continue;
    // A fresh styled header with the columns' titles (the model's).
    auto* header = new XTableHeaderCell(Qt::Horizontal, t);
    header->setTextColor(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f));
    QFont f = header->font();
    f.setPointSize(11);
    header->setFont(f);
    // The new header replaces the one set up in trackSheetTable, so the stretch has to be set
    // again.
    header->setStretchLastSection(true);
    t->setHorizontalHeader(header);
    // The play buttons have no place on paper.
    auto* m = dynamic_cast<XAudioCDLayoutTableModel*>(t->model());
    // Hidden columns are recorded in the header, so the column is hidden after the header has been
    // replaced. A model of another type or without such a column is left as it is.
    if (m && m->columnOf("speaker") >= 0) t->setColumnHidden(m->columnOf("speaker"), true);
  }
}

XTableView* XAudioCDLayoutTrackSheetViewController::cdTracksTable() const { return cdTracksTable_; }
XTableView* XAudioCDLayoutTrackSheetViewController::audioRegionsTable() const { return audioRegionsTable_; }
QComboBox* XAudioCDLayoutTrackSheetViewController::timeUnitsCntrlPopUp() const { return timeUnitsCntrl_; }

// Finds a head field by its object name; null before the page is built or for an unknown name.
QLineEdit* XAudioCDLayoutTrackSheetViewController::field(const char* name) const {
  return pageView_ ? pageView_->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
}

QString XAudioCDLayoutTrackSheetViewController::text(const QLineEdit* f) const { return f ? f->text() : QString(); }

Ref<XAudioCDLayout> XAudioCDLayoutTrackSheetViewController::audioCDLayout() const { return audioCDLayout_.lock(); }

// view() comes first since the next steps use the GUI and widgets it creates. resizeTables comes
// last because the column widths depend on the content and on the unit that fillAudioCDInfo has
// set.
void XAudioCDLayoutTrackSheetViewController::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  audioCDLayout_ = layout;
  view();
  audioCDLayoutGUI_->setAudioGenerator(layout);
  fillAudioCDInfo();
  resizeTables();
}

// The page knows two units only. A GUI unit other than CD time, or no GUI yet, counts as plain
// time.
int32_t XAudioCDLayoutTrackSheetViewController::displayUnit() const {
  return audioCDLayoutGUI_ && audioCDLayoutGUI_->xAxisUnit() == kCDTimeUnit ? kCDTimeUnit : kTimeUnit;
}

// Formats a frame count in the page's unit; once the layout is gone the result is empty.
QString XAudioCDLayoutTrackSheetViewController::timeText(uint64_t frames) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  return layout ? QString::fromStdString(layout->framesToTime(int64_t(frames), displayUnit())) : QString();
}

// Fills the head and the tables from the layout. Without a layout or page it reports an error and
// changes nothing; a CXException midway is reported too, and the fields set up to then keep their
// new text.
void XAudioCDLayoutTrackSheetViewController::fillAudioCDInfo() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !pageView_) {
    ReportError("fillAudioCDInfo", kCXErrIErr);
    return;
  }
  try {
    // The clock is read once, so date and time agree even when the page is filled around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    dateYear_->setText(QString::asprintf("%ld", long(d.year())));
    // Padded to two digits: March gives "03". The year above is written in full.
    dateMonth_->setText(QString::asprintf("%02ld", long(d.month())));
    dateDay_->setText(QString::asprintf("%02ld", long(d.day())));
    dateDayHour_->setText(QString::asprintf("%02ld", long(t.hour())));
    dateDayMin_->setText(QString::asprintf("%02ld", long(t.minute())));

    const TrackSheetRemembered& kept = trackSheetRemembered();
    soundEngineer_->setText(kept.soundEngineer);
    audioCDInfoNotes_->setText(kept.notes);
    audioCDInfoProducedBy_->setText(kept.producedBy);
    audioCDInfoRecordLabel_->setText(kept.recordLabel);

    fileName_->setText(QString::fromStdString(layout->fileName()));
    Ref<XAppGlobals> globals = XAppGlobals::appGlobals();
    applicationVersion_->setText(globals ? QString::fromStdString(globals->appBuildText()) : QString());

    const Ref<XAudioCDTextRecord>& record = layout->audioCDTextRecord();
    const QString cdTitle = record ? trackSheetCfText(record->cdTextTitle()) : QString();
    // The CD-Text title goes first; with no record or an empty title there, the layout's own title
    // is used.
    audioCDInfoTitle_->setText(!cdTitle.isEmpty() ? cdTitle : trackSheetCfText(layout->title()));
    audioCDInfoArtist_->setText(record ? trackSheetCfText(record->cdTextPerformer()) : QString());
    audioCDInfoEanUpcCode_->setText(record ? trackSheetCfText(record->cdTextISRCCode()) : QString());

    // A layout that shows frames, milliseconds or seconds appears as time on the page. Only the
    // GUI and the combo box are set here; the layout keeps its unit.
    const bool cdTime = layout->xAxisUnit() == kCDTimeUnit;
    timeUnitsCntrl_->setCurrentIndex(cdTime ? kCDTimeItem : kTimeItem);
    audioCDLayoutGUI_->setXAxisUnit(cdTime ? kCDTimeUnit : kTimeUnit);
    audioCDLayoutGUI_->refreshTables();
    // Has to follow setXAxisUnit above, because timeText asks the GUI for its unit.
    audioCDInfoLength_->setText(timeText(layout->audioCDLength()));
    audioCDInfoNumOfCDTracks_->setText(QString::asprintf("%ld", long(layout->numOfCDTracks())));
  } catch (const CXException& e) {
    ReportError("fillAudioCDInfo", e.GetCode());
  }
}

// Applies the chosen unit to the layout as well as to the page, so the layout keeps it after the
// sheet is closed. Items other than kTimeItem count as CD time.
void XAudioCDLayoutTrackSheetViewController::timeUnitsCntrl(int item) {
  const int32_t unit = item == kTimeItem ? kTimeUnit : kCDTimeUnit;
  // Brings the combo box in line when the method is called from code; after a user's choice the
  // index already matches.
  if (timeUnitsCntrl_ && timeUnitsCntrl_->currentIndex() != item) timeUnitsCntrl_->setCurrentIndex(item);
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return;
  layout->setXAxisUnit(unit);
  audioCDLayoutGUI_->setXAxisUnit(unit);
  audioCDInfoLength_->setText(timeText(layout->audioCDLength()));
  audioCDLayoutGUI_->refreshTables();
  // Times in the other unit can be wider or narrower, so the columns and the page's minimum width
  // are measured again.
  resizeTables();
}

// Gives both tables the height of all their rows and the page the sum of its parts, so nothing has
// to scroll vertically inside a table. It must run again when the number of tracks or regions, or
// the width of the texts, changes.
void XAudioCDLayoutTrackSheetViewController::resizeTables() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !pageView_) return;
  SystemLog("[XAudioCDLayoutTrackSheetViewController] resizeTables");
  SystemLogf("BEFORE - cdTrackTableHeight: %f - audioRegionsTableHeight: %f", double(cdTracksTable_->height()),
             double(audioRegionsTable_->height()));
  const float tracks = trackSheetTableHeight(cdTracksTable_, layout->numOfCDTracks());
  const float regions = trackSheetTableHeight(audioRegionsTable_, layout->numOfAudioCDRegions());
  const float page = (kHeadHeight + tracks) + (kRegionsTitleHeight + regions);
  cdTracksTable_->setFixedHeight(int(tracks));
  audioRegionsTable_->setFixedHeight(int(regions));
  // A fixed height also sets the minimum height, which the window reads to size the page in its
  // scroll area.
  pageView_->setFixedHeight(int(page));
  // Every column whole: the page is at least as wide as the wider table.
  const int width = std::max(trackSheetTableWidth(cdTracksTable_), trackSheetTableWidth(audioRegionsTable_));
  // 720 is the least width even for narrow tables. A wider page gets a smaller scale in print,
  // since it is scaled to the paper's width.
  pageView_->setMinimumWidth(std::max(width, 720));
  SystemLogf("AFTER - cdTrackTableHeight: %f - audioRegionsTableHeight: %f", double(tracks), double(regions));
  audioCDLayoutGUI_->refreshTables();
  pageView_->update();
}

// Without a page there is nothing to read, and the texts remembered earlier stay as they are.
void XAudioCDLayoutTrackSheetViewController::saveDefaults() {
  if (!pageView_) return;
  TrackSheetRemembered& kept = trackSheetRemembered();
  kept.notes = text(audioCDInfoNotes_);
  kept.soundEngineer = text(soundEngineer_);
  kept.producedBy = text(audioCDInfoProducedBy_);
  kept.recordLabel = text(audioCDInfoRecordLabel_);
}

// Gives the field's present text, including what the user typed over the layout's title. It can be
// empty; "Untitled" stands only for a page not yet built.
QString XAudioCDLayoutTrackSheetViewController::audioCDTitle() const {
  return audioCDInfoTitle_ ? audioCDInfoTitle_->text() : QStringLiteral("Untitled");
}

// Head values come from the page's fields, so edits made by the user are exported; the times,
// tracks and regions are read from the layout and formatted in the page's current unit. With no
// layout the result has a point size but no text.
XStyledText XAudioCDLayoutTrackSheetViewController::exportAsText() const {
  XStyledText out;
  out.pointSize = 14.0;
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout) return out;
  auto regular = [&out](const QString& s) { out.append(s, false); };
  auto bold = [&out](const QString& s) { out.append(s, true); };
  // line("Title", "Demo") appends "Title:", a tab, "Demo" and a line end; a doubled line end
  // closes a block.
  auto line = [&regular](const char* label, const QString& value, const char* end = "\n") {
    regular(QString::fromLatin1(label) + QStringLiteral(":\t") + value + QString::fromLatin1(end));
  };
  bold(QStringLiteral("Mastering Session\n\n"));
  line("Date (YY-MM-DAY)", text(dateYear_) + '-' + text(dateMonth_) + '-' + text(dateDay_));
  line("Time (HH-MM)", text(dateDayHour_) + ':' + text(dateDayMin_));
  line("Audio Engineer/Studio", text(soundEngineer_));
  line("Project File Name", text(fileName_));
  line("Application", text(applicationVersion_), "\n\n");
  bold(QStringLiteral("AudioCD Info\n\n"));
  line("Title", text(audioCDInfoTitle_));
  line("Artist/Performer", text(audioCDInfoArtist_));
  line("Produced by", text(audioCDInfoProducedBy_));
  line("Record Label", text(audioCDInfoRecordLabel_));
  line("Notes", text(audioCDInfoNotes_), "\n\n");
  line("EAN/UPC Code", text(audioCDInfoEanUpcCode_), "\n\n");
  line("Total Length", timeText(layout->audioCDLength()));
  regular(displayUnit() == kCDTimeUnit ? QStringLiteral("Time Units:\tMM:Secs:CD-Frames\n")
                                       : QStringLiteral("Time Units:\tHH:MM:Secs:msecs\n"));
  line("Number of CD-Tracks", text(audioCDInfoNumOfCDTracks_), "\n\n");

  bold(QStringLiteral("CD-Tracks:\n\n"));
  // The rows below must append their values in the order of these titles, since only the tabs
  // relate a value to its column.
  bold(QStringLiteral("ID\tPause\tStart\tLength\tEnd\tTitle\tISRC\tComment\n"));
  const QChar tab = '\t';
  for (int64_t i = 0; i < layout->numOfCDTracks(); ++i) {
    const uint64_t start = layout->cdTrackStart(i), length = layout->cdTrackLength(i);
    // Numbers count from 1 and have at least three digits: index 0 gives "001", index 999 gives
    // "1000".
    regular(QString::asprintf("%03ld\t", long(i + 1)));
    regular(timeText(layout->cdTrackPause(i)) + tab);
    regular(timeText(start) + tab);
    regular(timeText(length) + tab);
    // The end is the start plus the length, the position just after the track's last frame.
    regular(timeText(start + length) + tab);
    regular(QString::fromStdString(layout->cdTrackTitle(i)) + tab);
    regular(QString::fromStdString(layout->cdTrackIsrcCode(i)) + tab);
    regular(QString::fromStdString(layout->cdTrackComment(i)) + '\n');
  }
  bold(QStringLiteral("AudioRegions:\n\n"));
  // One order for the title line and the rows.
  bold(QStringLiteral("ID\tStart\tLength\tName\tGain\tFadeIn\tFadeOut\tComment\n"));
  for (int64_t j = 0; j < layout->numOfAudioCDRegions(); ++j) {
    Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(j);
    // A missing region is skipped but its number is not reused: if index 1 is missing, the rows
    // read 001, 003.
    if (!r) continue;
    Ref<XAudioFileRegionWAHDEnvPlayer> player = r->audioCDRegionPlayer();
    // The gain text of the region's player is preferred; without a player or a text from it, the
    // text is made from the region's own gain.
    Ref<CfString> gain = player ? player->envGaindBText() : Ref<CfString>();
    if (!gain) gain = XOneStageEnvelope::gaindBText(r->gain());
    regular(QString::asprintf("%03ld\t", long(j + 1)));
    regular(timeText(r->offset()) + tab);
    regular(timeText(r->length()) + tab);
    regular(QString::fromStdString(r->title()) + tab);
    regular(trackSheetCfText(gain) + tab);
    regular(timeText(r->fadeInLength()) + tab);
    regular(timeText(r->fadeOutLength()) + tab);
    regular(QString::fromStdString(r->comment()) + '\n');
  }
  return out;
}

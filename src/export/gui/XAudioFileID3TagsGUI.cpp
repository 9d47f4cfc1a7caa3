/*
 * Builds and binds six text fields over a CD-Text record and marks the texts that are too long.
 * loadView creates the widgets, stores them in fields_ and then calls awakeFromNib, which ties
 * each field to a getter and setter of the record through the base class's bindField. After an
 * update, fieldsUpdated copies the album to its button and has checkWarnings set the marks and the
 * shared message. The widgets are held in QPointers and tested for null where they are used
 * directly, so a partly connected set of fields is allowed for.
 */
#include "export/gui/XAudioFileID3TagsGUI.h"

#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QPalette>

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/corefoundation/CfString.h"

namespace {

// A null string in the record shows as an empty field.
QString text(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }
Ref<CfString> cf(const QString& s) { return CfString::fromUTF8(s.toStdString()); }

// The fields' title colour.
const QColor kTitleColour(75, 166, 251);

// Accepts null because not every widget need be connected: loadView makes no albumButton, for one.
// The palette is copied and put back, so the other roles keep their colours.
void colour(QWidget* w, QPalette::ColorRole role) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(role, kTitleColour);
  w->setPalette(p);
}

// A line field with its warning mark beside it.
QLineEdit* addID3TagRow(QFormLayout* form, const char* title, const char* name, QPointer<QLabel>* mark) {
  // The row widget joins field and mark so that the form treats them as one; the layouts give all
  // of them their parents. The mark is named after its field: "id3Title" gets "id3TitleWarning".
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  *mark = XAudioCDTextRecordGUI::makeWarningMark(QString::fromLatin1(name) + QStringLiteral("Warning"));
  line->addWidget(field, 1);
  line->addWidget(*mark);
  form->addRow(QString::fromLatin1(title), row);
  return field;
}

}  // namespace

void XAudioFileID3TagsGUI::loadView(QWidget* container) {
  auto* form = new QFormLayout(container);
  fields_.title = addID3TagRow(form, "Title", "id3Title", &fields_.titleWarning);
  fields_.artist = addID3TagRow(form, "Artist", "id3Artist", &fields_.artistWarning);
  fields_.album = addID3TagRow(form, "Album", "id3Album", &fields_.albumWarning);
  fields_.year = addID3TagRow(form, "Year", "id3Year", &fields_.yearWarning);
  fields_.comment = addID3TagRow(form, "Comment", "id3Comment", &fields_.commentWarning);
  fields_.genre = addID3TagRow(form, "Genre", "id3Genre", &fields_.genreWarning);
  fields_.lengthWarningMessage = new QLabel(QStringLiteral("ID3 version 1 tags keep only the first 30 characters."));
  fields_.lengthWarningMessage->setObjectName(QStringLiteral("id3TextLengthWarningMessage"));
  fields_.lengthWarningMessage->setWordWrap(true);
  form->addRow(fields_.lengthWarningMessage);
  // Comes last, since it binds the fields stored above.
  awakeFromNib();
}

void XAudioFileID3TagsGUI::awakeFromNib() {
  XAudioCDTextRecordGUI::awakeFromNib();
  using R = XAudioCDTextRecord;
  constexpr const char* kUndo = "Set ID3 Tag";
  bindField(
      fields_.title, [](const R& r) { return text(r.cdTextTitle()); },
      [](R& r, const QString& v) { r.setCdTextTitle(cf(v)); }, kUndo);
  // The bindings belong to this editor: the artist asks it what to show.
  bindField(
      fields_.artist, [this](const R& r) { return shownArtist(r); },
      [](R& r, const QString& v) { r.setCdTextPerformer(cf(v)); }, kUndo);
  bindField(
      fields_.album, [](const R& r) { return text(r.id3Album()); },
      [](R& r, const QString& v) { r.setId3Album(cf(v)); }, kUndo);
  // A year of 0 or less shows as blank. In return, an emptied field parses as 0, so clearing the
  // year and showing it again agree.
  bindField(
      fields_.year, [](const R& r) { return r.id3Year() > 0 ? QString::number(r.id3Year()) : QString(); },
      [](R& r, const QString& v) { r.setId3Year(v.trimmed().toLongLong()); }, kUndo);
  // The comment is kept in the record's CD-Text message, as title and artist are in its CD-Text
  // title and performer; album, year and genre have ID3 values of their own.
  bindField(
      fields_.comment, [](const R& r) { return text(r.cdTextMessage()); },
      [](R& r, const QString& v) { r.setCdTextMessage(cf(v)); }, kUndo);
  bindField(
      fields_.genre, [](const R& r) { return text(r.id3Genre()); },
      [](R& r, const QString& v) { r.setId3Genre(cf(v)); }, kUndo);
  for (QLineEdit* f : {fields_.title, fields_.artist, fields_.album, fields_.year, fields_.comment, fields_.genre})
    colour(f, QPalette::Text);
  colour(fields_.albumButton, QPalette::ButtonText);
  // The year takes an integer editor.
  if (fields_.year) fields_.year->setValidator(new QIntValidator(0, 9999, fields_.year));
  // checkWarnings leaves the year out, so its mark is hidden once here and not touched again in
  // this class.
  if (fields_.yearWarning) fields_.yearWarning->setVisible(false);
  updateFields();
}

QString XAudioFileID3TagsGUI::shownArtist(const XAudioCDTextRecord& record) const {
  return text(record.cdTextPerformer());
}

void XAudioFileID3TagsGUI::fieldsUpdated() {
  if (fields_.albumButton) fields_.albumButton->setText(fields_.album ? fields_.album->text() : QString());
  checkWarnings();
}

// Exactly 30 passes and 31 is too long. QString counts UTF-16 units, so a character outside the
// basic plane, such as an emoji, counts as two. The result is the same without a mark.
bool XAudioFileID3TagsGUI::checkWarning(const QString& text, QLabel* mark) {
  const bool tooLong = text.size() > kID3v1TextLength;
  if (mark) mark->setVisible(tooLong);
  return tooLong;
}

bool XAudioFileID3TagsGUI::checkWarnings() {
  auto textOf = [](QLineEdit* f) { return f ? f->text() : QString(); };
  bool any = false;
  // The |= evaluates every check even after one is true, unlike ||, which would skip the later
  // calls and leave their marks stale. A missing field counts as empty text.
  any |= checkWarning(textOf(fields_.title), fields_.titleWarning);
  any |= checkWarning(textOf(fields_.artist), fields_.artistWarning);
  any |= checkWarning(textOf(fields_.album), fields_.albumWarning);
  any |= checkWarning(textOf(fields_.comment), fields_.commentWarning);
  any |= checkWarning(textOf(fields_.genre), fields_.genreWarning);
  if (fields_.lengthWarningMessage) fields_.lengthWarningMessage->setVisible(any);
  return any;
}

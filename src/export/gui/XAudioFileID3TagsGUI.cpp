#include "export/gui/XAudioFileID3TagsGUI.h"

#include <QColor>
#include <QIntValidator>
#include <QPalette>

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/corefoundation/CfString.h"

namespace {

QString text(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }
Ref<CfString> cf(const QString& s) { return CfString::fromUTF8(s.toStdString()); }

// The fields' title colour.
const QColor kTitleColour(75, 166, 251);

void colour(QWidget* w, QPalette::ColorRole role) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(role, kTitleColour);
  w->setPalette(p);
}

}  // namespace

void XAudioFileID3TagsGUI::awakeFromNib() {
  XAudioCDTextRecordGUI::awakeFromNib();
  using R = XAudioCDTextRecord;
  constexpr const char* kUndo = "Set ID3 Tag";
  bindField(fields_.title, [](const R& r) { return text(r.cdTextTitle()); },
            [](R& r, const QString& v) { r.setCdTextTitle(cf(v)); }, kUndo);
  bindField(fields_.artist, [](const R& r) { return text(r.cdTextPerformer()); },
            [](R& r, const QString& v) { r.setCdTextPerformer(cf(v)); }, kUndo);
  bindField(fields_.album, [](const R& r) { return text(r.id3Album()); },
            [](R& r, const QString& v) { r.setId3Album(cf(v)); }, kUndo);
  bindField(fields_.year, [](const R& r) { return r.id3Year() > 0 ? QString::number(r.id3Year()) : QString(); },
            [](R& r, const QString& v) { r.setId3Year(v.trimmed().toLongLong()); }, kUndo);
  bindField(fields_.comment, [](const R& r) { return text(r.cdTextMessage()); },
            [](R& r, const QString& v) { r.setCdTextMessage(cf(v)); }, kUndo);
  bindField(fields_.genre, [](const R& r) { return text(r.id3Genre()); },
            [](R& r, const QString& v) { r.setId3Genre(cf(v)); }, kUndo);
  for (QLineEdit* f : {fields_.title, fields_.artist, fields_.album, fields_.year, fields_.comment, fields_.genre})
    colour(f, QPalette::Text);
  colour(fields_.albumButton, QPalette::ButtonText);
  // The year takes an integer editor.
  if (fields_.year) fields_.year->setValidator(new QIntValidator(0, 9999, fields_.year));
  if (fields_.yearWarning) fields_.yearWarning->setVisible(false);
  updateFields();
}

void XAudioFileID3TagsGUI::fieldsUpdated() {
  if (fields_.albumButton) fields_.albumButton->setText(fields_.album ? fields_.album->text() : QString());
  checkWarnings();
}

bool XAudioFileID3TagsGUI::checkWarning(const QString& text, QLabel* mark) {
  const bool tooLong = text.size() > kID3v1TextLength;
  if (mark) mark->setVisible(tooLong);
  return tooLong;
}

bool XAudioFileID3TagsGUI::checkWarnings() {
  auto textOf = [](QLineEdit* f) { return f ? f->text() : QString(); };
  bool any = false;
  any |= checkWarning(textOf(fields_.title), fields_.titleWarning);
  any |= checkWarning(textOf(fields_.artist), fields_.artistWarning);
  any |= checkWarning(textOf(fields_.album), fields_.albumWarning);
  any |= checkWarning(textOf(fields_.comment), fields_.commentWarning);
  any |= checkWarning(textOf(fields_.genre), fields_.genreWarning);
  if (fields_.lengthWarningMessage) fields_.lengthWarningMessage->setVisible(any);
  return any;
}

#include "export/gui/XAudioFileID3TagsGUI.h"

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/corefoundation/CfString.h"

namespace {

QString text(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }
Ref<CfString> cf(const QString& s) { return CfString::fromUTF8(s.toStdString()); }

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
  updateFields();
}

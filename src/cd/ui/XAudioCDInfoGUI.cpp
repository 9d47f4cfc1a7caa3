#include "cd/ui/XAudioCDInfoGUI.h"

#include "audiofile/XAudioCDTextRecord.h"
#include "platform/corefoundation/CfString.h"

namespace {

using R = XAudioCDTextRecord;
using Get = const Ref<CfString>& (R::*)() const;
using Set = void (R::*)(const Ref<CfString>&);

}  // namespace

void XAudioCDInfoGUI::awakeFromNib() {
  XAudioCDTextRecordGUI::awakeFromNib();
  const std::tuple<QLineEdit*, Get, Set> fields[] = {
      {fields_.title, &R::cdTextTitle, &R::setCdTextTitle},
      {fields_.performer, &R::cdTextPerformer, &R::setCdTextPerformer},
      {fields_.songWriter, &R::cdTextSongWriter, &R::setCdTextSongWriter},
      {fields_.composer, &R::cdTextComposer, &R::setCdTextComposer},
      {fields_.arranger, &R::cdTextArranger, &R::setCdTextArranger},
      {fields_.message, &R::cdTextMessage, &R::setCdTextMessage},
      {fields_.isrc, &R::cdTextISRCCode, &R::setCdTextISRCCode}};
  for (const auto& [field, get, set] : fields)
    bindField(
        field,
        [get](const R& r) {
          const Ref<CfString>& s = (r.*get)();
          return s ? QString::fromStdString(s->toUTF8()) : QString();
        },
        [set](R& r, const QString& v) { (r.*set)(CfString::fromUTF8(v.toStdString())); }, "Set CD-Text");
  updateFields();
}

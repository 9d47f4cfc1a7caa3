#include "export/gui/XExportAudioFileFormatPopUp.h"

#include <QComboBox>
#include <sndfile.h>

#include "platform/audiotoolbox/AudioFileTypeTable.h"

namespace {

bool holdsPlainSamples(uint32_t fileType) {
  switch (AudioFileTypeTable::majorFormatForType(fileType)) {
    case 0:  // the encoded types
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
      return false;
    default:
      return true;
  }
}

}  // namespace

void XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(QComboBox* popup, bool onlyPCM) {
  if (!popup) return;
  popup->clear();
  for (uint32_t type : AudioFileTypeTable::writableTypes()) {
    if (onlyPCM && !holdsPlainSamples(type)) continue;
    popup->addItem(QString::fromStdString(AudioFileTypeTable::typeName(type)), type);
  }
}

void XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(QComboBox* popup, uint32_t destAudioFileTypeID) {
  if (!popup) return;
  const int at = popup->findData(destAudioFileTypeID);
  if (at >= 0) popup->setCurrentIndex(at);
}

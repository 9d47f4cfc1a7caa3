/*
 * Fills a combo box with writable file types and selects an entry by its type code. The code is
 * stored as item data, which is what callers read back and what the selection searches for.
 */
#include "export/gui/XExportAudioFileFormatPopUp.h"

#include <QComboBox>

#include <algorithm>
#include <iterator>

#include "export/gui/XExportMenuItems.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/foundation/StatusException.h"

namespace {

using XExportMenuItems::code;

// A type that cannot be written is left out silently, so callers must not rely on fixed positions.
void addType(QComboBox* popup, uint32_t type) {
  if (AudioFileTypeTable::isWritable(type))
    popup->addItem(QString::fromStdString(AudioFileTypeTable::typeName(type)), type);
}

}  // namespace

void XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(QComboBox* popup, bool onlyPCM) {
  if (!popup) return;
  popup->clear();
  for (uint32_t type : {code("AIFF"), code("WAVE"), code("caff")}) addType(popup, type);
  if (onlyPCM) return;
  if (AudioFileTypeTable::isWritable(code("MPG3"))) {
    popup->insertSeparator(popup->count());
    addType(popup, code("MPG3"));
  }
  static constexpr uint32_t kOthers[] = {code("NeXT"), code("Sd2f"), code("adts"), code("flac"),
                                         code("m4af"), code("m4bf"), code("mp4f")};
  bool separated = false;
  // This group follows the order of writableTypes, not that of kOthers, which serves as a filter.
  for (uint32_t type : AudioFileTypeTable::writableTypes()) {
    if (std::find(std::begin(kOthers), std::end(kOthers), type) == std::end(kOthers)) continue;
    // The separator waits for the first match, so an empty group leaves no stray line.
    if (!separated) popup->insertSeparator(popup->count());
    separated = true;
    addType(popup, type);
  }
}

void XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(QComboBox* popup, uint32_t destAudioFileTypeID) {
  if (!popup) return;
  const int at = popup->findData(destAudioFileTypeID);
  if (at >= 0) popup->setCurrentIndex(at);
}

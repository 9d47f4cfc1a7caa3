/*
 * Keeps a chosen file type, its menu entry, the repeated name and the format view in step. Types
 * enter through setDestAudioFileTypeID, either from a user's pick or from setUp; it maps the type
 * to a view, stores it, switches the view and then selects the menu entry. The view switch is a
 * virtual hook that does nothing here, so a subclass supplies the visible change.
 */
#include "export/gui/XExportAsAudioFileGUI.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "export/gui/XExportAudioFileFormatPopUp.h"
#include "export/gui/XExportMenuItems.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/foundation/StatusException.h"

namespace {

using XExportMenuItems::code;
using XExportMenuItems::isOneOf;

}  // namespace

// The menu stays empty and the type 0 until setUp runs. It is not called here because a virtual
// call from this constructor would not reach a subclass's overrides.
XExportAsAudioFileGUI::XExportAsAudioFileGUI(bool withITunesPlus, QWidget* parent)
    : QWidget(parent), withITunesPlus_(withITunesPlus) {
  auto* all = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  audioFileFormatCntrl_ = new QComboBox;
  audioFileFormatCntrl_->setObjectName("audioFileFormatCntrl");
  audioFileFormatCntrl_->setAccessibleName(QObject::tr("Format"));
  audioFileFormatCntrl_->setAccessibleDescription(QObject::tr("File format"));
  audioFileFormatCntrlText_ = new QLabel;
  audioFileFormatCntrlText_->setObjectName("audioFileFormatCntrlText");
  row->addWidget(new QLabel(QObject::tr("Format:")));
  row->addWidget(audioFileFormatCntrl_, 1);
  row->addWidget(audioFileFormatCntrlText_);
  all->addLayout(row);
  container_ = new QVBoxLayout;
  all->addLayout(container_);
  // QComboBox emits activated for a user's pick and not for setCurrentIndex, so updating the
  // selection from code does not come back through this handler.
  QObject::connect(audioFileFormatCntrl_, &QComboBox::activated, this, [this](int index) {
    const QVariant tag = audioFileFormatCntrl_->itemData(index);
    if (!tag.isValid()) return;
    setDestAudioFileTypeID(tag.toUInt());
    audioFileFormatCntrlText_->setText(audioFileFormatCntrl_->itemText(index));
  });
}

void XExportAsAudioFileGUI::setUp() {
  buildAudioFileFormatCntrlMenu(withITunesPlus_);
  setDestAudioFileTypeID(destAudioFileTypeID_ != 0 ? destAudioFileTypeID_ : code("AIFF"));
}

// The numbers differ from those of XExportAudioFileCustomView: MP3 is 1 and CAF 2 here, the
// reverse there. An unlisted type, 0 included, yields view 2 and writes 'caff' to shownType.
int XExportAsAudioFileGUI::viewIDForType(uint32_t type, uint32_t* shownType) {
  if (shownType) *shownType = type;
  if (isOneOf(type, {code("AIFC"), code("AIFF"), code("WAVE")})) return kPCMView;
  if (isOneOf(type, {code("MPG1"), code("MPG2"), code("MPG3")})) return kMP3View;
  if (isOneOf(type, {code("3gp2"), code("3gpp"), code("NeXT"), code("Sd2f"), code("ac-3"), code("adts"), code("amrf"),
                     code("flac"), kITunesPlusType, code("m4af"), code("m4bf"), code("mp4f")}))
    return kEmptyView;
  if (shownType) *shownType = code("caff");
  return kCAFView;
}

void XExportAsAudioFileGUI::buildAudioFileFormatCntrlMenu() { buildAudioFileFormatCntrlMenu(false); }

void XExportAsAudioFileGUI::buildAudioFileFormatCntrlMenu(bool withITunesPlus) {
  // The export panel's menu, with the AAC form after the PCM types.
  XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(audioFileFormatCntrl_, false);
  if (!withITunesPlus) return;
  // The new entry takes the place of MP3 and pushes it down: with MP3 at 4, AAC lands at 4, the
  // separator at 5 and MP3 at 6.
  const int mp3 = audioFileFormatCntrl_->findData(code("MPG3"));
  const int at = mp3 >= 0 ? mp3 : audioFileFormatCntrl_->count();
  audioFileFormatCntrl_->insertItem(at, QObject::tr("iTunes Plus AAC"), kITunesPlusType);
  audioFileFormatCntrl_->insertSeparator(at + 1);
}

void XExportAsAudioFileGUI::setDestAudioFileTypeID(uint32_t type) {
  uint32_t shown = type;
  const int id = viewIDForType(type, &shown);
  // Stores the shown type, not the requested one, so an unlisted type is reported as 'caff' from
  // here on.
  destAudioFileTypeID_ = shown;
  switchFileFormatView(id);
  updateAudioFileFormatCntrl();
}

void XExportAsAudioFileGUI::updateAudioFileFormatCntrl() {
  const int at = audioFileFormatCntrl_->findData(destAudioFileTypeID_);
  // A type without a menu entry leaves both the selection and the text as they were.
  if (at < 0) return;
  audioFileFormatCntrl_->setCurrentIndex(at);
  audioFileFormatCntrlText_->setText(audioFileFormatCntrl_->itemText(at));
}

#include "ui/editor/XAudioFileEditorInfoGeneralView.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/controls/XBackSquareView.h"

namespace {

template <class Field>
Field* addRow(QFormLayout* form, const char* title, const char* name) {
  auto* field = new Field;
  field->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromLatin1(title), field);
  return field;
}

// A line field with a warning mark beside it, hidden until a check shows it.
QLineEdit* addMarkedRow(QFormLayout* form, const char* title, const char* name, QPointer<QLabel>* mark) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  auto* warning = new QLabel;
  warning->setObjectName(QString::fromLatin1(name) + QStringLiteral("Warning"));
  warning->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  warning->setVisible(false);
  line->addWidget(field, 1);
  line->addWidget(warning);
  form->addRow(QString::fromLatin1(title), row);
  *mark = warning;
  return field;
}

}  // namespace

XAudioFileEditorInfoGeneralView::XAudioFileEditorInfoGeneralView()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()),
      audioCDInfoGUI_(makeRef<XAudioCDInfoGUI>()),
      audioFileID3TagsGUI_(makeRef<XAudioFileID3TagsGUI>()) {
  viewDidLoad();
}

XAudioFileEditorInfoGeneralView::~XAudioFileEditorInfoGeneralView() { delete view_; }

void XAudioFileEditorInfoGeneralView::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XAudioFileEditorInfoGeneralView"));
  auto* column = new QVBoxLayout(view_);
  auto* form = new QFormLayout;
  column->addLayout(form);
  XAudioFilePlayerGUI::InfoFields& f = audioFilePlayerGUI_->infoFields();
  f.audioFileName = addRow<QLabel>(form, "Name", "audioFileName");
  f.audioFileSourceName = addRow<QLabel>(form, "Source", "audioFileSourceName");
  f.audioFilePath = addRow<QLabel>(form, "Path", "audioFilePath");
  f.audioFileFormat = addRow<QLabel>(form, "Format", "audioFileFormat");
  f.audioFileSampleRate = addRow<QLabel>(form, "Sample Rate", "audioFileSampleRate");
  f.audioFileBitDepth = addRow<QLabel>(form, "Bit Depth", "audioFileBitDepth");
  f.audioFileFramesLength = addRow<QLabel>(form, "Frames", "audioFileFramesLength");
  f.audioFileTimeLength = addRow<QLabel>(form, "Length", "audioFileTimeLength");
  f.audioFileInfo = addRow<QLabel>(form, "Info", "audioFileInfo");
  f.audioFilePath->setWordWrap(true);

  cdTextContainer_ = new QGroupBox(QStringLiteral("CD-Text"));
  auto* cdForm = new QFormLayout(cdTextContainer_);
  XAudioCDInfoGUI::Fields& cd = audioCDInfoGUI_->fields();
  cd.title = addRow<QLineEdit>(cdForm, "Title", "cdTextTitle");
  cd.performer = addRow<QLineEdit>(cdForm, "Performer", "cdTextPerformer");
  cd.songWriter = addRow<QLineEdit>(cdForm, "Songwriter", "cdTextSongWriter");
  cd.composer = addRow<QLineEdit>(cdForm, "Composer", "cdTextComposer");
  cd.arranger = addRow<QLineEdit>(cdForm, "Arranger", "cdTextArranger");
  cd.message = addRow<QLineEdit>(cdForm, "Message", "cdTextMessage");
  cd.isrc = addRow<QLineEdit>(cdForm, "ISRC", "cdTextISRCCode");
  column->addWidget(cdTextContainer_);

  id3TagContainer_ = new QGroupBox(QStringLiteral("ID3 Tags"));
  auto* id3Form = new QFormLayout(id3TagContainer_);
  XAudioFileID3TagsGUI::Fields& id3 = audioFileID3TagsGUI_->fields();
  id3.title = addMarkedRow(id3Form, "Title", "id3Title", &id3.titleWarning);
  id3.artist = addMarkedRow(id3Form, "Artist", "id3Artist", &id3.artistWarning);
  id3.album = addMarkedRow(id3Form, "Album", "id3Album", &id3.albumWarning);
  id3.year = addMarkedRow(id3Form, "Year", "id3Year", &id3.yearWarning);
  id3.comment = addMarkedRow(id3Form, "Comment", "id3Comment", &id3.commentWarning);
  id3.genre = addMarkedRow(id3Form, "Genre", "id3Genre", &id3.genreWarning);
  id3.lengthWarningMessage = new QLabel(QStringLiteral("ID3 version 1 tags keep only the first 30 characters."));
  id3.lengthWarningMessage->setObjectName(QStringLiteral("id3TextLengthWarningMessage"));
  id3.lengthWarningMessage->setWordWrap(true);
  id3Form->addRow(id3.lengthWarningMessage);
  column->addWidget(id3TagContainer_);
  column->addStretch(1);

  for (QWidget* w : {view_.data(), static_cast<QWidget*>(cdTextContainer_), static_cast<QWidget*>(id3TagContainer_)})
    XBackSquareView::installBackSquareView(w);
  audioFilePlayerGUI_->awakeFromNib();
  audioCDInfoGUI_->awakeFromNib();
  audioFileID3TagsGUI_->awakeFromNib();
  view_->adjustSize();
}

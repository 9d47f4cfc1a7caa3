/*
 * Builds the page of file information and hands its parts to three GUI objects that do the work.
 * The labels are made here and stored in the player GUI's field record, while the CD-Text and ID3
 * objects load their own views into the two group boxes. All of this happens in the constructor,
 * so the view and the GUI objects exist as soon as the page does; the player is bound to them from
 * outside.
 */
#include "ui/editor/XAudioFileEditorInfoGeneralView.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/XBackSquareView.h"

namespace {

// Makes a field of the given type and adds it as a titled row; the form's widget becomes its
// parent.
template <class Field>
Field* addRow(QFormLayout* form, const char* title, const char* name) {
  auto* field = new Field;
  field->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromLatin1(title), field);
  return field;
}

}  // namespace

XAudioFileEditorInfoGeneralView::XAudioFileEditorInfoGeneralView()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()),
      audioCDInfoGUI_(makeRef<XAudioCDInfoGUI>()),
      audioFileID3TagsGUI_(makeRef<XAudioFileID3TagsGUI>()) {
  viewDidLoad();
}

// Takes the labels and group boxes along as children. The QPointer is null if the view was already
// destroyed, and the delete then does nothing.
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
  // Wrapping lets a long path take more lines instead of widening the page.
  f.audioFilePath->setWordWrap(true);

  cdTextContainer_ = new QGroupBox(QStringLiteral("CD-Text"));
  column->addWidget(cdTextContainer_);
  id3TagContainer_ = new QGroupBox(QStringLiteral("ID3 Tags"));
  column->addWidget(id3TagContainer_);
  // Takes up the spare height, so the groups stay together at the top.
  column->addStretch(1);

  for (QWidget* w : {view_.data(), static_cast<QWidget*>(cdTextContainer_), static_cast<QWidget*>(id3TagContainer_)})
    XBackSquareView::installBackSquareView(w);
  // Comes after the rows are made, so the GUI wakes with its fields in place.
  audioFilePlayerGUI_->awakeFromNib();
  audioCDInfoGUI_->loadView(cdTextContainer_);
  audioFileID3TagsGUI_->loadView(id3TagContainer_);
  // Comes last, because the loaded group contents count towards the size.
  view_->adjustSize();
}

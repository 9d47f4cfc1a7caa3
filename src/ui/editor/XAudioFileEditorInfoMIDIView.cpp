/*
 * Builds the form for root key, key range and velocity range and stores its controls in the field
 * record of the MIDI GUI object, which does the work. The constructor builds everything, so a page
 * is complete once made.
 */
#include "ui/editor/XAudioFileEditorInfoMIDIView.h"

#include <QFormLayout>

#include "ui/controls/XBackSquareView.h"

namespace {

XTextControl* field(QFormLayout* form, const char* title, const char* name) {
  auto* f = new XTextControl;
  f->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromLatin1(title), f);
  return f;
}

}  // namespace

XAudioFileEditorInfoMIDIView::XAudioFileEditorInfoMIDIView()
    : audioFilePlayerMIDIGUI_(makeRef<XAudioFilePlayerMIDIGUI>()) {
  viewDidLoad();
}

// Deletes the controls as children; a view already destroyed leaves the pointer null, which is
// harmless.
XAudioFileEditorInfoMIDIView::~XAudioFileEditorInfoMIDIView() { delete view_; }

void XAudioFileEditorInfoMIDIView::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XAudioFileEditorInfoMIDIView"));
  auto* form = new QFormLayout(view_);
  XAudioFilePlayerMIDIGUI::MIDIFields& m = audioFilePlayerMIDIGUI_->midiFields();
  m.midiKeyNumber = field(form, "Root Key", "midiKeyNumber");
  // Made by hand, since field() makes text controls only.
  m.midiKeyButton = new QComboBox;
  m.midiKeyButton->setObjectName(QStringLiteral("midiKeyButton"));
  form->addRow(QStringLiteral("Root Note"), m.midiKeyButton);
  m.midiLowKey = field(form, "Low Key", "midiLowKey");
  m.midiHighKey = field(form, "High Key", "midiHighKey");
  m.midiLowVelocity = field(form, "Low Velocity", "midiLowVelocity");
  m.midiHighVelocity = field(form, "High Velocity", "midiHighVelocity");
  XBackSquareView::installBackSquareView(view_);
  // All six controls must be stored in the record before the GUI wakes.
  audioFilePlayerMIDIGUI_->awakeFromNib();
  view_->adjustSize();
}

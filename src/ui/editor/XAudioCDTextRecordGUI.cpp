/*
 * Keeps bound line fields and a CD-Text record in step, in both directions. A new source or a
 * message from the current one runs updateFields, which pulls the texts through the getters; the
 * end of an edit runs commit, which pushes one text through its setter. The record is looked up
 * anew each time, so a replaced one is picked up.
 */
#include "ui/editor/XAudioCDTextRecordGUI.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioCDTextRecordOwner.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

bool XAudioCDTextRecordGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDTextRecordOwner*>(object) != nullptr;
}

Ref<XAudioCDTextRecord> XAudioCDTextRecordGUI::audioCDTextRecord() const {
  return XAudioCDTextRecordOwner::recordOf(audioGenerator().get());
}

QLabel* XAudioCDTextRecordGUI::makeWarningMark(const QString& objectName) {
  auto* mark = new QLabel;
  mark->setObjectName(objectName);
  mark->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  mark->setVisible(false);
  return mark;
}

XAudioFilePlayer* XAudioCDTextRecordGUI::audioFilePlayer() const {
  return dynamic_cast<XAudioFilePlayer*>(audioGenerator().get());
}

void XAudioCDTextRecordGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  updateFields();
}

OSStatus XAudioCDTextRecordGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                              const CfRef& prms) {
  Ref<XAudioGenerator> g = audioGenerator();
  // Only messages sent by the edited source refresh the fields; the base class receives every
  // message, after the refresh.
  if (g && controller.get() == g.get() &&
      (message == kXAudioFilePlayerCDTextRecordChanged || message == kXAudioFilePlayerAudioFileChanged ||
       message == kXAudioCDTextRecordChanged || message == kXAudioGeneratorUpdateAfterUndoCmd ||
       message == kXAudioGeneratorProjectRestored || message == "kXAudioGeneratorSavedChanges"))
    updateFields();
  return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
}

void XAudioCDTextRecordGUI::updateFields() {
  Ref<XAudioCDTextRecord> record = audioCDTextRecord();
  for (Binding& b : bindings_) {
    // The pointer turns null when the widget is destroyed. The binding stays in place, because the
    // connected handlers find theirs by index.
    if (!b.field) continue;
    const QString text = record ? b.get(*record) : QString();
    // Setting equal text would still move the cursor and clear the field's own undo history.
    if (b.field->text() != text) b.field->setText(text);
    b.field->setEnabled(static_cast<bool>(record));
  }
  fieldsUpdated();
}

void XAudioCDTextRecordGUI::bindField(QLineEdit* field, Getter get, Setter set, const char* undoName) {
  if (!field) return;
  bindings_.push_back({field, std::move(get), std::move(set), undoName});
  // An index stays valid when a later push_back moves the bindings; a reference would not. The
  // weak reference lets the field outlive the editor.
  const size_t index = bindings_.size() - 1;
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  QObject::connect(field, &QLineEdit::editingFinished, field, [weak, index] {
    if (Ref<XAudioCDTextRecordGUI> me = refCast<XAudioCDTextRecordGUI>(weak.lock())) me->commit(index);
  });
}

void XAudioCDTextRecordGUI::commit(size_t index) {
  Ref<XAudioCDTextRecord> record = audioCDTextRecord();
  if (!record || index >= bindings_.size() || !bindings_[index].field) return;
  Binding& b = bindings_[index];
  const QString text = b.field->text();
  // Leaving a field also ends editing when nothing was typed; such a visit must not leave an undo
  // step.
  if (text == b.get(*record)) return;
  // Comes before the setter, while the record still holds the old text.
  setupUndo(LocalizedString({}, b.undoName, ""), nullptr);
  b.set(*record, text);
  if (Ref<XAudioGenerator> g = audioGenerator()) g->setEdited(true);
}

/*
 * Keeps a typed file name and an audio file type in step, in both directions. From the name, a
 * user's edit is matched against the type menu and the type found goes to the callback given to
 * setTypeMenu; from the type, followType rewrites the filter, the default suffix and the name.
 * fromName_ is set while the callback runs, so a followType call made inside it leaves the typed
 * text alone. Until setTypeMenu has supplied a menu and a callback, edits choose no type.
 */
#include "export/gui/XExportSavePanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <string>

#include "audiofile/XAudioFileFactory.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"

XExportSavePanel::XExportSavePanel(QWidget* owner, const char* objectName) : QFileDialog(owner) {
  setObjectName(objectName);
  // nameField finds the field among Qt's own child widgets, which a native dialog would not
  // provide.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  if (QLineEdit* field = nameField()) {
    // textEdited reports user edits only, so the setText calls in this class do not re-enter
    // nameEdited.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited(text); });
    connect(field, &QLineEdit::editingFinished, this, [this] { giveNameTheTypesExtension(); });
  }
}

QLineEdit* XExportSavePanel::nameField() const { return findChild<QLineEdit*>("fileNameEdit"); }

void XExportSavePanel::setTypeMenu(QComboBox* menu, std::function<void(uint32_t)> chooseType) {
  menu_ = menu;
  chooseType_ = std::move(chooseType);
}

QStringList XExportSavePanel::extensionsOf(uint32_t type) {
  QStringList out;
  const auto add = [&out](const std::string& ext) {
    const QString e = QString::fromStdString(ext).toLower();
    if (!e.isEmpty() && !out.contains(e)) out << e;
  };
  add(XAudioFileFactory::firstAudioFileExtensionsForType(type));
  for (const std::string& ext : AudioFileTypeTable::extensionsForType(type)) add(ext);
  return out;
}

QString XExportSavePanel::nameForType(const QString& name, uint32_t type) {
  const QStringList exts = extensionsOf(type);
  if (exts.isEmpty() || name.isEmpty()) return name;
  const QString ext = QFileInfo(name).suffix();
  if (!ext.isEmpty() && exts.contains(ext.toLower())) return name;
  QString base = name;
  // With "aif" as the type's first extension, "song.wav" becomes "song.aif"; "Mix v1.2" has the
  // suffix "2" and, unless that is a known audio extension, becomes "Mix v1.2.aif".
  if (!ext.isEmpty() && AudioFileTypeTable::isAudioFileExtension(ext.toLower().toStdString()))
    base.chop(ext.size() + 1);
  while (base.endsWith('.')) base.chop(1);
  // A name such as ".wav" has nothing left before the dot, so it stays as it was.
  if (base.isEmpty() || base.endsWith('/')) return name;
  return base + "." + exts.front();
}

uint32_t XExportSavePanel::typeForName(const QString& name, const QComboBox* menu, uint32_t current) {
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext.isEmpty()) return 0;
  // Types may share an extension; asking the current one first keeps typing from jumping to an
  // earlier menu item.
  if (current != 0 && extensionsOf(current).contains(ext)) return current;
  for (int i = 0; menu && i < menu->count(); ++i) {
    const QVariant tag = menu->itemData(i);
    if (tag.isValid() && extensionsOf(tag.toUInt()).contains(ext)) return tag.toUInt();
  }
  return 0;
}

void XExportSavePanel::followType(uint32_t type) {
  type_ = type;
  const QStringList exts = extensionsOf(type);
  if (exts.isEmpty()) return;
  QLineEdit* field = nameField();
  const QString typed = field ? field->text() : QString();
  const int cursor = field ? field->cursorPosition() : 0;
  QStringList patterns;
  for (const QString& ext : exts) patterns << "*." + ext;
  const std::string name = AudioFileTypeTable::typeName(type);
  const QString title = name.empty() ? exts.front().toUpper() : QString::fromStdString(name);
  // The dialog gives the name the new filter's first extension: the name
  // is set again below, as typed or as the type wants it.
  setNameFilter(title + " (" + patterns.join(' ') + ")");
  setDefaultSuffix(exts.front());
  if (!field) return;
  const QString wanted = fromName_ ? typed : nameForType(typed, type);
  if (field->text() != wanted) {
    field->setText(wanted);
    // setText moves the cursor to the end, which would disturb typing in the middle of a name.
    if (fromName_) field->setCursorPosition(cursor);
  }
}

void XExportSavePanel::nameEdited(const QString& text) {
  if (fromName_ || !menu_ || !chooseType_) return;
  const uint32_t type = typeForName(text, menu_, type_);
  if (type == 0 || type == type_) return;
  fromName_ = true;
  chooseType_(type);
  fromName_ = false;
}

void XExportSavePanel::giveNameTheTypesExtension() {
  QLineEdit* field = nameField();
  if (!field || type_ == 0) return;
  const QString text = field->text();
  // A folder typed is the dialog's to open.
  if (text.isEmpty() || text.endsWith('/') || QFileInfo(QDir(directory()).absoluteFilePath(text)).isDir()) return;
  // This can change type_ through the callback, so the extension is worked out only afterwards.
  nameEdited(text);
  const QString named = nameForType(text, type_);
  if (named != text) field->setText(named);
}

void XExportSavePanel::accept() {
  // The name has to be final before the base class checks it, for example for an existing file.
  giveNameTheTypesExtension();
  QFileDialog::accept();
}

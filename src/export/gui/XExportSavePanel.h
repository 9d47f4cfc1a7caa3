#pragma once
// The save panel of the audio exports: a non-native file dialog whose typed
// name and the accessory's file type agree. A name typed with the extension
// of an offered type chooses that type as it is typed; when the name field
// is left and at Save, a name without one of the type's extensions gets the
// type's: an audio file's extension is replaced, any other is kept and the
// type's added. A type chosen in the menu gives the name its extension.

#include <QFileDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;

class XExportSavePanel : public QFileDialog {
public:
  XExportSavePanel(QWidget* owner, const char* objectName);

  // The accessory's type menu (its items carry their type codes) and what
  // choosing a type in it does.
  void setTypeMenu(QComboBox* menu, std::function<void(uint32_t)> chooseType);
  // The accessory's type changed: the filter and default suffix follow, and
  // unless the typed name chose it, the name takes the type's extension.
  void followType(uint32_t type);
  uint32_t type() const noexcept { return type_; }

  QLineEdit* nameField() const;

  // Extensions of the type, lower case, the one a new name gets first.
  static QStringList extensionsOf(uint32_t type);
  // The name with one of the type's extensions (see above).
  static QString nameForType(const QString& name, uint32_t type);
  // The type the name's extension stands for among the menu's: `current`
  // when it is one of its extensions, else the first item's with it; 0 for
  // none.
  static uint32_t typeForName(const QString& name, const QComboBox* menu, uint32_t current);

  void accept() override;

private:
  void nameEdited(const QString& text);
  void giveNameTheTypesExtension();

  QPointer<QComboBox> menu_;
  std::function<void(uint32_t)> chooseType_;
  uint32_t type_ = 0;
  bool fromName_ = false;
};

#pragma once
// The export panels of the GUI: non-native file dialogs whose accessory is
// the export settings' view (type menu, format panel, processing options),
// confirmed with the dialog. The dialogs are made by the make
// operations so that tests and callers can drive them; run* shows them
// modally over the owner.

#include "export/XExportPanelPresenter.h"

class QComboBox;
class XExportAudioFileCustomView;
class QFileDialog;
class QWidget;

class XExportFileDialogPresenter : public XExportPanelPresenter {
public:
  explicit XExportFileDialogPresenter(QWidget* owner = nullptr) : owner_(owner) {}

  bool runSavePanel(std::string_view suggestedFileName, XExportAudioFileCustomViewController* accessory,
                    Ref<CfURL>* url) override;
  bool runFolderPanel(XExportAudioFileCustomViewController* accessory, Ref<CfURL>* folder) override;
  bool runFolderPanelWithMessage(std::string_view message, XExportAudioFileCustomViewController* accessory,
                                 Ref<CfURL>* folder) override;

  // A save panel offering the name, with the type pop-up set from the
  // accessory; choosing a type changes the name's extension.
  static QFileDialog* makeSavePanel(std::string_view suggestedFileName, XExportAudioFileCustomViewController* accessory,
                                    QWidget* owner);
  // The message is the panel's title.
  static QFileDialog* makeFolderPanel(XExportAudioFileCustomViewController* accessory, QWidget* owner,
                                      std::string_view message = {});
  // The accessory of a panel made above and its type menu, or null.
  static XExportAudioFileCustomView* customView(QFileDialog* panel);
  static QComboBox* typePopup(QFileDialog* panel);

private:
  QWidget* owner_;
};

#pragma once
// The CD layout's panels on screen: the export panel with the layout's
// format view, the DDP options with a destination folder, and the folder
// and file choosers of the imports. Every panel is application modal and
// owned by the call that runs it.

#include <QDialog>

#include "cd/layout/XAudioCDLayoutPanels.h"

class QFileDialog;
class QLineEdit;
class XAudioCD_DDPExportCustomSettings;
class XAudioCDExportAsAudioFileCustomGUI;

class XAudioCDLayoutPanelsHost : public XAudioCDLayoutPanels {
public:
  explicit XAudioCDLayoutPanelsHost(QWidget* owner = nullptr) : owner_(owner) {}

  bool runExportPanel(std::string_view suggestedFileName, bool folder, ExportChoice* choice) override;
  // The parameter dialog (XAudioCDLayoutPrmsDialog.cpp).
  bool runExportPrmsDialog(bool showCreateNewFolder, ExportChoice* choice) override;
  bool runDDPExportPanel(DDPChoice* choice) override;
  bool chooseFolder(std::string_view message, Ref<CfURL>* folder) override;
  bool chooseFile(std::string_view message, Ref<CfURL>* file) override;

  // The panels unrun, for the tests and the runs above.
  static QFileDialog* makeExportPanel(std::string_view suggestedFileName, bool folder, const ExportChoice& choice,
                                      QWidget* owner);
  static XAudioCDExportAsAudioFileCustomGUI* formatView(QFileDialog* panel);
  // Reads the confirmed panel into the choice.
  static void readExportPanel(QFileDialog* panel, ExportChoice* choice);

private:
  QWidget* owner_;
};

// The DDP export options: the destination folder above the options view.
class XAudioCDDDPExportPanel : public QDialog {
public:
  XAudioCDDDPExportPanel(const XAudioCDLayoutPanels::DDPChoice& preset, QWidget* parent = nullptr);
  QLineEdit* folderField() const { return folder_; }
  XAudioCD_DDPExportCustomSettings* settings() const { return settings_; }
  // The folder typed or chosen and the options.
  void read(XAudioCDLayoutPanels::DDPChoice* choice) const;

private:
  QLineEdit* folder_;
  XAudioCD_DDPExportCustomSettings* settings_;
};

#pragma once
// The documents list's open panel as a window-modal file dialog over the
// active window (the project window): files only, one or several, with the
// panel's message as its title. Not the desktop's native dialog, so that it
// behaves the same everywhere and can be driven in tests.
//
// Main thread only.

#include <QFileDialog>
#include <QPointer>

#include "export/gui/XImportBinaryAudioFileViewController.h"
#include "project/XAudioDocsListOpenPanel.h"

class XAudioDocsListFileOpenPanel : public XAudioDocsListOpenPanel {
public:
  // Installs the one panel of the process as the documents list's.
  static void install();
  static XAudioDocsListFileOpenPanel& sharedPanel();

  void beginSheet(const Options& options, Completion completion) override;
  // Any file may be chosen; the import settings sit under the file list.
  void beginBinaryImportSheet(const Options& options, BinaryImportCompletion completion) override;
  // The dialog while it is open and until its completion has run (after
  // the dialog's accept or reject has returned), else null.
  QFileDialog* dialog() const { return dialog_; }

private:
  QFileDialog* makeDialog(const Options& options);

  QPointer<QFileDialog> dialog_;
  // The import settings as last confirmed.
  XImportBinaryAudioFileViewController::Choices binaryImportChoices_;
};

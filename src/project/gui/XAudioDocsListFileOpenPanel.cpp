/*
 * Shows a file dialog over the active window and hands the chosen paths to the caller's completion
 * as CfURLs. Both sheets get their dialog from makeDialog, which records it in the guarded pointer
 * dialog_; while that pointer is set, a further request returns at once without calling its
 * completion. When the dialog finishes, its results are copied out first, and afterDialog then
 * runs the completion with those copies. The binary import sheet adds a settings view and
 * remembers its choices for the next time.
 */
#include "project/gui/XAudioDocsListFileOpenPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>

#include <memory>

#include "audiofile/XAudioFileFactory.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XAfterDialog.h"

void XAudioDocsListFileOpenPanel::install() { XAudioDocsListController::setOpenPanel(&sharedPanel()); }

XAudioDocsListFileOpenPanel& XAudioDocsListFileOpenPanel::sharedPanel() {
  static XAudioDocsListFileOpenPanel panel;
  return panel;
}

QFileDialog* XAudioDocsListFileOpenPanel::makeDialog(const Options& options) {
  auto* d = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(options.message));
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  d->setWindowModality(Qt::WindowModal);
  // Choosing directories wins over multiple selection: with both options set the mode is
  // Directory.
  d->setFileMode(options.canChooseDirectories      ? QFileDialog::Directory
                 : options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                   : QFileDialog::ExistingFile);
  d->setNameFilters(
      {QString::fromStdString(XAudioFileFactory::audioFilesNameFilter()), QStringLiteral("All files (*)")});
  dialog_ = d;
  return d;
}

void XAudioDocsListFileOpenPanel::beginSheet(const Options& options, Completion completion) {
  // One panel at a time, as one sheet per window.
  if (dialog_) return;
  QFileDialog* d = makeDialog(options);
  QObject::connect(d, &QFileDialog::finished, d, [d, completion](int result) {
    std::vector<Ref<CfURL>> urls;
    if (result == QDialog::Accepted)
      for (const QString& path : d->selectedFiles()) urls.push_back(CfURL::fromFilePath(path.toStdString()));
    afterDialog(d, [completion, result, urls] {
      // The completion gets 1 with the files on accept, or 0 with an empty list on cancel.
      if (completion) completion(result == QDialog::Accepted ? 1 : 0, urls);
    });
  });
  d->open();
}

void XAudioDocsListFileOpenPanel::beginBinaryImportSheet(const Options& options, BinaryImportCompletion completion) {
  if (dialog_) return;
  QFileDialog* d = makeDialog(options);
  // Replaces the audio filter that makeDialog set, since raw data can have any extension.
  d->setNameFilters({QStringLiteral("All files (*)")});
  auto* settings = new XImportBinaryAudioFileViewController(d);
  settings->setChoices(binaryImportChoices_);
  if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) grid->addWidget(settings, grid->rowCount(), 0, 1, -1);
  QObject::connect(d, &QFileDialog::finished, d, [this, d, settings, completion](int result) {
    std::vector<Ref<CfURL>> urls;
    // A record per chosen file, read now: the settings go with the dialog.
    auto records = std::make_shared<std::vector<Ref<XAudioFilePrms>>>();
    if (result == QDialog::Accepted) {
      // Kept on accept alone, so a cancelled sheet leaves the earlier choices for the next one.
      binaryImportChoices_ = settings->choices();
      for (const QString& path : d->selectedFiles()) {
        urls.push_back(CfURL::fromFilePath(path.toStdString()));
        records->push_back(settings->binaryAudioFilePrms());
      }
    }
    afterDialog(d, [completion, result, urls, records] {
      if (!completion) return;
      // Hands out the records in the order of urls, one per call: with two files the third call
      // returns null. The position lives in the closure, while the records are shared.
      completion(result == QDialog::Accepted ? 1 : 0, urls, [records, next = size_t(0)]() mutable {
        return next < records->size() ? (*records)[next++] : Ref<XAudioFilePrms>();
      });
    });
  });
  d->open();
}

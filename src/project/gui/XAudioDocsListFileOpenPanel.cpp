#include "project/gui/XAudioDocsListFileOpenPanel.h"

#include <QApplication>
#include <QFileDialog>

#include "project/XAudioDocsListController.h"

void XAudioDocsListFileOpenPanel::install() { XAudioDocsListController::setOpenPanel(&sharedPanel()); }

XAudioDocsListFileOpenPanel& XAudioDocsListFileOpenPanel::sharedPanel() {
  static XAudioDocsListFileOpenPanel panel;
  return panel;
}

void XAudioDocsListFileOpenPanel::beginSheet(const Options& options, Completion completion) {
  // One panel at a time, as one sheet per window.
  if (dialog_) return;
  auto* d = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(options.message));
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  d->setWindowModality(Qt::WindowModal);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFileMode(options.canChooseDirectories ? QFileDialog::Directory
                 : options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                   : QFileDialog::ExistingFile);
  d->setNameFilters({QStringLiteral("Audio files (*.wav *.wave *.aif *.aiff *.aifc *.caf *.flac *.ogg *.mp3 *.w64 "
                                    "*.rf64 *.sd2 *.au *.snd)"),
                     QStringLiteral("All files (*)")});
  dialog_ = d;
  QObject::connect(d, &QFileDialog::finished, d, [d, completion](int result) {
    std::vector<Ref<CfURL>> urls;
    if (result == QDialog::Accepted)
      for (const QString& path : d->selectedFiles()) urls.push_back(CfURL::fromFilePath(path.toStdString()));
    if (completion) completion(result == QDialog::Accepted ? 1 : 0, urls);
  });
  d->open();
}

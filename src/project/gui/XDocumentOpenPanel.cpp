/*
 * Runs a modal file dialog that treats a project package, a directory on disk, as one selectable
 * document. Both ways of choosing a package, entering it or accepting it, go through
 * takePackage(), which records the path in chosen_. For plain files chosen_ stays empty until
 * runModal() fills it from the selection.
 */
#include "project/gui/XDocumentOpenPanel.h"

#include <QFileInfo>

#include "audiofile/XAudioFileFactory.h"

namespace {
constexpr char kPackageSuffix[] = "brevproject";

bool isPackage(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && info.suffix() == QLatin1String(kPackageSuffix);
}
}  // namespace

XDocumentOpenPanel::XDocumentOpenPanel(QWidget* parent) : QFileDialog(parent) {
  setObjectName("documentOpenPanel");
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setWindowTitle(QStringLiteral("Open"));
  setLabelText(QFileDialog::FileName, QStringLiteral("Select a Project or an audio file to load:"));
  setNameFilters(
      {QStringLiteral("Projects and audio files (*.%1 %2)")
           .arg(QLatin1String(kPackageSuffix), QString::fromStdString(XAudioFileFactory::openPanelNamePatterns())),
       QStringLiteral("All files (*)")});
  // Entering a package (a double click) opens it instead.
  connect(this, &QFileDialog::directoryEntered, this, [this](const QString& dir) {
    if (isPackage(dir)) {
      // The dialog has already moved into the package here, so it steps back: for
      // /a/Song.brevproject it returns to /a.
      setDirectory(QFileInfo(dir).absolutePath());
      if (takePackage(dir)) QDialog::accept();
    }
  });
}

bool XDocumentOpenPanel::takePackage(const QString& path) {
  if (!isPackage(path)) return false;
  chosen_ = {QFileInfo(path).absoluteFilePath().toStdString()};
  return true;
}

void XDocumentOpenPanel::accept() {
  const QStringList files = selectedFiles();
  // QFileDialog::accept() would enter a directory instead of returning it, so packages are caught
  // first.
  if (!files.isEmpty() && takePackage(files.front())) {
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

int XDocumentOpenPanel::runModal() {
  // A path left from an earlier run would otherwise hide the new selection.
  chosen_.clear();
  const int answer = exec();
  if (answer != QDialog::Accepted) {
    chosen_.clear();
    return QDialog::Rejected;
  }
  if (chosen_.empty())
    for (const QString& f : selectedFiles()) chosen_.push_back(f.toStdString());
  return chosen_.empty() ? QDialog::Rejected : QDialog::Accepted;
}

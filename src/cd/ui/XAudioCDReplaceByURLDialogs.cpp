/*
 * Runs two window-modal dialogs without blocking and reports each result through a completion.
 * install() stores beginPanel and beginSheet in the layout's shared dialog slots, and from there a
 * call creates the dialog, connects its finished signal and opens it. At most one dialog of each
 * kind exists at a time; a second request returns at once and its completion is not called.
 */
#include "cd/ui/XAudioCDReplaceByURLDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "audiofile/XAudioFileFactory.h"
#include "cd/ui/XAudioCDReplaceByURLCustomGUI.h"
#include "ui/controls/XAfterDialog.h"

namespace {
// QPointers turn null when their widget is destroyed, which is what lets the next dialog open.
QPointer<QFileDialog> gPanel;
QPointer<XAudioCDReplaceByURLDLG> gSheet;
QPointer<XAudioCDReplaceByURLCustomGUI> gPanelOptions;
}  // namespace

XAudioCDReplaceByURLDLG::XAudioCDReplaceByURLDLG(QWidget* owner) : QDialog(owner) {
  setObjectName("XAudioCDReplaceByURLDLG");
  setWindowTitle(tr("Replace Audio Region"));
  setWindowModality(Qt::WindowModal);
  // Closing deletes the sheet, and that in turn clears gSheet.
  setAttribute(Qt::WA_DeleteOnClose);
  audioCDReplaceGUI_ = new XAudioCDReplaceByURLCustomGUI(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Connected to the buttons themselves rather than to accept() and reject(), so that the sheet
  // ends with 1000 or 1001.
  connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { okButton(); });
  connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, [this] { cancelButton(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(audioCDReplaceGUI_);
  layout->addWidget(buttons);
}

void XAudioCDReplaceByURLDialogs::install() {
  XAudioCDLayoutDialogs& dialogs = XAudioCDLayoutDialogs::shared();
  dialogs.replaceByFilePanel = &beginPanel;
  dialogs.replaceByURLSheet = &beginSheet;
}

QFileDialog* XAudioCDReplaceByURLDialogs::openPanel() { return gPanel; }
XAudioCDReplaceByURLDLG* XAudioCDReplaceByURLDialogs::sheet() { return gSheet; }
XAudioCDReplaceByURLCustomGUI* XAudioCDReplaceByURLDialogs::audioCDReplaceByURLCustomGUI() { return gPanelOptions; }

void XAudioCDReplaceByURLDialogs::beginPanel(const std::string& message,
                                             XAudioCDLayoutDialogs::ReplaceCompletion completion) {
  if (gPanel) return;  // one panel at a time
  auto* d = new QFileDialog(QApplication::activeWindow(), QString::fromStdString(message));
  // The options view is added to the dialog's own Qt layout, which a native panel would not show.
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  d->setWindowModality(Qt::WindowModal);
  d->setFileMode(QFileDialog::ExistingFile);
  d->setNameFilters(
      {QString::fromStdString(XAudioFileFactory::audioFilesNameFilter()), QStringLiteral("All files (*)")});
  auto* options = new XAudioCDReplaceByURLCustomGUI(d);
  gPanelOptions = options;
  // rowCount() is the first row after the existing ones, and a column span of -1 reaches to the
  // right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) grid->addWidget(options, grid->rowCount(), 0, 1, -1);
  QObject::connect(d, &QFileDialog::finished, d, [d, options, completion](int result) {
    // Stays null after Cancel, and also when nothing is selected.
    Ref<CfURL> url;
    if (result == QDialog::Accepted) {
      options->saveLastValues();
      const QStringList files = d->selectedFiles();
      if (!files.isEmpty()) url = CfURL::fromFilePath(files.front().toStdString());
    }
    // Read now, so that the delayed call below holds only copies and needs neither the dialog nor
    // its options view.
    const XAudioCDReplaceOptions chosen = options->options();
    afterDialog(d, [completion, result, url, chosen] {
      if (completion) completion(result == QDialog::Accepted ? 1 : 0, url, chosen);
    });
  });
  gPanel = d;
  d->open();
}

void XAudioCDReplaceByURLDialogs::beginSheet(const Ref<CfURL>& url,
                                             XAudioCDLayoutDialogs::ReplaceCompletion completion) {
  if (gSheet) return;
  auto* d = new XAudioCDReplaceByURLDLG(QApplication::activeWindow());
  // Escape ends a QDialog with 0, which is passed on as 1001 like Cancel. The completion runs
  // while the sheet still exists, so its options can be read directly; the URL comes back
  // unchanged in either case.
  QObject::connect(d, &QDialog::finished, d, [d, url, completion](int result) {
    if (result == 1000) d->audioCDReplaceGUI()->saveLastValues();
    if (completion) completion(result == 1000 ? 1000 : 1001, url, d->audioCDReplaceGUI()->options());
  });
  gSheet = d;
  d->open();
}

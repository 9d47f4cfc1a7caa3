// The parameter dialog of the CD layout's per-track exports: the export
// panel on its own, preset with the type, with the new-folder box. The
// panel's choices (type, channels and their mix, bits, rate) come back in
// the choice; "as the source" keeps the layout's.
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>

#include <memory>

#include "cd/ui/XAudioCDLayoutPanelsHost.h"
#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportAudioFileCustomView.h"
#include "export/gui/XExportAudioFilePrmsDLG.h"

bool XAudioCDLayoutPanelsHost::runExportPrmsDialog(bool showCreateNewFolder, ExportChoice* choice) {
  if (!choice) return false;
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setAudioFileTypeID(choice->audioFileTypeID);
  // Outlives the dialog, which hands it back on closing.
  std::unique_ptr<XExportAudioFileCustomView> panel = std::make_unique<XExportAudioFileCustomView>(settings.get());
  panel->setObjectName("XExportAudioFileCustomView");
  panel->setDestAudioFileTypeID(choice->audioFileTypeID);
  // The layout renders its own sends; the panel's insert effects are a file's.
  panel->processInsertPlugins()->setChecked(false);
  panel->processInsertPlugins()->setEnabled(false);
  panel->enableProcessingOptions(false);

  XExportAudioFilePrmsDLG dialog(owner_);
  dialog.setExportAudioFileCustomViewController(panel.get());
  dialog.setShowCreateNewFolder(showCreateNewFolder);
  int64_t answer = XExportAudioFilePrmsDLG::kCancel;
  QEventLoop loop;
  dialog.beginSheet([&](int64_t response) {
    answer = response;
    loop.quit();
  });
  loop.exec();
  if (answer != XExportAudioFilePrmsDLG::kOK) return false;

  if (settings->audioFileTypeID()) choice->audioFileTypeID = settings->audioFileTypeID();
  if (settings->sampleRate()) choice->sampleRate = settings->sampleRate();
  if (settings->bitDepth()) choice->bitDepth = settings->bitDepth();
  choice->numOfChannels = settings->numOfChannels();
  if (Ref<XAudioFileExportPrms> prms = settings->outputPrms()) choice->mixMode = prms->monoStereoMixMode();
  choice->createFolder = showCreateNewFolder && dialog.createNewFolder();
  return true;
}

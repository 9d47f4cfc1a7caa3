/*
 * Sets the product's dialog names and documents list switches at construction, and later takes the
 * non-project files that the base class routes here into the current project through the document
 * controller.
 */
#include "app/BrevaneAppDelegate.h"

#include "app/XAboutDLG.h"
#include "app/XAppDocumentController.h"
#include "app/XSplashDLG.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"

BrevaneAppDelegate::BrevaneAppDelegate() {
  aboutDLGNibName_ = kXBrevaneAboutDLGInterface;
  splashDLGNibName_ = kXBrevaneSplashDLGInterface;
  for (int32_t type : {kXAudioDocsListAudioFilesType, kXAudioDocsListAudioEditorType, kXAudioDocsListAudioCDLayoutType,
                       kXAudioDocsListBatchProcessorType, kXAudioDocsListAudioInputsType,
                       kXAudioDocsListAudioInputRecordersType, kXAudioDocsListVirtualInstrumentsType})
    XAudioDocsListController::setAppUse(type, true, true);
  XAudioDocsListController::setAppUseCommonInputRecorder(false);
  XAudioDocsListController::setAppUseCommonOutputRecorder(true);
}

bool BrevaneAppDelegate::openNonProjectFile(const std::string& path) {
  XAppDocumentController* documents = documentController();
  if (!documents->hasCurrentProject()) documents->openUntitledProject();
  // Asked again whatever openUntitledProject answered, since addAudioFile needs a current project.
  // Without one, the false returned here makes the base class show its load alert.
  if (!documents->hasCurrentProject()) {
    ReportError("application:openFile:", kCXErrIErr);
    return false;
  }
  return documents->addAudioFile(path);
}

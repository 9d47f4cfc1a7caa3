#include "project/XAudioDocsListController.h"

bool XAudioDocsListController::renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName) {
  return source && newName && !newName->utf16().empty();
}

/*
 * Checks a dropped file or list item and hands it to the layout's documents list, turning the
 * list's answer into accepted or refused.
 */
#include "cd/ui/XAudioCDLayoutDrops.h"

#include "cd/layout/XAudioCDLayout.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace XAudioCDLayoutDrops {

bool loadURL(XAudioCDLayout* layout, const QUrl& url) {
  if (!layout || url.isEmpty()) return false;
  Ref<XAudioDocsListController> list = layout->docsListController();
  if (!list) return false;
  Ref<CfURL> u = CfURL::fromFilePath(url.toLocalFile().toStdString());
  return bool(list->loadAudioFileIntoAudioCDLayoutByURL(u.get()));
}

bool loadItem(XAudioCDLayout* layout, const CfRef& object) {
  Ref<XAudioDocsListAudioFileItem> item = refCast<XAudioDocsListAudioFileItem>(object);
  if (!layout || !item || !item->isValid()) return false;
  Ref<XAudioDocsListController> list = layout->docsListController();
  if (!list) return false;
  bool stop = false;
  // The list answers 0 for success, and -1 asks for the end. The stop flag has to be passed but is
  // not read afterwards.
  return list->loadItemIntoAudioCDLayout(item, &stop, -1) == 0;
}

}  // namespace XAudioCDLayoutDrops

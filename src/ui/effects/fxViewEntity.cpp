/*
 * Hands out an empty dictionary for the drag type and builds a fresh entity without reading what
 * it gets.
 */
#include "ui/effects/fxViewEntity.h"

#include "platform/corefoundation/CfDictionary.h"

CfRef fxViewEntity::pasteboardPropertyListForType(const QString& type) {
  if (type != QLatin1String(kXFxViewDragUTI)) return {};
  return CfRef(CfDictionary::make());
}

Ref<fxViewEntity> fxViewEntity::initWithPasteboardPropertyList(const CfRef&, const QString&) {
  return makeRef<fxViewEntity>();
}

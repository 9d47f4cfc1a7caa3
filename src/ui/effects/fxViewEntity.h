#pragma once
// The pasteboard face shared by the insert tables' rows: one writable and
// readable type, the drag type, written as a promise; its property list is
// an empty dictionary, since the dropping table works from the dragging
// table's own record of its rows.

#include <QString>
#include <QStringList>

#include "platform/corefoundation/CfRef.h"

inline constexpr const char kXFxViewDragUTI[] = "com.BREV.kFxViewDragUTI";

class fxViewEntity : public CfObject {
public:
  // The platform's writing-promised option.
  static constexpr int64_t kWritingPromised = 512;

  fxViewEntity() = default;

  static QStringList writableTypesForPasteboard() { return {QString::fromLatin1(kXFxViewDragUTI)}; }
  static QStringList readableTypesForPasteboard() { return writableTypesForPasteboard(); }
  static int64_t writingOptionsForType(const QString&) { return kWritingPromised; }
  static int64_t readingOptionsForType(const QString&) { return 0; }
  // A new empty dictionary for the drag type, null for any other.
  static CfRef pasteboardPropertyListForType(const QString& type);
  // A new plain entity; the property list is not read.
  static Ref<fxViewEntity> initWithPasteboardPropertyList(const CfRef& propertyList, const QString& type);

protected:
  ~fxViewEntity() override = default;
};

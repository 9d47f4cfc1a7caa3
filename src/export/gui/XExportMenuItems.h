#pragma once
// What the export views share: type codes spelled as text, membership in a
// list of types, and pop-ups filled from a list of titles (null for a
// separator).

#include <QComboBox>
#include <QObject>

#include <cstdint>
#include <initializer_list>

#include "platform/foundation/StatusException.h"

namespace XExportMenuItems {

constexpr uint32_t code(const char (&c)[5]) { return uint32_t(FourCharCode(c)); }

inline bool isOneOf(uint32_t type, std::initializer_list<uint32_t> types) {
  for (uint32_t t : types)
    if (t == type) return true;
  return false;
}

inline QComboBox* popUp(const char* name, std::initializer_list<const char*> items) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  for (const char* item : items) {
    if (item)
      box->addItem(QObject::tr(item));
    else
      box->insertSeparator(box->count());
  }
  return box;
}

}  // namespace XExportMenuItems

/*
 * Chooses which form of a client's entry a save writes. The material taken right after the restore
 * is compared with the material at a save, and the first difference drops the entry as read for
 * good, even if the material later changes back.
 */
#include "project/XRefusedProjectEntry.h"

#include <utility>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNull.h"

XRefusedProjectEntry::Material XRefusedProjectEntry::valuesAt(std::vector<std::string> path,
                                                              std::vector<std::string> keys) {
  return [path = std::move(path), keys = std::move(keys)](const CfDictionary& dict) -> CfRef {
    const CfDictionary* d = &dict;
    for (const auto& key : path)
      if (!(d = dynamic_cast<const CfDictionary*>(d->objectForKey(key)))) return {};
    Ref<CfArray> values = CfArray::make(true);
    for (const auto& key : keys) {
      CfObject* v = d->objectForKey(key);
      // A missing value holds its place as a null: keys a and b with b alone set give [null, b's
      // value].
      values->appendObject(v ? CfRef::retain(v) : CfRef(CfNull::null()));
    }
    return values;
  };
}

XRefusedProjectEntry::XRefusedProjectEntry(CfRef read, const Ref<CfDictionary>& restored, Material material)
    : read_(std::move(read)), material_(std::move(material)) {
  // Without a restored dictionary this stays null, and the first material found at a save counts
  // as a change.
  if (restored && material_) materialAfterRestore_ = material_(*restored);
}

CfRef XRefusedProjectEntry::entryToSave(const Ref<CfDictionary>& current) {
  if (!read_) return current;
  const CfRef now = current && material_ ? material_(*current) : CfRef();
  // A state that could not be written keeps the entry as read, too.
  if (!now || (materialAfterRestore_ && now->isEqual(materialAfterRestore_.get()))) return read_;
  read_ = {};
  return current;
}

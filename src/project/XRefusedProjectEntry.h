#pragma once
// A client's project entry that could not be restored in full. A Save writes
// it back as it was read for as long as the client's material (what the
// person builds: regions, tracks, rows, functions) is what the refused
// restore left; once the person changes that material, the client's own
// state is saved instead.

#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

class XRefusedProjectEntry {
public:
  // The client's material inside one of its project dictionaries; null when
  // the dictionary holds none.
  using Material = std::function<CfRef(const CfDictionary&)>;
  // The values under `keys` of the dictionary reached through `path`.
  static Material valuesAt(std::vector<std::string> path, std::vector<std::string> keys);

  XRefusedProjectEntry() = default;
  // `read`: the entry as the archive held it; `restored`: the client's
  // project dictionary right after the refused restore.
  XRefusedProjectEntry(CfRef read, const Ref<CfDictionary>& restored, Material material);

  bool holds() const noexcept { return bool(read_); }
  // What to save for the client whose project dictionary is `current`.
  CfRef entryToSave(const Ref<CfDictionary>& current);

private:
  CfRef read_;
  CfRef materialAfterRestore_;
  Material material_;
};

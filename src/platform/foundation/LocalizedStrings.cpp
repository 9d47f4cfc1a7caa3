/*
 * Keeps the loaded text tables in one process-wide map behind a mutex, which loads, unloads and
 * lookups share. An empty table name is turned into the default one on both the load and the
 * lookup path, so the two meet at the same entry.
 */
#include "platform/foundation/LocalizedStrings.h"

#include <mutex>

namespace {

struct Tables {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, std::string>, std::less<>> tables;
};

Tables& tables() {
  static Tables t;
  return t;
}

std::string_view tableName(std::string_view table) {
  return table.empty() ? std::string_view(kDefaultLocalizationTable) : table;
}

}  // namespace

std::string LocalizedString(std::string_view table, std::string_view key, std::string_view fallback) {
  {
    Tables& t = tables();
    // Held until the text has been copied out, so a load on another thread cannot free the entry
    // under the reader.
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.tables.find(tableName(table));
    if (it != t.tables.end()) {
      auto e = it->second.find(std::string(key));
      if (e != it->second.end()) return e->second;
    }
  }
  // Like the platform's lookup: an empty fallback gives the key back.
  return std::string(fallback.empty() ? key : fallback);
}

void LoadLocalizedTable(std::string_view table, std::map<std::string, std::string> entries) {
  Tables& t = tables();
  std::lock_guard<std::mutex> g(t.mutex);
  auto it = t.tables.find(tableName(table));
  if (it != t.tables.end()) {
    it->second = std::move(entries);
  } else {
    t.tables.emplace(std::string(tableName(table)), std::move(entries));
  }
}

void UnloadLocalizedTables() {
  Tables& t = tables();
  std::lock_guard<std::mutex> g(t.mutex);
  t.tables.clear();
}

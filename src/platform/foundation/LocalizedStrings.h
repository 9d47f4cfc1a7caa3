#pragma once
// Localisation tables of the application. Until a table is loaded every
// lookup answers its fallback, so keys and texts stay as the callers wrote
// them.

#include <map>
#include <string>
#include <string_view>

// The default table of the application; an empty table name means this one.
inline constexpr const char kDefaultLocalizationTable[] = "Localizable";

// The text of `key` in `table`. Without an entry it answers the fallback, or
// the key itself when the fallback is empty.
std::string LocalizedString(std::string_view table, std::string_view key, std::string_view fallback = {});

// Replaces the entries of one table (key -> text).
void LoadLocalizedTable(std::string_view table, std::map<std::string, std::string> entries);
// Forgets every loaded table.
void UnloadLocalizedTables();

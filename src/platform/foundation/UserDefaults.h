#pragma once
// The user's settings: registered defaults kept in memory (never written)
// under the values the user stored. synchronize() writes the stored values,
// with their types, as a binary property list to
// StandardPaths::configFolder()/Brevane.plist (written aside, then renamed).
// The file is read at first use; a missing or damaged file, or a damaged
// entry, is ignored with a WARNING line and the defaults apply.
// Thread-safe.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class CfArray;
class CfData;
class CfDictionary;
class CfString;

class UserDefaults {
public:
  static UserDefaults& standard();

  UserDefaults();
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  void registerDefaults(const CfDictionary& defaults);

  // Stored value, else registered default, else null.
  CfRef objectForKey(std::string_view key);
  // A null value removes the key. Answers false (with a WARNING) for a
  // value that cannot be stored in a property list.
  bool setObject(std::string_view key, const CfRef& value);
  void removeObjectForKey(std::string_view key);

  // A number answers whether it is non-zero; a text "YES" or "true" (any
  // case) or one starting with a non-zero integer answers true.
  bool boolForKey(std::string_view key);
  // A float number is truncated; a text is read as a leading integer.
  int64_t integerForKey(std::string_view key);
  float floatForKey(std::string_view key);
  double doubleForKey(std::string_view key);
  // A number answers its text.
  Ref<CfString> stringForKey(std::string_view key);
  std::string utf8StringForKey(std::string_view key, std::string_view fallback = {});
  Ref<CfData> dataForKey(std::string_view key);
  Ref<CfArray> arrayForKey(std::string_view key);
  Ref<CfDictionary> dictionaryForKey(std::string_view key);

  void setBool(std::string_view key, bool v);
  void setInteger(std::string_view key, int64_t v);
  void setFloat(std::string_view key, float v);
  void setDouble(std::string_view key, double v);
  void setString(std::string_view key, std::string_view utf8);

  // Answers false when the file could not be written.
  bool synchronize();
  std::filesystem::path filePath() const;

  // Forgets the stored values and reads the file again, as another process
  // would at its start. The registered defaults stay.
  void reloadForTesting();

private:
  void ensureLoaded();
  void load();
  CfRef lookup(std::string_view key, bool* fromStore = nullptr);
  CfRef typed(std::string_view key, bool (*accepts)(const CfObject*), const char* typeName);

  std::recursive_mutex mutex_;
  Ref<CfDictionary> registered_;
  Ref<CfDictionary> stored_;
  bool loaded_ = false;
};

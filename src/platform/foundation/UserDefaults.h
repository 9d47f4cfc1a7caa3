#pragma once
// The user's settings: registered defaults kept in memory (never written)
// under the values the user stored. synchronize() writes the stored values,
// with their types, as a binary property list to
// StandardPaths::configFolder()/Brevane.plist (written aside, then renamed).
// The file is read at first use; a missing or damaged file, or a damaged
// entry, is ignored with a WARNING line and the defaults apply.
// Several copies of the program share the file: a write reads the file as
// it is then and puts only the keys this process set or removed since its
// last write over it (under a lock beside the file), so one copy's change
// survives another copy's write. Thread-safe.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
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

  // How a write treats a key: only a change made by this process goes over
  // the file, or (window frames) this process's value goes over the file at
  // every write, so the copy that writes last wins.
  enum class Merge { changes, lastWriterWins };

  // Stored value, else registered default, else null.
  CfRef objectForKey(std::string_view key);
  // A null value removes the key. Answers false (with a WARNING) for a
  // value that cannot be stored in a property list. A value equal to the
  // one this process already answers is no change.
  bool setObject(std::string_view key, const CfRef& value, Merge merge = Merge::changes);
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
  Ref<CfDictionary> mergedOverFile(const std::filesystem::path& path);
  CfRef lookup(std::string_view key, bool* fromStore = nullptr);
  CfRef typed(std::string_view key, bool (*accepts)(const CfObject*), const char* typeName);

  std::recursive_mutex mutex_;
  Ref<CfDictionary> registered_;
  Ref<CfDictionary> stored_;
  // Keys set or removed since the last write; keys written at every write;
  // keys set to the value they already answered (a default) while not
  // stored, written only where the file lacks them.
  std::set<std::string, std::less<>> changed_;
  std::set<std::string, std::less<>> lastWriterWins_;
  std::set<std::string, std::less<>> fillIns_;
  bool loaded_ = false;
};

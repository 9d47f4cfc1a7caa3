#pragma once
// What a model object implements to be stored in a keyed archive, and the
// table of factories that rebuild objects from their archived class names.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class KeyedArchiver;
class KeyedUnarchiver;

class ArchiveCoding {
public:
  virtual ~ArchiveCoding() = default;
  // The class name written to the archive.
  virtual const char* archiveClassName() const = 0;
  // Superclass names, nearest first; "NSObject" is added after them.
  virtual std::vector<std::string> archiveSuperclassNames() const { return {}; }
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class ArchiveClassRegistry {
public:
  // Builds the object from the decoder; null (or decoder.failWithError)
  // when the archived fields are unusable.
  using Factory = std::function<CfRef(KeyedUnarchiver&)>;

  static void registerClass(std::string_view className, Factory factory);
  static void unregisterClass(std::string_view className);
  // Empty when no class of that name is registered.
  static Factory find(std::string_view className);

private:
  static std::mutex& mutex();
  static std::map<std::string, Factory, std::less<>>& table();
};

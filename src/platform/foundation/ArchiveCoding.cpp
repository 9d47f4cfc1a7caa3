/*
 * Maps archived class names to factories, with the table and its mutex built on first use so that
 * static initialisers elsewhere can register.
 */
#include "platform/foundation/ArchiveCoding.h"

std::mutex& ArchiveClassRegistry::mutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, ArchiveClassRegistry::Factory, std::less<>>& ArchiveClassRegistry::table() {
  static std::map<std::string, Factory, std::less<>> t;
  return t;
}

void ArchiveClassRegistry::registerClass(std::string_view className, Factory factory) {
  std::lock_guard<std::mutex> g(mutex());
  // Registering a name again replaces its factory.
  table()[std::string(className)] = std::move(factory);
}

void ArchiveClassRegistry::unregisterClass(std::string_view className) {
  std::lock_guard<std::mutex> g(mutex());
  auto it = table().find(className);
  if (it != table().end()) table().erase(it);
}

ArchiveClassRegistry::Factory ArchiveClassRegistry::find(std::string_view className) {
  std::lock_guard<std::mutex> g(mutex());
  auto it = table().find(className);
  // Answers a copy, so the caller runs the factory with the mutex released and it may look up
  // nested classes.
  return it == table().end() ? Factory() : it->second;
}

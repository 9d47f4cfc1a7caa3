/*
 * Keeps one process-wide map from owner name to provider, guarded by a mutex that each operation
 * holds throughout. Lookups answer a copy, so a caller runs the function pointers after the lock
 * is released.
 */
#include "core/XDefaultSettingsRegistry.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

// Created on first use, so registration also works during static initialisation. The transparent
// comparator lets find take a string_view directly.
std::map<std::string, XDefaultSettingsProvider, std::less<>>& registry() {
  static std::map<std::string, XDefaultSettingsProvider, std::less<>> r;
  return r;
}

}  // namespace

void XDefaultSettingsRegistry::setProvider(std::string_view owner, const XDefaultSettingsProvider& provider) {
  std::lock_guard<std::mutex> g(registryMutex());
  registry()[std::string(owner)] = provider;
}

void XDefaultSettingsRegistry::removeProvider(std::string_view owner) {
  std::lock_guard<std::mutex> g(registryMutex());
  auto it = registry().find(owner);
  if (it != registry().end()) registry().erase(it);
}

std::optional<XDefaultSettingsProvider> XDefaultSettingsRegistry::provider(std::string_view owner) {
  std::lock_guard<std::mutex> g(registryMutex());
  auto it = registry().find(owner);
  if (it == registry().end()) return std::nullopt;
  return it->second;
}

#pragma once
// Checks a plug-in state's Turtle text before lilv reads it: the text parses,
// names exactly one preset that applies to the given plug-in by URI, its
// ports carry a symbol and a literal value, and its nodes form a shallow
// tree (lilv follows them recursively). Within the size limits.

#include <cstddef>
#include <string>

class LV2StateCheck {
public:
  static constexpr size_t kMaxTextBytes = size_t(8) << 20;
  static constexpr size_t kMaxStatements = 65536;
  static constexpr size_t kMaxNodeDepth = 32;

  // True when the text may go to lilv as a state of pluginUri; *why (when
  // given) receives the reason of a refusal.
  static bool admissible(const std::string& turtle, const std::string& pluginUri, std::string* why = nullptr);
};

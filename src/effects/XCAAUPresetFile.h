#pragma once
// The preset files of one plug-in, one tree per file-system domain: the
// ".aupreset" files and folders under "Presets/<maker>/<plug-in>" of the
// user's data folder (user domain) or of the shared and system data folders
// (local domain). A file's name is the "name" entry of the dictionary it
// holds, read under a size limit and the property-list reader's limits; a
// folder's is its last path component. Trees are read anew on each request.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class CfDictionary;

// One folder or file of a preset tree; the root is the domain's folder.
struct XAUPresetNode {
  std::filesystem::path path;
  bool isFolder = false;
  std::vector<XAUPresetNode> children;
};

class XCAAUPresetFile {
public:
  static constexpr int32_t kLocalDomain = -32765;
  static constexpr int32_t kNetworkDomain = -32764;
  static constexpr int32_t kUserDomain = -32763;
  static constexpr uintmax_t kMaxPresetFileBytes = 16u << 20;
  static constexpr const char kExtension[] = ".aupreset";

  // A missing maker is "Unknown Manufacturer", a missing name "Unnamed Audio Unit".
  XCAAUPresetFile(std::string manufacturer, std::string pluginName);

  const std::string& manufacturer() const noexcept { return manufacturer_; }
  const std::string& pluginName() const noexcept { return pluginName_; }

  // The folders a domain's tree is read from (the first is where the user
  // domain's presets are saved); none for another code.
  std::vector<std::filesystem::path> domainFolders(int32_t domain) const;
  // Null for another code; a root without children when nothing is there.
  std::shared_ptr<const XAUPresetNode> presetTree(int32_t domain) const;

  // A folder's last path component; a file's "name" entry, empty when the
  // file gives none.
  std::string name(const XAUPresetNode& node) const;
  // The dictionary a preset file holds, or null (missing, too large,
  // damaged, or not a dictionary).
  static Ref<CfDictionary> readPresetFile(const std::filesystem::path& path);

private:
  std::string manufacturer_;
  std::string pluginName_;
};

/*
 * Finds a plug-in's preset files and reads them on demand. presetTree takes the folders from
 * domainFolders, walks each with readFolder and joins what it finds under one root. The walk
 * collects only paths; a file is opened later, when name or readPresetFile is called for it.
 */
#include "effects/XCAAUPresetFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxFolderDepth = 8;
constexpr size_t kMaxEntriesPerFolder = 4096;
constexpr size_t kMaxPlistDepth = 32;

// A maker or plug-in name as one folder name: no separators, no "." or "..".
std::string folderName(std::string name) {
  // With this, a name adds exactly one level to the path: "A/B" becomes "A_B", and ".." cannot
  // climb out of the presets folder.
  std::replace(name.begin(), name.end(), '/', '_');
  if (name == "." || name == "..") name = "_";
  return name;
}

void readFolder(XAUPresetNode& node, int depth) {
  // The domain's folder is depth 0. A folder at depth 9 is still listed by its parent but stays
  // without children.
  if (depth > kMaxFolderDepth) return;
  std::error_code ec;
  std::vector<XAUPresetNode> found;
  // A missing or unreadable folder sets the error code and yields no entries. The limit counts the
  // entries kept, not the ones skipped.
  for (fs::directory_iterator it(node.path, ec), end; !ec && it != end && found.size() < kMaxEntriesPerFolder;
       it.increment(ec)) {
    const fs::directory_entry& e = *it;
    // Skipping links keeps the walk from running in circles through a link to a parent folder.
    if (e.is_symlink(ec)) continue;
    XAUPresetNode child;
    child.path = e.path();
    if (e.is_directory(ec)) {
      child.isFolder = true;
      readFolder(child, depth + 1);
      found.push_back(std::move(child));
    } else if (e.is_regular_file(ec) && e.path().extension() == XCAAUPresetFile::kExtension) {
      found.push_back(std::move(child));
    }
  }
  // Directory order is unspecified, so the entries are sorted by the bytes of their names, which
  // puts "B" before "a".
  std::sort(found.begin(), found.end(), [](const XAUPresetNode& a, const XAUPresetNode& b) {
    return a.path.filename().string() < b.path.filename().string();
  });
  node.children = std::move(found);
}

}  // namespace

XCAAUPresetFile::XCAAUPresetFile(std::string manufacturer, std::string pluginName)
    : manufacturer_(manufacturer.empty() ? "Unknown Manufacturer" : std::move(manufacturer)),
      pluginName_(pluginName.empty() ? "Unnamed Audio Unit" : std::move(pluginName)) {}

std::vector<fs::path> XCAAUPresetFile::domainFolders(int32_t domain) const {
  const fs::path tail = fs::path("Presets") / folderName(manufacturer_) / folderName(pluginName_);
  std::vector<fs::path> roots;
  if (domain == kUserDomain) {
    roots.push_back(StandardPaths::applicationSupportFolder());
  } else if (domain == kLocalDomain) {
    roots.push_back(StandardPaths::sharedSupportFolder());
    // A home override leaves out the system folders. Otherwise an unset or empty variable falls
    // back to the two usual ones, and entries that are empty or relative are skipped.
    if (StandardPaths::homeOverride().empty()) {
      const char* dirs = std::getenv("XDG_DATA_DIRS");
      std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
      for (std::string d; std::getline(list, d, ':');)
        if (!d.empty() && fs::path(d).is_absolute()) roots.push_back(fs::path(d) / "brevane");
    }
  }
  for (fs::path& r : roots) r /= tail;
  return roots;
}

std::shared_ptr<const XAUPresetNode> XCAAUPresetFile::presetTree(int32_t domain) const {
  // The network domain is a known code without folders, so it gives an empty root rather than
  // null.
  if (domain != kUserDomain && domain != kLocalDomain && domain != kNetworkDomain) return nullptr;
  auto root = std::make_shared<XAUPresetNode>();
  root->isFolder = true;
  for (const fs::path& folder : domainFolders(domain)) {
    XAUPresetNode part;
    part.path = folder;
    part.isFolder = true;
    readFolder(part, 0);
    if (root->path.empty()) root->path = folder;
    // Folders are joined in search order without merging, so the same file name in two of them
    // appears twice.
    for (XAUPresetNode& c : part.children) root->children.push_back(std::move(c));
  }
  return root;
}

std::string XCAAUPresetFile::name(const XAUPresetNode& node) const {
  if (node.isFolder) return node.path.filename().string();
  Ref<CfDictionary> d = readPresetFile(node.path);
  auto* s = d ? dynamic_cast<CfString*>(d->objectForKey("name")) : nullptr;
  return s ? s->toUTF8() : std::string();
}

Ref<CfDictionary> XCAAUPresetFile::readPresetFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  const uintmax_t size = fs::file_size(path, ec);
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size == 0 || size > kMaxPresetFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that became shorter after its size was taken is refused rather than parsed with a tail
  // of zeros.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return {};
  PropertyListLimits limits;
  limits.maxBytes = kMaxPresetFileBytes;
  limits.maxDepth = kMaxPlistDepth;
  CfRef value = PropertyList::parse(bytes, nullptr, nullptr, limits);
  return Ref<CfDictionary>::retain(dynamic_cast<CfDictionary*>(value.get()));
}

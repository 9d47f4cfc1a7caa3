#pragma once
// One audio file of the project's documents list. It refers to its file by
// URL: the source, where the file lies outside the project, and, once the
// file belongs to the project package, the imported copy in the package's
// "AudioFiles" folder. The current URL is the copy when there is one.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListItem.h"

class CfData;
class XAudioDocsListController;

inline constexpr const char kAudioDocsListAudioFileItemPasteboardType[] = "com.BREV.kAudioDocsListAudioFileItemDragUTI";
inline constexpr const char kPasteboardTypePromisedFileURL[] = "com.apple.pasteboard.promised-file-url";
inline constexpr const char kPasteboardTypeFilePromiseContent[] = "com.apple.pasteboard.promised-file-content-type";

class XAudioDocsListAudioFileItem : public XAudioDocsListItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListAudioFileItem";

  // initWithFileURL:name: the source is the URL; not imported, not new.
  XAudioDocsListAudioFileItem(const std::string& name, const Ref<CfURL>& sourceFileURL);
  // initWithName: no URL at all.
  explicit XAudioDocsListAudioFileItem(const std::string& name);
  // An item of a file the players already know: the file at currentURL,
  // imported from sourceURL (null: the file is used where it lies).
  XAudioDocsListAudioFileItem(const Ref<CfString>& name, const Ref<CfURL>& currentURL, const Ref<CfURL>& sourceURL);

  Ref<CfURL> sourceFileURL() const;
  void setSourceFileURL(const Ref<CfURL>& url);
  Ref<CfURL> importedFileURL() const;
  void setImportedFileURL(const Ref<CfURL>& url);
  bool importedIntoProject() const { return static_cast<bool>(importedFileURL()); }
  // The imported copy when there is one, else the source.
  Ref<CfURL> currentURL() const;
  // Points the item at another file: the copy when imported, else the source.
  void setCurrentURL(const Ref<CfURL>& url);
  // The file the current one came from (the source).
  Ref<CfURL> sourceURL() const { return sourceFileURL(); }
  // Whether the current file is there.
  bool isValid() const;
  bool itIsANewFile() const noexcept { return itIsANewFile_; }
  void setItIsANewFile(bool v) noexcept { itIsANewFile_ = v; }
  Ref<XAudioDocsListController> audioDocsListAudioFileItemDelegate() const;
  void setAudioDocsListAudioFileItemDelegate(const Ref<XAudioDocsListController>& list);

  // The archived reference to the source: none without a source, for a
  // source in the temporary-files folder or one equal to the copy.
  Ref<CfData> bookmark() const;
  // The reference to any source, for the recent-project files.
  Ref<CfData> sourceFileBookmark() const;
  // A reference made by bookmark(): the file's URL when it is there, else null.
  static Ref<CfURL> resolveBookmark(const CfData* data);
  // Whether a name read from an archive is one plain file name.
  static bool isPlainFileName(const std::string& name);

  // Pasteboard roles: the list's drag type, then the promised file.
  static std::vector<std::string> writableTypesForPasteboard();
  static uint32_t writingOptionsForType(std::string_view type) {
    (void)type;
    return 512;
  }
  // {"currentURL": the URL's text} for the drag type, the promise's content
  // type for a promised file, null for any other type.
  CfRef pasteboardPropertyListForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard();
  static uint32_t readingOptionsForType(std::string_view type) {
    (void)type;
    return 1;
  }
  // A new item of the file URL (a string) named after the file.
  static Ref<XAudioDocsListAudioFileItem> initWithPasteboardPropertyList(const CfObject* plist, std::string_view type);

  // "name", "audioFileBookmark" (when there is one), "importedIntoProject"
  // and, when imported, "fileName".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioDocsListAudioFileItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

  // Compatibility for players: the name as text.
  Ref<CfString> nameString() const { return CfString::fromUTF8(name()); }

protected:
  ~XAudioDocsListAudioFileItem() override;

private:
  mutable std::mutex urls_;
  Ref<CfURL> sourceFileURL_;
  Ref<CfURL> importedFileURL_;
  bool itIsANewFile_ = false;
  WeakRef<XAudioDocsListController> delegate_;
};

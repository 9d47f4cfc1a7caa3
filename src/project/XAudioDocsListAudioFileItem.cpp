/*
 * Tracks where an audio file lies, as a source URL and an optional imported copy, and carries both
 * through archives and the pasteboard. Encoding writes the source as a bookmark holding its path,
 * and the copy as a bare file name. Decoding checks the bookmark against the disk and joins the
 * name to the current project's folder, so that project must be set before its items are decoded.
 * A mutex guards the two URLs once an item is in use.
 */
#include "project/XAudioDocsListAudioFileItem.h"

#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

// A bookmark is a small property list of our own: {"path": absolute path}.
constexpr const char kBookmarkPathKey[] = "path";
constexpr size_t kMaxBookmarkBytes = 64 * 1024;

// Gives null for a missing or non-file URL. The path is made absolute because resolveBookmark
// refuses any other, and is tidied as text alone: "/a/b/../c.wav" is stored as "/a/c.wav".
Ref<CfData> makeBookmark(const CfURL* url) {
  if (!url || !url->isFileURL()) return {};
  XAudioFileFactory::startAccessingSecurityScopedResource(url);
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject(kBookmarkPathKey,
               CfString::fromUTF8(std::filesystem::absolute(url->path()).lexically_normal().string()));
  const std::vector<uint8_t> bytes = PropertyList::serialize(d.get(), PropertyList::Format::Binary);
  // Access ends before the empty check, so both returns below leave it balanced with the start
  // call.
  XAudioFileFactory::stopAccessingSecurityScopedResource(url);
  if (bytes.empty()) {
    SystemLogf("[XAudioDocsListAudioFileItem bookmark] WARNING: bookmark is NIL. - err:'iErr'");
    return {};
  }
  return CfData::make(bytes.data(), bytes.size());
}

}  // namespace

XAudioDocsListAudioFileItem::XAudioDocsListAudioFileItem(const std::string& name, const Ref<CfURL>& sourceFileURL)
    : XAudioDocsListItem(name), sourceFileURL_(sourceFileURL) {}

XAudioDocsListAudioFileItem::XAudioDocsListAudioFileItem(const std::string& name)
    : XAudioDocsListAudioFileItem(name, Ref<CfURL>()) {}

XAudioDocsListAudioFileItem::XAudioDocsListAudioFileItem(const Ref<CfString>& name, const Ref<CfURL>& currentURL,
                                                         const Ref<CfURL>& sourceURL)
    : XAudioDocsListItem(name ? name->toUTF8() : std::string()) {
  // Equal URLs mean the file is used where it lies, so only the source is set. With a different
  // source, the current URL becomes the imported copy; if there is no current URL, the item holds
  // the source alone and counts as not imported.
  if (sourceURL && !(currentURL && XFileUtilities::compareURLs(currentURL.get(), sourceURL.get()))) {
    importedFileURL_ = currentURL;
    sourceFileURL_ = sourceURL;
  } else {
    sourceFileURL_ = currentURL;
  }
}

XAudioDocsListAudioFileItem::~XAudioDocsListAudioFileItem() = default;

Ref<XAudioDocsListController> XAudioDocsListAudioFileItem::audioDocsListAudioFileItemDelegate() const {
  return delegate_.lock();
}

void XAudioDocsListAudioFileItem::setAudioDocsListAudioFileItemDelegate(const Ref<XAudioDocsListController>& list) {
  // The reference is weak, so the item does not keep the list alive, and the getter gives null
  // once the list is gone.
  delegate_ = WeakRef<XAudioDocsListController>(list);
}

Ref<CfURL> XAudioDocsListAudioFileItem::sourceFileURL() const {
  std::lock_guard<std::mutex> g(urls_);
  return sourceFileURL_;
}

void XAudioDocsListAudioFileItem::setSourceFileURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(urls_);
  sourceFileURL_ = url;
}

Ref<CfURL> XAudioDocsListAudioFileItem::importedFileURL() const {
  std::lock_guard<std::mutex> g(urls_);
  return importedFileURL_;
}

void XAudioDocsListAudioFileItem::setImportedFileURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(urls_);
  importedFileURL_ = url;
}

Ref<CfURL> XAudioDocsListAudioFileItem::currentURL() const {
  // Both fields are read under one lock, so the choice cannot mix two states. Calling
  // importedFileURL() in here would lock the same non-recursive mutex twice.
  std::lock_guard<std::mutex> g(urls_);
  return importedFileURL_ ? importedFileURL_ : sourceFileURL_;
}

void XAudioDocsListAudioFileItem::setCurrentURL(const Ref<CfURL>& url) {
  // The imported copy decides which field changes. Setting null on an imported item clears the
  // copy, after which currentURL() falls back to the source.
  std::lock_guard<std::mutex> g(urls_);
  (importedFileURL_ ? importedFileURL_ : sourceFileURL_) = url;
}

bool XAudioDocsListAudioFileItem::isValid() const {
  Ref<CfURL> url = currentURL();
  // The disk is asked on every call, so the answer can change while the URL stays the same.
  return url && XFileUtilities::existsOnDisk(url.get());
}

Ref<CfData> XAudioDocsListAudioFileItem::bookmark() const {
  Ref<CfURL> source = sourceFileURL();
  if (!source) return {};
  Ref<CfURL> parent = XFileUtilities::parentFolder(source.get());
  Ref<CfURL> temp = XAudioFileFactory::tempFolderURL();
  // Only the immediate parent is compared, so a source in a subfolder of the temporary folder
  // still gets a bookmark.
  if (parent && temp && XFileUtilities::compareURLs(parent.get(), temp.get())) return {};
  Ref<CfURL> imported = importedFileURL();
  // When source and copy are the same file, the archived file name is enough: decoding uses the
  // copy as the source if no bookmark resolves.
  if (imported && XFileUtilities::compareURLs(source.get(), imported.get())) return {};
  return makeBookmark(source.get());
}

Ref<CfData> XAudioDocsListAudioFileItem::sourceFileBookmark() const {
  Ref<CfURL> source = sourceFileURL();
  return source ? makeBookmark(source.get()) : Ref<CfData>();
}

Ref<CfURL> XAudioDocsListAudioFileItem::resolveBookmark(const CfData* data) {
  // The size is checked before parsing, and the limits below bound nesting and node count, so a
  // damaged or oversized archive value costs little work. A parse that yields nothing, or no
  // dictionary, falls through the casts to a null path.
  if (!data || data->bytes().empty() || data->bytes().size() > kMaxBookmarkBytes) return {};
  PropertyListLimits limits;
  limits.maxDepth = 4;
  limits.maxNodes = 64;
  CfRef value = PropertyList::parse(data->bytes(), nullptr, nullptr, limits);
  auto* d = dynamic_cast<CfDictionary*>(value.get());
  auto* path = d ? dynamic_cast<CfString*>(d->objectForKey(kBookmarkPathKey)) : nullptr;
  if (!path) return {};
  const std::string p = path->toUTF8();
  // A relative path would depend on the working directory, and an embedded zero byte would cut the
  // path short in C file calls.
  if (p.empty() || p.front() != '/' || p.find('\0') != std::string::npos) return {};
  Ref<CfURL> url = CfURL::fromFilePath(p);
  return url && XFileUtilities::existsOnDisk(url.get()) ? url : Ref<CfURL>();
}

bool XAudioDocsListAudioFileItem::isPlainFileName(const std::string& name) {
  // Refusing every slash keeps the name inside the folder it is joined to: "../x.wav" fails, while
  // "a..b.wav" passes because its dots are only part of the name.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::vector<std::string> XAudioDocsListAudioFileItem::writableTypesForPasteboard() {
  return {kAudioDocsListAudioFileItemPasteboardType, kPasteboardTypePromisedFileURL};
}

CfRef XAudioDocsListAudioFileItem::pasteboardPropertyListForType(std::string_view type) const {
  if (type == kAudioDocsListAudioFileItemPasteboardType) {
    Ref<CfDictionary> d = CfDictionary::make(true);
    // Without a current URL the dictionary is still returned, only empty.
    if (Ref<CfURL> url = currentURL()) d->setObject("currentURL", CfString::fromUTF8(url->absoluteString()));
    return d;
  }
  if (type == kPasteboardTypePromisedFileURL) {
    SystemLog("pasteboardPropertyListForType - returning kPasteboardTypeFilePromiseContent");
    return CfString::fromUTF8(kPasteboardTypeFilePromiseContent);
  }
  return {};
}

std::vector<std::string> XAudioDocsListAudioFileItem::readableTypesForPasteboard() {
  return {"public.folder", "public.file-url"};
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListAudioFileItem::initWithPasteboardPropertyList(const CfObject* plist,
                                                                                             std::string_view) {
  auto* text = dynamic_cast<const CfString*>(plist);
  Ref<CfURL> url = text ? CfURL::fromString(text->toUTF8()) : Ref<CfURL>();
  // Text that is not a file URL makes no item. Whether the file exists is not checked here;
  // isValid() tells that later.
  if (!url || !url->isFileURL()) return {};
  return makeRef<XAudioDocsListAudioFileItem>(XFileUtilities::fileNameDeletingExtension(url.get()), url);
}

void XAudioDocsListAudioFileItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
  if (Ref<CfData> b = bookmark()) coder.encodeObject("audioFileBookmark", b);
  // The copy's URL is read once, so the flag and the file name agree even if another thread
  // changes it in between. Storing just the name lets the project folder move, since decoding
  // joins it to the folder's place at that time.
  Ref<CfURL> imported = importedFileURL();
  coder.encodeBool("importedIntoProject", static_cast<bool>(imported));
  if (imported) coder.encodeString("fileName", imported->lastPathComponent());
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListAudioFileItem::initWithCoder(KeyedUnarchiver& coder) {
  auto item = makeRef<XAudioDocsListAudioFileItem>(std::string("Untitled"));
  item->decodeFromCoder(coder);
  Ref<CfURL> resolved;
  if (coder.containsObjectForKey("audioFileBookmark")) {
    // A value that is not data counts as missing.
    CfRef b = coder.decodeObject("audioFileBookmark", {"NSData", "NSMutableData"});
    // A failed unarchiver discards the item, whereas a bookmark that does not resolve only leaves
    // the source open for the fallback at the end.
    if (coder.failed()) return {};
    resolved = resolveBookmark(dynamic_cast<CfData*>(b.get()));
  }
  if (coder.decodeBoolForKey("importedIntoProject", false)) {
    const std::string fileName = coder.decodeStringForKey("fileName");
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject();
    Ref<CfURL> folder = project ? project->audioFilesFolderURL() : Ref<CfURL>();
    // The copy lies in the project's folder: a name that would leave it, or
    // name the folder itself, leaves the item not imported.
    if (folder && isPlainFileName(fileName)) {
      // The fields are written without the lock because the item has not been handed to anyone
      // yet.
      item->importedFileURL_ = XFileUtilities::urlFromFolderURLAndFileName(folder.get(), fileName);
    } else if (!fileName.empty() || !folder) {
      // Logged for a refused name or when there is no project folder; an empty name with a folder
      // present passes silently.
      SystemLogf("[XAudioDocsListAudioFileItem initWithCoder] \"fileName\" is no file of the project folder: %s",
                 fileName.c_str());
    }
  }
  // If the original file is gone, the copy serves as source too, and bookmark() then writes none
  // at the next save. With neither found, the item is still returned, without any URL, and
  // isValid() is false.
  item->sourceFileURL_ = resolved ? resolved : item->importedFileURL_;
  return item;
}

void XAudioDocsListAudioFileItem::registerArchiveClass() {
  static std::once_flag once;
  // Repeated calls are harmless: the class is registered on the first one only, even when threads
  // race.
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

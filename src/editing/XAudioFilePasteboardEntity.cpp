/*
 * Turns a file URL plus a selection into a keyed archive for the pasteboard and back again.
 * Writing goes from writeToMimeData through pasteboardPropertyListForType to encodeWithCoder;
 * reading goes from fromMimeData through initWithPasteboardPropertyList to initWithCoder, with
 * size and class limits set on the way. The class names must be registered before a decode, which
 * the reading path does itself. A mutex guards the three fields, and the accessors hold it just
 * long enough to copy one out or in.
 */
#include "editing/XAudioFilePasteboardEntity.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include "audiofile/XAudioSelection.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// The encoder and the decoder share these names; changing one makes archives already on a
// pasteboard unreadable.
constexpr const char kURLKey[] = "url";
constexpr const char kSelectionKey[] = "audioSelection";
constexpr const char kURLClass[] = "NSURL";

// A URL in the platform's archived form: no base, the text relative to it.
class ArchivedURL : public CfObject, public ArchiveCoding {
public:
  explicit ArchivedURL(const Ref<CfURL>& url) : url_(url) {}
  const char* archiveClassName() const override { return kURLClass; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    // A null URL is written as empty text.
    coder.encodeString("NS.relative", url_ ? url_->absoluteString() : std::string());
  }
  // Only file URLs name an audio file.
  static CfRef decode(KeyedUnarchiver& coder) {
    // The encoder writes no base, so an archive that has one would need its text resolved against
    // it and is refused. The result is a plain CfURL and not an ArchivedURL, which is why
    // initWithCoder casts to CfURL.
    if (coder.containsValueForKey("NS.base")) return {};
    Ref<CfURL> url = CfURL::fromString(coder.decodeStringForKey("NS.relative"));
    if (!url || !url->isFileURL()) return {};
    return url;
  }

protected:
  ~ArchivedURL() override = default;

private:
  Ref<CfURL> url_;
};

}  // namespace

XAudioFilePasteboardEntity::XAudioFilePasteboardEntity(const Ref<CfURL>& url, const XAudioSelection* audioSelection,
                                                       std::vector<uint8_t> image)
    : url_(url),
      audioSelection_(audioSelection ? audioSelection->copy() : Ref<XAudioSelection>()),
      image_(std::move(image)) {}

XAudioFilePasteboardEntity::~XAudioFilePasteboardEntity() = default;

Ref<CfURL> XAudioFilePasteboardEntity::url() const {
  std::lock_guard<std::mutex> g(guard_);
  return url_;
}
void XAudioFilePasteboardEntity::setUrl(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  url_ = url;
}
Ref<XAudioSelection> XAudioFilePasteboardEntity::audioSelection() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioSelection_;
}
void XAudioFilePasteboardEntity::setAudioSelection(const Ref<XAudioSelection>& s) {
  std::lock_guard<std::mutex> g(guard_);
  audioSelection_ = s;
}
std::vector<uint8_t> XAudioFilePasteboardEntity::image() const {
  std::lock_guard<std::mutex> g(guard_);
  return image_;
}
void XAudioFilePasteboardEntity::setImage(std::vector<uint8_t> png) {
  std::lock_guard<std::mutex> g(guard_);
  image_ = std::move(png);
}

void XAudioFilePasteboardEntity::encodeWithCoder(KeyedArchiver& coder) const {
  // The accessors lock one after the other. guard_ must not be held here, because a std::mutex
  // cannot be locked twice by the same thread.
  Ref<XAudioSelection> s = audioSelection();
  Ref<CfURL> u = url();
  // A missing part is simply left out of the archive, but initWithCoder refuses such an archive
  // since it needs both.
  if (s) coder.encodeObject(kSelectionKey, s);
  if (u) coder.encodeObject(kURLKey, makeRef<ArchivedURL>(u));
}

Ref<XAudioFilePasteboardEntity> XAudioFilePasteboardEntity::initWithCoder(KeyedUnarchiver& coder) {
  // Each key accepts one class, so a selection stored under the URL key is rejected.
  CfRef u = coder.decodeObject(kURLKey, {kURLClass});
  CfRef s = coder.decodeObject(kSelectionKey, {XAudioSelection::kClassName});
  auto* url = dynamic_cast<CfURL*>(u.get());
  auto* selection = dynamic_cast<XAudioSelection*>(s.get());
  // The casts give null for a missing object as well as for one of another type, so this one test
  // covers both.
  if (coder.failed() || !url || !selection) {
    coder.failWithError("an audio-file pasteboard entity needs a file URL and a selection");
    return {};
  }
  // The raw pointers belong to u and s: the URL gets a reference of its own, and the constructor
  // copies the selection.
  return makeRef<XAudioFilePasteboardEntity>(Ref<CfURL>::retain(url), selection, std::vector<uint8_t>());
}

void XAudioFilePasteboardEntity::registerArchiveClass() {
  static std::once_flag once;
  // Can be called from several threads and any number of times; the registrations happen once.
  std::call_once(once, [] {
    XAudioSelection::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kURLClass, [](KeyedUnarchiver& c) { return ArchivedURL::decode(c); });
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

std::vector<std::string> XAudioFilePasteboardEntity::writableTypesForPasteboard() const {
  return {kPromisedFileContentType};
}

uint32_t XAudioFilePasteboardEntity::writingOptionsForType(std::string_view type) const {
  return type == kPromisedFileContentType ? kWritingPromised : 0;
}

std::vector<uint8_t> XAudioFilePasteboardEntity::pasteboardPropertyListForType(std::string_view type) const {
  if (type != kPromisedFileContentType) return {};
  // The archiver wants a reference to a non-const object, hence the cast; encodeWithCoder is const
  // and changes nothing here. The temporary reference keeps the entity alive during the archiving.
  return KeyedArchiver::archivedData(Ref<CfObject>::retain(const_cast<XAudioFilePasteboardEntity*>(this)));
}

std::vector<std::string> XAudioFilePasteboardEntity::readableTypesForPasteboard() { return {kPromisedFileContentType}; }

uint32_t XAudioFilePasteboardEntity::readingOptionsForType(std::string_view) { return kReadingAsPropertyList; }

Ref<XAudioFilePasteboardEntity> XAudioFilePasteboardEntity::initWithPasteboardPropertyList(
    const std::vector<uint8_t>& data, std::string_view type) {
  if (type != kPromisedFileContentType || data.empty()) return {};
  registerArchiveClass();
  // Any program can put data there: only the entity's own classes are decoded.
  KeyedUnarchiver::Limits limits;
  // The input may be up to 1 MiB (1048576 bytes) and may expand to 2 MiB, so a small archive
  // cannot grow without bound.
  limits.maxBytes = size_t(1) << 20;
  limits.maxExpandedBytes = size_t(2) << 20;
  limits.maxDepth = 16;
  limits.maxObjects = 4096;
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(data, {kClassName, XAudioSelection::kClassName, kURLClass}, &error, limits);
  // The permitted classes also include the selection and the URL, so the root may be one of those;
  // the cast accepts an entity alone.
  auto* entity = dynamic_cast<XAudioFilePasteboardEntity*>(root.get());
  return entity ? Ref<XAudioFilePasteboardEntity>::retain(entity) : Ref<XAudioFilePasteboardEntity>();
}

void XAudioFilePasteboardEntity::writeToMimeData(QMimeData* mimeData) const {
  if (!mimeData) return;
  const std::vector<uint8_t> archive = pasteboardPropertyListForType(kPromisedFileContentType);
  // An empty archive sets nothing, so the receiver does not find the format offered without data.
  if (archive.empty()) return;
  // This QByteArray constructor copies the bytes, so the local archive may go out of scope.
  mimeData->setData(QString::fromLatin1(kPromisedFileContentType),
                    QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size())));
}

Ref<XAudioFilePasteboardEntity> XAudioFilePasteboardEntity::fromMimeData(const QMimeData* mimeData) {
  const QString format = QString::fromLatin1(kPromisedFileContentType);
  if (!mimeData || !mimeData->hasFormat(format)) return {};
  const QByteArray bytes = mimeData->data(format);
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  return initWithPasteboardPropertyList(data, kPromisedFileContentType);
}

#pragma once
// A selection of an audio file as a promised file on the pasteboard: the
// file's URL and the selection travel as a keyed archive, the data of the one
// MIME format named after the promised-file content type. The picture of the
// selection (PNG bytes) is not archived. Reading back decodes only the URL
// and the selection, each of its expected class.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedArchiver;
class KeyedUnarchiver;
class QMimeData;
class XAudioSelection;

class XAudioFilePasteboardEntity : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "XAudioFilePasteboardEntity";
  static constexpr const char kPromisedFileContentType[] = "com.apple.pasteboard.promised-file-content-type";
  static constexpr uint32_t kWritingPromised = 512;
  static constexpr uint32_t kReadingAsPropertyList = 2;

  XAudioFilePasteboardEntity(const Ref<CfURL>& url, const XAudioSelection* audioSelection, std::vector<uint8_t> image);

  Ref<CfURL> url() const;
  void setUrl(const Ref<CfURL>& url);
  Ref<XAudioSelection> audioSelection() const;
  void setAudioSelection(const Ref<XAudioSelection>& s);
  std::vector<uint8_t> image() const;
  void setImage(std::vector<uint8_t> png);

  // Archiving: "audioSelection" and "url".
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioFilePasteboardEntity> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  std::vector<std::string> writableTypesForPasteboard() const;
  uint32_t writingOptionsForType(std::string_view type) const;
  // The keyed archive for the promised-file type, empty for any other.
  std::vector<uint8_t> pasteboardPropertyListForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard();
  static uint32_t readingOptionsForType(std::string_view type);
  // Nil for another type or for data that is not an entity's archive.
  static Ref<XAudioFilePasteboardEntity> initWithPasteboardPropertyList(const std::vector<uint8_t>& data,
                                                                        std::string_view type);

  // The pasteboard through Qt's MIME data.
  void writeToMimeData(QMimeData* mimeData) const;
  static Ref<XAudioFilePasteboardEntity> fromMimeData(const QMimeData* mimeData);

protected:
  ~XAudioFilePasteboardEntity() override;

private:
  mutable std::mutex guard_;
  Ref<CfURL> url_;
  Ref<XAudioSelection> audioSelection_;
  std::vector<uint8_t> image_;
};

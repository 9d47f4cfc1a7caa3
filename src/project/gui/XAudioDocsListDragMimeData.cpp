/*
 * Offers dragged items in two forms: the URLs of their current files for receivers in the project
 * window, and exported copies for other programs. The export waits until text/uri-list is asked
 * for, since it writes files; the result is then kept in folder_ and uriList_ for later requests.
 * The copies live in a QTemporaryDir, which removes them with this object, so a receiver has to
 * read them before then.
 */
#include "project/gui/XAudioDocsListDragMimeData.h"

#include <QUrl>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XReservedFile.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"

namespace {

constexpr const char kUriList[] = "text/uri-list";

// The item's file in the type, sample rate and channels the export settings give.
void exportItem(const XAudioDocsListAudioFileItem& item, const CfURL* destination, uint32_t type, int32_t bitDepth) {
  Ref<CfURL> source = item.currentURL();
  ThrowIfNil(source.get());
  auto factory = makeRef<XAudioFileFactory>();
  Ref<XPhysicalAudioFile> reader = factory->fileReader(source.get());
  ThrowIfNil(reader.get());
  AudioStreamBasicDescription asbd{};
  // Type and bit depth come from the export settings, channels and sample rate from the source: a
  // mono file at 44100 Hz stays mono at 44100 Hz.
  XFileUtilities::fillASBD(type, reader->numOfChannels(), uint32_t(reader->sampleRate()), bitDepth, &asbd);
  Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(destination, type, &asbd);
  ThrowIfNil(writer.get());
  const OSStatus s = reader->exportToAudioFile(writer.get(), nullptr);
  // Both files are disposed of before the status is checked, so that a failed export does not skip
  // this.
  writer->dispose();
  reader->dispose();
  ThrowIf(s != 0, s);
}

}  // namespace

XAudioDocsListDragMimeData::XAudioDocsListDragMimeData(std::vector<Ref<XAudioDocsListAudioFileItem>> items)
    : items_(std::move(items)) {}

XAudioDocsListDragMimeData::~XAudioDocsListDragMimeData() = default;

QStringList XAudioDocsListDragMimeData::formats() const {
  return {QString::fromLatin1(kAudioDocsListAudioFileItemPasteboardType), QString::fromLatin1(kUriList)};
}

bool XAudioDocsListDragMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

std::vector<Ref<CfURL>> XAudioDocsListDragMimeData::writeItemsIntoFolder(
    const std::vector<Ref<XAudioDocsListAudioFileItem>>& items, const CfURL* folder) {
  std::vector<Ref<CfURL>> written;
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  if (!settings || !folder) return written;
  const uint32_t type = settings->editorExportASBDAudioFileTypeID();
  const std::string ext = XAudioFileFactory::firstAudioFileExtensionsForType(type);
  for (const Ref<XAudioDocsListAudioFileItem>& item : items) {
    // Each item has its own try, so one failure costs one file: three items with a bad second give
    // two URLs. The result can be shorter than items, and positions need not match.
    try {
      // Item names are free text: a name like "../x" must not leave the folder.
      std::string name = XFileUtilities::safeFileName(item->name());
      if (name.empty()) name = "Audio File";
      const XReservedFile file(folder, name, ext, true);
      const Ref<CfURL>& url = file.url();
      ThrowIfNil(url.get());
      exportItem(*item, url.get(), type, settings->editorExportASBDAudioFileBitDepth());
      written.push_back(url);
    } catch (const CXException& e) {
      ReportError("XAudioDocsListDragMimeData writeItemsIntoFolder", e.status());
    }
  }
  return written;
}

QVariant XAudioDocsListDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType == QLatin1String(kAudioDocsListAudioFileItemPasteboardType)) {
    // The receivers in the project window read the items from the list.
    QByteArray current;
    for (const auto& item : items_)
      if (Ref<CfURL> u = item->currentURL())
        current += QUrl::fromLocalFile(QString::fromStdString(u->path())).toEncoded() + "\r\n";
    return current;
  }
  if (mimeType != QLatin1String(kUriList)) return QMimeData::retrieveData(mimeType, type);
  // folder_ is set before it is known to be valid, so the export is tried once per object; after a
  // failure, later requests get the same empty or partial list.
  if (!folder_) {
    folder_ = std::make_unique<QTemporaryDir>();
    if (folder_->isValid()) {
      Ref<CfURL> dir = CfURL::fromFilePath(folder_->path().toStdString(), true);
      for (const Ref<CfURL>& u : writeItemsIntoFolder(items_, dir.get()))
        uriList_ += QUrl::fromLocalFile(QString::fromStdString(u->path())).toEncoded() + "\r\n";
    }
  }
  return uriList_;
}

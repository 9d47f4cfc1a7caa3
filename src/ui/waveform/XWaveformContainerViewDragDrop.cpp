// The container as drop target (audio files and documents-list items load
// into the editor) and as drag source (the shown audio as a file, offered
// as a file URL written when the drag starts, or written into a folder a
// target names, or made a new file of the project by the documents list).
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"
#include "ui/controls/model/XAudioEditorProjectLink.h"
#include "ui/waveform/XWaveformContainerView.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kCAFType = 0x63616666u;  // 'caff'
constexpr int kDragImageSize = 64;

Ref<XFrameworkManager> settings() { return XFrameworkManager::defaultXFrameworkManager(); }

// "take.wav" -> "take 2.wav", "take 3.wav", ... until free.
fs::path freePath(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path candidate = folder / name;
  // symlink_status doesn't follow links, so a link whose target is gone still counts as a taken
  // name.
  if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  const fs::path n(name);
  const std::string stem = n.stem().string(), ext = n.extension().string();
  for (int i = 2;; ++i) {
    candidate = folder / (stem + " " + std::to_string(i) + ext);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

// Gives an empty reference for an item the link rejects, which the callers test as false.
CfRef validItem(const XAudioEditorProjectLink& link, CfObject* o) {
  return link.isValidAudioFileItem(o) ? CfRef::retain(o) : CfRef();
}

// The items being dragged out of the documents list of the source shown.
Ref<CfArray> draggedItems(const XAudioGenerator* source) {
  // Null when no link is installed or there is no source; callers must test for null before the
  // count.
  XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
  return link && source ? link->currentlyDraggedObjects(*source) : Ref<CfArray>();
}
}  // namespace

// ---- Drop target ----

std::vector<QUrl> XWaveformContainerView::acceptableURLs(const QMimeData* data) const {
  // The documents list's filter: the files of an audio type the system reads.
  std::vector<QUrl> out;
  // Without an installed link no URL is accepted, whatever the data holds.
  XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
  if (!link) return out;
  for (const Ref<CfURL>& url : link->acceptableURLsFromPasteboard(data))
    out.push_back(QUrl::fromLocalFile(QString::fromStdString(url->path())));
  return out;
}

bool XWaveformContainerView::containsAcceptableURLsFromPasteboard(const QMimeData* data) const {
  if (!data) return false;
  // The documents list's own format is enough by itself; its items need not come with file URLs.
  return !acceptableURLs(data).empty() || data->hasFormat(QString::fromLatin1(kAudioDocsListAudioFileItemDragUTI));
}

int64_t XWaveformContainerView::draggingEntered(const QMimeData* data, const QObject* source) {
  // Reset before any early return, because dragMoveEvent goes by this count and a refused drag
  // must leave it at 0.
  numberOfValidItemsForDrag_ = 0;
  // A drag that started in this view is refused, so its own audio can't be dropped back on it.
  if (source == this || !containsAcceptableURLsFromPasteboard(data)) return 0;
  int64_t n = 0;
  Ref<CfArray> dragged = draggedItems(audioGenerator().get());
  // Items dragged from the documents list take precedence; the URLs are counted only when there
  // are none.
  if (dragged && dragged->count() > 0) {
    // draggedItems returns a list only when a link is installed, so the pointer needs no test
    // here.
    const XAudioEditorProjectLink& link = *XAudioEditorProjectLink::installed();
    for (size_t i = 0; i < dragged->count(); ++i) n += validItem(link, dragged->objectAt(i)) ? 1 : 0;
  } else {
    n = int64_t(acceptableURLs(data).size());
  }
  numberOfValidItemsForDrag_ = n;
  return n;
}

bool XWaveformContainerView::performDragOperation(const QMimeData* data, const QObject* source) {
  try {
    if (source == this) return false;
    bool loaded = false;
    Ref<CfArray> dragged = draggedItems(audioGenerator().get());
    if (dragged && dragged->count() > 0) {
      const XAudioEditorProjectLink& link = *XAudioEditorProjectLink::installed();
      // The load stands before the || so that it runs for each valid item, even after one has
      // succeeded; the result is true if at least one loaded.
      for (size_t i = 0; i < dragged->count(); ++i)
        if (CfRef item = validItem(link, dragged->objectAt(i)))
          loaded = loadAudioFileItemFromDragAndDrop(item) || loaded;
    } else {
      for (const QUrl& u : acceptableURLs(data)) loaded = loadURLFromDragAndDrop(u) || loaded;
    }
    return loaded;
  } catch (const CXException& e) {
    // An exception ends the loop: later items aren't tried, and the drop is reported as not done
    // even if earlier ones loaded.
    ReportError("XWaveformContainerView performDragOperation", e.GetCode());
    return false;
  }
}

bool XWaveformContainerView::loadURLFromDragAndDrop(const QUrl& url) {
  XAudioFilePlayerProjectLink* link = XAudioFilePlayerProjectLink::installed();
  Ref<XAudioGenerator> source = audioGenerator();
  // Loading goes through the documents list, so a source without one can't take a dropped file.
  if (!link || !source || !link->hasDocsList(*source)) return false;
  Ref<CfURL> u = CfURL::fromFilePath(url.toLocalFile().toStdString());
  return link->loadAudioFileIntoAudioEditor(*source, u.get());
}

bool XWaveformContainerView::loadAudioFileItemFromDragAndDrop(const CfRef& item) {
  XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
  Ref<XAudioGenerator> source = audioGenerator();
  // The link returns a status, where 0 means loaded.
  return link && source && link->loadItemIntoAudioFileEditor(*source, item) == 0;
}

void XWaveformContainerView::dragEnterEvent(QDragEnterEvent* e) {
  const bool copy = (e->possibleActions() & Qt::CopyAction) != 0;
  if (copy && draggingEntered(e->mimeData(), e->source()) > 0) {
    // Sets the copy action explicitly, since the proposed action may be a move, after which a
    // source may delete its original.
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void XWaveformContainerView::dragMoveEvent(QDragMoveEvent* e) {
  // Relies on the count taken when the drag entered, so the data isn't examined again at each
  // move.
  if (numberOfValidItemsForDrag_ > 0) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void XWaveformContainerView::dropEvent(QDropEvent* e) {
  // The drop is accepted only if something was loaded; otherwise the source learns that it wasn't
  // taken.
  if (prepareForDragOperation(e->mimeData()) && performDragOperation(e->mimeData(), e->source())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

// ---- Drag source ----

std::string XWaveformContainerView::promisedFileName() const {
  XAudioFilePlayer* p = audioFilePlayer();
  Ref<XFrameworkManager> m = settings();
  // An empty name means that there is no file player or no settings; the callers that write or
  // offer a file stop on it.
  if (!p || !m) return {};
  // Only the last extension is replaced: "take.aif" becomes "take.wav" when the export type's
  // first extension is "wav".
  const std::string stem = fs::path(p->sourceAudioFileName()).stem().string();
  return stem + "." + XAudioFileFactory::firstAudioFileExtensionsForType(m->editorExportASBDAudioFileTypeID());
}

OSStatus XWaveformContainerView::exportPromisedAudio(const std::string& path) const {
  // CXExceptions end here and become the returned status, so callers have to check the result.
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    Ref<XFrameworkManager> m = settings();
    ThrowIf(!p || !m || !p->audioFile(), kCXErrIErr);
    Ref<XPhysicalAudioFile> source = p->audioFile()->physicalFile();
    ThrowIfNil(source.get());
    const uint32_t type = m->editorExportASBDAudioFileTypeID();
    // A null part stands for the whole file.
    Ref<XAudioSelection> part = m->editorExportSelectionOnly() ? p->audioSelectionToProcess() : Ref<XAudioSelection>();
    uint32_t channels = p->audioFileNumOfChannels();
    // A selection in one channel of a file with several is exported as mono: a stereo file gives
    // one channel for code 0 or 1, and keeps two for code -1.
    if (part && channels >= 2 && (part->channelCode() == 0 || part->channelCode() == 1)) channels = 1;
    AudioStreamBasicDescription asbd{};
    XFileUtilities::fillASBD(type, channels, uint32_t(p->audioFileSampleRate()), m->editorExportASBDAudioFileBitDepth(),
                             &asbd);
    Ref<CfURL> url = CfURL::fromFilePath(path);
    Ref<XPhysicalAudioFile> writer = XAudioFileFactory::fileWriter(url.get(), type, &asbd);
    ThrowIfNil(writer.get());
    const OSStatus s = source->exportToAudioFile(writer.get(), part.get());
    // Disposed before the status is tested, because the throw would otherwise skip it when the
    // export returns an error.
    writer->dispose();
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("XWaveformContainerView exportPromisedAudio", e.GetCode());
    return e.GetCode();
  }
}

void XWaveformContainerView::startDragAndDropSession() {
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    if (!p || p->audioFileNumOfFrames() == 0) return;
    Ref<XFrameworkManager> m = settings();
    const std::string name = promisedFileName();
    // promisedFileName is also empty when the settings are missing, so past this line m can be
    // used without a test.
    ThrowIf(name.empty(), kCXErrIErr);
    // Linux has no file promise: the file is complete before any receiver
    // can read the URL offered.
    dragFolder_ = std::make_unique<QTemporaryDir>();
    // Replacing the previous QTemporaryDir deleted its folder, so the file of one drag stays
    // readable until the next drag starts or the view is destroyed.
    ThrowIf(!dragFolder_->isValid(), kCXErrIErr);
    const std::string path = (fs::path(dragFolder_->path().toStdString()) / name).string();
    ThrowIf(exportPromisedAudio(path) != 0, kCXErrIErr);
    offeredFileURL_ = QUrl::fromLocalFile(QString::fromStdString(path));

    auto* data = new QMimeData;
    data->setUrls({offeredFileURL_});
    data->setData(QString::fromLatin1(kPromisedFileContentType),
                  QByteArray::fromStdString(
                      XAudioFileFactory::firstAudioFileExtensionsForType(m->editorExportASBDAudioFileTypeID())));
    data->setData(QString::fromLatin1(kPromisedFileURLType), offeredFileURL_.toEncoded());

    // The picture is squeezed into a square, since scaled ignores the aspect ratio by default.
    QPixmap picture = grab().scaled(kDragImageSize, kDragImageSize);
    QPixmap faded(picture.size());
    faded.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is handed to the drag.
      QPainter painter(&faded);
      painter.setOpacity(0.5);
      painter.drawPixmap(0, 0, picture);
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it isn't deleted here.
    drag->setMimeData(data);
    drag->setPixmap(faded);
    drag->setHotSpot(QPoint(kDragImageSize / 2, kDragImageSize / 2));
    // Qt keeps override cursors on a stack: this one must be matched by the restore in
    // draggingSessionEnded, which an override of execDrag has to reach too.
    QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
    execDrag(drag);
  } catch (const CXException& e) {
    ReportError("XWaveformContainerView startDragAndDropSession", e.GetCode());
  }
}

void XWaveformContainerView::execDrag(QDrag* drag) {
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  // Receivers read the file already offered by URL, so no folder is passed and only the cursor is
  // restored.
  draggingSessionEnded(QUrl());
}

std::vector<std::string> XWaveformContainerView::namesOfPromisedFilesDroppedAtDestination(const QUrl& folder) {
  const std::string name = promisedFileName();
  if (name.empty() || !folder.isLocalFile()) return {};
  // Never a name that is taken: dragging a file's waveform into its own
  // folder in its own type would write over the file being edited.
  const fs::path target = freePath(fs::path(folder.toLocalFile().toStdString()), name);
  // The full path is kept for writePromisedFile, while the caller gets only the file name. The
  // name is chosen but not reserved, so another program can still take it before the write.
  dropDestination_ = QUrl::fromLocalFile(QString::fromStdString(target.string()));
  return {target.filename().string()};
}

// Needs namesOfPromisedFilesDroppedAtDestination to have set dropDestination_ first. The audio is
// exported under a temporary name and gets its final one only when complete, so nobody finds a
// half-written file there.
OSStatus XWaveformContainerView::writePromisedFile() {
  std::string temp;
  try {
    ThrowIf(!dropDestination_.isLocalFile(), kCXErrIErr);
    const fs::path target(dropDestination_.toLocalFile().toStdString());
    // A hidden file in the same folder, so the rename stays on one file system.
    temp = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    // mkstemp replaces the X characters in the buffer it is given, so it needs a writable copy
    // with a terminating zero.
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    ThrowIf(fd < 0, kCXErrIErr);
    ::close(fd);
    // From here temp is the real name, which the export and the cleanup below both use.
    temp.assign(pattern.data());
    // The writer makes the file anew.
    std::error_code ec;
    fs::remove(temp, ec);
    ThrowIf(exportPromisedAudio(temp) != 0, kCXErrIErr);
    // link() fails when the name was taken meanwhile; the file in place is
    // then left alone.
    ThrowIf(::link(temp.c_str(), target.c_str()) != 0, kCXErrIErr);
    // After link() both names refer to the same file; removing the temporary one leaves the target
    // in place.
    fs::remove(temp, ec);
    return 0;
  } catch (const CXException& e) {
    std::error_code ec;
    // Removes what a failed export or link left behind. The error code overload keeps a failed
    // removal from throwing out of the handler.
    if (!temp.empty()) fs::remove(temp, ec);
    ReportError("XWaveformContainerView writePromisedFile", e.GetCode());
    return e.GetCode();
  }
}

void XWaveformContainerView::draggingSessionEnded(const QUrl& destinationFolder) {
  // Comes first so that the cursor is restored whether or not a file is written.
  QGuiApplication::restoreOverrideCursor();
  if (destinationFolder.isLocalFile()) {
    namesOfPromisedFilesDroppedAtDestination(destinationFolder);
    writePromisedFile();
  }
}

void XWaveformContainerView::dragDestinationAcceptedDrag(int64_t code) {
  try {
    XAudioFilePlayer* p = audioFilePlayer();
    Ref<XFrameworkManager> m = settings();
    if (!p) return;
    const std::string name = promisedFileName();
    Ref<XAudioSelection> part;
    // The batch processor (3) always gets the selection to process; the other destinations get it
    // only when the setting asks, and otherwise a null part.
    if (code == 3 || (m && m->editorExportSelectionOnly())) part = p->audioSelectionToProcess();
    p->audioFileFromSelectionWithOptions(name, kCAFType, part.get(), static_cast<int32_t>(code), true);
  } catch (const CXException& e) {
    ReportError("XWaveformContainerView dragDestinationAcceptedDrag", e.GetCode());
  }
}

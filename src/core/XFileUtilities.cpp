/*
 * Works on files and folders through URLs: it builds names, finds or claims free ones, classifies
 * types, creates, moves and deletes, and reads and writes property lists; it also fills audio
 * stream descriptions. New names come from one search, firstFreeURL, which tries numbered
 * candidates until a claim function accepts one. Types are looked up by extension in a small
 * table, then in the MIME database, and conformance is found by climbing the parents in kTypes.
 * The one piece of changing shared state is the atomic counter behind fileUtilitiesSeed.
 */
#include "core/XFileUtilities.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QMimeDatabase>
#include <QStorageInfo>
#include <QString>

#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {

// A null URL becomes an empty path, which is why several callers test for an empty path before
// touching the disk.
fs::path pathOf(const CfURL* url) { return fs::path(url ? url->path() : std::string()); }

std::string numbered(const std::string& base, int64_t n) { return base + " - " + std::to_string(n); }

// The text after the last dot, without the dot: "a.tar.gz" gives "gz". A dot in first place starts
// a hidden name and not an extension, so ".profile" gives nothing.
std::string extensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

// Counterpart of extensionOf with the same rule for a leading dot: "a.tar.gz" gives "a.tar" and
// ".profile" stays whole.
std::string deletingExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool isHidden(const fs::path& p) {
  const std::string n = p.filename().string();
  return !n.empty() && n[0] == '.';
}

// Our own small table: each known type and the type it directly conforms to.
struct TypeEntry {
  const char* type;
  const char* parent;
  // Lets a type belong to two branches, as audiovisual content is both data and content.
  const char* secondParent;
};

// typeConformsTo climbs this table recursively. A parent needs a row of its own for the climb to
// go on past it, and the rows must not form a cycle, or the recursion would not end.
constexpr TypeEntry kTypes[] = {
    {"public.item", nullptr, nullptr},
    {"public.content", nullptr, nullptr},
    {"public.data", "public.item", nullptr},
    {"public.directory", "public.item", nullptr},
    {"public.folder", "public.directory", nullptr},
    {"public.audiovisual-content", "public.data", "public.content"},
    {"public.audio", "public.audiovisual-content", nullptr},
    {"public.aiff-audio", "public.audio", nullptr},
    {"public.aifc-audio", "public.audio", nullptr},
    {"com.microsoft.waveform-audio", "public.audio", nullptr},
    {"com.apple.coreaudio-format", "public.audio", nullptr},
    {"public.mp3", "public.audio", nullptr},
    {"com.digidesign.sd2-audio", "public.audio", nullptr},
    {"public.ulaw-audio", "public.audio", nullptr},
    {"public.mpeg-4-audio", "public.audio", nullptr},
    {"org.xiph.flac", "public.audio", nullptr},
    {"org.xiph.ogg-audio", "public.audio", nullptr},
    {"public.aac-audio", "public.audio", nullptr},
    // An MPEG-4 file is read for its audio.
    {"public.mpeg-4", "public.audiovisual-content", "public.audio"},
    {"public.text", "public.data", "public.content"},
    {"public.plain-text", "public.text", nullptr},
    {"public.xml", "public.text", nullptr},
    {"com.apple.property-list", "public.xml", nullptr},
    {"public.image", "public.data", "public.content"},
};

struct ExtensionEntry {
  const char* extension;
  const char* type;
};

// Extensions are written in lower case and without the dot, since tableUTI compares them exactly.
// A type named here needs a row in kTypes to conform to anything but itself.
constexpr ExtensionEntry kExtensions[] = {
    {"aif", "public.aiff-audio"},
    {"aiff", "public.aiff-audio"},
    {"aifc", "public.aifc-audio"},
    {"wav", "com.microsoft.waveform-audio"},
    {"wave", "com.microsoft.waveform-audio"},
    {"rf64", "com.microsoft.waveform-audio"},
    {"caf", "com.apple.coreaudio-format"},
    {"mp3", "public.mp3"},
    {"m4a", "public.mpeg-4-audio"},
    {"sd2", "com.digidesign.sd2-audio"},
    {"au", "public.ulaw-audio"},
    {"snd", "public.ulaw-audio"},
    {"flac", "org.xiph.flac"},
    {"ogg", "org.xiph.ogg-audio"},
    {"oga", "org.xiph.ogg-audio"},
    {"opus", "org.xiph.ogg-audio"},
    {"m4b", "public.mpeg-4-audio"},
    {"mp4", "public.mpeg-4"},
    {"aac", "public.aac-audio"},
    {"adts", "public.aac-audio"},
    {"txt", "public.plain-text"},
    {"xml", "public.xml"},
    {"plist", "com.apple.property-list"},
};

const TypeEntry* findType(std::string_view t) {
  for (const auto& e : kTypes)
    if (t == e.type) return &e;
  return nullptr;
}

// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

Ref<CfURL> folderURL(const fs::path& p) { return CfURL::fromFilePath(p.string(), true); }

// Creates the folder and its missing parents, or accepts one that is already there. A failure is
// shown to the user in an alert and answered with null.
Ref<CfURL> ensureFolder(const fs::path& p) {
  std::error_code ec;
  if (p.empty()) {
    ShowAlert("The folder could not be found.", nullptr, kCXErrFileNotFound, nullptr);
    return nullptr;
  }
  fs::create_directories(p, ec);
  if (ec || !fs::is_directory(p)) {
    // When the system gave no error but there is still no folder, a fixed text and
    // kCXErrFileNotFound stand in for its message and number.
    ShowAlert(ec ? ec.message().c_str() : "The folder could not be created.", nullptr,
              ec ? ec.value() : kCXErrFileNotFound, nullptr);
    return nullptr;
  }
  return folderURL(p);
}

}  // namespace

// ---- names and URLs ----

std::string XFileUtilities::sanitizeFileNameString(std::string_view text) {
  // A slash would split the name into path components. The length stays the same: "AC/DC" becomes
  // "AC DC".
  std::string s(text);
  for (char& c : s)
    if (c == '/' || c == ':') c = ' ';
  return s;
}

// Stricter than sanitizeFileNameString, and the result may be empty. For example "../AC..DC "
// first becomes ". AC.DC " as separators turn to spaces and repeated dots collapse, then "AC.DC"
// once both ends are trimmed.
std::string XFileUtilities::safeFileName(std::string_view text, size_t maxBytes) {
  std::string s;
  s.reserve(text.size());
  for (char ch : text) {
    // Compared as unsigned, bytes of 0x80 and above are not mistaken for control characters, so
    // UTF-8 text passes through.
    const auto c = static_cast<unsigned char>(ch);
    char out = (c < 0x20 || c == 0x7f || ch == '/' || ch == '\\' || ch == ':') ? ' ' : ch;
    if (out == '.' && !s.empty() && s.back() == '.') continue;
    s.push_back(out);
  }
  // Without its leading dots the name cannot become a hidden one. A text of nothing but dots and
  // spaces is erased whole.
  const size_t first = s.find_first_not_of(". ");
  s.erase(0, first == std::string::npos ? s.size() : first);
  if (s.size() > maxBytes) {
    // The size exceeds maxBytes here, so s[cut] exists. With a two-byte character at 4 and 5 and a
    // limit of 5, s[5] is a continuation byte and the cut moves back to 4.
    size_t cut = maxBytes;
    // Never split a UTF-8 sequence: back up over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    // Shortening can leave a space at the end, so trailing spaces are trimmed after it and not
    // before.
    s.resize(cut);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Ref<CfURL> XFileUtilities::urlFromFolderURLAndFileName(const CfURL* folder, std::string_view filename) {
  try {
    ThrowIfNil(folder);
    ThrowIf(filename.empty(), kCXErrNilP);
    // The name is sanitised before joining because a leading slash would make the path operator
    // drop the folder altogether.
    Ref<CfURL> url = CfURL::fromFilePath((pathOf(folder) / sanitizeFileNameString(filename)).string());
    ThrowIfNil(url.get());
    return url;
  } catch (const CXException& e) {
    ReportError("XFileUtilities urlFromFolderURLAndFileName", e.GetCode());
    return nullptr;
  }
}

bool XFileUtilities::compareURLs(const CfURL* url1, const CfURL* url2) {
  // Compares the path texts without asking the disk, so two spellings of one file differ. Null
  // equals nothing, not even another null.
  return url1 && url2 && url1->path() == url2->path();
}

std::string XFileUtilities::fileName(const CfURL* url) { return url ? url->lastPathComponent() : std::string(); }

std::string XFileUtilities::fileNameDeletingExtension(const CfURL* url) {
  return url ? deletingExtension(url->lastPathComponent()) : std::string();
}

std::string XFileUtilities::nameDeletingExtension(std::string_view name) { return deletingExtension(name); }

std::string XFileUtilities::fullPathName(const CfURL* url) { return url ? url->path() : std::string(); }

Ref<CfURL> XFileUtilities::parentFolder(const CfURL* url) {
  if (!url) return nullptr;
  return folderURL(pathOf(url).parent_path());
}

int64_t XFileUtilities::fileUtilitiesSeed() {
  // Threads making temporary files at once each get a number of their own;
  // another process starting at the same second starts elsewhere.
  static std::atomic<int64_t> seed = [] {
    std::random_device device;
    // The process number is folded into the upper bits before the remainder is taken, and the
    // starting value lies between 0 and 99999999.
    const uint64_t mixed = (uint64_t(device()) << 32 | device()) ^ (uint64_t(getpid()) << 40);
    return int64_t(mixed % 100000000u);
  }();
  return seed++;
}

namespace {

// How one name is claimed: 0 when it is ours now, EEXIST when it is taken,
// any other errno ends the search.
using Claim = std::function<int(const CfURL*)>;

// Tries names until one is claimed. "Take.wav" is followed by "Take - 1.wav" and "Take - 2.wav";
// with addExtFirstTime the search begins at "Take - 1.wav". On failure it answers null and, if
// error is given, stores an errno value there.
Ref<CfURL> firstFreeURL(const CfURL* folder, std::string_view name, std::string_view fileExtension,
                        bool addExtFirstTime, const std::function<bool(const CfURL*)>& taken, const Claim& claim,
                        int* error) {
  if (error) *error = 0;
  if (!folder) {
    if (error) *error = EINVAL;
    return nullptr;
  }
  std::string base, ext;
  if (!name.empty()) {
    // A given extension replaces the name's own: "Take.wav" with "aif" is searched as "Take.aif".
    ext = fileExtension.empty() ? extensionOf(name) : std::string(fileExtension);
    base = deletingExtension(name);
  } else {
    // Without a name the next seed number serves as the base, so successive calls start from
    // different names.
    base = std::to_string(XFileUtilities::fileUtilitiesSeed());
    ext = std::string(fileExtension);
  }
  base = XFileUtilities::sanitizeFileNameString(base);
  int64_t n = 1;
  std::string candidate = addExtFirstTime ? numbered(base, n++) : base;
  for (;;) {
    const std::string file = ext.empty() ? candidate : candidate + "." + ext;
    Ref<CfURL> url = XFileUtilities::urlFromFolderURLAndFileName(folder, file);
    // No URL could be built from this folder and name, and another number would not change that,
    // so the search stops.
    if (!url) {
      if (error) *error = EINVAL;
      return nullptr;
    }
    // The caller's test comes before the claim because a claim may create the file; the other
    // order would leave an empty file behind under a name the caller refuses.
    if (!(taken && taken(url.get()))) {
      const int e = claim(url.get());
      if (e == 0) return url;
      // Only a taken name is worth another number. An error such as a missing folder would come
      // back for every candidate and the loop would not end.
      if (e != EEXIST) {
        if (error) *error = e;
        return nullptr;
      }
    }
    candidate = numbered(base, n++);
  }
}

}  // namespace

Ref<CfURL> XFileUtilities::getUnexistingURL(const CfURL* folder, std::string_view name, std::string_view fileExtension,
                                            bool addExtFirstTime) {
  return getUnexistingURL(folder, name, fileExtension, addExtFirstTime, {});
}

Ref<CfURL> XFileUtilities::getUnexistingURL(const CfURL* folder, std::string_view name, std::string_view fileExtension,
                                            bool addExtFirstTime, const std::function<bool(const CfURL*)>& taken) {
  // This claim just looks and creates nothing, so the name is free at the moment of the test but
  // not reserved. Use createUnexistingFile to hold it.
  return firstFreeURL(
      folder, name, fileExtension, addExtFirstTime, taken,
      [](const CfURL* url) { return existsOnDisk(url) ? EEXIST : 0; }, nullptr);
}

Ref<CfURL> XFileUtilities::createUnexistingFile(const CfURL* folder, std::string_view name,
                                                std::string_view fileExtension, bool addExtFirstTime, int* error) {
  return createUnexistingFile(folder, name, fileExtension, addExtFirstTime, {}, error);
}

Ref<CfURL> XFileUtilities::createUnexistingFile(const CfURL* folder, std::string_view name,
                                                std::string_view fileExtension, bool addExtFirstTime,
                                                const std::function<bool(const CfURL*)>& taken, int* error) {
  // The claim creates the empty file in the same step that tests the name, so two callers
  // searching at once cannot be given the same one.
  return firstFreeURL(
      folder, name, fileExtension, addExtFirstTime, taken, [](const CfURL* url) { return createFileExclusively(url); },
      error);
}

Ref<CfURL> XFileUtilities::createUnexistingFolder(const CfURL* folder, std::string_view name,
                                                  std::string_view fileExtension, int* error) {
  // mkdir is test and claim in one: it fails with EEXIST when anything has the name. The process's
  // umask narrows the 0777 mode.
  return firstFreeURL(
      folder, name, fileExtension, false, {},
      [](const CfURL* url) { return ::mkdir(pathOf(url).c_str(), 0777) == 0 ? 0 : errno; }, error);
}

Ref<CfURL> XFileUtilities::newTempFileURL(const CfURL* folder, std::string_view preferredFileName,
                                          std::string_view fileExtension) {
  // The file already exists, empty, when its URL is returned. A preferred name that is taken gets
  // a number.
  return createUnexistingFile(folder, preferredFileName, fileExtension, false);
}

Ref<CfURL> XFileUtilities::newTempFileURL(const CfURL* folder, std::string_view fileExtension) {
  return createUnexistingFile(folder, {}, fileExtension, false);
}

// ---- existence and properties ----

bool XFileUtilities::existsOnDisk(const CfURL* url) {
  if (!url) return false;
  const fs::path p = pathOf(url);
  if (p.empty()) return false;
  std::error_code ec;
  // Looks at the entry itself without following links, so a link whose target is gone still counts
  // as existing and its name as taken.
  return fs::exists(fs::symlink_status(p, ec));
}

bool XFileUtilities::existsOnDisk(const CfURL* folder, std::string_view name) {
  if (!folder || name.empty() || !isAFolder(folder)) return false;
  // Sanitises the name as the creating methods do, so the test looks for the same file they would
  // make.
  Ref<CfURL> url = CfURL::fromFilePath((pathOf(folder) / sanitizeFileNameString(name)).string());
  return url && existsOnDisk(url.get());
}

bool XFileUtilities::isAFolder(const CfURL* url) {
  if (!url) return false;
  std::error_code ec;
  // Follows links, unlike existsOnDisk: a link to a folder counts as a folder.
  return fs::is_directory(pathOf(url), ec);
}

// The answer rests on write permission alone.
bool XFileUtilities::verifyDirRdWrPrivileges(const CfURL* url) { return url && access(pathOf(url).c_str(), W_OK) == 0; }

uint64_t XFileUtilities::freeSpaceOnHD(const char* path) {
  const QStorageInfo info(QString::fromUtf8(path ? path : "/"));
  if (!info.isValid()) return 0;
  const qint64 free = info.bytesAvailable();
  // A negative count is turned into 0; converted to unsigned it would look like an enormous amount
  // of space.
  return free > 0 ? static_cast<uint64_t>(free) : 0;
}

uint64_t XFileUtilities::fileSize(const CfURL* url) {
  if (!url) return 0;
  struct stat st;
  // A file that cannot be examined answers 0, the same as an empty one.
  if (stat(pathOf(url).c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

double XFileUtilities::createDate(const CfURL* url) {
  if (!url) return 0.0;
  struct stat st;
  if (stat(pathOf(url).c_str(), &st) != 0) return 0.0;
  // The value is the last modification time in seconds since 1970 with its fraction: 1000 s and
  // 500000000 ns give 1000.5.
  return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

namespace {

const char* tableUTI(const std::string& lowerExtension) {
  for (const auto& e : kExtensions)
    if (lowerExtension == e.extension) return e.type;
  return nullptr;
}

std::string mimeUTI(const QMimeType& mime) {
  const QString name = mime.name();
  if (name.startsWith("audio/")) return "public.audio";
  if (name.startsWith("image/")) return "public.image";
  // The exact names are tested before the general text prefix, which would otherwise turn text/xml
  // and text/plain into public.text. A name that matches no test becomes public.data.
  if (name == "application/xml" || name == "text/xml") return "public.xml";
  if (name == "text/plain") return "public.plain-text";
  if (name.startsWith("text/")) return "public.text";
  return "public.data";
}

}  // namespace

std::string XFileUtilities::fileUTI(const CfURL* url) {
  if (!url) return {};
  const fs::path p = pathOf(url);
  std::error_code ec;
  if (!fs::exists(p, ec)) return {};
  // Folders are answered before the extension is looked at, so a folder called "Take.wav" is still
  // a folder.
  if (fs::is_directory(p, ec)) return "public.folder";
  // A listed extension decides without the contents being read; the MIME database is asked about
  // the rest.
  if (const char* type = tableUTI(lower(extensionOf(p.filename().string())))) return type;
  return mimeUTI(QMimeDatabase().mimeTypeForFile(QString::fromStdString(p.string())));
}

std::string XFileUtilities::extensionUTI(std::string_view extension) {
  const std::string ext = lower(std::string(extension));
  if (ext.empty()) return {};
  if (const char* type = tableUTI(ext)) return type;
  // The database matches file names, so one is made up around the extension. With MatchExtension
  // no such file has to exist.
  return mimeUTI(QMimeDatabase().mimeTypeForFile(QString::fromStdString("file." + ext), QMimeDatabase::MatchExtension));
}

// Reflexive and transitive. From public.mp3 to public.content it climbs through public.audio and
// public.audiovisual-content, whose second parent matches. A type without a row conforms to itself
// alone, and an empty type to nothing.
bool XFileUtilities::typeConformsTo(std::string_view type, std::string_view conformsTo) {
  if (type.empty() || conformsTo.empty()) return false;
  if (type == conformsTo) return true;
  const TypeEntry* e = findType(type);
  if (!e) return false;
  return (e->parent && typeConformsTo(e->parent, conformsTo)) ||
         (e->secondParent && typeConformsTo(e->secondParent, conformsTo));
}

bool XFileUtilities::fileConformsToType(const CfURL* url, std::string_view type) {
  const std::string uti = fileUTI(url);
  return !uti.empty() && typeConformsTo(uti, type);
}

// Lists the visible entries of the folder itself, not of its subfolders, in whatever order the
// system gives them. Null means that the URL is no folder; an empty folder gives an empty array.
Ref<CfArray> XFileUtilities::contentsOfDirectoryAtURL(const CfURL* url) {
  if (!isAFolder(url)) return nullptr;
  Ref<CfArray> items = CfArray::make(true);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(pathOf(url), ec)) {
    if (isHidden(entry.path())) continue;
    // A separate error code per entry keeps a failed type query away from the iteration; that
    // entry is then listed as a file.
    std::error_code dec;
    Ref<CfURL> item = CfURL::fromFilePath(entry.path().string(), entry.is_directory(dec));
    if (item) items->appendObject(item);
  }
  return items;
}

// ---- creating, moving and deleting ----

bool XFileUtilities::createNewFile(const CfURL* url) {
  if (!url) return false;
  const fs::path p = pathOf(url);
  if (p.empty()) return false;
  // Opening with trunc empties a file that already exists. Use createFileExclusively where
  // existing contents must survive.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  return f.good();
}

int XFileUtilities::createFileExclusively(const CfURL* url) {
  if (!url || url->path().empty()) return EINVAL;
  // O_CREAT with O_EXCL tests and creates in one step and fails with EEXIST when the name is
  // taken, which is the answer firstFreeURL needs to go on to the next number.
  const int fd = ::open(url->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Nothing was written through it, so its close cannot lose anything: the
  // writer that fills the file reports the disk's errors.
  (void)::close(fd);
  return 0;
}

bool XFileUtilities::createNewFile(const CfURL* folder, std::string_view name) {
  Ref<CfURL> url = urlFromFolderURLAndFileName(folder, name);
  return url && createNewFile(url.get());
}

Ref<CfURL> XFileUtilities::createFolder(const CfURL* url, int* error) {
  if (error) *error = 0;
  if (!url) {
    if (error) *error = EINVAL;
    return nullptr;
  }
  const fs::path p = pathOf(url);
  std::error_code ec;
  // An existing path counts as success and leaves error at 0. The caller gets another reference to
  // the same URL object, not a copy.
  if (fs::exists(p, ec)) return Ref<CfURL>::retain(const_cast<CfURL*>(url));
  fs::create_directories(p, ec);
  if (ec) {
    if (error) *error = ec.value();
    return nullptr;
  }
  return Ref<CfURL>::retain(const_cast<CfURL*>(url));
}

Ref<CfURL> XFileUtilities::createFolder(const CfURL* folder, std::string_view folderName, int* error) {
  Ref<CfURL> url = urlFromFolderURLAndFileName(folder, folderName);
  // Reached for a null folder or an empty name, which urlFromFolderURLAndFileName has already
  // reported.
  if (!url) {
    if (error) *error = EINVAL;
    return nullptr;
  }
  return createFolder(url.get(), error);
}

bool XFileUtilities::moveFile(const CfURL* source, const CfURL* destination) {
  if (!source || !destination) return false;
  std::error_code ec;
  const fs::path to = pathOf(destination);
  // rename would silently replace an existing file, so a taken destination is refused first.
  if (fs::exists(fs::symlink_status(to, ec))) return false;
  fs::rename(pathOf(source), to, ec);
  // A rename cannot cross file systems, so the item is copied instead. The source is deleted after
  // the copy has succeeded; a failed copy leaves it in place.
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy(pathOf(source), to, fs::copy_options::recursive, ec);
    if (!ec) fs::remove_all(pathOf(source), ec);
  }
  return !ec;
}

bool XFileUtilities::copyFile(const CfURL* source, const CfURL* destination) {
  if (!source || !destination) return false;
  std::error_code ec;
  const fs::path to = pathOf(destination);
  if (fs::exists(fs::symlink_status(to, ec))) return false;
  // The recursive option brings the contents of subfolders along when the source is a folder.
  fs::copy(pathOf(source), to, fs::copy_options::recursive, ec);
  return !ec;
}

OSStatus XFileUtilities::deleteFile(const CfURL* url) {
  try {
    ThrowIfNil(url);
    std::error_code ec;
    const fs::path p = pathOf(url);
    // Something already gone counts as deleted. Because links are not followed, a link is removed
    // itself and its target stays.
    if (!fs::exists(fs::symlink_status(p, ec))) return 0;
    fs::remove_all(p, ec);
    ThrowIf(static_cast<bool>(ec), ec.value());
    return 0;
  } catch (const CXException& e) {
    ReportError("XFileUtilities deleteFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XFileUtilities::moveFileToTrash(const CfURL* url) {
  try {
    ThrowIfNil(url);
    std::error_code ec;
    const fs::path p = pathOf(url);
    if (!fs::exists(fs::symlink_status(p, ec))) return 0;
    QFile file(QString::fromStdString(p.string()));
    // Qt's error number is negated, so 5 becomes -5. If the move failed without setting an error,
    // kCXErrAsrt is used so that the failure is not answered as 0.
    ThrowIf(!file.moveToTrash(),
            file.error() != QFileDevice::NoError ? -static_cast<OSStatus>(file.error()) : kCXErrAsrt);
    return 0;
  } catch (const CXException& e) {
    ReportError("XFileUtilities deleteFile", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XFileUtilities::deleteDirectoryContents(const CfURL* url) {
  if (!url) {
    ReportError("XFileUtilities deleteDirectoryContents", kCXErrParam);
    return kCXErrParam;
  }
  std::error_code ec;
  // The entries are collected before deletion starts, because it is unspecified whether a running
  // directory iterator notices changes to its folder. Hidden entries are kept.
  std::vector<fs::path> items;
  for (const auto& entry : fs::directory_iterator(pathOf(url), ec))
    if (!isHidden(entry.path())) items.push_back(entry.path());
  // A folder that cannot be read, or is not there, is answered as having nothing to delete.
  if (ec) return 0;
  OSStatus last = 0;
  for (const auto& p : items) {
    std::error_code rec;
    fs::remove_all(p, rec);
    // One failure does not stop the rest; the error of the last item that failed is returned.
    if (rec) last = rec.value();
  }
  return last;
}

// ---- standard folders ----

Ref<CfURL> XFileUtilities::appSupportFolderURL(uint32_t domainMask) {
  // A mask equal to kUserDomainMask selects the user's folder; any other value, combined masks
  // included, selects the shared one.
  return ensureFolder(domainMask == kUserDomainMask ? StandardPaths::applicationSupportFolder()
                                                    : StandardPaths::sharedSupportFolder());
}

Ref<CfURL> XFileUtilities::appSupportFolderURL() { return appSupportFolderURL(kUserDomainMask); }

Ref<CfURL> XFileUtilities::musicFolderURL() { return ensureFolder(StandardPaths::musicFolder()); }

Ref<CfURL> XFileUtilities::userSharedFolderURL() {
  // Always the absolute shared folder, never a path under the working folder.
  const fs::path p = StandardPaths::sharedSupportFolder();
  // Failures here answer null without an alert, unlike the folders that go through ensureFolder.
  if (p.empty() || !p.is_absolute()) return nullptr;
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec || !fs::is_directory(p)) return nullptr;
  return folderURL(p);
}

// ---- property lists ----

OSStatus XFileUtilities::writePropertyListToFile(const CfObject* propertyList, const CfURL* url) {
  if (!propertyList || !url) return kCXErrNilP;
  // The list is serialised before the target is touched, so one that cannot be serialised leaves
  // the existing file as it was.
  const std::vector<uint8_t> data = PropertyList::serialize(propertyList, PropertyList::Format::XML);
  if (data.empty()) return kCXErrNilP;
  const fs::path target = pathOf(url);
  if (target.empty()) return kCXErrAsrt;
  const int e = SafeFileReplace::writeFile(target.string(), data.data(), data.size());
  return e == 0 ? 0 : OSStatus(e);
}

CfRef XFileUtilities::createPropertyListFromXMLFile(const CfURL* url, OSStatus* errorCode) {
  if (errorCode) *errorCode = 0;
  if (!url) {
    if (errorCode) *errorCode = kCXErrParam;
    return nullptr;
  }
  std::ifstream in(pathOf(url), std::ios::binary);
  // A file that cannot be opened and one that does not parse both give kCXErrNilP; kCXErrParam
  // stands for a null URL.
  if (!in) {
    if (errorCode) *errorCode = kCXErrNilP;
    return nullptr;
  }
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CfRef value = PropertyList::parse(bytes);
  if (!value && errorCode) *errorCode = kCXErrNilP;
  return value;
}

// ---- stream description ----

void XFileUtilities::fillASBD(uint32_t fileType, uint32_t numOfChannels, uint32_t sampleRate, int32_t bitDepth,
                              AudioStreamBasicDescription* asbd) {
  if (!asbd) {
    ReportError("ERROR: [XUtilities fillASBD] FAILED", kCXErrParam);
    return;
  }
  // The sign of bitDepth selects the sample kind: -32 means 32-bit float and 24 means 24-bit
  // integer. Negative depths above -32 still count as integer, with the sign dropped.
  const bool isFloat = bitDepth <= -32;
  if (isFloat && fileType == static_cast<uint32_t>(FourCharCode("AIFF")))
    fileType = static_cast<uint32_t>(FourCharCode("AIFC"));
  // Widened before negating, since the most negative int32_t has no positive counterpart in 32
  // bits.
  const uint32_t bits = static_cast<uint32_t>(bitDepth < 0 ? -static_cast<int64_t>(bitDepth) : bitDepth);
  asbd->mSampleRate = sampleRate;
  asbd->mBitsPerChannel = bits;
  // A packet is one frame, so both sizes agree: 2 channels of 24 bits give 2 * 3 = 6 bytes.
  asbd->mBytesPerFrame = asbd->mBytesPerPacket = numOfChannels * (bits / 8);
  asbd->mFramesPerPacket = 1;
  asbd->mChannelsPerFrame = numOfChannels;

  // The array reference accepts a literal of exactly four characters and its terminator, so a code
  // of the wrong length does not compile.
  auto is = [fileType](const char(&code)[5]) { return fileType == static_cast<uint32_t>(FourCharCode(code)); };
  uint32_t flags = kAudioFormatFlagIsPacked;
  flags |= (isFloat && !is("Sd2f")) ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger;
  // WAVE and caff samples are described as little-endian, other types as big-endian: 16-bit WAVE
  // gets packed and signed integer, and 16-bit AIFF has the big-endian flag besides.
  if (!is("WAVE") && !is("caff")) flags |= kAudioFormatFlagIsBigEndian;

  // Linear PCM is the default and stays for any file type the chain below does not name.
  uint32_t formatID = static_cast<uint32_t>(FourCharCode("lpcm"));
  if (is("MPG1") || is("MPG2") || is("MPG3")) {
    formatID = static_cast<uint32_t>(FourCharCode(".mp3"));
  } else if (is("NeXT")) {
    formatID = static_cast<uint32_t>(FourCharCode("ulaw"));
  } else if (is("ac-3")) {
    formatID = static_cast<uint32_t>(FourCharCode("ac-3"));
  } else if (is("adts") || is("m4af") || is("m4bf") || is("mp4f")) {
    formatID = static_cast<uint32_t>(FourCharCode("aac "));
  } else if (is("amrf") || is("3gp2") || is("3gpp")) {
    formatID = static_cast<uint32_t>(FourCharCode("samr"));
  } else if (is("flac")) {
    formatID = static_cast<uint32_t>(FourCharCode("flac"));
    // Replaces the flags built above instead of adding to them.
    flags = 24;
  }
  asbd->mFormatID = formatID;
  asbd->mFormatFlags = flags;
}

void XFileUtilities::printASBD(const AudioStreamBasicDescription& asbd) {
  char id[5];
  // Takes the bytes from the highest down, with shifts of 24, 16, 8 and 0, so the code reads in
  // its written order, "lpcm" for instance. The terminator set after the loop is needed for
  // printing it as a string.
  for (int i = 0; i < 4; ++i) id[i] = static_cast<char>((asbd.mFormatID >> (24 - 8 * i)) & 0xFF);
  id[4] = '\0';
  SystemLogf("  Sample Rate:         %10.0f", asbd.mSampleRate);
  SystemLogf("  Format ID:           %10s", id);
  SystemLogf("  Format Flags:        %10X", asbd.mFormatFlags);
  SystemLogf("  Bytes per Packet:    %10d", static_cast<int>(asbd.mBytesPerPacket));
  SystemLogf("  Frames per Packet:   %10d", static_cast<int>(asbd.mFramesPerPacket));
  SystemLogf("  Bytes per Frame:     %10d", static_cast<int>(asbd.mBytesPerFrame));
  SystemLogf("  Channels per Frame:  %10d", static_cast<int>(asbd.mChannelsPerFrame));
  SystemLogf("  Bits per Channel:    %10d", static_cast<int>(asbd.mBitsPerChannel));
}

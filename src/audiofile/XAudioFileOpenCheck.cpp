/*
 * Sorts a path into one verdict by a chain of tests in which later ones rely on earlier ones:
 * presence, file type, read permission, size, decoding, and last whether the audio was cut short.
 * The first test that fails fixes verdict, code and reason together. report() then logs that
 * result, shows it when an alert presenter is installed, and tells the caller whether to go on.
 */
#include "audiofile/XAudioFileOpenCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/XAlertPresenter.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "platform/audiotoolbox/DecodedAudioFile.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {

std::string localized(std::string_view text) { return LocalizedString({}, text, ""); }

}  // namespace

XAudioFileOpenCheck XAudioFileOpenCheck::check(const std::string& path) {
  XAudioFileOpenCheck c;
  auto verdict = [&](Verdict v, OSStatus code, std::string reason) {
    c.verdict_ = v;
    c.code_ = code;
    c.reason_ = std::move(reason);
    return c;
  };
  const std::string name = quotedName(path);
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // exists() is also false for a status that could not be determined, so ec needs no test of its
  // own here.
  if (!fs::exists(st))
    return verdict(Verdict::missing, kAudioFileFileNotFoundError,
                   localized("The file") + " " + name + " " + localized("does not exist."));
  if (!fs::is_regular_file(st))
    return verdict(Verdict::notAudio, kAudioFileUnsupportedFileTypeError, name + " " + localized("is not a file."));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once, since building the strings below may change errno.
    const int err = errno;
    return verdict(Verdict::unreadable, kAudioFilePermissionsError,
                   localized("The file") + " " + name + " " + localized("cannot be read") + ": " +
                       (err == EACCES || err == EPERM ? localized("permission denied.") : std::string(strerror(err))));
  }
  ::close(fd);
  // A failed size query is passed on to the decoder instead of being taken for an empty file.
  if (fs::file_size(path, ec) == 0 && !ec)
    return verdict(Verdict::empty, kAudioFileInvalidFileError,
                   localized("The file") + " " + name + " " + localized("is empty (0 bytes)."));
  std::unique_ptr<SndAudioFile> file;
  // A compressed file is decoded when it opens: here its first block will do.
  const DecodedAudioFile::FirstBlockOnly look;
  if (OSStatus status = SndAudioFile::open(path, 1, 0, &file)) {
    // A file the decoders took up says what stopped them.
    if (const std::string& why = SndAudioFile::decodeRefusal(); !why.empty())
      return verdict(Verdict::notAudio, status, name + " " + why + ".");
    return verdict(Verdict::notAudio, status,
                   name + " " + localized("is not an audio file: its format is not recognised."));
  }
  // Asked before the reset below destroys the object.
  const bool cutShort = file->cutShort();
  file.reset();
  ContainerChunks chunks;
  // Either source is enough: the opened file's own finding or the chunk sizes, if they could be
  // loaded. The code stays 0 because a truncated file is still opened.
  if (cutShort || (chunks.load(path) == 0 && chunks.audioDataCutShort()))
    return verdict(Verdict::truncated, 0,
                   localized("The file") + " " + name + " " +
                       localized("is truncated: its header announces more audio than the file holds. Only what is "
                                 "there is opened."));
  return c;
}

std::string XAudioFileOpenCheck::quotedName(const std::string& path) {
  fs::path p(path);
  // For "/a/b/" filename() is empty; the parent path "/a/b" yields "b".
  if (!p.has_filename()) p = p.parent_path();  // a folder given with its slash
  return "\u201C" + p.filename().string() + "\u201D";
}

bool XAudioFileOpenCheck::report() const {
  if (verdict_ == Verdict::readable) return true;
  SystemLogf("[XAudioFileOpenCheck] %s", reason_.c_str());
  XAlertPresenter* alerts = XAlertPresenter::Installed();
  // Not readable yet not refused means truncated: the result stays true, with or without a
  // presenter.
  if (!refused()) {
    if (alerts) alerts->runAlert(localized("The file is truncated."), reason_, 0, localized("OK"));
    return true;
  }
  if (alerts)
    alerts->runAlert(localized("Sorry, it was not possible to load the file."), reason_, code_, localized("OK"));
  return false;
}

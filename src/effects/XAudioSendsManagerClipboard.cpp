/*
 * Keeps a preset in one temporary file per clipboard object and hands out that file's URL, with a
 * process-wide object made on demand. Each request for writing first deletes the old file, so a
 * URL kept from an earlier request names a file that is gone. The stored path is the only state:
 * while it is empty, the queries answer null or zero.
 */
#include "effects/XAudioSendsManagerClipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "core/CXException.h"
#include "core/ReportError.h"

namespace {
Ref<XAudioSendsManagerClipboard>& shared() {
  static Ref<XAudioSendsManagerClipboard> c;
  return c;
}
}  // namespace

Ref<XAudioSendsManagerClipboard> XAudioSendsManagerClipboard::createAudioSendManagerClipboard() {
  shared() = makeRef<XAudioSendsManagerClipboard>();
  return shared();
}

void XAudioSendsManagerClipboard::deallocAudioSendManagerClipboard() { shared() = {}; }

Ref<XAudioSendsManagerClipboard> XAudioSendsManagerClipboard::audioSendManagerClipboard() {
  return shared() ? shared() : createAudioSendManagerClipboard();
}

XAudioSendsManagerClipboard::XAudioSendsManagerClipboard() { clipboardForWriting(); }

XAudioSendsManagerClipboard::~XAudioSendsManagerClipboard() { releaseFile(); }

void XAudioSendsManagerClipboard::releaseFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  path_.clear();
}

Ref<CfURL> XAudioSendsManagerClipboard::clipboardForWriting() {
  try {
    releaseFile();
    // Made empty, under a name no other process holds.
    Ref<CfURL> url = XAudioFileFactory::newTempFileURL("BIN", "audioSendsManagerClipboard");
    ThrowIf(!url, kCXErrNilP);
    // Stored only once a file exists, so after a failure the clipboard reads as empty.
    path_ = url->path();
    return url;
  } catch (const CXException& e) {
    ReportError("XAudioSendsManagerClipboard clipboardForWriting", e.GetCode());
    return {};
  }
}

Ref<CfURL> XAudioSendsManagerClipboard::fileURL() const {
  return path_.empty() ? Ref<CfURL>() : CfURL::fromFilePath(path_);
}

uint64_t XAudioSendsManagerClipboard::clipboardLength() const {
  if (path_.empty()) return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // A file that vanished or can't be measured counts as empty too.
  return ec ? 0 : static_cast<uint64_t>(size);
}

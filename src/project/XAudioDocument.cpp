/*
 * Gives stand-alone documents their shared machinery: a process-wide table of window factories,
 * and the saving and loading of a source as a keyed archive. Saving runs from writeToURL through
 * the virtual dataOfType, loading from revertToContentsOfURL through the virtual readFromData; a
 * derived class overrides those two and can lean on archiveOfSource and takeSourceFromArchive. The
 * base versions of both refuse with -4, so a class that overrides neither can be neither saved nor
 * reverted.
 */
#include "project/XAudioDocument.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "core/XError.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioInput.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SafeFileReplace.h"

namespace {
// Built on first use, so a factory can be installed even during static initialisation.
std::map<std::string, XAudioDocument::WindowFactory>& windowFactories() {
  static std::map<std::string, XAudioDocument::WindowFactory> factories;
  return factories;
}
}  // namespace

XAudioDocument::~XAudioDocument() = default;

void XAudioDocument::installWindowFactory(const std::string& windowNibName, WindowFactory factory) {
  // An empty factory removes the entry, so whatever makeWindowControllers finds can be called
  // without a test.
  if (factory)
    windowFactories()[windowNibName] = std::move(factory);
  else
    windowFactories().erase(windowNibName);
}

Ref<XError> XAudioDocument::osStatusError(OSStatus code) {
  return makeRef<XError>(kOSStatusErrorDomain, code, CfDictionary::make(true));
}

std::optional<std::vector<uint8_t>> XAudioDocument::archiveOfSource(const CfRef& source, Ref<XError>* error) {
  std::vector<uint8_t> data;
  if (source) data = KeyedArchiver::archivedData(source);
  if (data.empty()) {
    if (error) *error = makeRef<XError>(kCocoaErrorDomain, kFileWriteUnknownError, CfDictionary::make(true));
    return std::nullopt;
  }
  return data;
}

bool XAudioDocument::takeSourceFromArchive(const std::vector<uint8_t>& data, Ref<XError>* error) {
  XAudioInput::registerArchiveClass();
  XAudioSendsManager::registerArchiveClass();
  CfRef root = KeyedUnarchiver::unarchive(
      data, {XAudioInput::kClassName, XAudioEffectControl::kClassName, XAudioSendsManager::kClassName}, nullptr);
  if (!root) {
    if (error) *error = osStatusError(kContentUnreadable);
    return false;
  }
  setAudioGenerator(root);
  // A document that refused the object does not hand it back here, and a refused generator has to
  // be disposed of, not just released. The answer stays true, since the data did decode.
  if (audioGenerator() != root)
    if (auto* other = dynamic_cast<XAudioGenerator*>(root.get())) other->dispose();
  return true;
}

std::optional<std::vector<uint8_t>> XAudioDocument::dataOfType(const std::string&, Ref<XError>* error) const {
  if (error) *error = osStatusError(kContentUnreadable);
  return std::nullopt;
}

bool XAudioDocument::readFromData(const std::vector<uint8_t>&, const std::string&, Ref<XError>* error) {
  if (error) *error = osStatusError(kContentUnreadable);
  return false;
}

void XAudioDocument::makeWindowControllers() {
  auto it = windowFactories().find(windowNibName());
  // A second call keeps the existing window; without a factory the document stays windowless and
  // showWindows does nothing.
  if (it == windowFactories().end() || window_) return;
  window_ = it->second(*this);
}

void XAudioDocument::showWindows() {
  if (window_) window_->showWindow();
}

void XAudioDocument::close() {
  // Closing the window disconnects its views from the source, so it has to come before the source
  // goes.
  if (Ref<XAudioDocumentWindowInterface> w = std::move(window_)) w->close();
  setAudioGenerator({});
}

bool XAudioDocument::writeToURL(const CfURL* url, SaveOperation, std::string* error) {
  Ref<XError> failure;
  std::optional<std::vector<uint8_t>> data = dataOfType(documentType(), &failure);
  // An input document with nothing to archive ends here with "(512)", a class that keeps the base
  // dataOfType with "(-4)".
  if (!data) {
    if (error)
      *error = "the document's content cannot be written (" + std::to_string(failure ? failure->code() : 0) + ")";
    return false;
  }
  // Written under a hidden name of this process, made new, and renamed in
  // place whole: two copies saving at once never write into one file.
  if (const int e = SafeFileReplace::writeFile(url->path(), data->data(), data->size())) {
    // A nonzero answer is an errno value, which strerror turns into text.
    if (error) *error = "the document could not be written: " + std::string(std::strerror(e));
    return false;
  }
  return true;
}

bool XAudioDocument::revertToContentsOfURL(const CfURL* url, std::string* error) {
  std::ifstream in(url->path(), std::ios::binary);
  if (!in) {
    if (error) *error = "the document's file cannot be read";
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Ref<XError> failure;
  // An empty file gets this far too, as zero bytes, and is left to readFromData to judge.
  if (readFromData(bytes, documentType(), &failure)) return true;
  if (error) *error = "the document's file is not an archive of its source";
  return false;
}

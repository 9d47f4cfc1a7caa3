#pragma once
// A stand-alone document that holds one sound source in a window of its own,
// outside any project: the base of the live-input, instrument and audio-file
// documents. It is untitled; the document controller keeps its content
// across launches through dataOfType / readFromData (a keyed archive of the
// source). Its window comes from a factory the GUI installs under the
// window's name. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/documents/Document.h"
#include "platform/foundation/StatusException.h"

class XError;

// The window of a stand-alone document, made by the GUI.
class XAudioDocumentWindowInterface : public CfObject {
public:
  virtual void showWindow() = 0;
  // Disconnects the window's views from the source and closes it.
  virtual void close() = 0;
  // Whether the window is the application's active window.
  virtual bool isActiveWindow() const = 0;
};

class XAudioDocument : public Document {
public:
  // The error domains of the answers of dataOfType and readFromData.
  static constexpr const char kCocoaErrorDomain[] = "NSCocoaErrorDomain";
  static constexpr const char kOSStatusErrorDomain[] = "NSOSStatusErrorDomain";
  // The archive of the source cannot be written.
  static constexpr OSStatus kFileWriteUnknownError = 512;
  static constexpr OSStatus kContentUnreadable = -4;

  // 1 live input, 2 instrument, 0 audio file.
  int32_t audioDocumentType() const noexcept { return audioDocumentType_; }
  // The document type ("com.BREV.AudioInput", ...); empty for the audio file.
  virtual std::string documentType() const { return {}; }
  // The name of the window the installed factory makes.
  virtual std::string windowNibName() const { return {}; }
  static bool autosavesInPlace() noexcept { return true; }

  // Takes the object as the document's source when it is of the right
  // class; the base takes nothing.
  virtual void setAudioGenerator(const CfRef& object) { (void)object; }
  // The source, or null.
  virtual CfRef audioGenerator() const { return {}; }

  // The stored content; nullopt (with *error) when nothing can be written.
  virtual std::optional<std::vector<uint8_t>> dataOfType(const std::string& type, Ref<XError>* error) const;
  virtual bool readFromData(const std::vector<uint8_t>& data, const std::string& type, Ref<XError>* error);

  std::string fileExtension() const override { return {}; }

  // The window, from the factory installed under windowNibName.
  void makeWindowControllers();
  void showWindows();
  Ref<XAudioDocumentWindowInterface> windowController() const { return window_; }
  bool isWindowActive() const { return window_ && window_->isActiveWindow(); }
  // Closes the window, then lets the source go.
  void close() override;

  using WindowFactory = std::function<Ref<XAudioDocumentWindowInterface>(XAudioDocument& document)>;
  static void installWindowFactory(const std::string& windowNibName, WindowFactory factory);

protected:
  explicit XAudioDocument(int32_t type) : audioDocumentType_(type) {}
  ~XAudioDocument() override;

  static Ref<XError> osStatusError(OSStatus code);
  // The keyed archive of the source; nullopt with the error 512 when
  // archiving gives nothing (a failed write, never an empty document).
  static std::optional<std::vector<uint8_t>> archiveOfSource(const CfRef& source, Ref<XError>* error);
  // Decodes a source and hands it to setAudioGenerator: false (-4) when the
  // data is no archive of one; a source of another kind is disposed of and
  // leaves the document without one.
  bool takeSourceFromArchive(const std::vector<uint8_t>& data, Ref<XError>* error);
  bool writeToURL(const CfURL* url, SaveOperation operation, std::string* error) override;
  bool revertToContentsOfURL(const CfURL* url, std::string* error) override;

private:
  int32_t audioDocumentType_;
  Ref<XAudioDocumentWindowInterface> window_;
};

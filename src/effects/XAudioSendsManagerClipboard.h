#pragma once
// The chain clipboard: a chain preset kept in a temporary file
// ("audioSendsManagerClipboard", extension "BIN"), replaced on every copy
// and deleted with the clipboard. One shared instance for the process;
// private ones carry a chain over for one transfer. Main thread only.

#include <cstdint>
#include <string>

#include "platform/corefoundation/CfURL.h"

class XAudioSendsManagerClipboard : public CfObject {
public:
  static Ref<XAudioSendsManagerClipboard> createAudioSendManagerClipboard();
  static void deallocAudioSendManagerClipboard();
  // Made on first use.
  static Ref<XAudioSendsManagerClipboard> audioSendManagerClipboard();

  XAudioSendsManagerClipboard();

  // Deletes the current file and makes a fresh, empty one; null ('nilP',
  // reported) when none could be made.
  Ref<CfURL> clipboardForWriting();
  Ref<CfURL> fileURL() const;
  uint64_t clipboardLength() const;
  bool isClipboardEmpty() const { return clipboardLength() == 0; }

protected:
  ~XAudioSendsManagerClipboard() override;

private:
  void releaseFile();
  std::string path_;
};

#pragma once
// Looks at a file before it is listed or opened: whether it is there, can be
// read, holds anything, is audio the file services decode, and whether its
// audio data was cut short. Answers a status and a reason in words that name
// the file, for the alert that tells the person.

#include <string>

#include "platform/foundation/StatusException.h"

class XAudioFileOpenCheck {
public:
  enum class Verdict { readable, truncated, missing, unreadable, empty, notAudio };

  static XAudioFileOpenCheck check(const std::string& path);

  Verdict verdict() const noexcept { return verdict_; }
  // Missing, unreadable, empty or not audio: nothing to open.
  bool refused() const noexcept { return verdict_ != Verdict::readable && verdict_ != Verdict::truncated; }
  OSStatus code() const noexcept { return code_; }
  // "The file “x.wav” is empty (0 bytes)." and the like; empty when readable.
  const std::string& reason() const noexcept { return reason_; }

  // A refusal shows "Sorry, it was not possible to load the file." with the
  // reason and the code; a truncated file a warning. Answers !refused().
  bool report() const;

  // The file's name in quotation marks, as the reasons give it.
  static std::string quotedName(const std::string& path);

private:
  Verdict verdict_ = Verdict::readable;
  OSStatus code_ = 0;
  std::string reason_;
};

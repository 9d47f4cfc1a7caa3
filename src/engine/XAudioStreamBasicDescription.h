#pragma once
// One stream format record that can be written to and read from a keyed
// archive, as a value object of the record's 40 bytes.

#include <set>
#include <string>

#include "platform/coreaudio/AudioStreamBasicDescription.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/ArchiveCoding.h"

class KeyedUnarchiver;

class XAudioStreamBasicDescription : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "XAudioStreamBasicDescription";

  // All zeros.
  XAudioStreamBasicDescription() = default;
  // A copy of the record; all zeros without one.
  explicit XAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd);

  // The object's own record, valid while the object lives.
  const AudioStreamBasicDescription* audioStreamBasicDescription() const noexcept { return &asbd_; }
  // No record changes nothing.
  void setAudioStreamBasicDescription(const AudioStreamBasicDescription* asbd);

  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Without the key the record stays all zeros; a value of another type or
  // size fails the archive.
  static Ref<XAudioStreamBasicDescription> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  // The classes an archive of this object may hold.
  static const std::set<std::string>& archiveClassNames();

protected:
  ~XAudioStreamBasicDescription() override = default;

private:
  AudioStreamBasicDescription asbd_{};
};

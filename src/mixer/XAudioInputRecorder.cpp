#include "mixer/XAudioInputRecorder.h"

#include <mutex>

#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"

XAudioInputRecorder::XAudioInputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioGenerator(numOfChannels) {
  (void)numOfSendEfx;
  setTitle(CfString::fromUTF8("InputRec"));
}

XAudioInputRecorder::~XAudioInputRecorder() = default;

Ref<XAudioInputRecorder> XAudioInputRecorder::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioInputRecorder> r = Ref<XAudioInputRecorder>::adopt(new XAudioInputRecorder(DecodeTag{}));
  if (!r->decodeWithCoder(coder)) return {};
  return r;
}

void XAudioInputRecorder::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

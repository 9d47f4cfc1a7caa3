/*
 * Forwards stream calls to the held object, and answers with a fixed failure or empty value when
 * there is none.
 */
#include "core/TReadStream.h"

// The bytes must stay valid for as long as the stream may read them.
TReadStream::TReadStream(const uint8_t* bytes, size_t length) { Adopt(CfReadStream::withBytesNoCopy(bytes, length)); }

TReadStream::TReadStream(const CfURL* fileURL) { Adopt(CfReadStream::withFile(fileURL)); }

void TReadStream::Close() {
  if (Get()) Get()->close();
}

CfObject* TReadStream::CopyProperty(std::string_view key) {
  return Get() ? Get()->copyProperty(key).detach() : nullptr;
}

// A null wrapper gives a value-initialised error here although GetStatus() reports Error, so look
// at the status too.
CfStreamError TReadStream::GetError() { return Get() ? Get()->error() : CfStreamError{}; }

CfStreamStatus TReadStream::GetStatus() { return Get() ? Get()->status() : CfStreamStatus::Error; }

bool TReadStream::Open() { return Get() && Get()->open(); }

bool TReadStream::SetProperty(std::string_view key, CfObject* value) {
  // The stream is handed a reference of its own; the caller keeps its one.
  return Get() && Get()->setProperty(key, CfRef::retain(value));
}

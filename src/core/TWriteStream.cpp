/*
 * Forwards calls to the held output stream and gives a fixed result when none is held.
 */
#include "core/TWriteStream.h"

// The caller keeps the buffer and must keep it alive while the stream may write to it.
TWriteStream::TWriteStream(uint8_t* buffer, size_t capacity) { Adopt(CfWriteStream::withBuffer(buffer, capacity)); }

TWriteStream::TWriteStream(const CfURL* fileURL) { Adopt(CfWriteStream::withFile(fileURL)); }

void TWriteStream::Close() {
  if (Get()) Get()->close();
}

CfObject* TWriteStream::CopyProperty(std::string_view key) {
  // detach() passes the reference to the caller, who must release it.
  return Get() ? Get()->copyProperty(key).detach() : nullptr;
}

CfStreamError TWriteStream::GetError() { return Get() ? Get()->error() : CfStreamError{}; }

// No stream counts as Error, so a caller can test one value for both cases.
CfStreamStatus TWriteStream::GetStatus() { return Get() ? Get()->status() : CfStreamStatus::Error; }

bool TWriteStream::Open() { return Get() && Get()->open(); }

bool TWriteStream::SetProperty(std::string_view key, CfObject* value) {
  // Passes a separate reference, so the caller's own is not used up.
  return Get() && Get()->setProperty(key, CfRef::retain(value));
}

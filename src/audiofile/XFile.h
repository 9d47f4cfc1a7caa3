#pragma once
// Direct access to one file on disk: an open descriptor, its position,
// byte reads and writes, length, and the lookup of chunks in big-endian IFF
// files. One object is used by one thread at a time.

#include <cstdint>
#include <string>

#include "core/XError.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

constexpr OSStatus kXFileErrPlatform = 0x58664e66;  // 'XfNf': the system refused a read or seek
constexpr OSStatus kXFileErrBadChunk = 7829;        // a chunk size that cannot be walked
constexpr OSStatus kXFileErrWriteData = 7831;       // writing a data object failed

class XTemporaryFileLease;

class XFile : public CfObject {
public:
  // Not opened: no handle, fsPerm -1.
  explicit XFile(const CfURL* url);
  // Opens an existing file: 1 read only, 2 write only, any other code read
  // and write. A missing file gives no URL and no handle.
  XFile(const CfURL* url, int32_t fsPerm);

  XFile(const XFile&) = delete;
  XFile& operator=(const XFile&) = delete;

  bool open(int32_t fsPerm, Ref<XError>* error);
  void close();
  bool isFileOpen() const noexcept { return fsPerm_ != -1; }
  int32_t fsPerm() const noexcept { return fsPerm_; }
  // -1 without a handle.
  int fileHandle() const noexcept { return fd_; }
  // Takes ownership of the descriptor (closing the one held before).
  void setFileHandle(int fd);
  Ref<CfURL> url() const { return url_; }
  std::string fullPathName() const;
  std::string fileName() const;
  std::string description() const override { return fileName(); }

  OSStatus setMarker(uint64_t offset);
  // Mode 1 from the start, 2 back from the end, 3 forward from the current
  // position; any other mode -50.
  OSStatus setMarker(uint64_t offset, uint16_t ioPosMode);
  uint64_t marker() const;
  // Size on disk, read from the file system.
  uint64_t length() const;
  OSStatus setLength(uint64_t bytes);
  OSStatus flush();

  OSStatus readBytes(void* buffer, uint64_t* ioByteCount);
  uint64_t readBytes(void* buffer, uint64_t byteCount);
  OSStatus readBytesAt(uint64_t offset, void* buffer, uint64_t* ioByteCount);

  void writeBytes(const void* bytes, uint64_t* ioByteCount);
  uint64_t writeBytes(const void* bytes, uint64_t byteCount);
  void writeData(const CfData* data);

  // Walks the chunks from the start of the file. The size answered is the
  // data size plus the 8-byte header; the position is that of the header.
  bool getChunkInfo(uint32_t chunkID, uint32_t* outChunkSize, uint64_t* chunkPosition);
  // Copies at most *ioChunkSize bytes of the chunk, header included.
  bool getChunk(uint32_t chunkID, uint32_t* ioChunkSize, void* outChunkBuffer);

protected:
  ~XFile() override;

private:
  static int openDescriptor(const std::string& path, int32_t fsPerm);

  int fd_ = -1;
  int32_t fsPerm_ = -1;
  Ref<CfURL> url_;
  // An adopted scratch file stays on disk while this object lives.
  Ref<XTemporaryFileLease> lease_;
};

// A temporary file: deleted from disk when the object goes away.
class XTempFile : public XFile {
public:
  using XFile::XFile;

protected:
  ~XTempFile() override;
};

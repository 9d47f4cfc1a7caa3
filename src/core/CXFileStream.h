#pragma once
// A stream over a file opened for reading, writing or both.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/CXStream.h"

enum class CXFileStreamMode {
  Read,       // an existing file
  Write,      // created or emptied
  ReadWrite,  // created when missing, kept otherwise
};

class CXFileStream : public CXStream {
public:
  // Statuses beyond those of core/CXException.h.
  static constexpr OSStatus kErrIO = -36;
  static constexpr OSStatus kErrDiskFull = -34;
  static constexpr OSStatus kErrNotOpen = -38;
  static constexpr OSStatus kErrPermission = -54;
  static constexpr OSStatus kErrWritePermission = -61;

  CXFileStream() = default;
  CXFileStream(const CXFileStream&) = delete;
  CXFileStream& operator=(const CXFileStream&) = delete;
  ~CXFileStream() override;

  // -43 when a file to read is missing, -54 when access is refused.
  OSStatus Open(std::string_view path, CXFileStreamMode mode);
  // Closes the file; the position and length go back to 0.
  OSStatus Close();
  bool IsOpen() const noexcept { return fd_ >= 0; }
  const std::string& Path() const noexcept { return path_; }

  // Truncates or extends the file; -61 when it was opened for reading.
  OSStatus SetLength(int64_t length) override;
  // The file's name without its folder.
  CfString* CopyName() const override;
  OSStatus PutBytes(const void* bytes, int64_t& count) override;
  // -39 when fewer bytes than asked remain.
  OSStatus GetBytes(void* buffer, int64_t& count) override;

private:
  int fd_ = -1;
  CXFileStreamMode mode_ = CXFileStreamMode::Read;
  std::string path_;
};

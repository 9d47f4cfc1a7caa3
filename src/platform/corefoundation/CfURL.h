#pragma once
// Addresses: file paths and general URLs, kept in their percent-encoded
// absolute form.

#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class CfURL : public CfObject {
public:
  // A relative path is taken from the current folder. Characters outside
  // the URL alphabet are percent-encoded.
  static Ref<CfURL> fromFilePath(std::string_view path, bool isDirectory = false);
  // Null for text that is not a valid URL (blanks, control characters,
  // characters outside ASCII, a bad escape). A relative reference is
  // resolved against the base.
  static Ref<CfURL> fromString(std::string_view text, const CfURL* base = nullptr);
  // The path as bytes of the file system (UTF-8).
  static Ref<CfURL> fromFileSystemRepresentation(const void* bytes, size_t length, bool isDirectory);

  // Percent-decoded path, without a trailing slash (except the root).
  // Empty when the decoded path would hold a zero byte or invalid UTF-8.
  std::string path() const;
  std::string absoluteString() const { return text_; }
  std::string scheme() const { return scheme_; }
  std::string host() const;
  bool isFileURL() const noexcept { return scheme_ == "file"; }
  bool hasDirectoryPath() const noexcept { return !rawPath_.empty() && rawPath_.back() == '/'; }
  std::string lastPathComponent() const;
  std::string pathExtension() const;

  // Addresses are immutable: a copy is the object itself.
  Ref<CfURL> copy() const { return Ref<CfURL>::retain(const_cast<CfURL*>(this)); }

  static std::string percentEncodePath(std::string_view path);
  // False for a malformed escape; %00 is rejected too.
  static bool percentDecode(std::string_view in, std::string& out);

  CfTypeKind kind() const noexcept override { return CfTypeKind::URL; }
  std::string description() const override { return text_; }
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override;

private:
  CfURL() = default;
  static Ref<CfURL> parse(std::string text);
  std::string text_;       // absolute, encoded
  std::string scheme_;     // lower case
  std::string authority_;  // encoded, without "//"
  std::string rawPath_;    // encoded
  std::string tail_;       // "?query#fragment", encoded
};

/*
 * Makes address objects from text, raw bytes or file paths; input that is null or cannot be
 * decoded leaves the wrapper null.
 */
#include "core/TURL.h"

TURL::TURL(CfURL* url, int mode) { Hold(url, mode); }

TURL::TURL(const uint8_t* bytes, size_t length, CfStringEncoding enc, const CfURL* base) {
  Ref<CfString> text = CfString::fromBytes(bytes, length, enc);
  if (text) Adopt(CfURL::fromString(text->toUTF8(), base));
}

TURL::TURL(const CfString* text, const CfURL* base) {
  if (text) Adopt(CfURL::fromString(text->toUTF8(), base));
}

TURL::TURL(const CfString* path, int pathStyle, bool isDirectory, const CfURL* base) {
  if (!path || pathStyle != kPOSIXPathStyle) return;
  std::string p = path->toUTF8();
  // Only a relative path with a file base is joined; absolute and empty paths go on unchanged.
  if (!p.empty() && p[0] != '/' && base && base->isFileURL()) {
    std::string dir = base->path();
    // Drops the last component of a non-directory base: with "/a/b", the path "c" becomes "/a/c",
    // but "/a/b/c" if the base is a directory. With no slash, rfind gives npos, npos + 1 is 0, and
    // dir becomes empty.
    if (!base->hasDirectoryPath()) dir = dir.substr(0, dir.rfind('/') + 1);
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    p = dir + p;
  }
  Adopt(CfURL::fromFilePath(p, isDirectory));
}

TURL::TURL(const uint8_t* fileSystemRepresentation, size_t length, bool isDirectory) {
  Adopt(CfURL::fromFileSystemRepresentation(fileSystemRepresentation, length, isDirectory));
}

/*
 * Turns a root dictionary into application chunk bytes and back. Writing goes through archive and
 * then one of the frame functions; reading checks the prefix, strips it and hands the rest to
 * unarchive. A wrong prefix and an archive that does not decode both give nil, so callers cannot
 * tell them apart.
 */
#include "audiofile/XAudioFileAppChunk.h"

#include <algorithm>
#include <set>
#include <string>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "platform/foundation/KeyedArchiver.h"

KeyedUnarchiver::Limits XAudioFileAppChunk::decodingLimits() {
  KeyedUnarchiver::Limits limits;
  // The shifts give 16 MiB for the archive itself and 32 MiB once expanded.
  limits.maxBytes = size_t(16) << 20;
  limits.maxExpandedBytes = size_t(32) << 20;
  limits.maxDepth = 32;
  limits.maxObjects = 200'000;
  return limits;
}

std::vector<uint8_t> XAudioFileAppChunk::archive(const CfDictionary* root) {
  if (!root) return {};
  return KeyedArchiver::archivedData(CfRef::retain(const_cast<CfDictionary*>(root)));
}

Ref<CfDictionary> XAudioFileAppChunk::unarchive(const uint8_t* bytes, size_t length) {
  // The length is checked before the bytes are copied into a vector, so an oversized chunk costs
  // no allocation.
  if (!bytes || length == 0 || length > decodingLimits().maxBytes) return {};
  // The classes registered here are the ones the allowed set names; a new archived class has to be
  // added to both.
  XAudioMarker::registerArchiveClass();
  XAudioRegion::registerArchiveClass();
  XAudioCDTextRecord::registerArchiveClass();
  static const std::set<std::string> allowed = {XAudioRegion::kClassName, XAudioMarker::kClassName,
                                                XAudioCDTextRecord::kClassName};
  std::string error;
  CfRef root =
      KeyedUnarchiver::unarchive(std::vector<uint8_t>(bytes, bytes + length), allowed, &error, decodingLimits());
  return refCast<CfDictionary>(root);
}

std::vector<uint8_t> XAudioFileAppChunk::frameWithSignature(const std::vector<uint8_t>& archive) {
  // The high byte goes first whatever the host order, which is how hasSignature reads it back.
  std::vector<uint8_t> out{uint8_t(kSignature >> 24), uint8_t(kSignature >> 16), uint8_t(kSignature >> 8),
                           uint8_t(kSignature)};
  out.insert(out.end(), archive.begin(), archive.end());
  return out;
}

std::vector<uint8_t> XAudioFileAppChunk::frameWithCAFTag(const std::vector<uint8_t>& archive) {
  std::vector<uint8_t> out(kCAFTag.begin(), kCAFTag.end());
  out.insert(out.end(), archive.begin(), archive.end());
  return out;
}

bool XAudioFileAppChunk::hasSignature(const std::vector<uint8_t>& p) {
  return p.size() >= 4 && (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) == kSignature;
}

bool XAudioFileAppChunk::hasCAFTag(const std::vector<uint8_t>& p) {
  return p.size() >= kCAFTag.size() && std::equal(kCAFTag.begin(), kCAFTag.end(), p.begin());
}

Ref<CfDictionary> XAudioFileAppChunk::rootOfSignedChunk(const std::vector<uint8_t>& p) {
  if (!hasSignature(p)) return {};
  // A payload of exactly four bytes passes the signature test but gives nil, since no archive is
  // left.
  return unarchive(p.data() + 4, p.size() - 4);
}

Ref<CfDictionary> XAudioFileAppChunk::rootOfCAFChunk(const std::vector<uint8_t>& p) {
  if (!hasCAFTag(p)) return {};
  return unarchive(p.data() + kCAFTag.size(), p.size() - kCAFTag.size());
}

#pragma once
// The CD-Text items of the disc or of one track, sorted by block and then
// by pack type, at most one per block and type, with a language code per
// block (-1: block unused; default block 0 English, the others unused).

#include <array>
#include <cstdint>
#include <string>

#include "cd/ddp/XDDP_CDTextItem.h"
#include "platform/foundation/StatusException.h"

class XDDP_CDTextContainer : public CfObject {
public:
  static constexpr int32_t kNumOfBlocks = 8;
  static constexpr int32_t kLanguageEnglish = 0x09;

  XDDP_CDTextContainer() { setDefaultLanguageMapping(); }
  ~XDDP_CDTextContainer() override { reset(); }

  // Replaces the item of the same block and type; nothing for no item.
  void add(const Ref<XDDP_CDTextItem>& item);
  void remove(int32_t packType, int32_t blockNr);
  void removeAll();
  void reset();
  int64_t count() const noexcept { return count_; }
  const Ref<XDDP_CDTextItem>& items() const noexcept { return items_; }

  bool existBlock(int32_t blockNr) const;
  XDDP_CDTextItem* getPack(int32_t blockNr, int32_t packType) const;

  // A block outside 0-7 or a code outside -1..255 is 'asrt' (reported under
  // "language") and changes nothing.
  OSStatus language(int32_t blockNr, int32_t code);
  // -1 for a block outside 0-7.
  int32_t language(int32_t blockNr) const noexcept;
  void setDefaultLanguageMapping() noexcept;
  static std::string languageName(int32_t code);
  void printCDTextContainer() const {}

private:
  std::array<int32_t, kNumOfBlocks> language_{};
  int64_t count_ = 0;
  Ref<XDDP_CDTextItem> items_;
};

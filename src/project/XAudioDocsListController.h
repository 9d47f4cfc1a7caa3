#pragma once
// The project's list of documents as its sound sources see it: whether a
// mixer strip is soloed (read on the audio I/O thread) and the renaming of a
// source's item.

#include <atomic>
#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class XAudioGenerator;

class XAudioDocsListController : public CfObject {
public:
  XAudioDocsListController() = default;

  // Lock-free: the second pass of every source reads it.
  bool hasAStripSoloON() const noexcept { return stripSoloON_.load(std::memory_order_relaxed); }
  // The mixer reports its solo state here whenever a strip's solo changes.
  void setHasAStripSoloON(bool on) noexcept { stripSoloON_.store(on, std::memory_order_relaxed); }

  // Renames the source's item; false when the list refuses the name (an
  // empty one).
  virtual bool renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName);

protected:
  ~XAudioDocsListController() override = default;

private:
  std::atomic<bool> stripSoloON_{false};
};

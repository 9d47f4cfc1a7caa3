/*
 * Keeps the items in a singly linked chain sorted by block and then pack type, next to a table of
 * language codes per block. Adding clears the item's block and type through remove first, so the
 * search for the insertion point never meets an equal key. Lookups walk the chain from the head,
 * and count_ changes with each link or unlink.
 */
#include "cd/ddp/XDDP_CDTextContainer.h"

#include "core/CXException.h"
#include "core/ReportError.h"

void XDDP_CDTextContainer::add(const Ref<XDDP_CDTextItem>& item) {
  if (!item) return;
  // This also unlinks the item itself if it is already in this chain, so its link is free to be
  // set again below.
  remove(item->packType(), item->blockNr());
  // True when other must come after the new item. With 0/0x80, 0/0x8E and 1/0x80 in the chain, a
  // new 0/0x81 stops at 0/0x8E and goes in before it.
  auto before = [&](const XDDP_CDTextItem* other) {
    return other->blockNr() > item->blockNr() ||
           (other->blockNr() == item->blockNr() && other->packType() > item->packType());
  };
  if (!items_ || before(items_.get())) {
    // The old head is handed to the item before items_ is overwritten; the other way round the
    // chain would be lost.
    item->setNext(items_);
    items_ = item;
  } else {
    XDDP_CDTextItem* p = items_.get();
    while (p->next() && !before(p->next().get())) p = p->next().get();
    item->setNext(p->next());
    p->setNext(item);
  }
  ++count_;
}

void XDDP_CDTextContainer::remove(int32_t packType, int32_t blockNr) {
  auto matches = [&](const XDDP_CDTextItem* i) { return i->packType() == packType && i->blockNr() == blockNr; };
  if (!items_) return;
  if (matches(items_.get())) {
    // The local reference keeps the item alive while its successor is taken from it and becomes
    // the head.
    Ref<XDDP_CDTextItem> gone = items_;
    items_ = gone->takeNext();
    --count_;
    return;
  }
  for (XDDP_CDTextItem* p = items_.get(); p->next(); p = p->next().get()) {
    if (matches(p->next().get())) {
      Ref<XDDP_CDTextItem> gone = p->next();
      p->setNext(gone->takeNext());
      --count_;
      return;
    }
  }
}

void XDDP_CDTextContainer::removeAll() {
  // One item at a time from the head: a long chain is not released recursively.
  while (items_) {
    Ref<XDDP_CDTextItem> head = std::move(items_);
    items_ = head->takeNext();
  }
  count_ = 0;
}

void XDDP_CDTextContainer::reset() {
  removeAll();
  setDefaultLanguageMapping();
}

// Looks at the items, not at the language table: a block with a language but no items does not
// exist here.
bool XDDP_CDTextContainer::existBlock(int32_t blockNr) const {
  for (XDDP_CDTextItem* p = items_.get(); p; p = p->next().get())
    if (p->blockNr() == blockNr) return true;
  return false;
}

// The pointer is borrowed from the chain, so removing or replacing the item can invalidate it.
XDDP_CDTextItem* XDDP_CDTextContainer::getPack(int32_t blockNr, int32_t packType) const {
  for (XDDP_CDTextItem* p = items_.get(); p; p = p->next().get())
    if (p->blockNr() == blockNr && p->packType() == packType) return p;
  return nullptr;
}

OSStatus XDDP_CDTextContainer::language(int32_t blockNr, int32_t code) {
  try {
    ThrowIf(blockNr < 0 || blockNr >= kNumOfBlocks || code < -1 || code > 255, kCXErrAsrt);
    language_[size_t(blockNr)] = code;
    return 0;
  } catch (const CXException& e) {
    ReportError("language", e.GetCode());
    return e.GetCode();
  }
}

int32_t XDDP_CDTextContainer::language(int32_t blockNr) const noexcept {
  return (blockNr < 0 || blockNr >= kNumOfBlocks) ? -1 : language_[size_t(blockNr)];
}

void XDDP_CDTextContainer::setDefaultLanguageMapping() noexcept {
  language_.fill(-1);
  language_[0] = kLanguageEnglish;
}

std::string XDDP_CDTextContainer::languageName(int32_t code) {
  struct Entry {
    int32_t code;
    const char* name;
  };
  static const Entry table[] = {
      {0x75, "Chinese"},    {0x06, "Czech"},    {0x07, "Danish"},  {0x1D, "Dutch"},     {0x09, "English"},
      {0x27, "Finnish"},    {0x0F, "French"},   {0x08, "German"},  {0x70, "Greek"},     {0x1B, "Hungarian"},
      {0x15, "Italian"},    {0x69, "Japanese"}, {0x65, "Korean"},  {0x1E, "Norwegian"}, {0x20, "Polish"},
      {0x21, "Portuguese"}, {0x56, "Russian"},  {0x26, "Slovene"}, {0x0A, "Spanish"},   {0x28, "Swedish"},
  };
  // An unused block's -1 ends here, while a code from 0 up that is not in the table gives
  // "Unknown".
  if (code < 0) return "Undefined";
  for (const Entry& e : table)
    if (e.code == code) return e.name;
  return "Unknown";
}

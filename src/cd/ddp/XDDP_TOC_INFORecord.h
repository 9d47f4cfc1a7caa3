/*
 * Both accessors copy the whole record under the mutex, so a reader never sees one half replaced
 * by a setter on another thread, and the caller's copy needs no lock afterwards.
 */
#pragma once
// Holds one TOC record (the disc's or a track's) by value.

#include <mutex>

#include "cd/ddp/DDPRecords.h"
#include "platform/corefoundation/CfRef.h"

class XDDP_TOC_INFORecord : public CfObject {
public:
  XDDP_TOC_INFORecord() = default;
  explicit XDDP_TOC_INFORecord(const TOC_INFORecord& r) : _toc_INFORecord(r) {}
  TOC_INFORecord toc_INFORecord() const {
    std::lock_guard<std::mutex> g(mutex_);
    return _toc_INFORecord;
  }
  void setToc_INFORecord(const TOC_INFORecord& r) {
    std::lock_guard<std::mutex> g(mutex_);
    _toc_INFORecord = r;
  }

private:
  mutable std::mutex mutex_;
  TOC_INFORecord _toc_INFORecord{};
};

#include "project/XAudioProjectDocument.h"

#include "audiofile/XAudioFileFactory.h"

namespace {
std::atomic<bool> gUndoRedoEnabled{true};
}

bool XAudioProjectDocument::undoRedoEnabled() noexcept { return gUndoRedoEnabled.load(std::memory_order_relaxed); }

void XAudioProjectDocument::setUndoRedoEnabled(bool enabled) noexcept {
  gUndoRedoEnabled.store(enabled, std::memory_order_relaxed);
}

XAudioProjectDocument::XAudioProjectDocument() : audioFileFactory_(makeRef<XAudioFileFactory>()) {
  audioFileFactory_->setAudioProject(this);
}

XAudioProjectDocument::~XAudioProjectDocument() = default;

Ref<XAudioFileFactory> XAudioProjectDocument::audioFileFactory() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioFileFactory_;
}

void XAudioProjectDocument::documentWasRead() { audioFileFactory()->setAudioProject(this); }

Ref<CfURL> XAudioProjectDocument::audioFileOverviewsFolderURL() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioFileOverviewsFolderURL_;
}

void XAudioProjectDocument::setAudioFileOverviewsFolderURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  audioFileOverviewsFolderURL_ = url;
}

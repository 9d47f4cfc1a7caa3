#include "project/XAudioProjectDocument.h"

#include "audiofile/XAudioFileFactory.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "engine/XMasterTransport.h"
#include "export/XExportAudioFileCustomViewController.h"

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

bool XAudioProjectDocument::isProjectMasterTransport(const CfObject* sender) const {
  if (!sender) return false;
  // The application has one clock; any instance of it counts as that clock.
  if (auto* clock = dynamic_cast<const XMasterTransport*>(sender)) return clock->isMasterTransportClock();
  std::lock_guard<std::mutex> g(guard_);
  for (const WeakRef<CfObject>& slot : masterTransports_) {
    Ref<CfObject> module = slot.lock();
    if (module && module.get() == sender) return true;
  }
  return false;
}

void XAudioProjectDocument::setProjectMasterTransport(XProjectMasterTransportSlot slot, const CfRef& module) {
  const auto i = static_cast<size_t>(slot);
  if (i >= 3) return;
  std::lock_guard<std::mutex> g(guard_);
  masterTransports_[i] = WeakRef<CfObject>(module.get());
}

// ---------------------------------------------------------------------------
// The audio editor's view of the project

namespace {
WeakRef<XAudioProjectDocument>& currentProject() {
  static WeakRef<XAudioProjectDocument> p;
  return p;
}
}  // namespace

Ref<XAudioProjectDocument> XAudioProjectDocument::currentAudioProject() { return currentProject().lock(); }

void XAudioProjectDocument::setCurrentAudioProject(const Ref<XAudioProjectDocument>& project) {
  currentProject() = project;
}

void XAudioProjectDocument::presentError(const XError& error) {
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(error.localizedDescription(), "", error.code(), "");
}

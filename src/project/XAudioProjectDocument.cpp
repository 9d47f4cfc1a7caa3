#include "project/XAudioProjectDocument.h"

#include "audiofile/XAudioFileFactory.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "engine/XMasterTransport.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "cd/layout/XAudioCDLayout.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioDocsListController.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {
std::atomic<bool> gUndoRedoEnabled{true};
}

bool XAudioProjectDocument::undoRedoEnabled() noexcept { return gUndoRedoEnabled.load(std::memory_order_relaxed); }

void XAudioProjectDocument::setUndoRedoEnabled(bool enabled) noexcept {
  gUndoRedoEnabled.store(enabled, std::memory_order_relaxed);
}

XAudioProjectDocument::XAudioProjectDocument()
    : audioFileFactory_(makeRef<XAudioFileFactory>()), undoManager_(makeRef<UndoManager>()) {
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

namespace {

std::atomic<int32_t> gLoadInRecoveryMode{0};

}  // namespace

Ref<UndoManager> XAudioProjectDocument::undoManager() const {
  std::lock_guard<std::mutex> g(guard_);
  return undoManager_;
}

int32_t XAudioProjectDocument::loadInRecoveryMode() noexcept { return gLoadInRecoveryMode.load(); }
void XAudioProjectDocument::setLoadInRecoveryMode(int32_t mode) noexcept { gLoadInRecoveryMode.store(mode); }

Ref<CfURL> XAudioProjectDocument::fileURL() const {
  std::lock_guard<std::mutex> g(guard_);
  return fileURL_;
}

void XAudioProjectDocument::setFileURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  fileURL_ = url;
}

Ref<XAudioDocsListController> XAudioProjectDocument::docsListController() const {
  std::lock_guard<std::mutex> g(guard_);
  return docsListController_;
}

void XAudioProjectDocument::setDocsListController(const Ref<XAudioDocsListController>& list) {
  {
    std::lock_guard<std::mutex> g(guard_);
    docsListController_ = list;
  }
  if (list) {
    list->setAudioProject(Ref<XAudioProjectDocument>::retain(this));
    list->setAudioDocsListControllerDelegate(this);
  }
}

void XAudioProjectDocument::hideAllCurrentPluginAndToolWindows(bool hide) {
  pluginWindowsHidden_ = hide;
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  if (hide) {
    if (Ref<XAudioFileEditor> e = list->audioFileEditor()) e->hideAllPlugInEditorWindows(true);
    if (Ref<XAudioCDLayout> l = list->audioCDLayout()) l->hideAllPlugInEditorWindows(true);
    if (Ref<XAudioMixer> m = list->audioMixer()) m->hideAllPlugInEditorWindows(true);
  } else {
    if (Ref<XAudioFileEditor> e = list->audioFileEditor()) e->restoreAllPlugInEditorWindowsState();
    if (Ref<XAudioCDLayout> l = list->audioCDLayout()) l->restoreAllPlugInEditorWindowsState();
    if (Ref<XAudioMixer> m = list->audioMixer()) m->restoreAllPlugInEditorWindowsState();
  }
}

void XAudioProjectDocument::switchProjectMainView(int32_t mainViewID) {
  requestedMainView_ = mainViewID;
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("sender", CfRef::retain(this));
  d->setObject("mainViewID", CfNumber::fromInt64(mainViewID));
  NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchMainViewCmd, d);
}

/*
 * Runs a parameter sheet from opening to answer. beginSheet() keeps the completion and shows the
 * sheet; a button stops the preview and calls answer(), which hands the response to the owner or,
 * when the owner is gone, ends the sheet itself. endSheet() hides the sheet and runs the
 * completion once. Owner and transport are held weakly, so an open sheet does not keep them alive.
 */
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioTransportUser.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProcessorPrmsDLGOwner.h"
#include "players/XEffectPreviewAudioFilePlayer.h"

namespace {

// Built on first use, so a maker can be registered even during static initialization of another
// source file.
std::mutex& makerGuard() {
  static std::mutex m;
  return m;
}

XAudioFilePlayerProcessorPrmsDLG::Maker& makerSlot() {
  static XAudioFilePlayerProcessorPrmsDLG::Maker maker;
  return maker;
}

}  // namespace

XAudioFilePlayerProcessorPrmsDLG::~XAudioFilePlayerProcessorPrmsDLG() {
  // The preview player belongs to the sheet and is disposed of with it.
  if (Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer()) preview->dispose();
}

void XAudioFilePlayerProcessorPrmsDLG::setMaker(Maker maker) {
  std::lock_guard<std::mutex> g(makerGuard());
  makerSlot() = std::move(maker);
}

Ref<XAudioFilePlayerProcessorPrmsDLG> XAudioFilePlayerProcessorPrmsDLG::makeDialog(std::string_view nibName) {
  Maker maker;
  {
    std::lock_guard<std::mutex> g(makerGuard());
    // The maker is copied under the lock and called after its release; a maker that itself called
    // setMaker() or makeDialog() would otherwise lock the same mutex twice.
    maker = makerSlot();
  }
  return maker ? maker(nibName) : Ref<XAudioFilePlayerProcessorPrmsDLG>();
}

void XAudioFilePlayerProcessorPrmsDLG::reportNoSheet(std::string_view nibName,
                                                     XAudioFilePlayerProcessorPrmsDLGOwner* owner) {
  const std::string nib(nibName);
  SystemLogf("[XAudioFilePlayer] no sheet \"%s\" can be opened", nib.c_str());
  ReportError("XAudioFilePlayer " + nib, kCXErrNilP);
  // The alert needs an owner that is an XAudioGenerator; with another owner, or null, only the log
  // and the report remain.
  if (auto* generator = dynamic_cast<XAudioGenerator*>(owner))
    generator->showAlert(LocalizedString({}, "Sorry, this command is not available in this version.", ""),
                         kCXErrUnimplemented, "", nullptr);
}

void XAudioFilePlayerProcessorPrmsDLG::setAudioFilePlayerProcessorPrmsDLGOwner(
    XAudioFilePlayerProcessorPrmsDLGOwner* owner) {
  owner_ = owner;
  // The raw pointer may be used only while this weak reference can be locked. An owner that is no
  // CfObject leaves it empty, and answer() then ends the sheet itself.
  ownerObject_ = WeakRef<CfObject>(dynamic_cast<CfObject*>(owner));
}

void XAudioFilePlayerProcessorPrmsDLG::setAudioFilePlayer(XAudioFilePlayer* player) {
  setAudioFilePlayerProcessorPrmsDLGOwner(player);
}

Ref<XAudioFilePlayer> XAudioFilePlayerProcessorPrmsDLG::audioFilePlayer() const {
  Ref<CfObject> o = ownerObject_.lock();
  return Ref<XAudioFilePlayer>::retain(dynamic_cast<XAudioFilePlayer*>(o.get()));
}

void XAudioFilePlayerProcessorPrmsDLG::setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& p) {
  previewPlayer_ = CfRef::retain(p.get());
}

Ref<XEffectPreviewAudioFilePlayer> XAudioFilePlayerProcessorPrmsDLG::effectPreviewAudioFilePlayer() const {
  auto* p = dynamic_cast<XEffectPreviewAudioFilePlayer*>(previewPlayer_.get());
  return p ? Ref<XEffectPreviewAudioFilePlayer>::retain(p) : Ref<XEffectPreviewAudioFilePlayer>();
}

Ref<XAudioIOProcessor> XAudioFilePlayerProcessorPrmsDLG::previewProcessor() const {
  Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer();
  return preview ? preview->audioIOProcessor() : Ref<XAudioIOProcessor>();
}

void XAudioFilePlayerProcessorPrmsDLG::setSlaveTransportUser(XAudioTransportUser* transport) {
  slaveTransport_ = WeakRef<CfObject>(transport);
}

Ref<XAudioTransportUser> XAudioFilePlayerProcessorPrmsDLG::slaveTransportUser() const {
  Ref<CfObject> o = slaveTransport_.lock();
  auto* t = dynamic_cast<XAudioTransportUser*>(o.get());
  return t ? Ref<XAudioTransportUser>::retain(t) : Ref<XAudioTransportUser>();
}

void XAudioFilePlayerProcessorPrmsDLG::beginSheet(Completion completion) {
  // Stored before the sheet is shown, so an answer given during showSheet() already finds it.
  completion_ = std::move(completion);
  showSheet();
}

void XAudioFilePlayerProcessorPrmsDLG::endSheet() {
  // A second call, or one without beginSheet(), does nothing.
  if (!completion_) return;
  // The completion may drop the last outside reference to the sheet, so it is held until this
  // method returns.
  Ref<XAudioFilePlayerProcessorPrmsDLG> keep = Ref<XAudioFilePlayerProcessorPrmsDLG>::retain(this);
  // Emptied before the calls below, so an endSheet() made from within them returns at once and the
  // completion can begin a new sheet.
  Completion done = std::exchange(completion_, {});
  hideSheet();
  done();
}

void XAudioFilePlayerProcessorPrmsDLG::stopPreview() {
  if (Ref<XEffectPreviewAudioFilePlayer> preview = effectPreviewAudioFilePlayer()) preview->doStop();
}

void XAudioFilePlayerProcessorPrmsDLG::answer(int64_t response) {
  willClose();
  // Stored first, so it is in place when the owner or the completion runs.
  response_ = response;
  // The lock also keeps the owner alive throughout its callback.
  Ref<CfObject> keepOwner = ownerObject_.lock();
  // With a living owner endSheet() is not called here; ending the sheet is then up to the owner.
  if (keepOwner && owner_)
    owner_->XAudioFileProcessorPrmsDLGEndSheet(this, response);
  else
    endSheet();
}

void XAudioFilePlayerProcessorPrmsDLG::okButton() {
  stopPreview();
  // Only OK saves the defaults, and it does so before answer(), which may lead to the sheet's
  // release.
  saveDefaults();
  answer(kXSheetResponseOK);
}

void XAudioFilePlayerProcessorPrmsDLG::cancelButton() {
  stopPreview();
  answer(kXSheetResponseCancel);
}

void XAudioFilePlayerProcessorPrmsDLG::otherButton() {
  stopPreview();
  answer(kXSheetResponseOther);
}

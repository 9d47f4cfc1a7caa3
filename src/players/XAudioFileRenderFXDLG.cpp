/*
 * Keeps the installed maker of the render sheet, runs the sheet from opening to answer, and turns
 * its choices into export parameters. beginSheet stores the completion and shows the sheet;
 * okButton or cancelButton records the response and calls endSheet, which hides the sheet and runs
 * the completion. The stored completion doubles as the open flag, and the maker slot is guarded by
 * a mutex.
 */
#include "players/XAudioFileRenderFXDLG.h"

#include <mutex>
#include <utility>

#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "export/XAudioFileExportPrms.h"
#include "players/XAudioFilePlayer.h"

namespace {

std::mutex& makerGuard() {
  static std::mutex m;
  return m;
}

XAudioFileRenderFXDLG::Maker& makerSlot() {
  static XAudioFileRenderFXDLG::Maker maker;
  return maker;
}

}  // namespace

XAudioFileRenderFXDLG::~XAudioFileRenderFXDLG() = default;

void XAudioFileRenderFXDLG::setMaker(Maker maker) {
  std::lock_guard<std::mutex> g(makerGuard());
  makerSlot() = std::move(maker);
}

Ref<XAudioFileRenderFXDLG> XAudioFileRenderFXDLG::makeDialog() {
  Maker maker;
  {
    // The maker is copied out so that it runs unlocked; std::mutex is not recursive, so a maker
    // that called setMaker would otherwise deadlock.
    std::lock_guard<std::mutex> g(makerGuard());
    maker = makerSlot();
  }
  return maker ? maker() : Ref<XAudioFileRenderFXDLG>();
}

uint64_t XAudioFileRenderFXDLG::tailLengthFrames(int64_t milliseconds, double sampleRate) {
  // The negated test also turns NaN away. outputPrms passes rate 0.0 when there is no player and
  // so gets no tail; 500 ms at 44100 gives 22050.
  if (milliseconds < 1 || !(sampleRate > 0)) return 0;
  return uint64_t(XUtilities::msecToFrames(double(milliseconds), sampleRate));
}

std::string XAudioFileRenderFXDLG::plainFileName(std::string_view typed, std::string_view fallback) {
  std::string name = XFileUtilities::safeFileName(typed);
  if (name.empty()) name = XFileUtilities::safeFileName(fallback);
  if (name.empty()) name = "Untitled";
  return name;
}

void XAudioFileRenderFXDLG::setAudioFilePlayer(XAudioFilePlayer* player) { player_ = WeakRef<CfObject>(player); }

Ref<XAudioFilePlayer> XAudioFileRenderFXDLG::audioFilePlayer() const {
  Ref<CfObject> o = player_.lock();
  return Ref<XAudioFilePlayer>::retain(dynamic_cast<XAudioFilePlayer*>(o.get()));
}

Ref<XAudioFileExportPrms> XAudioFileRenderFXDLG::outputPrms() const {
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  Ref<XAudioFilePlayer> p = audioFilePlayer();
  // Effects switched off are not in the signal: the render is the plain
  // file then, as the user hears it (an off chain gives no audio at all).
  if (p && p->isFxSendOn()) prms->setIoProcessor(CfRef::retain(p->audioSendsManager().get()));
  prms->setProcessPluginsAddTail(addTail());
  prms->setProcessPluginsFadeOutOnTail(applyFadeOut());
  prms->setProcessPluginsTailLength(tailLengthFrames(fadeOutLengthValue(), p ? p->audioFileSampleRate() : 0.0));
  return prms;
}

void XAudioFileRenderFXDLG::beginSheet(Completion completion) {
  completion_ = std::move(completion);
  showSheet();
}

void XAudioFileRenderFXDLG::endSheet() {
  if (!completion_) return;
  // The completion may drop the last outside reference, so this one keeps the object alive.
  // Emptying completion_ first makes a repeated call do nothing and lets the completion open the
  // sheet again.
  Ref<XAudioFileRenderFXDLG> keep = Ref<XAudioFileRenderFXDLG>::retain(this);
  Completion done = std::exchange(completion_, {});
  hideSheet();
  done();
}

void XAudioFileRenderFXDLG::okButton() {
  response_ = 1000;
  endSheet();
}

void XAudioFileRenderFXDLG::cancelButton() {
  response_ = 1001;
  endSheet();
}

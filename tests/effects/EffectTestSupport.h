#pragma once
// What the effect and chain tests share: a feeder whose frames are known by
// position, a scripted alert presenter, scripted file panels, and chains of
// slots to pull.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/XAlertPresenter.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectsManager.h"
#include "audiofile/XSampleGiver.h"
#include "platform/corefoundation/CfDictionary.h"

namespace fxtest {

// Frame p of channel c is value(p, c); every request is recorded.
class RampGiver : public CfObject, public XSampleGiver {
public:
  static float value(uint64_t p, uint32_t c) { return float((p % 10007) + 1) * 1e-4f * (c == 0 ? 1.0f : -1.0f); }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t position) override { preFills.push_back(position); }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    requests.push_back({pos, frames});
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < frames; ++i) b[c][i] = value(pos + i, c);
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) override { return prev; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }

  struct Request {
    uint64_t position;
    uint32_t frames;
  };
  std::vector<Request> requests;
  std::vector<uint64_t> preFills;
};

// Answers alerts from a script (first button when the script is empty) and
// records their messages.
class ScriptedAlerts : public XAlertPresenter {
public:
  ScriptedAlerts() { previous_ = XAlertPresenter::Install(this); }
  ~ScriptedAlerts() override { XAlertPresenter::Install(previous_); }
  void runAlert(std::string_view m, std::string_view e, OSStatus code, std::string_view) override {
    messages.emplace_back(m);
    informative.push_back(XAlertPresenter::InformativeText(e, code));
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>&) override {
    return next(m, i, nullptr);
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>&, bool, bool* ticked) override {
    return next(m, i, ticked);
  }
  // Whether the i-th alert carried the code.
  bool hasCode(size_t i, OSStatus code) const {
    return i < informative.size() && informative[i].find("ErrorID= " + std::to_string(code)) != std::string::npos;
  }
  struct Answer {
    int button = kAlertFirstButtonReturn;
    bool tick = false;
  };
  std::deque<Answer> script;
  std::vector<std::string> messages;
  std::vector<std::string> informative;

private:
  int next(std::string_view m, std::string_view i, bool* ticked) {
    messages.emplace_back(m);
    informative.emplace_back(i);
    Answer a;
    if (!script.empty()) {
      a = script.front();
      script.pop_front();
    }
    if (ticked) *ticked = a.tick;
    return a.button;
  }
  XAlertPresenter* previous_ = nullptr;
};

// Answers every panel with the given file (or cancels without one).
class ScriptedPanels : public XAudioEffectFilePanels {
public:
  ScriptedPanels() { previous_ = install(this); }
  ~ScriptedPanels() override { install(previous_); }
  void runPanel(const XFilePanelRequest& r, Completion done) override {
    requests.push_back(r);
    if (answer.empty())
      done(kXFilePanelCancelButton, {});
    else
      done(kXFilePanelOKButton, CfURL::fromFilePath(answer));
  }
  std::string answer;
  std::vector<XFilePanelRequest> requests;

private:
  XAudioEffectFilePanels* previous_ = nullptr;
};

// A source-fed chain of n slots behind a ramp, switched on.
struct FedChain {
  explicit FedChain(uint32_t n, uint32_t channels = 2) {
    feeder = makeRef<RampGiver>();
    chain = makeRef<XAudioSendsManager>(channels, n);
    chain->connectAudioEffectControlsChain(feeder.get());
    chain->setIsON(true);
  }
  ~FedChain() { chain->dispose(); }
  XAudioEffectControl& slot(uint32_t i) { return *chain->slot(i); }
  // Pulls `frames` from `position` through the chain (offline, or as the
  // audio thread does when `async`).
  std::vector<std::vector<float>> pull(uint64_t position, uint32_t frames, uint32_t channels = 2, bool async = false) {
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames, 9.0f));
    std::vector<float*> at(channels);
    for (uint32_t c = 0; c < channels; ++c) at[c] = out[c].data();
    got = chain->XSampleGiverGive(nullptr, at.data(), channels, frames, position, async);
    return out;
  }
  Ref<RampGiver> feeder;
  Ref<XAudioSendsManager> chain;
  uint32_t got = 0;
};

// Each slot's dictionary (effect and settings), in slot order.
inline std::vector<Ref<CfDictionary>> slotDictionaries(XAudioSendsManager& chain) {
  std::vector<Ref<CfDictionary>> v;
  for (uint32_t i = 0; i < chain.numOfEffects(); ++i) {
    Ref<CfDictionary> d = CfDictionary::make();
    chain.slot(i)->savePresetToDictionary(*d);
    v.push_back(d);
  }
  return v;
}

}  // namespace fxtest

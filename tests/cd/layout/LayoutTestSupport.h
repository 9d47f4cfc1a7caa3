#pragma once
// What the layout tests share: a receiver that records the layout's
// messages, an alert presenter that answers from a script and records what
// it was shown, and sox-made files.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XReceiverProtocol.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "support/SoxReadBack.h"

namespace layouttest {

class RecordingReceiver : public CfObject, public XReceiverProtocol {
public:
  void addController(XController*) override {}
  void removeController(XController*) override {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef& prms) override {
    messages.emplace_back(message);
    parameters.push_back(prms);
    return 0;
  }
  bool isReceiving() const override { return true; }
  size_t count(std::string_view message) const {
    size_t n = 0;
    for (const auto& m : messages) n += m == message;
    return n;
  }
  void clear() {
    messages.clear();
    parameters.clear();
  }
  std::vector<std::string> messages;
  std::vector<CfRef> parameters;
};

class ScriptedAlerts : public XAlertPresenter {
public:
  ScriptedAlerts() { previous_ = Install(this); }
  ~ScriptedAlerts() override { Install(previous_); }
  void runAlert(std::string_view message, std::string_view explanation, OSStatus, std::string_view) override {
    shown.push_back(std::string(message) + "|" + std::string(explanation));
  }
  int runAlert(std::string_view message, std::string_view informative, const std::vector<std::string>&) override {
    shown.push_back(std::string(message) + "|" + std::string(informative));
    if (answers.empty()) return kAlertFirstButtonReturn;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  int runAlert(std::string_view message, std::string_view informative, const std::vector<std::string>& buttons, bool,
               bool* ticked) override {
    if (ticked) *ticked = tickSuppression;
    return runAlert(message, informative, buttons);
  }
  std::deque<int> answers;
  bool tickSuppression = false;
  std::vector<std::string> shown;

private:
  XAlertPresenter* previous_ = nullptr;
};

// Damages the entry `entryKey` of a stored state: without a key the entry
// goes; else the key is removed (kind 0), set to the number (1) or to a text
// (2).
inline void damage(CfDictionary& state, const char* entryKey, const char* key, int kind, int64_t value) {
  auto* entry = dynamic_cast<CfDictionary*>(state.objectForKey(entryKey));
  ASSERT_TRUE(entry);
  if (!key)
    state.removeObjectForKey(entryKey);
  else if (kind == 0)
    entry->removeObjectForKey(key);
  else if (kind == 1)
    entry->setObject(key, CfNumber::fromInt64(value));
  else
    entry->setObject(key, CfString::fromUTF8("12"));
}

// The title of track k (from 1) of a 99-track mix: tracks 1-24 hold 1,978
// bytes, ten of 83 characters and fourteen of 82; the others none.
inline std::string mixTrackTitle(int k) {
  if (k > 24) return {};
  std::string title = "Track " + std::to_string(k) + " - ";
  return title + std::string(size_t(k <= 10 ? 83 : 82) - title.size(), char('a' + k - 1));
}

inline int sox(const std::string& args) { return brevtest::RunCommand("sox -D " + args + " 2>/dev/null"); }

}  // namespace layouttest

#pragma once
// Test helper: an alert presenter that records what it was asked to show and
// answers a chosen button. Installed for its lifetime.

#include <string>
#include <vector>

#include "core/XAlertPresenter.h"

namespace brevtest {

class RecordingAlertPresenter : public XAlertPresenter {
public:
  struct Alert {
    std::string message;
    std::string informativeText;  // as the panel would show it
    std::vector<std::string> buttons;
    OSStatus err = 0;  // one-button alerts only
  };

  explicit RecordingAlertPresenter(int answer = kAlertFirstButtonReturn)
      : answer_(answer), previous_(XAlertPresenter::Install(this)) {}
  ~RecordingAlertPresenter() override { XAlertPresenter::Install(previous_); }

  void runAlert(std::string_view message, std::string_view explanation, OSStatus err,
                std::string_view okString) override {
    alerts.push_back({std::string(message),
                      InformativeText(explanation, err),
                      {okString.empty() ? DefaultOKTitle() : std::string(okString)},
                      err});
  }

  int runAlert(std::string_view message, std::string_view informativeText,
               const std::vector<std::string>& buttons) override {
    alerts.push_back({std::string(message), std::string(informativeText), buttons, 0});
    return answer_;
  }

  std::vector<Alert> alerts;

private:
  int answer_;
  XAlertPresenter* previous_;
};

}  // namespace brevtest

#pragma once
// The burn dialog as a person: the script runs while the "window" is up.

#include <functional>
#include <memory>

#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XAudioCDBurnerDialog.h"

namespace brevtest {

class ScriptedDialog : public XAudioCDBurnerDialog {
public:
  static inline std::function<void(XAudioCDBurner&)> script;
  bool hasWindow() const override { return true; }
  void setAudioCDBurner(XAudioCDBurner* b) override { burner_ = b; }
  void runModal() override {
    running_ = true;
    if (script) script(*burner_);
    // A script that forgot to end the run ends it as Cancel does.
    if (running_) burner_->cancel();
  }
  void stopModal() override { running_ = false; }
  void close() override {}

  // Every burn dialog made is scripted while this lives.
  struct Installed {
    Installed() {
      XAudioCDBurnerDialog::setFactory([](const std::string&) { return std::make_unique<ScriptedDialog>(); });
    }
    ~Installed() {
      script = nullptr;
      XAudioCDBurnerDialog::setFactory(nullptr);
    }
  };

private:
  XAudioCDBurner* burner_ = nullptr;
  bool running_ = false;
};

}  // namespace brevtest

#pragma once
// The burn dialog as the burner sees it. The dialog itself is a widget
// class (cd/ddp/gui) that installs its factory at start-up; without one the
// burner has no dialog and its burn entry answers NO.

#include <functional>
#include <memory>
#include <string>

class XAudioCDBurner;

class XAudioCDBurnerDialog {
public:
  virtual ~XAudioCDBurnerDialog();

  virtual bool hasWindow() const = 0;
  virtual void setAudioCDBurner(XAudioCDBurner* burner) = 0;
  // Runs the window modally until stopModal.
  virtual void runModal() = 0;
  virtual void stopModal() = 0;
  virtual void close() = 0;

  using Factory = std::function<std::unique_ptr<XAudioCDBurnerDialog>(const std::string& interfaceFile)>;
  static void setFactory(Factory factory);
  // Null without a factory.
  static std::unique_ptr<XAudioCDBurnerDialog> make(const std::string& interfaceFile);
};

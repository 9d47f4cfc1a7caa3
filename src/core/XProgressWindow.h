#pragma once
// The window side of the progress reporter. The model side (XProgress) talks
// to it through this interface only; the GUI library supplies the real window
// and installs a factory for it at start-up, so model code never sees widgets.

#include <cstdint>
#include <functional>
#include <string>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

class XProgressWindow : public CfObject {
public:
  virtual void setUserCanCancel(bool canCancel) = 0;
  virtual bool userCanCancel() const = 0;
  virtual void setNumToOfData(int64_t total) = 0;
  virtual int64_t numToOfData() const = 0;
  // Loads the window the first time and shows the two texts.
  virtual void setTexts(const std::string& text1, const std::string& text2) = 0;
  // Shows the window and opens its modal session.
  virtual void progressStart() = 0;
  // Refreshes the window and lets it handle its events; 0 or -128.
  virtual OSStatus progressUpdate(int64_t current) = 0;
  // Stops the session and hides the window.
  virtual void progressEnd() = 0;
  virtual bool hasSession() const = 0;

  using Factory = std::function<Ref<XProgressWindow>()>;
  // The GUI installs the maker of its window; empty: reporters have no window.
  static void setFactory(Factory factory);
  static Ref<XProgressWindow> make();

protected:
  ~XProgressWindow() override = default;
};

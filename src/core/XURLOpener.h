#pragma once
// Opening an address with the desktop's default handler is a GUI service; the
// GUI installs an opener at start-up. Without one nothing opens.

#include <string>

class XURLOpener {
public:
  virtual ~XURLOpener() = default;
  // True when the handler accepted the address.
  virtual bool openURL(const std::string& url) = 0;

  // Not owned; null removes it.
  static void install(XURLOpener* opener);
  static XURLOpener* installed();
  // Opens a valid absolute address through the installed opener; false when
  // the text is no such address or no opener is installed.
  static bool open(const std::string& url, bool* wasValidURL = nullptr);
};

#pragma once
// The desktop's opener of addresses (a folder opens in the file manager),
// through QDesktopServices: no shell is involved. The application installs
// one at start-up (XURLOpener::install).

#include "core/XURLOpener.h"

class XDesktopURLOpener : public XURLOpener {
public:
  bool openURL(const std::string& url) override;
};

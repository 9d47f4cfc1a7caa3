#pragma once
// The about window: the application's name, version and build, and a link to
// the maker's web site.

#include <QDialog>
#include <string>

#include "core/CXException.h"

class QLabel;

inline constexpr const char kXBrevaneAboutDLGInterface[] = "XBrevaneAboutDLG";

class XAboutDLG : public QDialog {
public:
  explicit XAboutDLG(QWidget* parent = nullptr);

  // Runs the window of that interface modally until its close button; the
  // transport keys stay off meanwhile. -50 without an interface name, 'nilP'
  // for one this application does not have.
  static OSStatus runAboutDLG(const std::string& interfaceName, const std::string& webSiteURL,
                              const std::string& version);

  void goToWebSite();
  void close();

  QLabel* versionText() const { return versionText_; }

private:
  QLabel* versionText_;
  const std::string* siteUrl_ = nullptr;
};

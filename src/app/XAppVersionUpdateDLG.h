#pragma once
// The dialog announcing a newer version, with links to the maker's web site
// and user area.

#include <QDialog>
#include <string>

class QLabel;

class XAppVersionUpdateDLG : public QDialog {
public:
  XAppVersionUpdateDLG(const std::string* siteUrl, const std::string* userAreaUrl, QWidget* parent = nullptr);

  // Runs the dialog modally until one of its three buttons ends it.
  static void runXAppVersionUpdateDLG(const std::string& message, const std::string& siteUrl,
                                      const std::string& userAreaUrl);

  void goToWebSite();
  void goToUserArea();
  void cancel();

  QLabel* text1() const { return text1_; }
  QLabel* text2() const { return text2_; }

private:
  QLabel* text1_;
  QLabel* text2_;
  const std::string* siteUrl_;
  const std::string* userAreaUrl_;
};

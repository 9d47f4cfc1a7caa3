#pragma once
// The start-up window: the version line, the current step's text and a
// progress bar, in a frameless dialog. A changed field is painted in the
// event pass the start-up runs after each step.

#include <QPointer>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QProgressBar;

inline constexpr const char kXSplashDLGInterface[] = "XSplashDLG";
inline constexpr const char kXBrevaneSplashDLGInterface[] = "XBrevaneSplashDLG";

class XSplashDLG {
public:
  // Null for an unknown interface name.
  static std::unique_ptr<XSplashDLG> make(const std::string& interfaceName);
  ~XSplashDLG();

  QDialog* window() const;

  void setVersionText(const std::string& text);
  std::string versionText() const;
  void setProgressText(const std::string& text);
  std::string progressText() const;
  // The ratio (0 to 1) of the bar's range.
  void setProgressBarValue(float ratio);
  void updateSplash(const std::string& text, float ratio);
  void updateSplash(const std::string& text);
  void showHideProgressBar(bool show);
  void resetProgressBar() {}

private:
  XSplashDLG();

  QPointer<QDialog> window_;
  QLabel* versionTextField_ = nullptr;
  QLabel* progressTextField_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
};

#pragma once
// The progress window behind XProgress: a modal dialog with two texts, the
// steps still to do, a bar and an optional Cancel button. Its "modal session"
// is the dialog shown modal plus one round of event processing per update.

#include <QPointer>

#include "core/XProgressWindow.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

class XProgressDLG : public XProgressWindow {
public:
  // Responses of one run of the session.
  static constexpr int kStopResponse = -1000;
  static constexpr int kAbortResponse = -1001;
  static constexpr int kContinueResponse = -1002;

  static constexpr int kHeightWithCancel = 130;
  static constexpr int kHeightWithoutCancel = 92;
  static constexpr int kWidth = 420;
  static constexpr int kBarMaxValue = 1000;

  XProgressDLG();

  // Installs this window as the one new reporters get.
  static void installAsDefaultWindow();

  void setUserCanCancel(bool canCancel) override;
  bool userCanCancel() const override { return userCanCancel_; }
  void setNumToOfData(int64_t total) override { numToOfData_ = total; }
  int64_t numToOfData() const override { return numToOfData_; }
  void setTexts(const std::string& text1, const std::string& text2) override;
  void progressStart() override;
  OSStatus progressUpdate(int64_t current) override;
  void progressEnd() override;
  bool hasSession() const override { return session_; }

  // The Cancel button's action.
  void cancel();

  QDialog* window();  // loads the window on first use
  QLabel* text1() {
    window();
    return text1_;
  }
  QLabel* text2() {
    window();
    return text2_;
  }
  QLabel* text3() {
    window();
    return text3_;
  }
  QProgressBar* progressBar() {
    window();
    return progressBar_;
  }
  QPushButton* cancelButton() {
    window();
    return cancelButton_;
  }

protected:
  ~XProgressDLG() override;
  virtual void windowDidLoad();

private:
  void applyLayout();
  // One pass of the modal session: handle pending events, answer the response.
  int runModalSession();

  QPointer<QDialog> window_;
  QLabel* text1_ = nullptr;
  QLabel* text2_ = nullptr;
  QLabel* text3_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool userCanCancel_ = false;
  int64_t numToOfData_ = 0;
  bool session_ = false;
  int response_ = kContinueResponse;
};

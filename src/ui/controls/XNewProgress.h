#pragma once
// The polling progress dialog: a modal window with two texts, the steps done
// and a bar, that runs its own loop and asks its delegate on every pass how
// far the work is and whether it must stop, until the work is done, the
// delegate aborts or the user cancels. Main thread only.

#include <QPointer>
#include <cstdint>
#include <string>

#include "platform/corefoundation/CfRef.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class XNewProgressDelegate;

class XNewProgress : public CfObject {
public:
  static constexpr int kStopResponse = -1000;
  static constexpr int kAbortResponse = -1001;
  static constexpr int kContinueResponse = -1002;
  static constexpr int kBarMaxValue = 1000;

  // Shows the dialog until the work ends; false when the user cancelled or
  // the dialog could not be made (reported).
  static bool runProgressDialog(XNewProgressDelegate* delegate, uint64_t totNumOfData, const std::string& text1,
                                const std::string& text2, bool userCanCancel);

  XNewProgress();

  void run(uint64_t totNumOfData, const std::string& text1, const std::string& text2);
  void cancelBtn();
  void progressEnd();
  bool canCancel() const noexcept { return canCancel_; }
  void setCanCancel(bool canCancel);
  bool done() const noexcept { return done_; }
  bool userCancelled() const noexcept { return userCancelled_; }
  float totNumOfData() const noexcept { return totNumOfData_; }
  // Held weakly.
  XNewProgressDelegate* progressDelegate() const noexcept { return delegate_; }
  void setProgressDelegate(XNewProgressDelegate* delegate) noexcept { delegate_ = delegate; }

  QDialog* window();  // made on first use
  QProgressBar* progressBar() {
    window();
    return progressBar_;
  }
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
  QPushButton* cancelButton() {
    window();
    return cancelBtn_;
  }

protected:
  ~XNewProgress() override;
  virtual void windowDidLoad() {}

private:
  void stopModal(int response) { response_ = response; }

  QPointer<QDialog> window_;
  QProgressBar* progressBar_ = nullptr;
  QLabel* text1_ = nullptr;
  QLabel* text2_ = nullptr;
  QLabel* text3_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  XNewProgressDelegate* delegate_ = nullptr;
  bool canCancel_ = true;
  bool done_ = false;
  bool userCancelled_ = false;
  float totNumOfData_ = 0.0f;
  int response_ = kContinueResponse;
};

#pragma once
// The frame the CD layout's small sheets share: a window-modal dialog on
// the owner window (application-modal without one), black behind, OK and
// Cancel ending it with 1000 and 1001 (closing it counts as Cancel), the
// completion run once.

#include <QString>
#include <functional>
#include <memory>

class QBoxLayout;
class QPushButton;
class QWidget;
class XCancelOnCloseDialog;

class XAudioCDLayoutSheet {
public:
  static constexpr int kOK = 1000;
  static constexpr int kCancel = 1001;

  XAudioCDLayoutSheet(QWidget* owner, const char* objectName, const QString& title);
  ~XAudioCDLayoutSheet();

  XCancelOnCloseDialog* window() const { return dialog_.get(); }
  // The area above the buttons.
  QBoxLayout* content() const { return content_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  void setOnOK(std::function<void()> f) { onOK_ = std::move(f); }
  void begin(std::function<void(int)> completion);
  void end(int response);

private:
  std::unique_ptr<XCancelOnCloseDialog> dialog_;
  QBoxLayout* content_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::function<void()> onOK_;
  std::function<void(int)> completion_;
};

QString brevCDLocalized(const char* text);

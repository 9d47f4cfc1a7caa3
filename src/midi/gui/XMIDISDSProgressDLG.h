#pragma once
// The progress window of a running sample dump: what the transfer does,
// the remaining packets, a bar from 0 to 1000, and a cancel button.
//
// Threads: main thread only.

#include <QObject>
#include <memory>

#include "midi/XSDSSamplerWindow.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

class XMIDISDSProgressDLG : public QObject, public XSDSSamplerWindow {
public:
  XMIDISDSProgressDLG();
  ~XMIDISDSProgressDLG() override;

  bool loadWindow() override;
  void setSDSSampler(XSDSSampler* sampler) override { sampler_ = sampler; }
  void showWindow() override;
  void closeWindow() override;
  bool isVisible() const override;
  void showProgress(const std::string& mainText, const std::string& progressText, const std::string& progressValue,
                    double fraction) override;

  void setProgressPercentage(double fraction);
  void cancel();

  QDialog* window() const { return window_.get(); }
  QLabel* mainText() const { return mainText_; }
  QLabel* progressText() const { return progressText_; }
  QLabel* progressValue() const { return progressValue_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QPushButton* cancelButton() const { return cancelButton_; }

private:
  XSDSSampler* sampler_ = nullptr;
  std::unique_ptr<QDialog> window_;
  QLabel* mainText_ = nullptr;
  QLabel* progressText_ = nullptr;
  QLabel* progressValue_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

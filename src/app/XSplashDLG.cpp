#include "app/XSplashDLG.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kBarRange = 1000;
}

std::unique_ptr<XSplashDLG> XSplashDLG::make(const std::string& interfaceName) {
  if (interfaceName != kXSplashDLGInterface && interfaceName != kXBrevaneSplashDLGInterface) return nullptr;
  return std::unique_ptr<XSplashDLG>(new XSplashDLG());
}

XSplashDLG::XSplashDLG() : window_(new QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)) {
  window_->setObjectName(kXSplashDLGInterface);
  window_->setWindowTitle(QStringLiteral("Brevane"));
  window_->setFixedSize(420, 150);
  auto* layout = new QVBoxLayout(window_);
  auto* title = new QLabel(QStringLiteral("Brevane"), window_);
  versionTextField_ = new QLabel(window_);
  versionTextField_->setObjectName("versionTextField");
  progressTextField_ = new QLabel(window_);
  progressTextField_->setObjectName("progressTextField");
  progressBar_ = new QProgressBar(window_);
  progressBar_->setObjectName("progressBar");
  progressBar_->setRange(0, kBarRange);
  progressBar_->setTextVisible(false);
  layout->addWidget(title);
  layout->addWidget(versionTextField_);
  layout->addStretch(1);
  layout->addWidget(progressTextField_);
  layout->addWidget(progressBar_);
}

XSplashDLG::~XSplashDLG() { delete window_.data(); }

QDialog* XSplashDLG::window() const { return window_; }

// The changed fields are painted in the start-up's event pass that follows
// each step (a forced repaint would draw the whole window every time).
void XSplashDLG::redraw() {
  if (window_ && window_->isVisible()) window_->update();
}

void XSplashDLG::setVersionText(const std::string& text) {
  versionTextField_->setText(QString::fromStdString(text));
  redraw();
}

std::string XSplashDLG::versionText() const { return versionTextField_->text().toStdString(); }

void XSplashDLG::setProgressText(const std::string& text) {
  progressTextField_->setText(QString::fromStdString(text));
  redraw();
}

std::string XSplashDLG::progressText() const { return progressTextField_->text().toStdString(); }

void XSplashDLG::setProgressBarValue(float ratio) {
  progressBar_->setValue(static_cast<int>(static_cast<float>(progressBar_->maximum()) * ratio));
}

void XSplashDLG::updateSplash(const std::string& text, float ratio) {
  setProgressBarValue(ratio);
  // One redraw for both.
  progressTextField_->setText(QString::fromStdString(text));
  redraw();
}

void XSplashDLG::updateSplash(const std::string& text) { setProgressText(text); }

void XSplashDLG::showHideProgressBar(bool show) { progressBar_->setVisible(show); }

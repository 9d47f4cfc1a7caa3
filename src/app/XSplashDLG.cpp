/*
 * Wraps a frameless dialog in an object that is not a widget itself. make() is the way in, as the
 * constructor is private, and the constructor creates the labels and the bar before a caller can
 * set them. The setters write straight to those child widgets and the getters read the text back,
 * so no second copy of the state exists. The child pointers are valid only while the dialog lives.
 */
#include "app/XSplashDLG.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// A ratio is shown in steps of a thousandth.
constexpr int kBarRange = 1000;

// A flat bar: the style's bar strokes dozens of antialiased stripes, and the
// splash paints its bar at every step of the start-up.
class XSplashProgressBar : public QProgressBar {
public:
  using QProgressBar::QProgressBar;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int span = maximum() - minimum();
    // A zero span would divide by zero below, and a value at the minimum has nothing to fill.
    if (span > 0 && value() > minimum()) {
      // The fill lies inside a one-pixel frame: value 500 of 1000 in a bar 402 wide gives 500 *
      // 400 / 1000 = 200 pixels. The 64-bit product cannot overflow on a large range.
      const qint64 done = static_cast<qint64>(value() - minimum()) * (width() - 2) / span;
      painter.fillRect(QRect(1, 1, static_cast<int>(done), height() - 2), palette().color(QPalette::Highlight));
    }
    painter.setPen(palette().color(QPalette::Mid));
    // drawRect() with a thin pen reaches one pixel beyond the given size, so the rectangle is
    // shrunk to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// Both known names give the same window.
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
  progressBar_ = new XSplashProgressBar(window_);
  progressBar_->setObjectName("progressBar");
  progressBar_->setRange(0, kBarRange);
  progressBar_->setTextVisible(false);
  layout->addWidget(title);
  layout->addWidget(versionTextField_);
  layout->addStretch(1);
  layout->addWidget(progressTextField_);
  layout->addWidget(progressBar_);
}

// The dialog has no Qt parent, so it is deleted here. If it is already gone, the QPointer is null
// and the delete does nothing.
XSplashDLG::~XSplashDLG() { delete window_.data(); }

QDialog* XSplashDLG::window() const { return window_; }

void XSplashDLG::setVersionText(const std::string& text) { versionTextField_->setText(QString::fromStdString(text)); }

std::string XSplashDLG::versionText() const { return versionTextField_->text().toStdString(); }

void XSplashDLG::setProgressText(const std::string& text) { progressTextField_->setText(QString::fromStdString(text)); }

std::string XSplashDLG::progressText() const { return progressTextField_->text().toStdString(); }

void XSplashDLG::setProgressBarValue(float ratio) {
  // A ratio of 0.25 sets 250. QProgressBar ignores a value outside its range, so a ratio of 1.5
  // leaves the bar where it was.
  progressBar_->setValue(static_cast<int>(static_cast<float>(progressBar_->maximum()) * ratio));
}

void XSplashDLG::updateSplash(const std::string& text, float ratio) {
  setProgressBarValue(ratio);
  progressTextField_->setText(QString::fromStdString(text));
}

void XSplashDLG::updateSplash(const std::string& text) { setProgressText(text); }

void XSplashDLG::showHideProgressBar(bool show) { progressBar_->setVisible(show); }

#pragma once
// A two-state image button: one image pair while off, another while on, and
// optionally another title while the pointer is over it. The pair follows
// the state only once the button has been set up (awakeFromNib), as a
// button loaded from a window definition would be.

#include <QPixmap>
#include <cstdint>
#include <optional>

#include "ui/controls/XButton.h"

class XToggleButton : public XButton {
public:
  static constexpr int64_t kOffState = 0;
  static constexpr int64_t kOnState = 1;
  static constexpr int64_t kMixedState = -1;

  explicit XToggleButton(QWidget* parent = nullptr);

  // Ends the setup: the off pair defaults to the current images, and the
  // current state picks its pair from now on.
  void awakeFromNib();
  bool awakeFromNibCalled() const { return awakeFromNibCalled_; }

  // The images shown now (the alternate one while the button is pressed).
  const QPixmap& image() const { return image_; }
  const QPixmap& alternateImage() const { return alternateImage_; }
  // Also the off pair.
  void setImage(const QPixmap& image);
  void setAlternateImage(const QPixmap& image);

  const QPixmap& image1() const { return image1_; }
  const QPixmap& alternateImage1() const { return alternateImage1_; }
  void setImage1(const QPixmap& image) { image1_ = image; }
  void setAlternateImage1(const QPixmap& image) { alternateImage1_ = image; }
  const QPixmap& image2() const { return image2_; }
  const QPixmap& alternateImage2() const { return alternateImage2_; }
  // The on pair; ignored while the class-wide switch is off.
  void setImage2(const QPixmap& image);
  void setAlternateImage2(const QPixmap& image);
  static void setImage2Enabled(bool enabled);
  static bool image2Enabled();

  // The pairs the state chooses from.
  const QPixmap& imageOFF() const { return imageOFF_; }
  const QPixmap& altImageOFF() const { return altImageOFF_; }
  const QPixmap& imageON() const { return imageON_; }
  const QPixmap& altImageON() const { return altImageON_; }
  void setImageON(const QPixmap& image) { imageON_ = image; }
  void setImageOFF(const QPixmap& image) { imageOFF_ = image; }

  int64_t state() const;
  void setState(int64_t state);

  std::optional<QString> mouseEnteredTitle() const { return mouseEnteredTitle_; }
  void setMouseEnteredTitleText(const QString& text);
  bool trackingAreaEnabled() const { return trackingAreaEnabled_; }
  void setTrackingAreaEnabled(bool enabled) { trackingAreaEnabled_ = enabled; }
  bool hasTrackingArea() const { return mouseEnteredTitle_.has_value(); }
  void setTitleTextColor(std::optional<QColor> color) override;

  QSize sizeHint() const override;

protected:
  void checkStateSet() override;
  void nextCheckState() override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  void applyStateImages(int64_t state);

  QPixmap image_, alternateImage_;
  QPixmap image1_, alternateImage1_, image2_, alternateImage2_;
  QPixmap imageOFF_, altImageOFF_, imageON_, altImageON_;
  bool mixed_ = false;
  bool awakeFromNibCalled_ = false;
  bool trackingAreaEnabled_ = false;
  std::optional<QString> mouseEnteredTitle_;
  std::optional<QString> savedTitle_;
};

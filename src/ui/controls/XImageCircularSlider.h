#pragma once
// A knob drawn from a film strip: one of a list of named images is shown
// according to the position. Images are loaded through the image loader
// (by default a file or resource path).

#include <QImage>
#include <QStringList>
#include <functional>

#include "ui/controls/XCircularSlider.h"

class XImageCircularSlider : public XCircularSlider {
public:
  using ImageLoader = std::function<QImage(const QString& name)>;

  explicit XImageCircularSlider(QWidget* parent = nullptr);

  // Copies the names and shows the frame of the current position.
  void setImagesArray(const QStringList& names);
  const QStringList& knobsArray() const { return knobsArray_; }
  uint64_t currentImageID() const { return currentImageID_; }
  const QImage& knobImage() const { return knobImage_; }
  // How many times a frame was loaded; a value change within one frame loads none.
  uint64_t imageLoads() const { return imageLoads_; }
  bool initialized() const { return imageInitialized_; }

  void valueDidChange(bool forced) override;

  // The application's images by name; null restores the default.
  static void setImageLoader(ImageLoader loader);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QStringList knobsArray_;
  uint64_t currentImageID_ = 0;
  QImage knobImage_;
  uint64_t imageLoads_ = 0;
  bool imageInitialized_ = false;
};

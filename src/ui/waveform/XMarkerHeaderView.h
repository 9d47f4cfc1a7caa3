#pragma once
// The flag at the top of a marker: the named header image of its type, with
// the selected overlay at 0.6 opacity (never on the playback cursor).

#include <QImage>

#include "ui/waveform/XMarkerView.h"

class XMarkerHeaderView : public XMarkerView {
public:
  explicit XMarkerHeaderView(QWidget* parent = nullptr);

  void setMarkerType(int32_t type) override;
  const QImage& image() const { return image_; }
  const QImage& selectedImage() const { return selectedImage_; }

  // The header image table: the image name of a marker type ("" above 11).
  static const char* imageNameForType(int32_t type);
  // Our own artwork for each image name.
  static QImage namedImage(const char* name);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QImage image_;
  QImage selectedImage_;
};

/*
 * Draws sliders, knobs, meters and an XY pad in fixed states, saves each picture as a PNG in a
 * temporary folder and checks that each saved file is larger than 100 bytes. No picture is
 * compared with an expected one; with BREV_GALLERY_DIR set they are also copied there. The
 * film-strip knob takes its frames through a loader set on its class, which the test installs
 * before naming the frames and clears once the knobs are grabbed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <cstdlib>

#include "ControlsTestSupport.h"
#include "support/TempDir.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XHMeterView.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XVMeterView.h"
#include "ui/controls/X_XYController.h"

namespace {

// A film-strip frame drawn in code: a dark disc with a notch at the position.
QImage knobFrame(int index, int count) {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(60, 60, 70));
  p.setPen(QPen(QColor(20, 20, 20), 2));
  p.drawEllipse(QRectF(4, 4, 40, 40));
  p.translate(24, 24);
  // Sweeps 270 degrees around straight up: of 33 frames, index 0 stands at -135, 16 at 0 and 32 at
  // +135. The count must be above 1, or this divides by zero.
  p.rotate(-135.0 + 270.0 * index / (count - 1));
  p.setPen(QPen(QColor(240, 170, 0), 3));
  p.drawLine(QPointF(0, -6), QPointF(0, -18));
  return image;
}

}  // namespace

TEST(SlidersGallery, GrabsEachControl) {
  brevtest::app();
  brevtest::TempDir dir;
  std::vector<std::string> saved;
  auto grab = [&](QWidget* w, const char* name) {
    w->show();
    QApplication::processEvents();
    const std::string path = dir.file(name);
    // A fatal assertion leaves only this lambda: after a failed save the test goes on with the
    // next control, and the path is not added to `saved`.
    ASSERT_TRUE(w->grab().save(QString::fromStdString(path))) << name;
    saved.push_back(path);
  };
  const double gain[] = {-60, -20, 0, 6};

  XSlider plain(Qt::Horizontal);
  plain.resize(200, 24);
  plain.setTable(gain, 4);
  plain.setTableValue(-10);
  grab(&plain, "slider.png");

  XSlider fader(Qt::Vertical);
  fader.resize(24, 160);
  QImage bar(24, 160, QImage::Format_ARGB32);
  bar.fill(QColor(35, 35, 40));
  {
    // The inner scope ends the painter before the image is handed to the fader.
    QPainter p(&bar);
    p.fillRect(10, 4, 4, 152, QColor(10, 10, 10));
  }
  QImage thumb(24, 12, QImage::Format_ARGB32);
  thumb.fill(QColor(200, 200, 210));
  {
    QPainter p(&thumb);
    p.fillRect(0, 5, 24, 2, QColor(30, 30, 30));
  }
  fader.setBarImage(bar);
  fader.setThumbImage(thumb);
  fader.setTable(gain, 4);
  fader.setTableValue(0);
  grab(&fader, "fader.png");

  QWidget knobs;
  knobs.resize(230, 70);
  knobs.setStyleSheet("background: #202020;");
  auto* gainKnob = new XCircularSlider(&knobs);
  gainKnob->setGeometry(5, 5, 60, 60);
  gainKnob->setNormalizedValue(0.7);
  auto* pan = new XCircularSlider(&knobs);
  pan->setGeometry(80, 5, 60, 60);
  const double panTable[] = {-1, 0, 1};
  pan->setTable(panTable, 3);
  pan->setActsAroundCenter(true);
  pan->setDrawPointerFromCenter(true);
  pan->setTableValue(-0.4);
  // The frame names are plain numbers, \"0\" to \"32\", which the loader turns back into the index
  // to draw.
  XImageCircularSlider::setImageLoader([](const QString& name) { return knobFrame(name.toInt(), 33); });
  auto* strip = new XImageCircularSlider(&knobs);
  strip->setGeometry(160, 11, 48, 48);
  QStringList frames;
  for (int i = 0; i < 33; ++i) frames << QString::number(i);
  strip->setImagesArray(frames);
  strip->setNormalizedValue(0.25);
  grab(&knobs, "knobs.png");
  // The loader belongs to the class and not to this knob, so it would otherwise stay set after the
  // test.
  XImageCircularSlider::setImageLoader(nullptr);

  const double meterTable[] = {-60, -40, -20, 0};
  XHMeterView hmeter;
  hmeter.resize(200, 10);
  hmeter.setTable(meterTable, 4);
  hmeter.setDBValue(-3);
  grab(&hmeter, "hmeter.png");
  XVMeterView vmeter;
  vmeter.resize(10, 150);
  vmeter.setTable(meterTable, 4);
  vmeter.setDBValue(-30);
  grab(&vmeter, "vmeter.png");

  QWidget padBox;
  padBox.resize(160, 100);
  auto* pad = new X_XYController(&padBox);
  pad->setGeometry(0, 0, 160, 100);
  grab(&padBox, "xypad.png");

  for (const std::string& f : saved) EXPECT_GT(QFileInfo(QString::fromStdString(f)).size(), 100) << f;
  // QFile::copy does not overwrite, so a picture of the same name already in that folder stays as
  // it was.
  if (const char* keep = getenv("BREV_GALLERY_DIR"))
    for (const std::string& f : saved)
      QFile::copy(QString::fromStdString(f),
                  QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(f)).fileName());
}

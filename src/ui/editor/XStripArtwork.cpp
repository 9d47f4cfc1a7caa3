/*
 * Paints button and knob images from their names alone and keeps each result for later requests. A
 * knob name yields a frame number, which sets the pointer's angle; in other names, parts of the
 * text choose the colour, the dark or lit shade, a lock sign and the size. The knob names made in
 * knobImageNames must fit the pattern that image matches, or the knobs would get button pictures.
 * install makes image the loader for the film-strip knobs.
 */
#include "ui/editor/XStripArtwork.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/XKeyboardUtilities.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/controls/XToggleButton.h"

namespace {

int qtModifiers() { return static_cast<int>(QGuiApplication::keyboardModifiers()); }

// The order matters: "tastoBluDark01" also contains "Blu", so the darker blues are tested first.
// Matching is case-sensitive.
QColor buttonColor(const QString& name) {
  if (name.contains("Red")) return QColor(200, 40, 40);
  if (name.contains("Yellow")) return QColor(220, 190, 40);
  // Blues dark enough for the light titles drawn on them.
  if (name.contains("BluDark") || name.contains("BluHalfDark")) return QColor(40, 70, 170);
  if (name.contains("Blu")) return QColor(35, 85, 170);
  if (name.contains("Power")) return QColor(40, 170, 80);
  return QColor(128, 128, 128);
}

QImage drawButton(const QString& name) {
  // The size is the name's "WxH" part ("tastoRed01 104x20"); 32x20 without one.
  static const QRegularExpression size(" (\\d{1,3})x(\\d{1,3})$");
  // "tastoRed01 104x20" gives 104 by 20. Each side is at least 8, so " 4x4" gives 8 by 8, and
  // three digits cap it at 999.
  const QRegularExpressionMatch m = size.match(name);
  const int w = m.hasMatch() ? std::max(8, m.captured(1).toInt()) : 32;
  const int h = m.hasMatch() ? std::max(8, m.captured(2).toInt()) : 20;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the corners outside the rounded shape have to stay
  // clear.
  img.fill(Qt::transparent);
  // The first image of a pair is the dark (off) one.
  const bool lit = !name.contains(QLatin1String("01 "));
  QColor c = buttonColor(name);
  // Dividing the brightness by 2.6 takes a red of 200 down to about 77. The off test needs the
  // space after "01", so a name without a size counts as lit.
  if (!lit) c = c.darker(260);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(20, 20, 20));
  p.setBrush(c);
  // The half-pixel inset puts the 1-pixel outline on whole pixels and inside the image.
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
  if (name.contains("Locked")) {
    // The lock is laid out for a width of 32 and shifted to stay centred: at width 104, x is 36
    // and the body runs from 47 to 57, around the middle at 52.
    const double x = (w - 32) / 2.0;
    p.setPen(QPen(Qt::white, 1.5));
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half circle.
    p.drawArc(QRectF(x + 12, 3, 8, 8), 0, 180 * 16);
    p.fillRect(QRectF(x + 11, 8, 10, 8), Qt::white);
  }
  return img;
}

QImage drawKnob(int frame) {
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 2));
  p.setBrush(QColor(90, 90, 96));
  p.drawEllipse(QRectF(3, 3, 34, 34));
  // 300 degrees of travel, from lower left to lower right.
  const double a = (-150.0 + 300.0 * frame / (XStripArtwork::kKnobFrames - 1)) * M_PI / 180.0;
  p.setPen(QPen(QColor(75, 166, 251), 3, Qt::SolidLine, Qt::RoundCap));
  // The angle runs clockwise from straight up, hence sine for x and minus cosine for y, which
  // grows downwards. Frame 0 points to -150 degrees, frame 64 straight up and frame 128 to +150,
  // ending near (26.5, 31.3).
  p.drawLine(QPointF(20, 20), QPointF(20 + 13 * std::sin(a), 20 - 13 * std::cos(a)));
  return img;
}

}  // namespace

void XStripArtwork::install() {
  static bool done = false;
  // The hooks are set on the first call only; one replaced elsewhere later is not put back by
  // calling this again.
  if (done) return;
  done = true;
  XKeyboardUtilities::setModifierSource(&qtModifiers);
  XImageCircularSlider::setImageLoader([](const QString& name) { return image(name); });
}

QImage XStripArtwork::image(const QString& name) {
  // Drawn once per name; every strip shares the images (main thread only).
  static QHash<QString, QImage> drawn;
  // The returned copy shares its pixels with the stored image, so a hit costs no drawing.
  if (auto it = drawn.constFind(name); it != drawn.constEnd()) return *it;
  static const QRegularExpression knob("^KnobFf1(\\d{4})\\.png$");
  const QRegularExpressionMatch m = knob.match(name);
  const int frame = m.hasMatch() ? m.captured(1).toInt() : -1;
  // "KnobFf10064.png" gives frame 64. "KnobFf10129.png" fits the pattern but lies past the last
  // frame, so it is drawn as a plain grey button.
  QImage img = frame >= 0 && frame < kKnobFrames ? drawKnob(frame) : drawButton(name);
  drawn.insert(name, img);
  return img;
}

// Fills only the button's second pair of images; the first pair is left as it was.
void XStripArtwork::setToggleImages(XToggleButton* button, const char* offName, const char* onName) {
  if (!button) return;
  button->setImage2(pixmap(offName));
  button->setAlternateImage2(pixmap(onName));
}

void XStripArtwork::setOnOffImages(XToggleButton* button, const char* onName, const char* onPressedName) {
  if (!button) return;
  const QString on = QString::fromLatin1(onName);
  const qsizetype space = on.lastIndexOf(' ');
  // The space stays in the suffix: " 104x20" makes "tastoGrey01 104x20", and drawButton needs that
  // space both to read the size and to see the image as the dark one.
  const QString size = space >= 0 ? on.mid(space) : QString();
  button->setImage(pixmap(QStringLiteral("tastoGrey01") + size));
  button->setAlternateImage(pixmap(QStringLiteral("tastoGrey02") + size));
  setToggleImages(button, onName, onPressedName);
  // Runs last, once all four images are in place.
  button->awakeFromNib();
}

QStringList XStripArtwork::knobImageNames() {
  // The same names for every knob: made once, shared by all.
  static const QStringList names = [] {
    QStringList n;
    // Four padded digits, so frame 5 is "KnobFf10005.png", the form image reads the number back
    // from.
    for (int i = 0; i < kKnobFrames; ++i) n << QString::asprintf("%s%04d.png", "KnobFf1", i);
    return n;
  }();
  return names;
}

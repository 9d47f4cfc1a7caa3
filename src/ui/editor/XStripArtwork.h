#pragma once
// The strips' own artwork, drawn in code and looked up by the names the
// strips and panels use: the toggle-button images at the size their name
// gives ("tastoRed01 32x20", "tastoBluDark01 70x20", ...) and
// the 129 frames of the rotary knob ("KnobFf10000.png" ... "KnobFf10128.png").

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

class XToggleButton;

class XStripArtwork {
public:
  XStripArtwork() = delete;

  static constexpr int kKnobFrames = 129;

  // Makes the knob frames the image loader of the film-strip knobs and the
  // Qt modifier keys the source of the system's modifier flags. Idempotent.
  static void install();
  // A named image; an unknown name gives a plain grey one.
  static QImage image(const QString& name);
  static QPixmap pixmap(const QString& name) { return QPixmap::fromImage(image(name)); }
  // The off and on images of a toggle button (nothing without a button).
  static void setToggleImages(XToggleButton* button, const char* offName, const char* onName);
  // The on images of a toggle button ("tastoRed01 104x20" and its pressed
  // twin) and a grey off pair of the same size, so an off button never keeps
  // the on image; then the button's set-up. Nothing without a button.
  static void setOnOffImages(XToggleButton* button, const char* onName, const char* onPressedName);
  // "KnobFf1%04d.png" for 0 ... 128, in order.
  static QStringList knobImageNames();
};

#pragma once
// The common base of the waveform rulers: the label template's colour and
// font and where labels sit relative to their ticks. Rulers draw y up.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class XWaveformRuler : public QWidget {
public:
  // A label as drawn: its lower left corner (x, y up from the bottom edge)
  // and the rectangle it covers in widget coordinates.
  struct Label {
    QString text;
    double x = 0, y = 0;
    QRectF rect;
  };

  explicit XWaveformRuler(QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  void setLabel(const QString& s) { label_ = s; }
  QColor labelColor() const { return labelColor_; }
  void setLabelColor(const QColor& c);
  QFont labelFont() const { return labelFont_; }
  void setLabelFont(const QFont& f);
  float labelXOffset() const { return labelXOffset_; }
  void setLabelXOffset(float v) { labelXOffset_ = v; }
  float labelYOffset() const { return labelYOffset_; }
  void setLabelYOffset(float v) { labelYOffset_ = v; }
  void refresh() { update(); }

protected:
  // A text with its lower left corner at (x, y), y up from the bottom edge.
  virtual void drawLabel(QPainter& p, const QString& text, double x, double y) const;
  Label makeLabel(const QString& text, double x, double y) const;
  double labelHeight() const;

  QString label_;
  QColor labelColor_;
  QFont labelFont_;
  float labelXOffset_ = 0;
  float labelYOffset_ = 0;
};

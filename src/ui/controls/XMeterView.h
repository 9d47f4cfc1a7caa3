#pragma once
// A level in decibels shown as a lit bar: the "off" image of the whole meter,
// then the share of the "on" image that the level's table position gives.
// The table maps like a slider's, so a meter and a gain slider share a scale.
// The view measures nothing; it redraws only when the value changes.
// Without images it draws its own pair at its current size.

#include <QImage>
#include <QWidget>
#include <memory>

#include "core/CXException.h"
#include "core/CXTableValueUser.h"

class XMeterView : public QWidget {
public:
  explicit XMeterView(QWidget* parent = nullptr);
  ~XMeterView() override;

  OSStatus setTable(const double* table, uint32_t count);
  void reset();
  void setDBValue(double value);
  double dBValue() const { return dBValue_; }
  // The lit share, 0 ... 1; 0 without a table.
  double position() const;

  const QImage& meterImageON() const { return meterImageON_; }
  const QImage& meterImageOFF() const { return meterImageOFF_; }
  void setMeterImageON(const QImage& image);
  void setMeterImageOFF(const QImage& image);

  // The lit rectangle of the view (and of the on image) for share p.
  virtual QRect litRect(double p) const = 0;

protected:
  void paintEvent(QPaintEvent* e) override;
  virtual bool isVertical() const = 0;

private:
  QImage defaultImage(bool on) const;

  std::unique_ptr<CXTableValueUser> mapper_;
  double dBValue_ = 0.0;
  QImage meterImageON_;
  QImage meterImageOFF_;
};

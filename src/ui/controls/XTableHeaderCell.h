#pragma once
// The column headers of the system's tables: a dark gradient, a dark
// bottom strip, a separator on the right and a light wash while pressed.

#include <QHeaderView>

class XTableHeaderCell : public QHeaderView {
public:
  explicit XTableHeaderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

  // The titles' colour.
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& c);

  // Draws one header cell with its title into `frame`.
  static void drawWithFrame(QPainter& p, const QRect& frame, bool highlighted, const QString& title, const QFont& font,
                            const QColor& textColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f));

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  int pressedSection_ = -1;
  QColor textColor_ = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
};

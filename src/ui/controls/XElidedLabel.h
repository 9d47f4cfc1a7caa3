#pragma once
// A one-line label that gives up width before its neighbours do: where its
// text does not fit it draws the text cut with an ellipsis and offers the
// whole text as tool tip and accessible name.

#include <QLabel>

class XElidedLabel : public QLabel {
public:
  explicit XElidedLabel(QWidget* parent = nullptr);
  explicit XElidedLabel(const QString& text, QWidget* parent = nullptr);

  // The text as drawn at the present width.
  QString shownText() const;
  // Where the text gives way: at its end unless told (names that differ at
  // their ends give way in the middle).
  void setElideMode(Qt::TextElideMode mode);

  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void updateWholeText();

  Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

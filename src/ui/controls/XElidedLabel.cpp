/*
 * Draws the text elided to the present width and lets a layout shrink the label to about two
 * letters. Paints and resizes compare the drawn text with the whole one to keep the tool tip and
 * accessible name current.
 */
#include "ui/controls/XElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

XElidedLabel::XElidedLabel(QWidget* parent) : QLabel(parent) {}

XElidedLabel::XElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QString XElidedLabel::shownText() const {
  // The margin counts on both sides, as in paintEvent: 100 pixels with a margin of 4 leave 92.
  return fontMetrics().elidedText(text(), elideMode_, contentsRect().width() - 2 * margin());
}

void XElidedLabel::setElideMode(Qt::TextElideMode mode) {
  elideMode_ = mode;
  update();
}

QSize XElidedLabel::minimumSizeHint() const {
  const QSize full = QLabel::minimumSizeHint();
  // A text narrower than this sample keeps its own smaller width.
  return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Wi\u2026"))), full.height()};
}

void XElidedLabel::paintEvent(QPaintEvent*) {
  // A new text is drawn before anything else reads it.
  updateWholeText();
  QPainter p(this);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&p, r, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                        shownText(), foregroundRole());
}

void XElidedLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  updateWholeText();
}

void XElidedLabel::updateWholeText() {
  const bool cut = shownText() != text();
  const QString whole = cut ? text() : QString();
  if (toolTip() != whole) setToolTip(whole);
  if (accessibleName() != text()) setAccessibleName(text());
}

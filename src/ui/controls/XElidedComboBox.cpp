/*
 * Computes its size from a fixed letter count instead of the titles, and paints the current title
 * elided to the room the style leaves. Text changes, resizes and paints all refresh the tool tip
 * and accessible name.
 */
#include "ui/controls/XElidedComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QtMath>

XElidedComboBox::XElidedComboBox(QWidget* parent) : QComboBox(parent) {
  // It asks room for a few letters, not for its longest title (sizeHint).
  setMinimumContentsLength(3);
  QObject::connect(this, &QComboBox::currentTextChanged, this, [this] { updateWholeText(); });
}

QSize XElidedComboBox::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const QSize icon = iconSize();
  // With 9-pixel letters and a 16-pixel icon this is 3 * 9 + 16 + 4 = 47, before the style adds
  // its frame and arrow.
  QSize sh(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4, 0);
  if (!placeholderText().isEmpty()) sh.setWidth(std::max(sh.width(), fm.boundingRect(placeholderText()).width()));
  sh.setHeight(std::max(std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2, icon.height() + 2));
  QStyleOptionComboBox o;
  initStyleOption(&o);
  return style()->sizeFromContents(QStyle::CT_ComboBox, &o, sh, this);
}

QSize XElidedComboBox::minimumSizeHint() const { return sizeHint(); }

int XElidedComboBox::textRoom() const {
  QStyleOptionComboBox o;
  initStyleOption(&o);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
  // The label is drawn one pixel in from each side of the field, after the icon.
  int room = field.width() - 2;
  // A 100-pixel field with a 16-pixel icon leaves 100 - 2 - 20 = 78.
  if (!o.currentIcon.isNull()) room -= o.iconSize.width() + 4;
  return std::max(0, room);
}

QString XElidedComboBox::shownText() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, textRoom());
}

void XElidedComboBox::paintEvent(QPaintEvent*) {
  // A new font changes the fit without any text signal, so the tip is checked again here.
  updateWholeText();
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox o;
  initStyleOption(&o);
  painter.drawComplexControl(QStyle::CC_ComboBox, o);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    o.palette.setBrush(QPalette::ButtonText, o.palette.placeholderText());
    o.currentText = placeholderText();
  } else if (!isEditable()) {
    o.currentText = shownText();
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, o);
}

void XElidedComboBox::resizeEvent(QResizeEvent* e) {
  QComboBox::resizeEvent(e);
  updateWholeText();
}

void XElidedComboBox::updateWholeText() {
  const QString whole = currentText();
  // An empty tip removes the old one once the title fits.
  const QString tip = shownText() != whole ? whole : QString();
  // Runs on every paint, so it writes only what differs.
  if (toolTip() != tip) setToolTip(tip);
  if (accessibleName() != whole) setAccessibleName(whole);
}

/*
 * Fits the titles of a row's direct child buttons into its width by lowering one font size shared
 * by them all. A new width, a layout request, a font change or showing the row leads to fit(),
 * which measures the titles, finds the size and sets each button's font and minimum width. Those
 * settings can raise the same events again, so fitting_ blocks re-entry. Measured widths and
 * finished fits sit in unlocked static hashes shared by all rows, so this code must stay on the
 * GUI thread.
 */
#include "ui/controls/XButtonRow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The style's frame around a push button's label, both sides together.
int labelFrame(const QAbstractButton& b) {
  // The frame is measured on a sample 100 wide: contents 88 wide mean a frame of 12.
  QStyleOptionButton o;
  o.initFrom(&b);
  o.rect = QRect(0, 0, 100, 20);
  return 100 - b.style()->subElementRect(QStyle::SE_PushButtonContents, &o, &b).width();
}

QList<QAbstractButton*> buttonsOf(const QWidget* row) {
  return row->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
}

// Shaping a title is most of what a fit costs, and a window holds many rows
// of the same titles in the same font (three in each strip): widths and fits
// are kept by what they depend on.
struct TitleKey {
  QFont font;
  QString text;
  bool operator==(const TitleKey&) const = default;
};
size_t qHash(const TitleKey& k, size_t seed = 0) { return qHashMulti(seed, k.font, k.text); }

struct FitKey {
  QFont font;
  int width;
  int frames;
  QStringList titles;
  bool operator==(const FitKey&) const = default;
};
size_t qHash(const FitKey& k, size_t seed = 0) { return qHashMulti(seed, k.font, k.width, k.frames, k.titles); }

template <typename Key, typename Value>
void remember(QHash<Key, Value>& known, Key key, Value value) {
  // Emptying the whole hash at 4096 entries bounds its memory; what is dropped is simply measured
  // again.
  if (known.size() >= 4096) known.clear();
  known.insert(std::move(key), value);
}

int advanceOf(const QFont& font, const QString& text) {
  static QHash<TitleKey, int> known;
  TitleKey key{font, text};
  if (const auto it = known.constFind(key); it != known.cend()) return *it;
  const int w = QFontMetrics(font).horizontalAdvance(text);
  remember(known, std::move(key), w);
  return w;
}

}  // namespace

QString XButtonRow::drawnTitle(QString t) {
  // Doubled ampersands are parked as \x01 while the single marks are removed, so "R&&D &Mix" comes
  // out as "R&D Mix".
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove(QLatin1Char('&'));
  t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return t;
}

XButtonRow::XButtonRow(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(1);
}

int XButtonRow::titleWidth(const QAbstractButton& b) { return titleWidth(b, b.text()); }

int XButtonRow::titleWidth(const QAbstractButton& b, const QString& text) {
  // fit() counts the same frame and two extra pixels for each button, so the two sums must change
  // together.
  return advanceOf(b.font(), drawnTitle(text)) + labelFrame(b) + 2;
}

void XButtonRow::keepTitleWhole(QAbstractButton& b) {
  b.setMinimumWidth(std::min(b.sizeHint().width(), titleWidth(b)));
}

int XButtonRow::neededAt(double pointSize, const QStringList& titles, int frames) const {
  QFont f = font();
  f.setPointSizeF(pointSize);
  int sum = frames;
  for (const QString& t : titles) sum += advanceOf(f, t);
  return sum;
}

void XButtonRow::fit() {
  if (fitting_ || width() <= 0) return;
  fitting_ = true;
  // What does not change with the size is measured once.
  const QList<QAbstractButton*> buttons = buttonsOf(this);
  QStringList titles;
  // The max keeps an empty row at no gaps instead of minus one. Three buttons with frames of 12
  // and a spacing of 1 give 2 + 3 * 14 = 44.
  int frames = std::max(0, int(buttons.size()) - 1) * layout_->spacing();
  for (QAbstractButton* b : buttons) {
    titles << drawnTitle(b->text());
    frames += labelFrame(*b) + 2;
  }
  static QHash<FitKey, double> fits;
  // The key must hold everything neededAt() depends on; spacing and style enter through frames.
  FitKey key{font(), width(), frames, titles};
  double size;
  if (const auto it = fits.constFind(key); it != fits.cend()) {
    size = *it;
  } else {
    // QFontInfo gives a usable point size even for a font set in pixels, whose own pointSizeF() is
    // -1.
    size = QFontInfo(font()).pointSizeF();
    while (size > kFloorPointSize && neededAt(size, titles, frames) > width()) size -= 0.5;
    remember(fits, std::move(key), size);
  }
  for (QAbstractButton* b : buttons) {
    QFont f = b->font();
    // Setting an equal font again would only stir up more layout work.
    if (f.pointSizeF() != size) {
      f.setPointSizeF(size);
      b->setFont(f);
    }
    b->setMinimumWidth(std::min(titleWidth(*b), width()));
  }
  fitting_ = false;
}

void XButtonRow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only the width bears on the fit.
  if (e->size().width() != e->oldSize().width()) fit();
}

bool XButtonRow::event(QEvent* e) {
  const bool done = QWidget::event(e);
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::FontChange || e->type() == QEvent::Show) fit();
  return done;
}

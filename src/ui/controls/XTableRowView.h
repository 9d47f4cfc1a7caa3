#pragma once
// How one row of the system's tables draws: its background over the whole
// row, an optional dotted separator along the bottom and its own selection.

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>

class QPainter;

class XTableRowView {
public:
  static constexpr int kSelectionHighlightNone = -1;
  static constexpr int kSelectionHighlightRegular = 0;

  XTableRowView(const QRect& frame, const QString& identifier);
  virtual ~XTableRowView() = default;

  const QString& identifier() const { return identifier_; }
  QRect bounds() const { return QRect(QPoint(0, 0), frame_.size()); }
  void setFrame(const QRect& frame) { frame_ = frame; }
  const QRect& frame() const { return frame_; }

  std::optional<QColor> selectedRowColor() const { return selectedRowColor_; }
  void setSelectedRowColor(std::optional<QColor> c) { selectedRowColor_ = c; }
  std::optional<QColor> separatorRowColor() const { return separatorRowColor_; }
  void setSeparatorRowColor(std::optional<QColor> c) { separatorRowColor_ = c; }
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& c) { backgroundColor_ = c; }
  int selectionHighlightStyle() const { return highlightStyle_; }
  void setSelectionHighlightStyle(int style) { highlightStyle_ = style; }
  bool isSelected() const { return selected_; }
  void setSelected(bool s) { selected_ = s; }

  // Paints the row into a painter whose origin is the row's top left.
  void drawRect(QPainter& p);
  virtual void drawBackgroundInRect(QPainter& p, const QRect& rect);
  virtual void drawSeparatorInRect(QPainter& p, const QRect& rect);
  virtual void drawSelectionInRect(QPainter& p, const QRect& rect);

  static QColor platformSeparatorColor();
  static QColor platformSelectionColor();

private:
  QRect frame_;
  QString identifier_;
  std::optional<QColor> selectedRowColor_;
  std::optional<QColor> separatorRowColor_;
  QColor backgroundColor_ = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
  int highlightStyle_ = kSelectionHighlightRegular;
  bool selected_ = false;
};

// The group (root) rows of outline lists: a dark gradient with light top and
// dark bottom edges.
class XTableRootRowView : public XTableRowView {
public:
  using XTableRowView::XTableRowView;
  void drawBackgroundInRect(QPainter& p, const QRect& rect) override;
};

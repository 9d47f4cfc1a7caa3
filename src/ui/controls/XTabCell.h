#pragma once
// How one tab of a tab strip looks and tracks the mouse: a filled
// background with borders on chosen edges, a title coloured by the state,
// an optional pop-up arrow at the right end that opens the cell's menu, and
// a width held between a minimum and a maximum. Copyable, so that a strip
// can give a dragging copy of a tab the same look.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>

#include <QMenu>
class QPainter;
class QWidget;
class XTabButton;
class XTabControl;
class XTabItemViewController;

class XTabCell {
public:
  enum BorderMask : int32_t { kTopBorder = 1, kLeftBorder = 2, kRightBorder = 4, kBottomBorder = 8 };
  static constexpr double kDefaultWidth = 198.0;

  explicit XTabCell(const QString& title = QString());
  // The copy is not yet any button's cell.
  XTabCell(const XTabCell& other);
  XTabCell& operator=(const XTabCell&) = delete;

  XTabButton* controlView() const { return controlView_; }
  void setControlView(XTabButton* v) { controlView_ = v; }

  const QString& title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }
  const QFont& font() const { return font_; }
  void setFont(const QFont& f) { font_ = f; }
  bool state() const { return state_; }
  void setState(bool on) { state_ = on; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  const QPixmap& image() const { return image_; }
  void setImage(const QPixmap& i) { image_ = i; }
  // 0 no image, 1 image only, 2 image left of the title.
  int imagePosition() const { return imagePosition_; }
  void setImagePosition(int p) { imagePosition_ = p; }
  QMenu* menu() const { return menu_; }
  void setMenu(QMenu* m) { menu_ = m; }
  const std::shared_ptr<XTabItemViewController>& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::shared_ptr<XTabItemViewController> o) { representedObject_ = std::move(o); }

  bool showsMenu() const { return showsMenu_; }
  void setShowsMenu(bool v);
  bool isShowingMenu() const { return isShowingMenu_; }
  void menuDidClose() { isShowingMenu_ = false; }
  int32_t borderMask() const { return borderMask_; }
  void setBorderMask(int32_t m);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  const QColor& borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& c);
  const QColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& c);
  const QColor& titleColor() const { return titleColor_; }
  void setTitleColor(const QColor& c) { titleColor_ = c; }
  const QColor& titleHighlightColor() const { return titleHighlightColor_; }
  void setTitleHighlightColor(const QColor& c) { titleHighlightColor_ = c; }
  double minWidth() const { return minWidth_; }
  void setMinWidth(double w);
  double maxWidth() const { return maxWidth_; }
  void setMaxWidth(double w);

  // The class-wide arrow: the "PullDown" image tinted dark grey.
  static const QPixmap& popupImage();

  bool hasMenu() const;
  QSizeF cellSizeForBounds(const QRectF& bounds) const;
  QRectF popupRectWithFrame(const QRectF& frame) const;
  QRectF titleRectForBounds(const QRectF& bounds) const;
  QRectF editingRectForBounds(const QRectF& bounds) const;
  // The colour the title is drawn in for the current state.
  QColor attributedTitleColor() const;

  void drawBezelWithFrame(QPainter& p, const QRectF& frame) const;
  void drawImage(QPainter& p, const QPixmap& image, const QRectF& frame) const;
  QRectF drawTitle(QPainter& p, const QString& title, const QRectF& frame) const;
  void drawWithFrame(QPainter& p, const QRectF& frame) const;

  // A press at `pos` in a frame of the control view: true when the arrow
  // took it and popped the menu up, false for the ordinary tracking.
  bool trackMouse(const QPointF& pos, const QRectF& frame);

  static XTabControl* enclosingTabControlInView(QWidget* view);

private:
  void needsDisplay() const;
  void constrain();

  XTabButton* controlView_ = nullptr;
  QString title_;
  QFont font_;
  bool state_ = false;
  bool highlighted_ = false;
  QPixmap image_;
  int imagePosition_ = 0;
  QPointer<QMenu> menu_;
  std::shared_ptr<XTabItemViewController> representedObject_;
  bool showsMenu_ = false;
  bool isShowingMenu_ = false;
  int32_t borderMask_ = 0;
  double borderWidth_ = 1.0;
  QColor borderColor_;
  QColor backgroundColor_;
  QColor titleColor_;
  QColor titleHighlightColor_;
  double minWidth_ = kDefaultWidth;
  double maxWidth_ = kDefaultWidth;
};

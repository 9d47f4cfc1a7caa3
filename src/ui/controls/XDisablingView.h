#pragma once
// Greys out and blocks a region of a window: it carries the disabled
// overlay, sized to itself, and swallows every click.

#include <QPointer>
#include <QWidget>

class XDisablingView : public QWidget {
public:
  explicit XDisablingView(QWidget* parent = nullptr);

  void awakeFromNib();
  QWidget* overlay() const { return overlay_; }

protected:
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  QPointer<QWidget> overlay_;
};

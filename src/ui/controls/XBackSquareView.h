#pragma once
// The background panel that windows install behind a view's content.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/controls/XImageView.h"

class XBackSquareView : public QWidget {
public:
  explicit XBackSquareView(QWidget* parent = nullptr);

  XImageView* centralView() const { return centralView_; }
  void setCentralView(XImageView* v) { centralView_ = v; }

  // Nothing without a view; the panel goes below the view's other subviews
  // and follows its size. Without a colour the panel keeps its own.
  static void installBackSquareView(QWidget* view);
  static void installBackSquareView(QWidget* view, std::optional<QColor> fillColor);

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  QPointer<XImageView> centralView_;
};

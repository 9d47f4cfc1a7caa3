#pragma once
// Loads the background panel: a box filling the view and an image view in
// its middle.

#include <QFrame>
#include <QObject>
#include <QPointer>

#include "ui/controls/XBackSquareView.h"

class XBackSquareViewController : public QObject {
public:
  static constexpr const char kDefinition[] = "XBackSquareView";
  // The box's colour as the definition has it.
  static QColor definitionFillColor();

  XBackSquareViewController();
  ~XBackSquareViewController() override;

  // The view is handed over to whoever installs it.
  XBackSquareView* view() const { return view_; }
  QFrame* backgroundView() const { return backgroundView_; }
  void setBackgroundView(QFrame* box) { backgroundView_ = box; }
  // The box's fill colour.
  static QColor fillColorOf(const QFrame* box);
  static void setFillColor(QFrame* box, const QColor& c);

private:
  QPointer<XBackSquareView> view_;
  QPointer<QFrame> backgroundView_;
};

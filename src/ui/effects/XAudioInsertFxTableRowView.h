#pragma once
// How a row of the insert-effect tables draws: a dark background and, while
// selected, an orange frame one point inside the row.

#include "ui/controls/XTableRowView.h"

class XAudioInsertFxTableRowView : public XTableRowView {
public:
  static constexpr const char kIdentifier[] = "fxRowView";

  XAudioInsertFxTableRowView() : XTableRowView(QRect(), QString::fromLatin1(kIdentifier)) {}

  void drawBackgroundInRect(QPainter& p, const QRect& rect) override;
  void drawSelectionInRect(QPainter& p, const QRect& rect) override;
  // A press on the row marks it selected; the caller passes the event on.
  void mouseDown() { setSelected(true); }
};

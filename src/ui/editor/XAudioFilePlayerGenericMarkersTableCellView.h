#pragma once
// The item delegate of the generic-marker table: the check columns toggle
// through the model (a click, no widget per row), and a double-click opens a
// line editor on the name or the position; the position's editor follows
// the player's x-axis unit (time and CD time fields keep their separators).

#include <QStyledItemDelegate>
#include <cstdint>

class XAudioFilePlayerGUI;

class XAudioFilePlayerGenericMarkersTableCellView : public QStyledItemDelegate {
public:
  // A line editor for a typed value of the editor type (0 text, 1 integer,
  // 2 decimal, 3 time, 4 CD time).
  static QWidget* makeValueEditor(QWidget* parent, int64_t editorType);

  XAudioFilePlayerGenericMarkersTableCellView(XAudioFilePlayerGUI* gui, QObject* parent);
  void detachGUI() noexcept { gui_ = nullptr; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  XAudioFilePlayerGUI* gui_;
};

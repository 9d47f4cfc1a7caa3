#pragma once
// A row of buttons sharing a narrow width: each button is kept at least as
// wide as its title needs, and when the row cannot hold them all at the
// widget font, the titles step down to a smaller size until they fit (never
// below the floor), so that no title is cut.

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

class XButtonRow : public QWidget {
public:
  explicit XButtonRow(QWidget* parent = nullptr);

  QHBoxLayout* rowLayout() const { return layout_; }

  // The width a button needs for its title (or another text) at its font.
  static int titleWidth(const QAbstractButton& button);
  static int titleWidth(const QAbstractButton& button, const QString& text);

  // A button in a plain row that may shrink no narrower than its title.
  static void keepTitleWhole(QAbstractButton& button);

  // A title as drawn: without its mnemonic marks.
  static QString drawnTitle(QString title);

  static constexpr double kFloorPointSize = 6.5;

protected:
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;

private:
  void fit();
  // The width the titles need at a size, with the frames and gaps around them.
  int neededAt(double pointSize, const QStringList& titles, int frames) const;

  QHBoxLayout* layout_;
  bool fitting_ = false;
};

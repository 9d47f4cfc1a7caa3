#pragma once
// A pop-up button that gives up width before its neighbours do: where its
// current title does not fit it draws the title cut in the middle with an
// ellipsis (channel and bus names differ at their ends) and offers the
// whole title as tool tip and accessible name.

#include <QComboBox>

class XElidedComboBox : public QComboBox {
public:
  explicit XElidedComboBox(QWidget* parent = nullptr);

  // The current title as drawn at the present width.
  QString shownText() const;
  // The width the title has to be drawn in.
  int textRoom() const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void updateWholeText();
};

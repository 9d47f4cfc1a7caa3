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

  // The size QComboBox gives under AdjustToMinimumContentsLengthWithIcon:
  // room for a few letters and an icon, whatever the titles. That policy is
  // not set, as setting it makes the pop-up at once; the pop-up is made when
  // it first opens.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void updateWholeText();
};

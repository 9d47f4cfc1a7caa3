/*
 * Checks a table view that passes clicks and key presses on to an extra delegate, and the header
 * that can be drawn or installed above a table. Table builds a shown view over a small model with
 * a Listener that records the rows it hears about, so the tests can compare them with the view's
 * own current index. The header tests sample painted pixels and look at where the installed view
 * lands in its container.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/XTableHeader.h"
#include "ui/controls/XTableHeaderCell.h"
#include "ui/controls/XTableView.h"

namespace {

struct Listener : XTableViewDelegate {
  std::vector<int64_t> clicks, keys;
  void tableViewDidClickedRow(XTableView*, int64_t row) override { clicks.push_back(row); }
  void tableViewDidKeyDownOnRow(XTableView*, int64_t row, QKeyEvent*) override { keys.push_back(row); }
};

// The model is declared before the view and therefore outlives it. Items passed to setItem belong
// to the model.
struct Table {
  QStandardItemModel model{3, 2};
  XTableView view;
  Listener listener;
  Table() {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    model.setHorizontalHeaderLabels({"Name", "Length"});
    view.setModel(&model);
    view.setExtendedDelegate(&listener);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
  }
  // The point is in viewport coordinates, so mouse events that use it must go to the viewport and
  // not to the view itself.
  QPoint rowPoint(int row) const { return view.visualRect(model.index(row, 0)).center(); }
};

}  // namespace

TEST(XTableView, ClicksOnRowsReachTheExtendedDelegateAfterTheTableHandledThem) {
  brevtest::app();
  Table t;
  QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.rowPoint(1));
  EXPECT_EQ(t.listener.clicks, std::vector<int64_t>{1});
  EXPECT_EQ(t.view.currentIndex().row(), 1);  // the table's own handling ran

  // Below the last row: the table handles it, the delegate hears nothing.
  QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, QPoint(10, t.view.viewport()->height() - 3));
  EXPECT_EQ(t.listener.clicks.size(), 1u);
}

// The reported row comes from the pointer's position, not from the selection. The first press has
// the pointer over row 2 while the selection goes from 0 to 1, and reports 2. The second has it
// below the rows while the selection goes from 1 to 2, and reports -1.
TEST(XTableView, KeyPressesReachTheDelegateWithThePointersRow) {
  brevtest::app();
  Table t;
  t.view.setCurrentIndex(t.model.index(0, 0));
  QCursor::setPos(t.view.viewport()->mapToGlobal(t.rowPoint(2)));
  QTest::keyClick(&t.view, Qt::Key_Down);
  QCursor::setPos(t.view.viewport()->mapToGlobal(QPoint(5, t.view.viewport()->height() - 3)));
  QTest::keyClick(&t.view, Qt::Key_Down);
  EXPECT_EQ(t.listener.keys, (std::vector<int64_t>{2, -1}));
  EXPECT_EQ(t.view.currentIndex().row(), 2);  // both presses moved the selection
}

TEST(XTableHeaderCell, DrawsDarkGradientWithHighlight) {
  brevtest::app();
  QImage plain(80, 22, QImage::Format_ARGB32), lit(80, 22, QImage::Format_ARGB32);
  // Both images get the same drawing except for the highlight flag, so a difference between them
  // comes from the highlight.
  for (auto [img, on] : {std::pair{&plain, false}, std::pair{&lit, true}}) {
    // A fill unlike the expected greys, so the samples do not start from a plausible colour.
    img->fill(Qt::magenta);
    QPainter p(img);
    XTableHeaderCell::drawWithFrame(p, img->rect(), on, QString(), QFont());
  }
  // Compared within one row, so the vertical gradient cannot affect the result; the gradient check
  // below stays within one column for the same reason.
  EXPECT_LT(qGray(plain.pixel(79, 10)), qGray(plain.pixel(40, 10)));                       // separator on the right
  EXPECT_EQ(qGray(plain.pixel(40, 21)), qGray(QColor::fromRgbF(0.1f, 0.1f, 0.1f).rgb()));  // bottom strip
  EXPECT_GT(qGray(plain.pixel(40, 18)), qGray(plain.pixel(40, 2)));                        // lighter at the bottom
  EXPECT_GT(qGray(lit.pixel(40, 10)), qGray(plain.pixel(40, 10)));                         // the wash lightens
}

TEST(XTableHeader, InstallsIntoAContainerOnly) {
  brevtest::app();
  EXPECT_EQ(XTableHeader::installTableHeaderView(nullptr), nullptr);
  QWidget container;
  container.resize(300, 22);
  container.show();
  // Created before the header, so the header reaches index 0 only by being put beneath a child
  // that is already there. Qt paints siblings in list order, which makes the first one the lowest.
  auto* existing = new QWidget(&container);
  EXPECT_EQ(XTableHeader::installTableHeaderView("NoSuchDefinition", &container), nullptr);
  auto header = XTableHeader::installTableHeaderView(&container);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->view()->parentWidget(), &container);
  EXPECT_EQ(container.children().indexOf(header->view()), 0);  // below the others
  EXPECT_GT(container.children().indexOf(existing), 0);
  // The header view must follow later size changes of its container, not just take its size once.
  container.resize(420, 30);
  EXPECT_EQ(header->view()->geometry(), QRect(0, 0, 420, 30));
}

TEST(XTableHeader, InstallsEveryNamedDefinition) {
  brevtest::app();
  for (const char* name : {"XTableHeader", "XTableHeader2", "XTableHeaderUpper", "XTableHeaderBottom"}) {
    SCOPED_TRACE(name);
    QWidget container;
    container.resize(200, 24);
    auto header = XTableHeader::installTableHeaderView(QString::fromLatin1(name), &container);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->view()->objectName(), QString::fromLatin1(name));
    EXPECT_EQ(header->view()->parentWidget(), &container);
  }
  // Differs from a valid name only in the case of one letter, so names must match exactly.
  QWidget container;
  EXPECT_EQ(XTableHeader::installTableHeaderView("XTableHeaderbottom", &container), nullptr);
}

// Tables, trees and lists as a screen reader asks them: a row, column or
// index that does not exist, or no longer does, is answered with an empty
// cell that is not selected, never with nothing (the toolkit's AT-SPI bridge
// reads through a missing cell); every cell that exists is answered as the
// toolkit answers it; on a tree a cell's index leads back to its row and
// column.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "ControlsTestSupport.h"
#include "ui/controls/XItemViewAccessible.h"

namespace {

// A table of 4 x 3 with headers, a tree of 3 rows whose second holds 2 more
// (expanded, so 5 rows show), a list of 5: the three kinds the program shows.
struct Views {
  QStandardItemModel tableModel{4, 3};
  QStandardItemModel treeModel;
  QStandardItemModel listModel;
  std::unique_ptr<QTableView> table = std::make_unique<QTableView>();
  std::unique_ptr<QTreeView> tree = std::make_unique<QTreeView>();
  std::unique_ptr<QListView> list = std::make_unique<QListView>();

  Views() {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) tableModel.setItem(r, c, new QStandardItem(QStringLiteral("t%1.%2").arg(r).arg(c)));
    tableModel.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Start"), QStringLiteral("End")});
    treeModel.setColumnCount(2);
    treeModel.setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Length")});
    for (int r = 0; r < 3; ++r) {
      QList<QStandardItem*> row{new QStandardItem(QStringLiteral("doc%1").arg(r)),
                                new QStandardItem(QStringLiteral("%1 s").arg(r))};
      if (r == 1)
        for (int k = 0; k < 2; ++k)
          row[0]->appendRow(
              {new QStandardItem(QStringLiteral("part%1").arg(k)), new QStandardItem(QStringLiteral("-"))});
      treeModel.appendRow(row);
    }
    for (int r = 0; r < 5; ++r) listModel.appendRow(new QStandardItem(QStringLiteral("file%1.wav").arg(r)));
    table->setModel(&tableModel);
    tree->setModel(&treeModel);
    tree->expandAll();
    list->setModel(&listModel);
    for (QAbstractItemView* v : all()) {
      v->resize(400, 300);
      v->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
    }
    table->selectRow(1);
    tree->setCurrentIndex(treeModel.index(2, 0));
    list->setCurrentIndex(listModel.index(3, 0));
  }
  QList<QAbstractItemView*> all() const { return {table.get(), tree.get(), list.get()}; }
};

// What a reader reads of a view: its role and counts, every child's role,
// name, extents and state, and every cell's name, place and selection.
QStringList reading(QAbstractItemView* view) {
  QStringList out;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  QAccessibleTableInterface* t = iface->tableInterface();
  out << QStringLiteral("role %1 children %2 rows %3 columns %4 selected %5")
             .arg(iface->role())
             .arg(iface->childCount())
             .arg(t->rowCount())
             .arg(t->columnCount())
             .arg(t->selectedCellCount());
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* c = iface->child(i);
    out << QStringLiteral("child %1: role %2 name %3 rect %4 %5 selected %6 index %7")
               .arg(i)
               .arg(c->role())
               .arg(c->text(QAccessible::Name))
               .arg(c->rect().width())
               .arg(c->rect().height())
               .arg(c->state().selected)
               .arg(iface->indexOfChild(c));
  }
  for (int r = 0; r < t->rowCount(); ++r)
    for (int col = 0; col < t->columnCount(); ++col) {
      QAccessibleInterface* c = t->cellAt(r, col);
      QAccessibleTableCellInterface* cell = c->tableCellInterface();
      // Made anew at each call, and the caller's to delete.
      const QList<QAccessibleInterface*> headers = cell->columnHeaderCells() + cell->rowHeaderCells();
      out << QStringLiteral("cell %1 %2: %3 at %4 %5 extents %6 %7 selected %8 index %9 headers %10")
                 .arg(r)
                 .arg(col)
                 .arg(c->text(QAccessible::Name))
                 .arg(cell->rowIndex())
                 .arg(cell->columnIndex())
                 .arg(cell->rowExtent())
                 .arg(cell->columnExtent())
                 .arg(cell->isSelected())
                 .arg(iface->indexOfChild(c))
                 .arg(headers.size());
      for (QAccessibleInterface* h : headers) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(h));
    }
  for (int r = 0; r < t->rowCount(); ++r) out << QStringLiteral("row %1 selected %2").arg(r).arg(t->isRowSelected(r));
  return out;
}

// The table questions the AT-SPI bridge asks, as it asks them: each reads
// the cell it is handed.
void expectNoCell(QAccessibleInterface* iface, int row, int column, const char* what) {
  QAccessibleTableInterface* t = iface->tableInterface();
  QAccessibleInterface* c = t->cellAt(row, column);
  ASSERT_NE(c, nullptr) << what << " " << row << " " << column;
  QAccessibleTableCellInterface* cell = c->tableCellInterface();
  ASSERT_NE(cell, nullptr) << what << " " << row << " " << column;
  EXPECT_FALSE(cell->isSelected()) << what;
  EXPECT_EQ(cell->rowExtent(), 0) << what;
  EXPECT_EQ(cell->columnExtent(), 0) << what;
  EXPECT_TRUE(cell->rowHeaderCells().isEmpty()) << what;
  EXPECT_TRUE(cell->columnHeaderCells().isEmpty()) << what;
  EXPECT_EQ(cell->table(), iface) << what;
  EXPECT_EQ(c->object(), nullptr) << what;
  EXPECT_TRUE(c->rect().isEmpty()) << what;
  EXPECT_TRUE(c->text(QAccessible::Name).isEmpty()) << what;
  EXPECT_EQ(iface->indexOfChild(c), -1) << what;
  if (row < 0 || row >= t->rowCount()) {
    EXPECT_FALSE(t->isRowSelected(row)) << what;
  }
}

// Every question at the counts and past them, and at every index to the
// cell count and one past, the way the bridge turns an index into a cell.
void askPastTheEnd(QAbstractItemView* view, int rows, int columns) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  ASSERT_TRUE(iface && iface->tableInterface());
  QAccessibleTableInterface* t = iface->tableInterface();
  for (int row : {rows, rows + 1, -1})
    for (int column = -1; column <= columns; ++column) expectNoCell(iface, row, column, "row past the end");
  for (int column : {columns, columns + 1}) expectNoCell(iface, 0, column, "column past the end");
  const int cols = t->columnCount();
  for (int index = 0; cols > 0 && index <= iface->childCount() + 1; ++index) {
    QAccessibleInterface* c = t->cellAt(index / cols, index % cols);
    ASSERT_NE(c, nullptr) << "index " << index;
    ASSERT_NE(c->tableCellInterface(), nullptr) << "index " << index;
  }
  for (int index : {iface->childCount(), iface->childCount() + 1, -1}) EXPECT_EQ(iface->child(index), nullptr);
}

}  // namespace

TEST(ItemViewAccessible, EveryCellThatExistsIsAnsweredAsTheToolkitAnswersIt) {
  brevtest::app();
  QList<QStringList> toolkit;
  {
    Views views;
    for (QAbstractItemView* v : views.all()) toolkit << reading(v);
  }
  XItemViewAccessible::install();
  Views views;
  const QList<QAbstractItemView*> all = views.all();
  for (int i = 0; i < all.size(); ++i) {
    ASSERT_EQ(reading(all[i]), toolkit[i]) << i;
    EXPECT_GT(toolkit[i].size(), 10);
  }
}

TEST(ItemViewAccessible, ARowColumnOrIndexThatDoesNotExistIsAnEmptyCell) {
  brevtest::app();
  XItemViewAccessible::install();
  Views views;
  askPastTheEnd(views.table.get(), 4, 3);
  askPastTheEnd(views.tree.get(), 5, 2);
  askPastTheEnd(views.list.get(), 5, 1);

  // A client counted the rows; then rows go (the last, the selected, the
  // expanded one with its children) and it asks below its old count.
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(views.tree.get());
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(views.table.get());
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(views.list.get());
  for (QAccessibleInterface* iface : {tree, table, list})  // the cells are made and kept
    for (int i = 0; i < iface->childCount(); ++i) iface->child(i);
  views.tableModel.removeRows(1, 3);
  views.treeModel.removeRows(1, 2);
  views.listModel.removeRows(2, 3);
  QApplication::processEvents();
  for (int row = 1; row <= 5; ++row)
    for (int column = 0; column < 3; ++column) {
      expectNoCell(table, row, column, "table row gone");
      expectNoCell(tree, row, column, "tree row gone");
    }
  for (int row = 2; row <= 5; ++row) expectNoCell(list, row, 0, "list row gone");
  askPastTheEnd(views.table.get(), 1, 3);
  askPastTheEnd(views.tree.get(), 1, 2);
  askPastTheEnd(views.list.get(), 2, 1);
  EXPECT_EQ(table->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("t0.0"));
  EXPECT_EQ(tree->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("0 s"));

  // Emptied and filled again: the old count answers no cell.
  views.listModel.removeRows(0, 2);
  askPastTheEnd(views.list.get(), 0, 1);
  for (int r = 0; r < 3; ++r) views.listModel.appendRow(new QStandardItem(QStringLiteral("new%1").arg(r)));
  QApplication::processEvents();
  askPastTheEnd(views.list.get(), 3, 1);

  // A view without a model has no cells at all.
  QTreeView bare;
  askPastTheEnd(&bare, 0, 1);
}

TEST(ItemViewAccessible, ATreeCellsIndexLeadsBackToItsRowAndColumn) {
  brevtest::app();
  XItemViewAccessible::install();
  Views views;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(views.tree.get());
  QAccessibleTableInterface* t = iface->tableInterface();
  ASSERT_EQ(t->rowCount(), 5);
  for (int row = 0; row < t->rowCount(); ++row)
    for (int column = 0; column < t->columnCount(); ++column) {
      QAccessibleInterface* cell = t->cellAt(row, column);
      const int index = iface->indexOfChild(cell);
      ASSERT_GE(index, 0) << row << " " << column;
      QAccessibleInterface* back = iface->child(index);
      ASSERT_TRUE(back && back->tableCellInterface()) << index;
      EXPECT_EQ(back->tableCellInterface()->rowIndex(), row) << index;
      EXPECT_EQ(back->tableCellInterface()->columnIndex(), column) << index;
      EXPECT_EQ(back->text(QAccessible::Name), cell->text(QAccessible::Name)) << index;
    }
}

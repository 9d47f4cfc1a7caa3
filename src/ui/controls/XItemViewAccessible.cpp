#include "ui/controls/XItemViewAccessible.h"

#include <QAccessible>
#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

namespace {

// Set while the toolkit's own interface is made for a view, so that our
// factory steps aside for that one question.
thread_local bool askingToolkit = false;

// The answer for a cell that does not exist: no object, no text, an empty
// rectangle, not selected, no extents, outside every row and column.
class MissingCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
  explicit MissingCellAccessible(QAbstractItemView* view) : view_(view) {}

  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text) const override { return {}; }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return -1; }
  int rowIndex() const override { return -1; }
  int columnExtent() const override { return 0; }
  int rowExtent() const override { return 0; }
  QAccessibleInterface* table() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }

private:
  QPointer<QAbstractItemView> view_;
};

// The toolkit's interface of one view, answering as it does, with cellAt
// never handing out a null cell.
class ItemViewAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
  ItemViewAccessible(QAccessibleInterface* toolkit, QAbstractItemView* view)
      : toolkit_(toolkit), table_(toolkit->tableInterface()) {
    // The cache owns it, as it owns the cells; one per view, kept as long as
    // the view, since the bridge may hold on to what it was handed.
    auto* missing = new MissingCellAccessible(view);
    missingId_ = QAccessible::registerAccessibleInterface(missing);
    missing_ = missing;
  }
  ~ItemViewAccessible() override { QAccessible::deleteAccessibleInterface(missingId_); }

  bool isValid() const override { return toolkit_->isValid(); }
  QObject* object() const override { return toolkit_->object(); }
  QWindow* window() const override { return toolkit_->window(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    return toolkit_->relations(match);
  }
  QAccessibleInterface* focusChild() const override { return toolkit_->focusChild(); }
  QAccessibleInterface* childAt(int x, int y) const override { return toolkit_->childAt(x, y); }
  QAccessibleInterface* parent() const override { return toolkit_->parent(); }
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < childCount() ? toolkit_->child(index) : nullptr;
  }
  int childCount() const override { return toolkit_->childCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || child == missing_ || !child->parent()) return -1;
    return toolkit_->indexOfChild(child);
  }
  QString text(QAccessible::Text t) const override { return toolkit_->text(t); }
  void setText(QAccessible::Text t, const QString& text) override { toolkit_->setText(t, text); }
  QRect rect() const override { return toolkit_->rect(); }
  QAccessible::Role role() const override { return toolkit_->role(); }
  QAccessible::State state() const override { return toolkit_->state(); }
  QColor foregroundColor() const override { return toolkit_->foregroundColor(); }
  QColor backgroundColor() const override { return toolkit_->backgroundColor(); }
  void virtual_hook(int id, void* data) override { toolkit_->virtual_hook(id, data); }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return toolkit_->interface_cast(t);
  }

  QAccessibleInterface* cellAt(int row, int column) const override {
    QAccessibleInterface* cell = exists(row, column) ? table_->cellAt(row, column) : nullptr;
    return cell ? cell : missing_;
  }
  QAccessibleInterface* caption() const override { return table_->caption(); }
  QAccessibleInterface* summary() const override { return table_->summary(); }
  int selectedCellCount() const override { return table_->selectedCellCount(); }
  QList<QAccessibleInterface*> selectedCells() const override { return table_->selectedCells(); }
  QString columnDescription(int column) const override { return table_->columnDescription(column); }
  QString rowDescription(int row) const override { return table_->rowDescription(row); }
  int selectedColumnCount() const override { return table_->selectedColumnCount(); }
  int selectedRowCount() const override { return table_->selectedRowCount(); }
  int columnCount() const override { return table_->columnCount(); }
  int rowCount() const override { return table_->rowCount(); }
  QList<int> selectedColumns() const override { return table_->selectedColumns(); }
  QList<int> selectedRows() const override { return table_->selectedRows(); }
  bool isColumnSelected(int column) const override {
    return column >= 0 && column < columnCount() && table_->isColumnSelected(column);
  }
  bool isRowSelected(int row) const override { return row >= 0 && row < rowCount() && table_->isRowSelected(row); }
  bool selectRow(int row) override { return row >= 0 && row < rowCount() && table_->selectRow(row); }
  bool selectColumn(int column) override {
    return column >= 0 && column < columnCount() && table_->selectColumn(column);
  }
  bool unselectRow(int row) override { return row >= 0 && row < rowCount() && table_->unselectRow(row); }
  bool unselectColumn(int column) override {
    return column >= 0 && column < columnCount() && table_->unselectColumn(column);
  }
  void modelChange(QAccessibleTableModelChangeEvent* event) override { table_->modelChange(event); }

private:
  bool exists(int row, int column) const {
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
  }

  // Owned by the accessibility cache, under the view, beside this one: the
  // cache deletes both when the view goes.
  QAccessibleInterface* toolkit_;
  QAccessibleTableInterface* table_;
  QAccessibleInterface* missing_ = nullptr;
  QAccessible::Id missingId_ = 0;
};

bool isTableView(QObject* object) {
  return qobject_cast<QTableView*>(object) || qobject_cast<QTreeView*>(object) || qobject_cast<QListView*>(object);
}

QAccessibleInterface* itemViewAccessible(const QString&, QObject* object) {
  if (askingToolkit || !isTableView(object)) return nullptr;
  // The toolkit makes its own interface only through the cache, which keeps
  // it under the view; ours goes in after it, and the cache answers with the
  // entry put in last, and deletes both when the view goes.
  askingToolkit = true;
  QAccessibleInterface* toolkit = QAccessible::queryAccessibleInterface(object);
  askingToolkit = false;
  if (!toolkit || !toolkit->tableInterface()) return nullptr;
  return new ItemViewAccessible(toolkit, static_cast<QAbstractItemView*>(object));
}

}  // namespace

void XItemViewAccessible::install() {
  static const bool installed = (QAccessible::installFactory(itemViewAccessible), true);
  (void)installed;
}

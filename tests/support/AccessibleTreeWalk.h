#pragma once
// A screen reader's questions to a widget tree, asked in process: every
// node's name, description, role, state, rectangle, relations, focus child
// and parent, every child and its index in its parent, and a child past the
// last one; of a table, every table question at its row count and past it
// and at every index to its cell count and one past. Each object a node hands out must still live (a widget of the
// application, one of their actions, a window or the application) before
// anything is asked of it, and ids kept from an earlier walk must answer a
// live interface or none, as the platform bridge finds them by id.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace brevtest {

class AccessibleTreeWalk {
public:
  // Walks the tree under `root`, after the ids kept from the walk before.
  void walk(QWidget* root) {
    askKept();
    ids_.clear();
    if (QAccessibleInterface* top = QAccessible::queryAccessibleInterface(root)) visit(top, 0);
  }

  // Looks up the ids of the walk before, as the platform bridge does for a
  // client's next question, and asks each interface found its name, state
  // and parent. Without a bridge the item views are not told of their
  // models' changes: a kept cell may be invalid, but no object dies under
  // an interface that stays.
  void askKept() {
    collectLive();
    nodes = 0;
    faults.clear();
    for (QAccessible::Id id : ids_) {
      QAccessibleInterface* kept = QAccessible::accessibleInterface(id);
      const QString where = QStringLiteral("an id kept from the walk before");
      if (!kept || !acceptable(kept, where, false) || !kept->isValid()) continue;
      kept->text(QAccessible::Name);
      kept->state();
      if (QAccessibleInterface* parent = kept->parent()) acceptable(parent, where + QStringLiteral(" parent"));
    }
  }

  int nodes = 0;
  QStringList faults;

private:
  void collectLive() {
    live_.clear();
    live_.insert(qApp);
    for (QWidget* w : QApplication::allWidgets()) {
      live_.insert(w);
      for (QAction* a : w->actions()) live_.insert(a);
    }
    for (QWindow* w : QGuiApplication::allWindows()) live_.insert(w);
  }

  // The interface is valid and its object is one that lives.
  bool acceptable(QAccessibleInterface* iface, const QString& where, bool valid = true) {
    if (valid && !iface->isValid()) {
      faults << where + QStringLiteral(": an interface whose object is gone");
      return false;
    }
    QObject* o = iface->object();
    // Some are made when first asked for (a combo box's list).
    if (o && !live_.contains(o)) collectLive();
    if (o && !live_.contains(o)) {
      faults << where + QStringLiteral(": an object that no longer lives");
      return false;
    }
    return true;
  }

  QString describe(QAccessibleInterface* iface) const {
    QObject* o = iface->object();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("-"))
        .arg(iface->text(QAccessible::Name))
        .arg(o ? o->objectName() : QString());
  }

  void visit(QAccessibleInterface* iface, int depth) {
    if (depth > 80) return;
    ++nodes;
    ids_.push_back(QAccessible::uniqueId(iface));
    const QString here = describe(iface);
    iface->text(QAccessible::Description);
    iface->text(QAccessible::Value);
    iface->role();
    iface->state();
    iface->rect();
    for (const auto& relation : iface->relations())
      if (relation.first) acceptable(relation.first, here + QStringLiteral(" relation"));
    if (QAccessibleInterface* focus = iface->focusChild()) acceptable(focus, here + QStringLiteral(" focus child"));
    const int n = iface->childCount();
    // A client's count may be older than the node's children: an index
    // past them answers nothing (a table answers a cell of no row, which
    // it reports invalid).
    if (QAccessibleInterface* past = iface->child(n); past && !iface->tableInterface())
      faults << here + QStringLiteral(" answers a child at %1, past its last").arg(n);
    if (iface->tableInterface()) askTable(iface, here);
    for (int i = 0; i < n; ++i) {
      QAccessibleInterface* child = iface->child(i);
      if (!child) continue;
      if (!acceptable(child, here + QStringLiteral(" child %1").arg(i))) continue;
      const int index = iface->indexOfChild(child);
      if (index != i)
        faults << here + QStringLiteral(" finds its child %1, %2, at %3").arg(i).arg(describe(child)).arg(index);
      if (QAccessibleInterface* parent = child->parent();
          parent && !acceptable(parent, describe(child) + QStringLiteral(" parent")))
        continue;
      visit(child, depth + 1);
    }
  }

  // The platform bridge reads through whatever cell cellAt hands out, and
  // turns an index into the cell at (index / columns, index % columns).
  void askTable(QAccessibleInterface* iface, const QString& here) {
    QAccessibleTableInterface* t = iface->tableInterface();
    const int rows = t->rowCount(), columns = t->columnCount();
    auto ask = [&](int row, int column) {
      QAccessibleInterface* cell = t->cellAt(row, column);
      QAccessibleTableCellInterface* c = cell ? cell->tableCellInterface() : nullptr;
      if (!c) {
        faults << here + QStringLiteral(" answers no cell at %1, %2 (%3 rows)").arg(row).arg(column).arg(rows);
        return;
      }
      c->isSelected();
      c->rowExtent();
      c->columnExtent();
      if (cell->object()) acceptable(cell, here + QStringLiteral(" cell"));
    };
    for (int row : {rows, rows + 1})
      for (int column = 0; column <= columns; ++column) ask(row, column);
    for (int column : {columns, columns + 1}) ask(0, column);
    const int last = std::min(iface->childCount() + 1, 2000);
    for (int index = 0; columns > 0 && index <= last; ++index) ask(index / columns, index % columns);
  }

  QSet<QObject*> live_;
  std::vector<QAccessible::Id> ids_;
};

}  // namespace brevtest

/*
 * Supplies an accessibility interface for scroll areas through a factory registered with
 * QAccessible. The count, the lookup by index and the lookup by child all go through one freshly
 * built list, so they agree as long as the widgets' visibility does not change between calls.
 */
#include "ui/controls/XScrollAreaAccessible.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

class ScrollAreaAccessible : public QAccessibleWidget {
public:
  explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QWidgetList list = children();
    // The index may come from an earlier, longer list. With both bars shown the vertical one is at
    // 2; once the horizontal one hides, it moves to 1 and 2 answers null.
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(children().indexOf(static_cast<QWidget*>(child->object())));
  }

private:
  QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }
  // Asked anew each time: the scroll bars come and go with the content.
  QWidgetList children() const {
    QWidgetList list;
    QAbstractScrollArea* a = area();
    if (!a) return list;
    if (QWidget* viewport = a->viewport()) list << viewport;
    // The bar's parent is the container the area places at its edge, and that is the area's direct
    // child.
    for (QScrollBar* bar : {a->horizontalScrollBar(), a->verticalScrollBar()})
      if (bar && bar->isVisible() && bar->parentWidget()) list << bar->parentWidget();
    if (QWidget* corner = a->cornerWidget(); corner && corner->isVisible()) list << corner;
    return list;
  }
};

QAccessibleInterface* scrollAreaAccessible(const QString& className, QObject* object) {
  // Qt asks with the object's class name and then with those of its base classes, so a subclass
  // gets here when no factory answered for its own name.
  if (className != QLatin1String("QAbstractScrollArea") && className != QLatin1String("QScrollArea")) return nullptr;
  auto* area = qobject_cast<QAbstractScrollArea*>(object);
  return area ? new ScrollAreaAccessible(area) : nullptr;
}

}  // namespace

void XScrollAreaAccessible::install() {
  static const bool installed = (QAccessible::installFactory(scrollAreaAccessible), true);
  (void)installed;
}

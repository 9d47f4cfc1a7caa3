#include "project/gui/XAudioDocsListMenuBuilder.h"

#include <QAction>
#include <QMenu>

QMenu* XAudioDocsListMenuBuilder::build(const XAudioDocsListMenu& menu, Choose choose) {
  auto* q = new QMenu(QString::fromStdString(menu.title));
  for (const XAudioDocsListMenuEntry& e : menu.entries) {
    QAction* a = q->addAction(QString::fromStdString(e.title));
    a->setProperty("tag", qlonglong(e.tag));
    a->setEnabled(e.enabled);
    if (!e.keyEquivalent.empty()) a->setShortcut(QKeySequence(QString::fromStdString(e.keyEquivalent)));
    QObject::connect(a, &QAction::triggered, q, [choose, e] {
      if (choose) choose(e);
    });
  }
  return q;
}

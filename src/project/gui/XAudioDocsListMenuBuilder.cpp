/*
 * Builds a QMenu from a plain menu description and carries a chosen action back to the documents
 * list. A tag stored on an action as a property is read back later as an index into the list's
 * audio files, while an instrument is found by the titles of the action and its menu.
 */
#include "project/gui/XAudioDocsListMenuBuilder.h"

#include <QAction>
#include <QMenu>

#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

QMenu* XAudioDocsListMenuBuilder::build(const XAudioDocsListMenu& menu, Choose choose) {
  auto* q = new QMenu(QString::fromStdString(menu.title));
  for (const XAudioDocsListMenuEntry& e : menu.entries) {
    QAction* a = q->addAction(QString::fromStdString(e.title));
    a->setProperty("tag", qlonglong(e.tag));
    a->setEnabled(e.enabled);
    if (!e.keyEquivalent.empty()) a->setShortcut(QKeySequence(QString::fromStdString(e.keyEquivalent)));
    // The entry is captured by value, so the menu still works after the description it was built
    // from is gone.
    QObject::connect(a, &QAction::triggered, q, [choose, e] {
      if (choose) choose(e);
    });
  }
  return q;
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListMenuBuilder::taggedAudioFileItem(const XAudioDocsListController* list,
                                                                                const QObject* menuItem) {
  auto* item = qobject_cast<const QAction*>(menuItem);
  return item ? taggedAudioFileItem(list, item->property("tag").toLongLong()) : Ref<XAudioDocsListAudioFileItem>();
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListMenuBuilder::taggedAudioFileItem(const XAudioDocsListController* list,
                                                                                int64_t tag) {
  if (!list) return {};
  const auto files = list->audioFileItemsList();
  // With three files, tags 0 to 2 name one, while -1 and 3 give null. The sign is tested before
  // the cast to unsigned.
  if (tag < 0 || uint64_t(tag) >= files.size()) return {};
  return files[size_t(tag)];
}

void XAudioDocsListMenuBuilder::addInstrumentOfMenuItem(XAudioDocsListController* list, QObject* sender) {
  SystemLog("newAUInstrument:");
  auto* a = qobject_cast<QAction*>(sender);
  if (!a || !list) return;
  // QMenu::addAction makes the menu the action's parent, which is how the manufacturer is found;
  // under another parent it is passed as empty.
  auto* holder = qobject_cast<QMenu*>(a->parent());
  try {
    list->addVirtualInstrument(a->text().toStdString(), holder ? holder->title().toStdString() : std::string());
  } catch (const CXException& e) {
    ReportError("newAUInstrument:", e.status());
  }
}

/*
 * Builds the nested plug-in menus, for effects and for instruments, through one shared builder
 * whose flag picks the manager's matching lists. Submenus and items are children of the returned
 * menu, so deleting it frees them all. tag reads back the index that the builder stored on an
 * item.
 */
#include "ui/effects/XAUPluginsMenus.h"

#include <QAction>
#include <string>

#include "effects/XAUPluginsManager.h"

namespace {

constexpr const char kTagProperty[] = "tag";

QMenu* buildMenu(const XAUPluginsManager* manager, bool instruments, QObject* receiver,
                 const XAUPluginsMenus::Callback& callback) {
  auto* menu = new QMenu(QStringLiteral("AudioUnit Plugins"));
  const uint32_t makers = !manager      ? 0
                          : instruments ? manager->numOfSynthsManufacturers()
                                        : manager->numOfEffectsManufacturers();
  for (uint32_t m = 0; m < makers; ++m) {
    const std::string maker = instruments ? manager->synthManufacturerName(m) : manager->effectManufacturerName(m);
    QMenu* sub = menu->addMenu(QString::fromStdString(maker));
    const uint32_t n =
        instruments ? manager->numOfSynthsByManufacturer(maker) : manager->numOfEffectsByManufacturer(maker);
    for (uint32_t i = 0; i < n; ++i) {
      const std::string name =
          instruments ? manager->synthNameByManufacturer(maker, i) : manager->effectNameByManufacturer(maker, i);
      QAction* item = sub->addAction(QString::fromStdString(name));
      // The count restarts with each maker: the first plug-in of the second maker has tag 0 as
      // well, so a tag identifies a plug-in only together with its submenu.
      item->setProperty(kTagProperty, int(i));
      item->setEnabled(true);
      // Without a receiver the item is its own context, so the connection ends with it.
      if (callback)
        QObject::connect(item, &QAction::triggered, receiver ? receiver : item, [item, callback] { callback(item); });
    }
  }
  menu->setEnabled(makers != 0);
  return menu;
}

}  // namespace

QMenu* XAUPluginsMenus::setupAUEffectsPluginsMenu(const XAUPluginsManager* manager, QObject* receiver,
                                                  Callback callback) {
  return buildMenu(manager, false, receiver, callback);
}

QMenu* XAUPluginsMenus::setupAUInstrumentsPluginsMenu(const XAUPluginsManager* manager, QObject* receiver,
                                                      Callback callback) {
  return buildMenu(manager, true, receiver, callback);
}

int XAUPluginsMenus::tag(const QAction* item) {
  // A null item and one without the property both give -1, which no item built above carries.
  const QVariant v = item ? item->property(kTagProperty) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

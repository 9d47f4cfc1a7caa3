#pragma once
// The menus of the installed plug-ins, grouped by maker: a menu titled
// "AudioUnit Plugins" with one submenu per maker (titled with the maker's
// name, in the manager's order) holding one item per plug-in (titled with
// its name, tag = its index within the maker). Choosing an item calls the
// callback with it, in the receiver's context when one is given. Without a
// manager or with nothing listed the menu is empty and disabled.
//
// Main thread only.

#include <QMenu>
#include <functional>

class QAction;
class QObject;
class XAUPluginsManager;

class XAUPluginsMenus {
public:
  using Callback = std::function<void(QAction*)>;

  XAUPluginsMenus() = delete;

  // The effects; the caller owns the new menu.
  static QMenu* setupAUEffectsPluginsMenu(const XAUPluginsManager* manager, QObject* receiver, Callback callback);
  // The instruments, the same way.
  static QMenu* setupAUInstrumentsPluginsMenu(const XAUPluginsManager* manager, QObject* receiver, Callback callback);
  // An item's tag (its index within the maker), -1 for another object.
  static int tag(const QAction* item);
};

#pragma once
// Turns a menu the documents list describes into a QMenu: one action per
// entry with its title, tag (the "tag" property) and enabled state; choosing
// one hands its entry to the caller.

#include <cstdint>
#include <functional>

#include "project/XAudioDocsListInterfaces.h"

class QAction;
class QObject;
class QMenu;
class XAudioDocsListAudioFileItem;

struct XAudioDocsListMenuBuilder {
  using Choose = std::function<void(const XAudioDocsListMenuEntry&)>;
  // The caller owns the menu.
  static QMenu* build(const XAudioDocsListMenu& menu, Choose choose);
  // The audio-file item a loaded-files menu item names by its tag (its
  // index among the list's audio files); null for another object or a tag
  // that names no file.
  static Ref<XAudioDocsListAudioFileItem> taggedAudioFileItem(const XAudioDocsListController* list,
                                                              const QObject* menuItem);
  static Ref<XAudioDocsListAudioFileItem> taggedAudioFileItem(const XAudioDocsListController* list, int64_t tag);
  // Adds the virtual instrument an instruments-menu entry names (its title
  // the instrument, its menu's title the manufacturer); any other sender
  // adds nothing.
  static void addInstrumentOfMenuItem(XAudioDocsListController* list, QObject* sender);
};

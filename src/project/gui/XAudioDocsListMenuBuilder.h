#pragma once
// Turns a menu the documents list describes into a QMenu: one action per
// entry with its title, tag (the "tag" property) and enabled state; choosing
// one hands its entry to the caller.

#include <functional>

#include "project/XAudioDocsListInterfaces.h"

class QMenu;

struct XAudioDocsListMenuBuilder {
  using Choose = std::function<void(const XAudioDocsListMenuEntry&)>;
  // The caller owns the menu.
  static QMenu* build(const XAudioDocsListMenu& menu, Choose choose);
};

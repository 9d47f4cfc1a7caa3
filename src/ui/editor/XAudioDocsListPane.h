#pragma once
// The documents pane a view of ui embeds: the add and remove buttons of the
// project's documents list with their menus. The project's widget layer
// makes it (XAudioProjectViewsLink::makeDocsListPane).
//
// Main thread only.

#include "platform/corefoundation/CfRef.h"

class XButton;
class XOutlineViewListController;

class XAudioDocsListPane {
public:
  virtual ~XAudioDocsListPane();

  virtual XButton* addDocButton() const = 0;
  // The pane's Open command loads the chosen files into the editor too.
  virtual void openIntoAudioEditor() = 0;
  // The documents list the pane acts on; null: none.
  virtual void setDocsList(const Ref<XOutlineViewListController>& list) = 0;
};

#include "project/gui/XAudioProjectViewsServices.h"

#include <QMenu>

#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"

std::unique_ptr<XAudioDocsListPane> XAudioProjectViewsServices::makeDocsListPane(QWidget* host) {
  auto pane = std::make_unique<XAudioDocsListControllerGUI>();
  pane->buildControls(host);
  return pane;
}

QMenu* XAudioProjectViewsServices::loadedAudioFilesMenu(const XOutlineViewListController* list,
                                                        std::function<void(int64_t tag)> chosen) {
  XAudioDocsListMenu menu{"Loaded Audio Files", {}};
  if (auto* docs = dynamic_cast<const XAudioDocsListController*>(list))
    // No target: the entries come back through the builder, and a retained
    // target would keep the caller alive through its own menu.
    menu = docs->audioDocListControllerAudioFilesMenu(CfRef(), "loadAudioFile:");
  else
    menu.entries.push_back({LocalizedString({}, "None", ""), "", CfRef(), 0, false, ""});
  return XAudioDocsListMenuBuilder::build(menu, [chosen = std::move(chosen)](const XAudioDocsListMenuEntry& e) {
    if (!e.action.empty() && chosen) chosen(e.tag);
  });
}

void XAudioProjectViewsServices::loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) {
  auto* docs = dynamic_cast<XAudioDocsListController*>(list);
  if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(docs, sender))
    if (Ref<CfURL> url = f->currentURL()) docs->addAudioFile(url.get());
}

void XAudioProjectViewsServices::install() noexcept {
  static XAudioProjectViewsServices services;
  XAudioProjectViewsLink::install(&services);
}

/*
 * Gives the ui views access to the project's list of audio files and its editor through the link's
 * interface. The views hold a plain XOutlineViewListController; the methods that take one cast it
 * down to XAudioDocsListController and answer with an empty Ref, false or no action when the cast
 * fails. Menus come about in two steps: the list supplies the entries, then
 * XAudioDocsListMenuBuilder turns them into a QMenu with a callback for the chosen entry.
 * install() has to run before a view uses the link.
 */
#include "project/gui/XAudioProjectViewsServices.h"

#include <QMenu>

#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "project/gui/XAudioDocsListMenuBuilder.h"
#include "ui/editor/model/XAudioFileEditor.h"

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
  // An entry with an empty action, such as the "None" placeholder, is ignored when chosen. The
  // others pass their tag to the callback, if there is one.
  return XAudioDocsListMenuBuilder::build(menu, [chosen = std::move(chosen)](const XAudioDocsListMenuEntry& e) {
    if (!e.action.empty() && chosen) chosen(e.tag);
  });
}

void XAudioProjectViewsServices::loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) {
  auto* docs = dynamic_cast<XAudioDocsListController*>(list);
  // The sender's tag leads back to the item, and an item that has no current URL adds nothing.
  if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(docs, sender))
    if (Ref<CfURL> url = f->currentURL()) docs->addAudioFile(url.get());
}

Ref<XAudioFileEditor> XAudioProjectViewsServices::audioFileEditor(const XOutlineViewListController& list) const {
  auto* docs = dynamic_cast<const XAudioDocsListController*>(&list);
  return docs ? docs->audioFileEditor() : Ref<XAudioFileEditor>();
}

Ref<XAudioFileEditor> XAudioProjectViewsServices::audioFileEditorOf(const XAudioGenerator& source) const {
  Ref<XAudioDocsListController> list = source.docsListController();
  return list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
}

// Takes any object: null, or one that is not an audio file item, gives an empty Ref, so callers
// need not test the item first.
Ref<CfURL> XAudioProjectViewsServices::audioFileItemURL(const CfObject* item) const {
  auto* file = dynamic_cast<const XAudioDocsListAudioFileItem*>(item);
  return file ? file->currentURL() : Ref<CfURL>();
}

void XAudioProjectViewsServices::closeAllAudioFilesOnAudioEditor(XOutlineViewListController& list) {
  if (auto* docs = dynamic_cast<XAudioDocsListController*>(&list)) docs->closeAllAudioFilesOnAudioEditor();
}

// A list of another class answers false, the same as a refusal by the list itself.
bool XAudioProjectViewsServices::editorCanCloseAudioFile(XOutlineViewListController& list, const CfURL* url) {
  auto* docs = dynamic_cast<XAudioDocsListController*>(&list);
  return docs && docs->editorCanCloseAudioFile(url);
}

void XAudioProjectViewsServices::openAudioFileIntoAudioEditor(XOutlineViewListController& list, const CfRef& sender) {
  if (auto* docs = dynamic_cast<XAudioDocsListController*>(&list))
    docs->openAudioFile(sender, kLoadAlsoIntoAudioEditorSelectorID);
}

QMenu* XAudioProjectViewsServices::audioEditorFilesMenu(const Ref<XOutlineViewListController>& list) {
  Ref<XAudioDocsListController> docs = refCast<XAudioDocsListController>(list);
  XAudioDocsListMenu menu{"Loaded Audio Files", {{LocalizedString({}, "None", ""), "", CfRef(), 0, false, ""}}};
  if (docs) menu = docs->audioDocListControllerAudioFilesMenu(kLoadAlsoIntoAudioEditorSelectorID);
  // The menu holds the list weakly, so it does not keep the list alive. The entry's tag is matched
  // to an item when it is chosen, not when the menu is built.
  WeakRef<XAudioDocsListController> weakList(docs.get());
  return XAudioDocsListMenuBuilder::build(menu, [weakList](const XAudioDocsListMenuEntry& e) {
    Ref<XAudioDocsListController> l = weakList.lock();
    if (e.action.empty()) return;
    if (Ref<XAudioDocsListAudioFileItem> f = XAudioDocsListMenuBuilder::taggedAudioFileItem(l.get(), e.tag))
      l->loadItemIntoAudioFileEditor(f);
  });
}

void XAudioProjectViewsServices::install() noexcept {
  // Static storage keeps the pointer handed to the link valid until exit, and a repeated call
  // installs the same object again.
  static XAudioProjectViewsServices services;
  XAudioProjectViewsLink::install(&services);
}

// The documents list's menu of the project's audio files, for the host that
// asks: one item per audio-file item in list order (tag = its index), or one
// disabled "None" without files.
#include <QAction>
#include <QMenu>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/LocalizedStrings.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

// The menu has no parent, so the caller takes it over. selectorID is bound into the entries here,
// so another load target needs a new menu.
QMenu* XAudioDocsListController::audioDocListControllerAudioFilesMenu(int64_t selectorID) {
  auto* menu = new QMenu(QStringLiteral("Loaded Audio Files"));
  int tag = 0;
  for (const Ref<XAudioDocsListAudioFileItem>& item : audioFileItems_) {
    if (!item) continue;
    QAction* a = menu->addAction(item->name() ? QString::fromStdString(item->name()->toUTF8()) : QString());
    a->setProperty("tag", tag++);
    // The weak reference keeps the menu from holding the list alive, while the item is held
    // strongly: a click loads the file the entry was made for, even if the list has changed since.
    WeakRef<XAudioDocsListController> weak(this);
    Ref<XAudioDocsListAudioFileItem> chosen = item;
    QObject::connect(a, &QAction::triggered, menu, [weak, chosen, selectorID] {
      Ref<XAudioDocsListController> list = weak.lock();
      if (!list) return;
      try {
        OSStatus r = 0;
        // An ID other than the two named goes to the audio CD layout. A bad status and a
        // CXException end in the same report, and the exception does not leave the slot.
        if (selectorID == kLoadIntoAudioEditor) r = list->loadItemIntoAudioFileEditor(chosen);
        else if (selectorID == kLoadIntoBatchProcessor) r = list->loadItemIntoBatchProcessor(chosen, false, -1, nullptr);
        else r = list->loadAudioFileIntoAudioCDLayoutByURL(chosen->currentURL().get(), false, -1, -1, nullptr, nullptr);
        if (r != 0) ReportError("XAudioDocsListController audioDocListControllerAudioFilesMenu", r);
      } catch (const CXException& e) {
        ReportError("XAudioDocsListController audioDocListControllerAudioFilesMenu", e.GetCode());
      }
    });
  }
  // tag has counted the entries, so 0 also covers a list that holds nothing but null items.
  if (tag == 0) menu->addAction(QString::fromStdString(LocalizedString({}, "None", "")))->setEnabled(false);
  return menu;
}

/*
 * Declares the overrides that turn the views' general list and item types into project ones. The
 * class holds no state of its own, so its methods depend on their arguments alone.
 */
#pragma once
// The ui views' link to the project's widgets. install() puts the one
// instance in place (start-up and the tests' set-up).

#include "ui/editor/XAudioProjectViewsLink.h"

class XAudioProjectViewsServices : public XAudioProjectViewsLink {
public:
  std::unique_ptr<XAudioDocsListPane> makeDocsListPane(QWidget* host) override;
  // A null list is accepted and gives the "None" menu; chosen may be empty too.
  QMenu* loadedAudioFilesMenu(const XOutlineViewListController* list, std::function<void(int64_t tag)> chosen) override;
  // The sender is the chosen menu item, whose tag names the file.
  void loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) override;

  Ref<XAudioFileEditor> audioFileEditor(const XOutlineViewListController& list) const override;
  Ref<XAudioFileEditor> audioFileEditorOf(const XAudioGenerator& source) const override;
  Ref<CfURL> audioFileItemURL(const CfObject* item) const override;
  void closeAllAudioFilesOnAudioEditor(XOutlineViewListController& list) override;
  bool editorCanCloseAudioFile(XOutlineViewListController& list, const CfURL* url) override;
  void openAudioFileIntoAudioEditor(XOutlineViewListController& list, const CfRef& sender) override;
  QMenu* audioEditorFilesMenu(const Ref<XOutlineViewListController>& list) override;

  static void install() noexcept;
};

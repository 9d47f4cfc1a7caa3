#pragma once
// The ui views' link to the project's widgets. install() puts the one
// instance in place (start-up and the tests' set-up).

#include "ui/editor/XAudioProjectViewsLink.h"

class XAudioProjectViewsServices final : public XAudioProjectViewsLink {
public:
  std::unique_ptr<XAudioDocsListPane> makeDocsListPane(QWidget* host) override;
  QMenu* loadedAudioFilesMenu(const XOutlineViewListController* list, std::function<void(int64_t tag)> chosen) override;
  void loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) override;

  static void install() noexcept;
};

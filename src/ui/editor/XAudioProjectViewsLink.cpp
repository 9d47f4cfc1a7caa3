/*
 * Keeps the installed link in one atomic pointer, which install() swaps and installed() reads;
 * install() returns the previous link so that a caller can put it back, and nothing here deletes a
 * link.
 */
#include "ui/editor/XAudioProjectViewsLink.h"

#include <QMenu>
#include <atomic>

#include "platform/foundation/LocalizedStrings.h"

#include "ui/editor/XAudioDocsListPane.h"

namespace {
std::atomic<XAudioProjectViewsLink*> gLink{nullptr};
}  // namespace

XAudioProjectViewsLink::~XAudioProjectViewsLink() = default;

XAudioDocsListPane::~XAudioDocsListPane() = default;

// The menu has no parent, so whoever receives it has to delete it.
QMenu* XAudioProjectViewsLink::noFilesMenu() {
  auto* menu = new QMenu(QStringLiteral("Loaded Audio Files"));
  QAction* none = menu->addAction(QString::fromStdString(LocalizedString({}, "None", "")));
  none->setEnabled(false);
  none->setProperty("tag", qlonglong(0));
  return menu;
}

XAudioProjectViewsLink* XAudioProjectViewsLink::installed() noexcept { return gLink.load(std::memory_order_acquire); }

XAudioProjectViewsLink* XAudioProjectViewsLink::install(XAudioProjectViewsLink* link) noexcept {
  return gLink.exchange(link, std::memory_order_acq_rel);
}

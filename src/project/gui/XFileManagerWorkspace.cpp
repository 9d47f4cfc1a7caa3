/*
 * Asks the desktop's file manager over the session bus to show the given files, and opens their
 * parent folders instead when the service is not running or the call fails. Null URLs are skipped
 * on both routes.
 */
#include "project/gui/XFileManagerWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>
#include <filesystem>

#include "core/XURLOpener.h"

XFileManagerWorkspace::XFileManagerWorkspace(std::string service) : service_(std::move(service)) {}

void XFileManagerWorkspace::openFolders(const std::vector<Ref<CfURL>>& urls) {
  for (const Ref<CfURL>& u : urls)
    if (u)
      XURLOpener::open(
          QUrl::fromLocalFile(QString::fromStdString(std::filesystem::path(u->path()).parent_path().string()))
              .toString()
              .toStdString());
}

void XFileManagerWorkspace::activateFileViewerSelectingURLs(const std::vector<Ref<CfURL>>& urls) {
  QStringList uris;
  for (const Ref<CfURL>& u : urls)
    if (u) uris << QUrl::fromLocalFile(QString::fromStdString(u->path())).toString();
  if (uris.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QString::fromStdString(service_);
  // A service that is installed but not currently running counts as unregistered, so this route
  // opens folders.
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
    openFolders(urls);
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                     QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes two arguments, the URIs and a startup id; the empty string fills the second.
  call << uris << QString();
  // Never wait on the file manager: a failed call falls back to the folders.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // The lambda holds its own copy of the URLs and no pointer to this object, so the reply may
  // arrive after the workspace is gone.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, urls] {
    if (watcher->isError()) openFolders(urls);
    watcher->deleteLater();
  });
}

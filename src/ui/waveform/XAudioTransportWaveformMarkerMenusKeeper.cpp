/*
 * Builds two template menus, one for the playback cursor and one for generic markers, and hands
 * out copies tied to a single marker. Each item carries two things: the name of its action, as a
 * dynamic property, and a marker ID, as its data. Opening a copy validates its items; choosing one
 * goes through performMenuAction, which dispatches on the action name, and the generic marker
 * commands then look the marker up again by ID in the transport source. No marker pointer is held
 * by a menu, so a marker deleted meanwhile is simply not found.
 */
#include "ui/waveform/XAudioTransportWaveformMarkerMenusKeeper.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>

#include "audiofile/XAudioMarker.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfBoolean.h"

namespace {
constexpr const char kActionProperty[] = "brevAction";

std::string localized(const char* english) { return QCoreApplication::translate("Localizable", english).toStdString(); }

Ref<CfDictionary> markerUndoUserData() {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("undoMustRebuildGraphicOverview", CfBoolean::from(false));
  d->setObject("undoMustSaveSampleData", CfBoolean::from(false));
  return d;
}
}  // namespace

XAudioTransportWaveformMarkerMenusKeeper::XAudioTransportWaveformMarkerMenusKeeper()
    : playbackMarkerMenu_(std::make_unique<QMenu>()), genericMarkerMenu_(std::make_unique<QMenu>()) {
  // The interface file's menus.
  addItem(playbackMarkerMenu_.get(), "Cut Before Playback Cursor", "cutBeforePlaybackMarker:");
  addItem(playbackMarkerMenu_.get(), "Cut After Playback Cursor", "cutAfterPlaybackMarker:");
  addItem(genericMarkerMenu_.get(), "Move Playback Here", "movePlaybackToGenericMarker:");
  addItem(genericMarkerMenu_.get(), "Lock", "lockGenericMarker:");
  genericMarkerMenu_->addSeparator();
  addItem(genericMarkerMenu_.get(), "Delete", "deleteGenericMarker:");
  addItem(genericMarkerMenu_.get(), "Delete All Generic Markers", "deleteAllGenericMarkers:");
  viewDidLoad();
}

XAudioTransportWaveformMarkerMenusKeeper::~XAudioTransportWaveformMarkerMenusKeeper() = default;

QAction* XAudioTransportWaveformMarkerMenusKeeper::addItem(QMenu* menu, const char* title, const char* action) {
  QAction* a = menu->addAction(QCoreApplication::translate("Localizable", title));
  a->setProperty(kActionProperty, QString::fromLatin1(action));
  // Template items belong to no marker. markerOfSender rejects negative IDs, so the lock, delete
  // and move commands do nothing when run from a template.
  a->setData(qlonglong(-1));
  return a;
}

QString XAudioTransportWaveformMarkerMenusKeeper::actionName(const QAction* item) {
  return item ? item->property(kActionProperty).toString() : QString();
}

void XAudioTransportWaveformMarkerMenusKeeper::viewDidLoad() {
  QFont f = playbackMarkerMenu_->font();
  f.setPointSize(11);
  playbackMarkerMenu_->setFont(f);
  genericMarkerMenu_->setFont(f);
}

Ref<XAudioTransportUser> XAudioTransportWaveformMarkerMenusKeeper::audioTransportUser() const {
  return audioTransportUser_;
}

void XAudioTransportWaveformMarkerMenusKeeper::setAudioTransportUser(const Ref<XAudioTransportUser>& source) {
  audioTransportUser_ = source;
}

QMenu* XAudioTransportWaveformMarkerMenusKeeper::markerMenuByMarkerType(int32_t type) const {
  if (type == kXAudioMarkerTypePlayback) return playbackMarkerMenu_.get();
  if (type == kXAudioMarkerTypeGeneric) return genericMarkerMenu_.get();
  return nullptr;
}

std::unique_ptr<QMenu> XAudioTransportWaveformMarkerMenusKeeper::copyMenuForMarker(const QMenu* menu,
                                                                                   int64_t markerID) {
  // Marker types without a menu give a null template, which yields an empty pointer here and not
  // an empty menu.
  if (!menu) return {};
  auto copy = std::make_unique<QMenu>();
  QFont f = copy->font();
  f.setPointSize(11);
  copy->setFont(f);
  // A copy may outlive the keeper, so its handlers hold a weak reference. Locking it also keeps
  // the keeper alive while a command runs.
  WeakRef<XAudioTransportWaveformMarkerMenusKeeper> self(this);
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      copy->addSeparator();
      continue;
    }
    QAction* c = copy->addAction(a->text());
    c->setProperty(kActionProperty, a->property(kActionProperty));
    c->setData(qlonglong(markerID));
    // The copy is the context object of the connection, so the handler goes away with the menu it
    // belongs to.
    QObject::connect(c, &QAction::triggered, copy.get(), [self, c] {
      if (Ref<XAudioTransportWaveformMarkerMenusKeeper> k = self.lock()) k->performMenuAction(c);
    });
  }
  QMenu* raw = copy.get();
  // Validation waits until the menu opens because the lock state can change after the copy is
  // made. With the keeper gone every item is disabled.
  QObject::connect(raw, &QMenu::aboutToShow, raw, [self, raw] {
    Ref<XAudioTransportWaveformMarkerMenusKeeper> k = self.lock();
    for (QAction* a : raw->actions())
      if (!a->isSeparator()) a->setEnabled(k ? k->validateMenuItem(a) : false);
  });
  return copy;
}

Ref<XAudioMarker> XAudioTransportWaveformMarkerMenusKeeper::markerOfSender(const QAction* sender) const {
  // A marker returned from here also proves that the transport source is set; the commands rely on
  // this and use the source without a test of their own.
  if (!sender || !audioTransportUser_) return {};
  const int64_t id = sender->data().toLongLong();
  if (id < 0) return {};
  return audioTransportUser_->genericMarkerByMarkerID(uint64_t(id));
}

bool XAudioTransportWaveformMarkerMenusKeeper::validateMenuItem(QAction* item) {
  if (!item) return false;
  // Only the lock item depends on the marker's state. It is disabled if the marker can't be found,
  // and otherwise names the opposite of the present state: a locked marker shows "Unlock".
  if (item->property(kActionProperty).toString() != QLatin1String("lockGenericMarker:")) return true;
  Ref<XAudioMarker> m = markerOfSender(item);
  if (!m) return false;
  item->setText(QCoreApplication::translate("Localizable", m->isPositionLocked() ? "Unlock" : "Lock"));
  return true;
}

void XAudioTransportWaveformMarkerMenusKeeper::performMenuAction(QAction* item) {
  if (!item) return;
  // These names must match the strings given to addItem in the constructor exactly; an item with
  // another name does nothing.
  const QString a = item->property(kActionProperty).toString();
  if (a == QLatin1String("deleteGenericMarker:"))
    deleteGenericMarker(item);
  else if (a == QLatin1String("lockGenericMarker:"))
    lockGenericMarker(item);
  else if (a == QLatin1String("movePlaybackToGenericMarker:"))
    movePlaybackToGenericMarker(item);
  else if (a == QLatin1String("deleteAllGenericMarkers:"))
    deleteAllGenericMarkers(item);
  else if (a == QLatin1String("cutBeforePlaybackMarker:"))
    cutBeforePlaybackMarker(item);
  else if (a == QLatin1String("cutAfterPlaybackMarker:"))
    cutAfterPlaybackMarker(item);
}

void XAudioTransportWaveformMarkerMenusKeeper::deleteGenericMarker(QAction* sender) {
  try {
    Ref<XAudioMarker> m = markerOfSender(sender);
    if (!m) return;
    Ref<CfDictionary> data = markerUndoUserData();
    // The undo step is set up before the marker is removed, and only after the marker was found,
    // so a stale item leaves no undo step behind.
    audioTransportUser_->setupUndo(localized("Remove Generic Marker"), data.get());
    audioTransportUser_->removeGenericMarker(m.get());
  } catch (const CXException& e) {
    ReportError("XAudioTransportWaveformMarkerMenusKeeper deleteGenericMarker", e.GetCode());
  }
}

void XAudioTransportWaveformMarkerMenusKeeper::lockGenericMarker(QAction* sender) {
  try {
    Ref<XAudioMarker> m = markerOfSender(sender);
    if (!m) return;
    Ref<CfDictionary> data = markerUndoUserData();
    audioTransportUser_->setupUndo(localized("Lock/Unlock Generic Marker"), data.get());
    // The new state is the reverse of the current one, read at the moment of the command and not
    // from the item's title.
    audioTransportUser_->lockGenericMarker(m->markerID(), !m->isPositionLocked());
  } catch (const CXException& e) {
    ReportError("XAudioTransportWaveformMarkerMenusKeeper lockGenericMarker", e.GetCode());
  }
}

void XAudioTransportWaveformMarkerMenusKeeper::movePlaybackToGenericMarker(QAction* sender) {
  try {
    // Unlike deleting and locking, this sets up no undo step.
    if (Ref<XAudioMarker> m = markerOfSender(sender)) audioTransportUser_->doGoTo(m->position());
  } catch (const CXException& e) {
    ReportError("XAudioTransportWaveformMarkerMenusKeeper movePlaybackToGenericMarker", e.GetCode());
  }
}

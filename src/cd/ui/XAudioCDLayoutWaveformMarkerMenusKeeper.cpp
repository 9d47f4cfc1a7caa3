/*
 * Builds the popup menu for CD-track markers and carries out its commands on the layout. Items are
 * matched by action name: validateMenuItem sets the titles that depend on track state,
 * performMenuAction picks the command, and both hand names they don't know to the base class. An
 * action carries a marker ID in its data, and the commands look the track up from it at the moment
 * of the click. The layout is the base's transport user, so without a CD layout set there the
 * track commands do nothing.
 */
#include "cd/ui/XAudioCDLayoutWaveformMarkerMenusKeeper.h"

#include "cd/ui/XAudioCDLayoutGUI.h"

#include <QAction>
#include <QCoreApplication>

#include "audiofile/XAudioMarker.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDTrack.h"
#include "cd/ui/XAudioCDLayoutMarkerMenuCommands.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/NotificationCenter.h"
#include "cd/ui/XAudioCDLayoutGUI.h"

XAudioCDLayoutWaveformMarkerMenusKeeper::XAudioCDLayoutWaveformMarkerMenusKeeper()
    : audioCDLayoutGUI_(makeRef<XAudioCDLayoutGUI>()), cdTrackStartMarkerMenu_(std::make_unique<QMenu>()) {
  // The action names given here must match the strings compared in validateMenuItem and
  // performMenuAction. The titles of the lock and pregap items are only starting values, replaced
  // on validation.
  QMenu* m = cdTrackStartMarkerMenu_.get();
  addItem(m, "Go To CD-Track", "playbackToCDTrack:");
  addItem(m, "Show CD-Track Info", "showCDTrackInfo:");
  m->addSeparator();
  addItem(m, "Lock CD-Track Pause", "lockUnlockCDTrack:");
  addItem(m, "Set PregapMode To AUTO", "pregapModeToAUTO:");
  m->addSeparator();
  addItem(m, "Delete CD-Track", "deleteCDTrack:");
  QFont f = m->font();
  f.setPointSize(11);
  m->setFont(f);
}

XAudioCDLayoutWaveformMarkerMenusKeeper::~XAudioCDLayoutWaveformMarkerMenusKeeper() = default;

// Null when the transport user is absent or is not a CD layout.
XAudioCDLayout* XAudioCDLayoutWaveformMarkerMenusKeeper::audioCDLayout() const {
  return dynamic_cast<XAudioCDLayout*>(audioTransportUser().get());
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::setAudioTransportUser(const Ref<XAudioTransportUser>& source) {
  // The base must store the new user first, because audioCDLayout() on the next line reads it back
  // from there.
  XAudioTransportWaveformMarkerMenusKeeper::setAudioTransportUser(source);
  XAudioCDLayoutMarkerMenuCommands::giveLayoutToGUI(audioCDLayoutGUI_.get(), audioCDLayout());
}

QMenu* XAudioCDLayoutWaveformMarkerMenusKeeper::markerMenuByMarkerType(int32_t type) const {
  if (type == kXAudioMarkerTypeCDTrackStart || type == kXAudioMarkerTypeCDTrackPause)
    return cdTrackStartMarkerMenu_.get();
  return XAudioTransportWaveformMarkerMenusKeeper::markerMenuByMarkerType(type);
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::deleteAllGenericMarkers(QAction* sender) {
  XAudioCDLayoutMarkerMenuCommands::deleteAllGenericMarkers(audioCDLayout(), sender);
}

// The index is written only on success, so callers must test the returned track before using it. A
// non-null result also proves that audioCDLayout() was not null, which the commands rely on.
Ref<XAudioCDTrack> XAudioCDLayoutWaveformMarkerMenusKeeper::trackOfSender(const QAction* sender, int64_t* index) const {
  XAudioCDLayout* l = audioCDLayout();
  if (!l || !sender) return {};
  const qlonglong id = sender->data().toLongLong();
  // Negative IDs are refused before the cast, which would turn -1 into 18446744073709551615.
  if (id < 0) return {};
  Ref<XAudioCDTrack> t = l->cdTrackByCdMarkerID(uint64_t(id));
  if (!t) return {};
  const int64_t i = l->cdTrackIndex(t.get());
  if (i < 0 || i == XAudioCDLayout::kNone) return {};
  if (index) *index = i;
  return t;
}

bool XAudioCDLayoutWaveformMarkerMenusKeeper::validateMenuItem(QAction* item) {
  if (!item) return false;
  const QString a = actionName(item);
  const bool lock = a == QLatin1String("lockUnlockCDTrack:"), pregap = a == QLatin1String("pregapModeToAUTO:");
  // Only these two items have titles that follow the track, so the rest are left to the base.
  if (!lock && !pregap) return XAudioTransportWaveformMarkerMenusKeeper::validateMenuItem(item);
  Ref<XAudioCDTrack> t = trackOfSender(item, nullptr);
  if (!t) return false;
  // The title names what a click will do, not the present state: a locked pause shows "Unlock
  // CD-Track Pause".
  if (lock)
    item->setText(QCoreApplication::translate(
        "Localizable", t->cdTrackPauseLocked() ? "Unlock CD-Track Pause" : "Lock CD-Track Pause"));
  else
    item->setText(QCoreApplication::translate(
        "Localizable", t->cdTrackPreGapMode() != 0 ? "Set PregapMode To MANUAL" : "Set PregapMode To AUTO"));
  return true;
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::performMenuAction(QAction* item) {
  const QString a = actionName(item);
  if (a == QLatin1String("lockUnlockCDTrack:"))
    lockUnlockCDTrack(item);
  else if (a == QLatin1String("pregapModeToAUTO:"))
    pregapModeToAUTO(item);
  else if (a == QLatin1String("deleteCDTrack:"))
    deleteCDTrack(item);
  else if (a == QLatin1String("showCDTrackInfo:"))
    showCDTrackInfo(item);
  else if (a == QLatin1String("playbackToCDTrack:"))
    playbackToCDTrack(item);
  else
    XAudioTransportWaveformMarkerMenusKeeper::performMenuAction(item);
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::lockUnlockCDTrack(QAction* sender) {
  try {
    int64_t i = 0;
    if (!trackOfSender(sender, &i)) return;
    XAudioCDLayout* l = audioCDLayout();
    l->setCdTrackPauseLocked(i, !l->cdTrackPauseLocked(i));
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformMarkerMenusKeeper lockUnlockCDTrack", e.GetCode());
  }
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::pregapModeToAUTO(QAction* sender) {
  try {
    int64_t i = 0;
    Ref<XAudioCDTrack> t = trackOfSender(sender, &i);
    if (!t) return;
    // Switches between two modes: any non-zero mode goes to 0, and 0 goes to 1, in step with the
    // title set in validateMenuItem.
    audioCDLayout()->setCdTrackPreGapMode(i, t->cdTrackPreGapMode() != 0 ? 0 : 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformMarkerMenusKeeper pregapModeToAUTO", e.GetCode());
  }
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::deleteCDTrack(QAction* sender) {
  try {
    int64_t i = 0;
    // The index is looked up from the marker ID just before the removal, so it fits the present
    // track order.
    if (trackOfSender(sender, &i)) audioCDLayout()->removeCDTrack(i);
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformMarkerMenusKeeper deleteCDTrack", e.GetCode());
  }
}

void XAudioCDLayoutWaveformMarkerMenusKeeper::showCDTrackInfo(QAction* sender) {
  try {
    int64_t i = 0;
    if (!trackOfSender(sender, &i)) return;
    // The track is made current before the notification goes out, so observers already find it
    // selected.
    audioCDLayout()->setCurrentCDTrackIndex(i, true, true);
    NotificationCenter::defaultCenter().post(kAudioCDLayoutGUIWantsToShowCDTrackInfoView, CfBoolean::from(true));
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformMarkerMenusKeeper showCDTrackInfo", e.GetCode());
  }
}

// Uses its own lookup instead of trackOfSender, since the target depends on which marker was
// clicked: a start marker goes to the track's start, a pause marker to its first frame.
void XAudioCDLayoutWaveformMarkerMenusKeeper::playbackToCDTrack(QAction* sender) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    if (!l || !sender) return;
    const qlonglong id = sender->data().toLongLong();
    if (id < 0) return;
    if (Ref<XAudioCDTrack> t = l->cdTrackByCdStartMarkerID(uint64_t(id)))
      l->doGoTo(t->cdTrackStart());
    else if (Ref<XAudioCDTrack> p = l->cdTrackByCdPauseMarkerID(uint64_t(id)))
      l->doGoTo(p->cdTrackFirstFrame());
  } catch (const CXException& e) {
    ReportError("XAudioCDLayoutWaveformMarkerMenusKeeper playbackToCDTrack", e.GetCode());
  }
}

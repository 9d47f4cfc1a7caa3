/*
 * Keeps a set of optional widgets in step with one file player. Setters connect the widgets and
 * install their models, awakeFromNib() finishes the set-up, and setAudioGenerator() binds the
 * player and refreshes all of it. From then on listenToMessageFromController() sorts the player's
 * messages by how much they change and runs the smallest matching refresh before passing them on.
 * The auto-zero button is separate: it mirrors the framework manager's state through a
 * notification, with a flag that stops it reacting to its own click. Callbacks hold this object
 * weakly, so they do nothing once it is gone.
 */
#include "ui/editor/XAudioFilePlayerGUI.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioRegion.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "effects/XAUPluginsManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProcessorPrmsDLG.h"
#include "ui/editor/XAudioFilePlayerGUIRegionTimeItemTableCellView.h"
#include "ui/editor/XAudioFilePlayerGenericMarkersTableCellView.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XAUPluginsMenus.h"

namespace {

QString qlocalized(const char* key) { return QString::fromStdString(LocalizedString({}, key, "")); }

// Accepts an absent label and writes only on a change, so frequent refreshes do not touch labels
// that already show the right text.
void setText(QLabel* field, const QString& text) {
  if (field && field->text() != text) field->setText(text);
}

// The tip is set even when the text is unchanged, and may differ from it: an unnamed file shows
// "-" with an empty tip.
void setTextAndTip(QLabel* field, const QString& text, const QString& tip) {
  if (!field) return;
  setText(field, text);
  field->setToolTip(tip);
}

}  // namespace

XAudioFilePlayerGUI::XAudioFilePlayerGUI() = default;

XAudioFilePlayerGUI::~XAudioFilePlayerGUI() {
  // An id of 0 means that no observer was registered.
  if (autoZeroObserver_) NotificationCenter::defaultCenter().removeObserver(autoZeroObserver_);
  // The plug-ins menu has no parent widget: it goes with its tab (later,
  // as the tab may close from one of the menu's own events).
  if (auEffectsMenu_) auEffectsMenu_->deleteLater();
  // The models and delegates were given a pointer to this object and may outlive it along with
  // their views, so they are told to let go of it here.
  if (markersModel_) markersModel_->detachGUI();
  if (regionsModel_) regionsModel_->detachGUI();
  // Both views are tried against both delegate classes; the cast that does not match gives null
  // and is skipped.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(markersTableView_.data()),
                               static_cast<QAbstractItemView*>(regionsTableView_.data())}) {
    if (!v) continue;
    if (auto* d = dynamic_cast<XAudioFilePlayerGenericMarkersTableCellView*>(v->itemDelegate())) d->detachGUI();
    if (auto* d = dynamic_cast<XAudioFilePlayerGUIRegionTimeItemTableCellView*>(v->itemDelegate())) d->detachGUI();
  }
  // Cleared only if it is still this object, so a delegate installed by someone else since then
  // stays in place.
  if (markersTableView_ && markersTableView_->extendedDelegate() == this)
    markersTableView_->setExtendedDelegate(nullptr);
}

// Null when there is no generator or it is not a file player; callers must test for it. The
// pointer is borrowed, so use audioFilePlayerRef() where the player has to be kept alive.
XAudioFilePlayer* XAudioFilePlayerGUI::audioFilePlayer() const {
  return dynamic_cast<XAudioFilePlayer*>(audioGenerator().get());
}

Ref<XAudioFilePlayer> XAudioFilePlayerGUI::audioFilePlayerRef() const {
  return refCast<XAudioFilePlayer>(audioGenerator());
}

bool XAudioFilePlayerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioFilePlayer*>(object) != nullptr;
}

// The base call comes first because the refreshes below read the player back through
// audioGenerator().
void XAudioFilePlayerGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioTransportUserGUI::setAudioGenerator(source);
  updateTextFields();
  reloadGenericMarkersArray();
  updateAudioRegionsList();
}

// ---------------------------------------------------------------------------
// Outlets

void XAudioFilePlayerGUI::setAutoZeroButton(XToggleButton* b) {
  autoZeroButton_ = b;
  if (!b) return;
  // A weak reference keeps the button's callback from holding this object alive, and lets a late
  // click find nothing and do nothing.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  b->setAction([weak](QObject* sender) {
    if (Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock())) me->autoZeroButton(sender);
  });
}

void XAudioFilePlayerGUI::setMarkersTableView(XTableView* table) {
  markersTableView_ = table;
  if (!table) return;
  markersModel_ = new XAudioFilePlayerGenericMarkersTableModel(this, table);
  table->setModel(markersModel_);
  table->setItemDelegate(new XAudioFilePlayerGenericMarkersTableCellView(this, table));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::MultiSelection);
  table->setEditTriggers(QAbstractItemView::DoubleClicked);
  table->verticalHeader()->hide();
  table->setExtendedDelegate(this);
  // Fills the table at once, whichever of player and table was connected first:
  // setAudioGenerator() does the same from its side.
  reloadGenericMarkersArray();
}

// Like the marker table, the outline is filled as soon as it is connected, after its model is in
// place.
void XAudioFilePlayerGUI::setRegionsTableView(QTreeView* outline) {
  regionsTableView_ = outline;
  if (!outline) return;
  regionsModel_ = new XAudioFilePlayerGUIRegionsModel(this, outline);
  outline->setModel(regionsModel_);
  outline->setItemDelegate(new XAudioFilePlayerGUIRegionTimeItemTableCellView(this, outline));
  outline->setEditTriggers(QAbstractItemView::DoubleClicked);
  updateAudioRegionsList();
}

// ---------------------------------------------------------------------------
// Set-up

void XAudioFilePlayerGUI::awakeFromNib() {
  XAudioTransportUserGUI::awakeFromNib();
  try {
    installAUEffectsMenu();
    settingAutoZero_ = false;
    if (autoZeroButton_) {
      autoZeroButton_->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
      XStripArtwork::setToggleImages(autoZeroButton_, "tastoBluDark01 70x20", "tastoBluDark02 70x20");
    }
    updateTextFields();
    updateAutoZeroButton();
    // Guards against a second registration, whose id would overwrite the first and leave that
    // observer without a way to be removed.
    if (!autoZeroObserver_) {
      WeakRef<XAudioGeneratorGUI> weak = weakSelf();
      autoZeroObserver_ = NotificationCenter::defaultCenter().addObserver(
          this, kXFrameworkManagerAutoZeroNotification, nullptr, [weak](const Notification&) {
            if (Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock())) me->updateAutoZeroButton();
          });
    }
  } catch (const CXException& e) {
    ReportError("[XAudioFilePlayerGUI awakeFromNib]", e.GetCode());
  }
}

// Without the menu action there is nowhere to hang the submenu, so none is built.
void XAudioFilePlayerGUI::installAUEffectsMenu() {
  if (!editAUPlugin_) return;
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  QMenu* menu = XAUPluginsMenus::setupAUEffectsPluginsMenu(
      XAUPluginsManager::defaultAUPluginsManager(), nullptr, [weak](QAction* item) {
        if (Ref<XAudioFilePlayerGUI> me = refCast<XAudioFilePlayerGUI>(weak.lock())) me->editAUEffect(item);
      });
  // Replaces the menu of an earlier call; on the first call this deletes null, which is harmless.
  // QAction::setMenu() takes no ownership, so the pointer is kept for the destructor.
  delete auEffectsMenu_;
  auEffectsMenu_ = menu;
  editAUPlugin_->setMenu(menu);
  editAUPlugin_->setEnabled(!menu->isEmpty());
}

// ---------------------------------------------------------------------------
// Information fields

void XAudioFilePlayerGUI::updateTextFields() {
  // With no player the fields keep their last text; with a player that has no file they fall back
  // to the dashes below.
  XAudioFilePlayer* p = audioFilePlayer();
  if (!p) return;
  if (p->hasAudioFile()) {
    fillInfoFields(*p);
    return;
  }
  const QString dash = qlocalized("-");
  for (QLabel* f : {info_.audioFileName.data(), info_.audioFilePath.data(), info_.audioFileFramesLength.data(),
                    info_.audioFileFormat.data(), info_.audioFileSampleRate.data(), info_.audioFileBitDepth.data()})
    setText(f, dash);
  setText(info_.audioFileTimeLength, qlocalized("--:--:--:---"));
  setText(info_.audioFileInfo, QString());
  setText(info_.audioFileSourceName, QString());
}

void XAudioFilePlayerGUI::fillInfoFields(XAudioFilePlayer& p) {
  Ref<XAudioFile> file = p.audioFile();
  Ref<CfString> projectName = p.audioFileProjectName();
  const QString name = projectName ? QString::fromStdString(projectName->toUTF8()) : QString();
  setTextAndTip(info_.audioFileName, name.isEmpty() ? QStringLiteral("-") : name, name);
  const QString path = QString::fromStdString(p.sourceAudioFilePathDescForGUI());
  setTextAndTip(info_.audioFilePath, path.isEmpty() ? QStringLiteral("-") : path, path);
  // The cast drops any fraction of the rate before it is shown.
  const int rate = int(file->sampleRate());
  setText(info_.audioFileSampleRate, QString::asprintf("%d", rate));
  setText(info_.audioFileFormat, QString::fromStdString(p.sourceAudioFileFormat()));
  // An empty length leaves the time field as it stands and is also left out of the summary.
  const QString length = QString::fromStdString(file->audioFileTimeLength());
  if (!length.isEmpty()) setText(info_.audioFileTimeLength, length);
  setText(info_.audioFileFramesLength, QString::asprintf("%llu", static_cast<unsigned long long>(file->numOfFrames())));
  QString summary;
  if (info_.audioFileInfo) summary = QString::asprintf("%dHz", rate);
  // The summary grows inside the bit-depth cases, so the block runs if either of the two labels
  // exists; setText() ignores the absent one.
  if (info_.audioFileBitDepth || info_.audioFileInfo) {
    // The sign carries the format. At 44100 Hz, 16 gives "16" and "44100Hz/16 bits", -32 gives
    // "32f" and "44100Hz/32f bits", and 0 gives "-" with no depth in the summary.
    const int32_t bits = file->numOfBitsPerSample();
    if (bits == 0) {
      setText(info_.audioFileBitDepth, QStringLiteral("-"));
    } else if (bits > 0) {
      setText(info_.audioFileBitDepth, QString::asprintf("%d", bits));
      summary += QString::asprintf("/%d bits", bits);
    } else {
      setText(info_.audioFileBitDepth, QString::asprintf("%df", -bits));
      summary += QString::asprintf("/%df bits", -bits);
    }
    if (!length.isEmpty()) summary += QStringLiteral("  ") + length;
    setText(info_.audioFileInfo, summary);
  }
  QString source = QString::fromStdString(p.sourceAudioFileName());
  // Cuts at the last dot only, so "take.1.wav" becomes "take.1". A dot at index 0 is not taken as
  // an extension, so ".wav" stays whole, as does a name without a dot.
  if (const qsizetype dot = source.lastIndexOf('.'); dot > 0) source.truncate(dot);
  setText(info_.audioFileSourceName, source);
}

// ---------------------------------------------------------------------------
// Auto-zero

void XAudioFilePlayerGUI::autoZeroButton(QObject* sender) {
  auto* b = dynamic_cast<XToggleButton*>(sender);
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (!b || !m) return;
  // The flag spans the setter call, so an auto-zero notification delivered during it does not make
  // updateAutoZeroButton() write to the button being clicked.
  settingAutoZero_ = true;
  m->setAutoZero(b->state() == XToggleButton::kOnState);
  settingAutoZero_ = false;
}

// Runs at set-up and on each auto-zero notification, which is how a change made elsewhere reaches
// this button. The state is written only when it differs.
void XAudioFilePlayerGUI::updateAutoZeroButton() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (!autoZeroButton_ || settingAutoZero_ || !m) return;
  const int64_t want = m->autoZero() ? XToggleButton::kOnState : XToggleButton::kOffState;
  if (autoZeroButton_->state() != want) autoZeroButton_->setState(want);
}

// ---------------------------------------------------------------------------
// Messages

OSStatus XAudioFilePlayerGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                            const CfRef& prms) {
  Ref<XAudioGenerator> g = audioGenerator();
  // Messages from another controller, or arriving while this GUI is not receiving, refresh nothing
  // here and go straight to the base class. The local reference keeps the generator alive until
  // the method returns.
  if (!g || controller.get() != g.get() || !isReceiving())
    return XAudioTransportUserGUI::listenToMessageFromController(controller, message, prms);
  auto is = [message](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (n == message) return true;
    return false;
  };
  // These can change anything about the file, so fields, markers and regions are all rebuilt
  // before the base class handles the message.
  if (is({kXAudioGeneratorUpdateAfterUndoCmd, kXAudioFilePlayerAudioFileChanged, kXAudioFilePlayerEndEditing,
          kXAudioGeneratorSampleRateChanged, kXAudioGeneratorProjectRestored, "kXAudioGeneratorSavedChanges"})) {
    updateTextFields();
    updateMarkers();
    reloadGenericMarkersArray();
    updateAudioRegionsList();
    return XAudioTransportUserGUI::listenToMessageFromController(controller, message, prms);
  }
  // A lock or a new name leaves positions alone, so the sorted array still holds and the rows need
  // only be read again. This group and the next two go directly to the delegate and skip the base
  // class's handler.
  if (is({kXAudioTransportUserGenericMarkerLocked, kXAudioTransportUserGenericMarkerRenamed})) {
    if (markersModel_) markersModel_->reload();
    return broadcastMessageToDelegate(controller, message, prms);
  }
  // Adding, removing or moving markers can change the rows or their order, so the position-sorted
  // array is read afresh from the player.
  if (is({kXAudioTransportUserGenericMarkersMoved, kXAudioTransportUserGenericMarkerRemoved,
          kXAudioTransportUserGenericMarkerAdded, kXAudioTransportUserGenericMarkerRemovedAll})) {
    reloadGenericMarkersArray();
    return broadcastMessageToDelegate(controller, message, prms);
  }
  if (is({kXAudioTransportUserGenericMarkerSelAll, kXAudioTransportUserGenericMarkerSelected})) {
    syncSelectedGenericMarkers();
    return broadcastMessageToDelegate(controller, message, prms);
  }
  if (is({kXAudioTransportUserAudioFileRegionAdded, kXAudioTransportUserAudioFileRegionRemoved})) {
    auto* dict = dynamic_cast<CfDictionary*>(prms.get());
    // The region is null if the dictionary has no such entry or it is of another class; it is
    // passed on as it is.
    auto* region = dict ? dynamic_cast<XAudioRegion*>(dict->objectForKey("audioFileRegion")) : nullptr;
    // Without an outline or a dictionary there is no row to edit, so the base class gets the
    // message instead of the delegate.
    if (!regionsTableView_ || !dict)
      return XAudioTransportUserGUI::listenToMessageFromController(controller, message, prms);
    // Only the affected region is added or removed here, instead of updating the list as the
    // messages below do.
    if (message == kXAudioTransportUserAudioFileRegionAdded)
      addAudioFileRegionOnTableView(region);
    else
      removeAudioFileRegionOnTableView(region);
    return broadcastMessageToDelegate(controller, message, prms);
  }
  // No return in these branches: after the refresh the message still reaches the base class, as
  // does a message that matched none of the groups.
  if (is({kXAudioTransportUserAudioFileRegionRemovedAll, kXAudioTransportUserAudioFileRegionRenamed,
          kXAudioTransportUserAudioFileRegionRemovedVisible, kXAudioTransportUserAudioFileRegionUpdateAll}))
    updateAudioRegionsList();
  else if (is({kXAudioTransportUserAudioFileRegionHidden, kXAudioTransportUserAudioFileRegionMoved}))
    reloadAudioRegionsArray();
  return XAudioTransportUserGUI::listenToMessageFromController(controller, message, prms);
}

// The sheet's result is passed to the current player, and dropped if there is none by then.
void XAudioFilePlayerGUI::XAudioFileProcessorPrmsDLGEndSheet(XAudioFilePlayerProcessorPrmsDLG* sheet,
                                                             int64_t response) {
  if (XAudioFilePlayer* p = audioFilePlayer()) p->XAudioFileProcessorPrmsDLGEndSheet(sheet, response);
}

// The name serves as the lookup key, so the undo step is set up with its localized title.
void XAudioFilePlayerGUI::undoNamed(const char* name) { setupUndo(LocalizedString({}, name, ""), nullptr); }

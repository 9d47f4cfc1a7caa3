/*
 * Keeps the transport bar and the upper split on the same player, the current one of a weakly held
 * editor model. The documents list leads to that model through the installed views link. The
 * model's notifications arrive here, are checked for their sender and end in showPlayer. Removing
 * a list item goes the other way: the item is turned into a URL and the model is told to drop that
 * file. The upper split exists from viewDidLoad on, so the methods that use it test for it first.
 */
#include "ui/editor/XAudioEditorViewController.h"

#include <QVBoxLayout>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XViewEmbedding.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/XAudioEditorUpperViewController.h"
#include "ui/editor/XAudioProjectViewsLink.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

constexpr const char kTransportBarViewHiddenKey[] = "transportBarViewHidden";

}  // namespace

XAudioEditorViewController::XAudioEditorViewController() = default;

XAudioEditorViewController::~XAudioEditorViewController() {
  // The handlers are registered under this object, so they are taken out before its members go.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // Without a parent the view belongs to its controller again, so it goes with the controller
  // released below and not with the surrounding widget tree.
  if (upperViewController_ && upperViewController_->view()) upperViewController_->view()->setParent(nullptr);
  upperViewController_ = {};
}

void XAudioEditorViewController::viewDidLoad() {
  XAudioProjectCommonViewController::viewDidLoad();
  try {
    upperViewController_ = makeRef<XAudioEditorUpperViewController>();
    XViewEmbedding::addAndCenterSubviewInContentView(upperViewController_->view(), mainViewControllerContainer(), true,
                                                     false);
    // setDocsListController passes over the upper split while there is none, so a list and player
    // that came before loading are delivered here.
    if (Ref<XOutlineViewListController> list = docsListController()) {
      Ref<XAudioFilePlayer> current;
      if (Ref<XAudioFileEditor> editor = audioFileEditor()) current = editor->currentAudioFilePlayer();
      showPlayer(current);
      upperViewController_->setDocsListController(list);
    }
  } catch (const CXException& e) {
    ReportError("XAudioEditorViewController viewDidLoad", e.GetCode());
  }
}

Ref<XAudioTransportBarViewController> XAudioEditorViewController::allocTransportBar() {
  auto bar = makeRef<XAudioTransportBarViewController>(XAudioTransportBarViewController::kEditorNibName);
  // The view is asked for first, so that the GUI is looked up on a bar that has been built.
  bar->view();
  if (XAudioTransportUserGUI* gui = bar->filePlayerGUI()) gui->setMarkerPositionCntrlEditorSize(1);
  return bar;
}

void XAudioEditorViewController::setTransportBarContainer(QWidget* container) {
  XAudioProjectCommonViewController::setTransportBarContainer(container);
}

void XAudioEditorViewController::setDocsListController(const Ref<XOutlineViewListController>& list) {
  XAudioProjectCommonViewController::setDocsListController(list);
  // The base's observation of removed items reaches docsListControllerRemoveItem here.
  if (XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed(); link && list)
    setAudioFileEditor(link->audioFileEditor(*list));
  if (upperViewController_) upperViewController_->setDocsListController(list);
}

Ref<XAudioFileEditor> XAudioEditorViewController::audioFileEditor() const { return audioFileEditor_.lock(); }

// Registers the handlers once, with the first non-null editor. They name no sender, so a later
// editor needs no new registration: isFromEditor compares with whichever editor is held at that
// moment. A null editor clears the player shown.
void XAudioEditorViewController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  audioFileEditor_ = editor;
  if (editor && !observingEditor_) {
    observingEditor_ = true;
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // A strong reference here would keep the controller alive for good, since its destructor is
    // what removes these observers.
    WeakRef<XAudioEditorViewController> self(this);
    for (const char* name : {kXAudioFileEditorSelItem, kXAudioFileEditorAddItem})
      nc.addObserver(this, name, nullptr, [self](const Notification& n) {
        if (Ref<XAudioEditorViewController> c = self.lock()) c->audioFileEditorUpdateItem(n);
      });
    for (const char* name : {kXAudioFileEditorRemItem, kXAudioFileEditorRemAllItems})
      nc.addObserver(this, name, nullptr, [self](const Notification& n) {
        if (Ref<XAudioEditorViewController> c = self.lock()) c->audioFileEditorRemoveItem(n);
      });
  }
  showPlayer(editor ? editor->currentAudioFilePlayer() : Ref<XAudioFilePlayer>());
}

void XAudioEditorViewController::showPlayer(const Ref<XAudioFilePlayer>& player) {
  if (XAudioTransportBarViewController* bar = transportBar())
    if (XAudioTransportUserGUI* gui = bar->filePlayerGUI()) gui->setAudioGenerator(Ref<XAudioGenerator>(player));
  if (upperViewController_) upperViewController_->setAudioFilePlayer(player);
}

// The notification's object is a dictionary whose "sender" must be the very editor held here.
// Anything else, or an editor that is already gone, gives false.
bool XAudioEditorViewController::isFromEditor(const Notification& n) const {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioFileEditor> editor = audioFileEditor_.lock();
  return d && editor && d->objectForKey("sender") == editor.get();
}

void XAudioEditorViewController::audioFileEditorUpdateItem(const Notification& n) {
  if (!isFromEditor(n)) return;
  // isFromEditor has already proved the type with a dynamic cast, so a static cast is enough.
  auto* d = static_cast<const CfDictionary*>(n.object.get());
  showPlayer(Ref<XAudioFilePlayer>::retain(dynamic_cast<XAudioFilePlayer*>(d->objectForKey("item"))));
}

// Shows the editor's current player, not the item in the notification. With files A and B open and
// B current, removing A shows B again; when no current player is left, null clears both places.
void XAudioEditorViewController::audioFileEditorRemoveItem(const Notification& n) {
  if (!isFromEditor(n)) return;
  if (Ref<XAudioFileEditor> editor = audioFileEditor_.lock()) showPlayer(editor->currentAudioFilePlayer());
}

// Takes items removed from this controller's own list only; the sender is compared by identity, as
// for the editor.
void XAudioEditorViewController::docsListControllerRemoveItem(const Notification& n) {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XOutlineViewListController> list = docsListController();
  if (!d || !list || d->objectForKey("sender") != list.get()) return;
  XAudioProjectViewsLink* link = XAudioProjectViewsLink::installed();
  Ref<XAudioFileEditor> editor = audioFileEditor_.lock();
  if (!link || !editor) return;
  // An item without a URL has no file to remove from the editor and is passed over.
  if (Ref<CfURL> url = link->audioFileItemURL(d->objectForKey("item"))) editor->removeAudioFileByURL(url.get());
}

bool XAudioEditorViewController::isUsingURL(const CfURL* url) const {
  Ref<XAudioFileEditor> editor = audioFileEditor_.lock();
  return editor && editor->isUsingURL(url);
}

void XAudioEditorViewController::toggleStripBtn(QObject*) {
  if (upperViewController_)
    upperViewController_->setEditorStripViewHidden(!upperViewController_->editorStripViewHidden());
}

void XAudioEditorViewController::toggleInfoBtn(QObject*) {
  if (upperViewController_)
    upperViewController_->setAudioFileInfoViewHidden(!upperViewController_->audioFileInfoViewHidden());
}

bool XAudioEditorViewController::transportBarViewHidden() const {
  return XAudioProjectCommonViewController::transportBarViewHidden();
}

// A bar in the outer host is hidden by itself, in addition to the step below. Without a split view
// the container is switched at once; with one, divider 0 slides to the position computed for the
// wanted state.
void XAudioEditorViewController::setTransportBarViewHidden(bool hidden) {
  if (transportBarInOuterHost()) transportBar()->view()->setHidden(hidden);
  XSplitView* split = transportBarSplitView();
  if (!split) {
    if (QWidget* c = transportBarContainer()) c->setHidden(hidden);
    return;
  }
  split->setPosition(transportDividerPosition(hidden), 0, true);
}

// ---- Project state ----

bool XAudioEditorViewController::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  return saveEntry(dict, kClassName, "XAudioEditorViewController prepareProjectRestore - 1", error,
                   [&](CfDictionary& mine) {
                     // Builds the view if needed, so that the upper controller exists and its
                     // state is saved inside this class's entry.
                     view();
                     mine.setObject(kTransportBarViewHiddenKey, CfBoolean::from(transportBarViewHidden()));
                     if (upperViewController_) upperViewController_->prepareProjectRestore(mine, error);
                   });
}

bool XAudioEditorViewController::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  return restoreFromEntry(dict, kClassName, error, [&](const CfDictionary& mine) {
    view();
    if (upperViewController_) {
      // The panes must exist before their saved state can be applied to them.
      upperViewController_->view();
      upperViewController_->projectRestore(mine, error);
    }
  });
}

/*
 * Builds the mixer strip of an audio editor and keeps its source in step with an editor model.
 * Loading the strip's view makes the panel, and with it the sync button, only when custom settings
 * are shown; a source set before that reaches the base strip alone. Handing over an editor takes
 * its current player as the source and, the first time, registers for the editor's select, add and
 * remove notices. Those pass one sender check in editorOf and end in setAudioGenerator.
 */
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"

#include <QVBoxLayout>

#include "engine/XAudioGenerator.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/editor/model/XAudioFileEditor.h"

XAudioMixeAudioEditorCustomViewController::XAudioMixeAudioEditorCustomViewController()
    : audioFilePlayerGUI_(makeRef<XAudioFilePlayerGUI>()) {}

XAudioMixeAudioEditorCustomViewController::~XAudioMixeAudioEditorCustomViewController() {
  // The player control is reference counted and can outlive this panel, so it is detached from its
  // source here.
  audioFilePlayerGUI_->setAudioGenerator({});
}

void XAudioMixeAudioEditorCustomViewController::viewDidLoad() {
  auto* outer = new QVBoxLayout(rawView());
  outer->setContentsMargins(3, 3, 3, 3);
  container_ = new QWidget(rawView());
  container_->setObjectName(QStringLiteral("customViewBackSquareContainer"));
  auto* inner = new QVBoxLayout(container_);
  inner->setContentsMargins(3, 3, 3, 3);
  auto* sync = new XToggleButton(container_);
  sync->setTitle(QStringLiteral("Sync"));
  sync->setObjectName(QStringLiteral("syncButton"));
  sync->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  XStripArtwork::setOnOffImages(sync, "tastoRed01 104x20", "tastoRed02 104x20");
  inner->addWidget(sync);
  outer->addWidget(container_);
  container2_ = new QWidget(rawView());
  container2_->setObjectName(QStringLiteral("customViewBackSquareContainer2"));
  outer->addWidget(container2_);
  // The outlet is filled before awakeFromNib, the point at which a control may expect its outlets
  // to be connected.
  audioFilePlayerGUI_->outlets().syncButton = sync;
  audioFilePlayerGUI_->awakeFromNib();
  XBackSquareView::installBackSquareView(container_);
  XBackSquareView::installBackSquareView(container2_);
}

XAudioMixerAudioEditorStripViewController::~XAudioMixerAudioEditorStripViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioMixerAudioEditorStripViewController::viewDidLoad() {
  // The base load makes the label, the close button and the custom container that the next lines
  // use.
  XAudioMixerStereoStripViewController::viewDidLoad();
  if (stripLabel()) stripLabel()->setText(QStringLiteral("AudioEditor"));
  if (closeButton()) closeButton()->setHidden(true);
  if (!showCustomSettings()) return;
  panel_ = makeRef<XAudioMixeAudioEditorCustomViewController>();
  panel_->setMixerStereoStripViewController(this);
  installCustomView(panel_->view());
}

void XAudioMixerAudioEditorStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioMixerStereoStripViewController::setAudioGenerator(source);
  // Only a file player is passed on to the panel; a null source or one of another kind goes to the
  // base strip alone.
  if (panel_ && dynamic_cast<XAudioFilePlayer*>(source.get())) panel_->audioFilePlayerGUI()->setAudioGenerator(source);
}

Ref<XAudioFileEditor> XAudioMixerAudioEditorStripViewController::audioFileEditor() const {
  return audioFileEditor_.lock();
}

void XAudioMixerAudioEditorStripViewController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  audioFileEditor_ = editor;
  if (!editor) return;
  setAudioGenerator(Ref<XAudioGenerator>(editor->currentAudioFilePlayer()));
  // The handlers look up audioFileEditor_ at each notice, so a later editor needs no new
  // registration; registering again would run each handler twice.
  if (observing_) return;
  observing_ = true;
  // Held weakly: a strong reference inside the stored blocks would keep the strip alive, and the
  // destructor that removes them would not run.
  WeakRef<XAudioMixerAudioEditorStripViewController> self(this);
  auto& nc = NotificationCenter::defaultCenter();
  for (const char* name : {kXAudioFileEditorSelItem, kXAudioFileEditorAddItem})
    nc.addObserver(this, name, nullptr, [self](const Notification& n) {
      if (Ref<XAudioMixerAudioEditorStripViewController> s = self.lock()) s->audioFileEditorUpdateItem(n);
    });
  for (const char* name : {kXAudioFileEditorRemItem, kXAudioFileEditorRemAllItems})
    nc.addObserver(this, name, nullptr, [self](const Notification& n) {
      if (Ref<XAudioMixerAudioEditorStripViewController> s = self.lock()) s->audioFileEditorRemoveItem(n);
    });
}

Ref<XAudioFileEditor> XAudioMixerAudioEditorStripViewController::editorOf(const Notification& n) const {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioFileEditor> editor = audioFileEditor_.lock();
  // With the strip on editor A, a notice whose sender is editor B fails this identity test and is
  // ignored.
  if (!d || !editor || d->objectForKey("sender") != static_cast<CfObject*>(editor.get())) return {};
  return editor;
}

void XAudioMixerAudioEditorStripViewController::audioFileEditorUpdateItem(const Notification& n) {
  if (!editorOf(n)) return;
  // editorOf gives an editor only after its own dynamic_cast to CfDictionary succeeded, so the
  // unchecked cast holds.
  auto* d = static_cast<const CfDictionary*>(n.object.get());
  setAudioGenerator(Ref<XAudioGenerator>::retain(dynamic_cast<XAudioGenerator*>(d->objectForKey("item"))));
}

void XAudioMixerAudioEditorStripViewController::audioFileEditorRemoveItem(const Notification& n) {
  // The item in the notice is not used: the editor says which player is current now, so one
  // handler serves both the removal of one file and of all.
  if (Ref<XAudioFileEditor> editor = editorOf(n))
    setAudioGenerator(Ref<XAudioGenerator>(editor->currentAudioFilePlayer()));
}

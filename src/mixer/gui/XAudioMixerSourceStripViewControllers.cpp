/*
 * Builds the per-type panels and hands each strip's source to the controls in them. A strip loads
 * the base view first and then calls loadPanel, which makes the panel if custom settings are shown
 * and puts its view in the strip. When a source is set the base strip takes it in each case, but
 * the panel gets it only if the panel exists and the source is of the strip's own type. For the
 * panel to receive a source, the view must therefore be loaded first. Panels detach their controls
 * from the source when they are destroyed.
 */
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "effects/XAudioEffectControl.h"
#include "engine/XAudioInput.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XAudioEffectControlGUI.h"

namespace {

const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

// The Qt parent owns the new widget and the layout only places it, so callers need not delete it.
QWidget* backSquare(QWidget* parent, QBoxLayout* into, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  into->addWidget(w);
  return w;
}

// The layout is installed on w as it is constructed, so w must not have a layout yet: Qt refuses a
// second one.
QVBoxLayout* column(QWidget* w) {
  auto* c = new QVBoxLayout(w);
  c->setContentsMargins(3, 3, 3, 3);
  c->setSpacing(2);
  return c;
}

// The strip's load and label, then the panel when asked for.
template <class Panel>
void loadPanel(XAudioMixerStereoStripViewController& strip, Ref<Panel>& panel, const char* label) {
  // A null label leaves the text as the base strip set it; the virtual instrument strip relies on
  // this.
  if (label && strip.stripLabel()) strip.stripLabel()->setText(QString::fromLatin1(label));
  if (!strip.showCustomSettings()) return;
  // This is the strip's own member, passed by reference; from here on the strip's
  // setAudioGenerator finds a panel.
  panel = makeRef<Panel>();
  // The input and instrument panels derive from the plainer panel base and keep no link to their
  // strip. The compile-time test leaves the call out of their instantiations, so the method need
  // not exist there.
  if constexpr (std::is_base_of_v<XAudioMixerStereoStripCustomViewController, Panel>)
    panel->setMixerStereoStripViewController(&strip);
  // The first call of view() builds the panel's widgets, after the link to the strip has been set.
  strip.installCustomView(panel->view());
}

}  // namespace

// ---- Input ----

XAudioMixeInputStripCustomViewController::XAudioMixeInputStripCustomViewController()
    : audioInputGUI_(makeRef<XAudioInputGUI>()) {}

XAudioMixeInputStripCustomViewController::~XAudioMixeInputStripCustomViewController() {
  // Other holders may keep the reference-counted control longer than the panel, so it lets go of
  // its source now.
  audioInputGUI_->setAudioGenerator({});
}

void XAudioMixeInputStripCustomViewController::viewDidLoad() {
  auto* outer = column(rawView());
  container_ = backSquare(rawView(), outer, "customViewBackSquareContainer");
  audioInputGUI_->buildInputMenus(container_);
  XBackSquareView::installBackSquareView(container_);
}

void XAudioMixeInputStripViewController::viewDidLoad() {
  // The label that loadPanel writes to and the container that takes the panel exist only after the
  // base load.
  XAudioMixerStereoStripViewController::viewDidLoad();
  loadPanel(*this, panel_, "AudioInput");
}

void XAudioMixeInputStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioMixerStereoStripViewController::setAudioGenerator(source);
  // The cast filters the source: a generator that is not an XAudioInput, or a null one, leaves the
  // input menus as they are.
  if (panel_ && dynamic_cast<XAudioInput*>(source.get())) panel_->audioInputGUI()->setAudioGenerator(source);
}

// ---- Virtual instrument ----

XAudioMixeVirtualInstStripCustomViewController::XAudioMixeVirtualInstStripCustomViewController()
    : auPluginControlGUI_(makeRef<XAudioEffectControlGUI>()) {}

XAudioMixeVirtualInstStripCustomViewController::~XAudioMixeVirtualInstStripCustomViewController() {
  auPluginControlGUI_->setAudioGenerator({});
}

void XAudioMixeVirtualInstStripCustomViewController::viewDidLoad() {
  auto* outer = column(rawView());
  container_ = backSquare(rawView(), outer, "customViewBackSquareContainer");
  auto* inner = column(container_);
  inner->addWidget(auPluginControlGUI_->makeSlotView(container_, true));
  XBackSquareView::installBackSquareView(container_);
  // The button is asked for once the slot view is made, and may be absent; only its artwork and
  // title colour depend on it.
  if (XToggleButton* edit = auPluginControlGUI_->editEfxButton()) {
    edit->setTitleTextColor(kTitleWhite);
    XStripArtwork::setOnOffImages(edit, "tastoBluDark01 104x20", "tastoBluDark02 104x20");
  }
  // Replays a control that was set before the view was built. If it has been destroyed in the
  // meantime, the lock gives null and the slot is left alone.
  if (Ref<XAudioEffectControl> c = audioEffectControl())
    auPluginControlGUI_->setAudioGenerator(Ref<XAudioGenerator>(c));
}

Ref<XAudioEffectControl> XAudioMixeVirtualInstStripCustomViewController::audioEffectControl() const {
  return audioEffectControl_.lock();
}

// A null control is passed on too and clears the slot, although the strip itself calls this only
// with a control it could cast.
void XAudioMixeVirtualInstStripCustomViewController::setAudioEffectControl(const Ref<XAudioEffectControl>& control) {
  audioEffectControl_ = control;
  auPluginControlGUI_->setAudioGenerator(Ref<XAudioGenerator>(control));
}

void XAudioMixeVirtualInstStripViewController::viewDidLoad() {
  XAudioMixerStereoStripViewController::viewDidLoad();
  loadPanel(*this, panel_, nullptr);
}

void XAudioMixeVirtualInstStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioMixerStereoStripViewController::setAudioGenerator(source);
  if (panel_)
    if (Ref<XAudioEffectControl> c = refCast<XAudioEffectControl>(source)) panel_->setAudioEffectControl(c);
}

// ---- Input recorder ----

XAudioMixeInputRecorderStripCustomViewController::XAudioMixeInputRecorderStripCustomViewController()
    : audioInputGUI_(makeRef<XAudioInputGUI>()), audioRecorderGUI_(makeRef<XAudioRecorderGUI>()) {}

XAudioMixeInputRecorderStripCustomViewController::~XAudioMixeInputRecorderStripCustomViewController() {
  audioInputGUI_->setAudioGenerator({});
  audioRecorderGUI_->setAudioGenerator({});
}

void XAudioMixeInputRecorderStripCustomViewController::viewDidLoad() {
  auto* outer = column(rawView());
  container_ = backSquare(rawView(), outer, "customViewBackSquareContainer");
  audioInputGUI_->buildInputMenus(container_);
  container2_ = backSquare(rawView(), outer, "customViewBackSquareContainer2");
  audioRecorderGUI_->buildControls(container2_);
  // The record and save buttons come from buildControls, so the artwork can be set only after it.
  XStripArtwork::setOnOffImages(audioRecorderGUI_->recButton(), "RecCenter ON", "RecCenter Pressed");
  XStripArtwork::setOnOffImages(audioRecorderGUI_->saveButton(), "tastoBluDark01 70x20", "tastoBluDark02 70x20");
  // Closing from here goes through the link that loadPanel set, to the strip and on to its
  // delegate.
  outer->addWidget(addCloseButton(rawView()));
  XBackSquareView::installBackSquareView(container_);
  XBackSquareView::installBackSquareView(container2_);
}

void XAudioMixeInputRecorderStripViewController::viewDidLoad() {
  XAudioMixerStereoStripViewController::viewDidLoad();
  loadPanel(*this, panel_, "InputRecorder");
}

void XAudioMixeInputRecorderStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioMixerStereoStripViewController::setAudioGenerator(source);
  // One source feeds two controls: the menus get the recorder's input, the record and save buttons
  // the recorder itself. A source that is not a recorder changes neither.
  Ref<XAudioInputRecorder> recorder = refCast<XAudioInputRecorder>(source);
  if (!panel_ || !recorder) return;
  panel_->audioInputGUI()->setAudioGenerator(Ref<XAudioGenerator>(recorder->audioInput()));
  panel_->audioRecorderGUI()->setAudioGenerator(source);
}

// ---- CD layout ----

XAudioMixeAudioCDStripCustomViewController::XAudioMixeAudioCDStripCustomViewController()
    : audioCDLayoutGUI_(makeRef<XAudioCDLayoutGUI>()) {}

XAudioMixeAudioCDStripCustomViewController::~XAudioMixeAudioCDStripCustomViewController() {
  audioCDLayoutGUI_->setAudioGenerator({});
}

void XAudioMixeAudioCDStripCustomViewController::viewDidLoad() {
  auto* outer = column(rawView());
  container_ = backSquare(rawView(), outer, "customViewBackSquareContainer");
  auto* inner = column(container_);
  auto* sync = new XToggleButton(container_);
  sync->setTitle(QStringLiteral("Sync"));
  sync->setObjectName(QStringLiteral("syncButton"));
  sync->setTitleTextColor(kTitleWhite);
  XStripArtwork::setOnOffImages(sync, "tastoRed01 104x20", "tastoRed02 104x20");
  inner->addWidget(sync);
  // The control gets its sync button before awakeFromNib, so that the button is already in place
  // when the control sets itself up.
  audioCDLayoutGUI_->setSyncButton(sync);
  audioCDLayoutGUI_->awakeFromNib();
  // Nothing is laid out in this second square here; outside code can reach it through
  // customViewBackSquareContainer2.
  container2_ = backSquare(rawView(), outer, "customViewBackSquareContainer2");
  XBackSquareView::installBackSquareView(container_);
  XBackSquareView::installBackSquareView(container2_);
}

void XAudioMixerAudioCDStripViewController::viewDidLoad() {
  XAudioMixerStereoStripViewController::viewDidLoad();
  // The panel adds no close button either, so this strip shows no control for closing it.
  if (closeButton()) closeButton()->setHidden(true);
  loadPanel(*this, panel_, "AudioCD Layout");
}

void XAudioMixerAudioCDStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioMixerStereoStripViewController::setAudioGenerator(source);
  // Only a CD layout reaches the sync button's control; the base strip has taken the source in any
  // case.
  if (panel_ && dynamic_cast<XAudioCDLayout*>(source.get())) panel_->audioCDLayoutGUI()->setAudioGenerator(source);
}

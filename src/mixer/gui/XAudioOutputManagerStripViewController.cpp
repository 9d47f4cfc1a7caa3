/*
 * Builds the strip of one output bus and points the strip and its routing panel at the same bus.
 * setBusID drives the work: it has the view loaded, which makes the panel, then stores the bus and
 * lets connectGUI bind both. The panel is optional, and a null bus leaves strip and panel with an
 * empty source.
 */
#include "mixer/gui/XAudioOutputManagerStripViewController.h"

#include <QVBoxLayout>

#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioMixerStripOptionsController.h"
#include "mixer/gui/XAudioOutputManagerGUI.h"
#include "ui/controls/XBackSquareView.h"

XAudioOutputManagerStripCustomViewController::XAudioOutputManagerStripCustomViewController()
    : audioOutputManagerGUI_(makeRef<XAudioOutputManagerGUI>()) {}

XAudioOutputManagerStripCustomViewController::~XAudioOutputManagerStripCustomViewController() {
  // Another Ref may keep the GUI alive beyond this controller; it is then left without a bus.
  audioOutputManagerGUI_->setAudioGenerator({});
}

void XAudioOutputManagerStripCustomViewController::viewDidLoad() {
  auto* outer = new QVBoxLayout(rawView());
  outer->setContentsMargins(3, 3, 3, 3);
  container_ = new QWidget(rawView());
  container_->setObjectName(QStringLiteral("customViewBackSquareContainer"));
  outer->addWidget(container_);
  audioOutputManagerGUI_->buildControls(container_);
  XBackSquareView::installBackSquareView(container_);
}

XAudioOutputManagerStripViewController::~XAudioOutputManagerStripViewController() = default;

void XAudioOutputManagerStripViewController::viewDidLoad() {
  XAudioMixerStereoStripViewController::viewDidLoad();
  // A bus strip stands in the narrow outputs pane.
  if (QWidget* v = view()) v->setFixedWidth(kBusStripWidth);
  busID_ = 0;
  if (stripLabel()) stripLabel()->setText(QStringLiteral("Output"));
  // Without custom settings panel_ stays null, which connectGUI allows for.
  if (showCustomSettings()) {
    panel_ = makeRef<XAudioOutputManagerStripCustomViewController>();
    installCustomView(panel_->view());
  }
  // A bus offers only "Effects".
  if (XAudioMixerStripOptionsController* options = optionsController()) {
    options->removeOutputOptions();
    options->reloadData();
    resizeOptionsTableContainer();
  }
}

void XAudioOutputManagerStripViewController::setBusID(int32_t busID, const Ref<XAudioOutputManager>& manager) {
  // Loading sets busID_ to 0 and makes panel_, so it has to come first: on a fresh strip
  // setBusID(3, bus) passes through 0 and ends at 3.
  view();
  busID_ = busID;
  audioOutputManager_ = manager;
  connectGUI();
  updateIOChannels();
}

Ref<XAudioOutputManager> XAudioOutputManagerStripViewController::audioOutputManager() const {
  return audioOutputManager_.lock();
}

void XAudioOutputManagerStripViewController::connectGUI() {
  Ref<XAudioOutputManager> bus = audioOutputManager();
  if (bus) bus->setUseVMeters(true);
  // Runs for a null bus too, so strip and panel let go of the former one.
  setAudioGenerator(Ref<XAudioGenerator>(bus));
  if (panel_) panel_->audioOutputManagerGUI()->setAudioGenerator(Ref<XAudioGenerator>(bus));
}

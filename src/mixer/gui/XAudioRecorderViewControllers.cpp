/*
 * Assembles recorder views from a control view, a meter and an optional routing view, and binds
 * them to one recorder. view() builds the widgets; the setters store the recorder weakly and reach
 * the shared bindRecorder, which serves the controls and the meter and then calls the subclass's
 * bindRoutingView. For the input and input-output recorders the two steps may come in either
 * order, because viewDidLoad picks up a recorder set earlier. The output controller builds its
 * view inside the setter instead.
 */
#include "mixer/gui/XAudioRecorderViewControllers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "mixer/gui/XAudioInputOutputRecorderGUI.h"
#include "mixer/gui/XAudioOutputManagerGUI.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {
const std::vector<double> kSevenValues = {-96, -48, -24, -12, -6, 0, 6};
// Same range as the seven-value table, with one more step at -3.
const std::vector<double> kEightValues = {-96, -48, -24, -12, -6, -3, 0, 6};
}  // namespace

XAudioRecorderViewController::XAudioRecorderViewController(const char* nibName, Ref<XAudioRecorderGUI> gui,
                                                           std::vector<double> meterTable)
    : nibName_(nibName), audioGeneratorGUI_(std::move(gui)), meterTable_(std::move(meterTable)) {}

// Unbinds the control view and the meter before their references go. The widget is deleted only
// while it has no parent; otherwise it is left to the parent that owns it.
XAudioRecorderViewController::~XAudioRecorderViewController() {
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator({});
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The parent counts only on the call that builds the view; later calls return the same widget
// whatever they pass. If Qt deletes the widget along with its parent, view_ turns null and the
// next call builds a new one.
QWidget* XAudioRecorderViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(nibName_));
    auto* outer = new QVBoxLayout(view_);
    outer->setContentsMargins(0, 0, 0, 0);
    containers_[0] = new QWidget(view_);
    containers_[0]->setObjectName(QStringLiteral("fullViewContainer"));
    outer->addWidget(containers_[0]);
    auto* row = new QHBoxLayout(containers_[0]);
    row->setContentsMargins(4, 4, 4, 4);
    const char* names[] = {"viewContainer2", "viewContainer3", "viewContainer4"};
    // Index 0 is the outer container, so the names shift by one: i = 1 takes names[0],
    // viewContainer2. That column holds the controls and has stretch 1, so it takes the spare
    // width; the meter and routing columns have stretch 0.
    for (int i = 1; i < 4; ++i) {
      containers_[i] = new QWidget(containers_[0]);
      containers_[i]->setObjectName(QString::fromLatin1(names[i - 1]));
      row->addWidget(containers_[i], i == 1 ? 1 : 0);
    }
    audioGeneratorGUI_->buildControls(containers_[1]);
    stereoVMetersGUI_ = makeRef<XStereoVMetersGUI>();
    stereoVMetersGUI_->buildControls(containers_[2]);
    containers_[2]->setMinimumWidth(60);
    buildRoutingView(containers_[3]);
    // Comes last, since it uses the meter and the save button made above. By now view_ is set,
    // which bindRecorder tests.
    viewDidLoad();
  }
  return view_;
}

void XAudioRecorderViewController::viewDidLoad() {
  try {
    for (QWidget* c : containers_) XBackSquareView::installBackSquareView(c);
    stereoVMetersGUI_->setTable(meterTable_.data(), uint32_t(meterTable_.size()), 0.0);
    stereoVMetersGUI_->reset();
    XStripArtwork::setOnOffImages(audioGeneratorGUI_->saveButton(), "tastoBluDark01 70x20", "tastoBluDark02 70x20");
    if (Ref<XAudioFileRecorder> r = recorder()) bindRecorder(r);
  } catch (const CXException& e) {
    ReportError("XAudioRecorderViewController viewDidLoad", e.GetCode());
  }
}

// Does nothing until the view exists. bindRoutingView gets no argument and reads the subclass's
// stored reference, so a setter must store the recorder before it calls this.
void XAudioRecorderViewController::bindRecorder(const Ref<XAudioFileRecorder>& recorder) {
  if (!view_) return;
  audioGeneratorGUI_->setAudioGenerator(Ref<XAudioGenerator>(recorder));
  stereoVMetersGUI_->setAudioGenerator(Ref<XAudioGenerator>(recorder));
  bindRoutingView();
}

// ---------------------------------------------------------------------------

XAudioOutRecorderViewController::XAudioOutRecorderViewController()
    : XAudioRecorderViewController("XAudioOutRecorderViewController", makeRef<XAudioRecorderGUI>(), kSevenValues) {}

// The base destructor does not know the routing view, so it is unbound here.
XAudioOutRecorderViewController::~XAudioOutRecorderViewController() {
  if (audioOutputManagerGUI_) audioOutputManagerGUI_->setAudioGenerator({});
}

void XAudioOutRecorderViewController::buildRoutingView(QWidget* container) {
  audioOutputManagerGUI_ = makeRef<XAudioOutputManagerGUI>();
  audioOutputManagerGUI_->buildControls(container);
}

// Gives viewDidLoad nothing to bind; setAudioOutputRecorder does the binding.
Ref<XAudioFileRecorder> XAudioOutRecorderViewController::recorder() const { return {}; }

void XAudioOutRecorderViewController::setAudioOutputRecorder(const Ref<XAudioOutputRecorder>& recorder) {
  audioOutputRecorder_ = recorder;
  // bindRecorder returns at once without a view, so one is built here if need be. Built this way
  // it has no parent, and this controller owns it.
  view();
  bindRecorder(Ref<XAudioFileRecorder>(recorder));
}

void XAudioOutRecorderViewController::bindRoutingView() {
  Ref<XAudioOutputRecorder> r = audioOutputRecorder();
  if (audioOutputManagerGUI_)
    audioOutputManagerGUI_->setAudioGenerator(
        Ref<XAudioGenerator>(r ? r->audioOutputManager() : Ref<XAudioOutputManager>()));
}

// ---------------------------------------------------------------------------

XAudioInputOutputRecorderViewController::XAudioInputOutputRecorderViewController()
    : XAudioRecorderViewController("XAudioInputOutputRecorderViewController", makeRef<XAudioInputOutputRecorderGUI>(),
                                   kEightValues) {}

// The cast holds because the constructor passes an XAudioInputOutputRecorderGUI and the base class
// does not replace it.
XAudioInputOutputRecorderGUI* XAudioInputOutputRecorderViewController::inputOutputRecorderGUI() const {
  return static_cast<XAudioInputOutputRecorderGUI*>(audioGeneratorGUI());
}

Ref<XAudioFileRecorder> XAudioInputOutputRecorderViewController::recorder() const {
  return Ref<XAudioFileRecorder>(audioInputOutputRecorder_.lock());
}

void XAudioInputOutputRecorderViewController::setAudioInputOutputRecorder(
    const Ref<XAudioInputOutputRecorder>& recorder) {
  audioInputOutputRecorder_ = recorder;
  // Before the view is loaded, storing is enough: viewDidLoad asks recorder() for it later.
  if (isViewLoaded()) bindRecorder(Ref<XAudioFileRecorder>(recorder));
}

// ---------------------------------------------------------------------------

XAudioInputRecorderViewController::XAudioInputRecorderViewController()
    : XAudioRecorderViewController("XAudioInputRecorderViewController", makeRef<XAudioRecorderGUI>(), kSevenValues) {}

XAudioInputRecorderViewController::~XAudioInputRecorderViewController() {
  if (audioInputGUI_) audioInputGUI_->setAudioGenerator({});
}

void XAudioInputRecorderViewController::buildRoutingView(QWidget* container) {
  audioInputGUI_ = makeRef<XAudioInputGUI>();
  audioInputGUI_->buildInputMenus(container);
}

Ref<XAudioFileRecorder> XAudioInputRecorderViewController::recorder() const {
  return Ref<XAudioFileRecorder>(audioInputRecorder_.lock());
}

void XAudioInputRecorderViewController::setAudioInputRecorder(const Ref<XAudioInputRecorder>& recorder) {
  audioInputRecorder_ = recorder;
  if (isViewLoaded()) bindRecorder(Ref<XAudioFileRecorder>(recorder));
}

void XAudioInputRecorderViewController::bindRoutingView() {
  Ref<XAudioInputRecorder> r = audioInputRecorder();
  // The routing view is bound to the recorder's input, not to the recorder itself; without a
  // recorder it is handed an empty reference.
  if (audioInputGUI_) audioInputGUI_->setAudioGenerator(Ref<XAudioGenerator>(r ? r->audioInput() : Ref<XAudioInput>()));
}

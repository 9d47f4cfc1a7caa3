/*
 * Builds and owns the window of an audio document. One factory serves the three registered
 * document classes, and dynamic casts then choose the content: an input or an instrument gets a
 * source strip with four send slots, and other documents a plain window. The constructor builds
 * everything at once, showWindow places and raises the result, and close detaches the views from
 * their generators before the window goes. The window and the slot containers are held by guarded
 * pointers, since Qt may delete them; the GUI controllers are held by reference.
 */
#include "project/gui/XAudioDocumentWindowController.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"
#include "engine/XAudioInput.h"
#include "project/XAUInstDocument.h"
#include "project/XAudioFileDocument.h"
#include "project/XAudioInputDocument.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XScreenFit.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/effects/XAudioEffectControlGUI.h"

namespace {

Ref<XAudioDocumentWindowInterface> makeWindow(XAudioDocument& document) {
  return makeRef<XAudioDocumentWindowController>(document);
}

// Replaces the first "%@" alone: "%@ Editor" with "Piano" gives "Piano Editor". A format without
// the mark comes back unchanged, and an empty name leaves the rest of the text as it is.
std::string replacedName(std::string format, const std::string& name) {
  const size_t at = format.find("%@");
  if (at != std::string::npos) format.replace(at, 2, name);
  return format;
}

// The strip as narrow as the mixer's, its pan knob drawn at its size.
QWidget* narrowStrip(QWidget* strip) {
  strip->setMaximumWidth(XAudioDocumentWindowController::kStripWidth);
  if (QWidget* knob = strip->findChild<QWidget*>(QStringLiteral("panpotKnob"))) knob->setFixedSize(32, 32);
  // Matches children whose object name ends in "SliderValue" and limits each to half the strip.
  for (QWidget* field : strip->findChildren<QWidget*>(QRegularExpression(QStringLiteral("SliderValue$"))))
    field->setMaximumWidth(XAudioDocumentWindowController::kStripWidth / 2);
  return strip;
}

// The view on a dark square of its own, as the mixer shows its strips.
QWidget* onBackSquare(QWidget* view, QWidget* parent) {
  auto* square = new QWidget(parent);
  XBackSquareView::installBackSquareView(square);
  auto* layout = new QVBoxLayout(square);
  // Adding the view to the layout makes it a child of the square, whatever parent it was created
  // with, so it is deleted together with the square.
  layout->addWidget(view);
  return square;
}

}  // namespace

void XAudioDocumentWindowController::install() {
  XAudioDocument::installWindowFactory("XAudioInputDocument", makeWindow);
  XAudioDocument::installWindowFactory("XAUInstDocument", makeWindow);
  XAudioDocument::installWindowFactory("XAudioFileDocument", makeWindow);
}

XAudioDocumentWindowController::XAudioDocumentWindowController(XAudioDocument& document) {
  // The window has no parent, so nothing in Qt deletes it for us.
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QString::fromStdString(document.windowNibName()));
  // Closing the window by its frame just hides it, and showWindow can bring it back with its
  // content. It is destroyed through close().
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setWindowTitle(QString::fromStdString(document.displayName()));
  windowControllerDidLoadNib(document);
}

XAudioDocumentWindowController::~XAudioDocumentWindowController() { close(); }

void XAudioDocumentWindowController::buildSendSlots(QWidget* row) {
  // Two by two: each slot keeps the width its buttons need.
  auto* layout = new QGridLayout(row);
  // The index gives row i / 2 and column i % 2, so slots 0 to 3 fill (0,0), (0,1), (1,0) and
  // (1,1). Object names count from one: index 2 becomes "backSquareContainer3" and
  // "audioEffect3ControlGUI".
  for (size_t i = 0; i < 4; ++i) {
    auto* container = new QWidget(row);
    container->setObjectName(QStringLiteral("backSquareContainer%1").arg(i + 1));
    container->setMinimumWidth(150);
    auto* inner = new QVBoxLayout(container);
    audioEffectControlGUI_[i] = makeRef<XAudioEffectControlGUI>();
    QWidget* slot = audioEffectControlGUI_[i]->makeSlotView(container);
    audioEffectControlGUI_[i]->setMidiOptionsHostWindow(window_);
    slot->setObjectName(QStringLiteral("audioEffect%1ControlGUI").arg(i + 1));
    inner->addWidget(slot);
    // Never narrower than its buttons' titles: on a small screen the window scrolls instead.
    container->setMinimumWidth(std::max(container->minimumWidth(), inner->sizeHint().width()));
    layout->addWidget(container, int(i) / 2, int(i) % 2);
    backSquareContainer_[i] = container;
  }
}

// Fills the window in a fixed order: background and scroll area, source strip, send slots, then
// the generators, and last the plug-in editors that should be showing. The views must exist before
// a generator is attached to them. Returns false if a CXException stopped the work; what was built
// by then stays in the window.
bool XAudioDocumentWindowController::windowControllerDidLoadNib(XAudioDocument& document) {
  auto* input = dynamic_cast<XAudioInputDocument*>(&document);
  auto* instrument = dynamic_cast<XAUInstDocument*>(&document);
  if (!input && !instrument) {
    window_->resize(320, 200);
    return true;
  }
  try {
    // The program's dark face with light texts, as the mixer's strips have.
    XScreenFit::paintBackground(window_, 0.2f);
    QPalette light = window_->palette();
    light.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    window_->setPalette(light);
    // On a small screen the whole content scrolls.
    auto* outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    outer->addWidget(XScreenFit::scrollable(content, window_));
    // The source's strip at the left; its slot and the four send slots beside it.
    auto* layout = new QHBoxLayout(content);
    auto* right = new QVBoxLayout;
    // May be null when the document has no source; the send loops below check for that and attach
    // empty references.
    Ref<XAudioGenerator> source =
        input ? Ref<XAudioGenerator>(input->audioInput()) : Ref<XAudioGenerator>(instrument->auPluginController());
    const std::string pluginName = instrument && instrument->auPluginController()
                                       ? instrument->auPluginController()->currentPluginName()
                                       : std::string();
    // Points at whichever GUI is created below, so the gain table, reset and generator steps are
    // written once for both kinds of document. The owning reference is the member, not this
    // pointer.
    XAudioGeneratorGUI* strip = nullptr;
    if (input) {
      audioInputGUI_ = makeRef<XAudioInputGUI>();
      auto* view =
          new XAudioGeneratorStripView(audioInputGUI_,
                                       XAudioGeneratorStripView::kSourceControls |
                                           XAudioGeneratorStripView::kChannelMeters | XAudioGeneratorStripView::kInput,
                                       XAudioInputDocument::kNumOfChannels, content);
      view->setObjectName("audioInputGUI");
      layout->addWidget(onBackSquare(narrowStrip(view), content), 0, Qt::AlignTop);
      strip = audioInputGUI_.get();
    } else {
      auPluginControlGUI_ = makeRef<XAudioEffectControlGUI>();
      auto* panel = new QWidget(content);
      auto* panelLayout = new QHBoxLayout(panel);
      panelLayout->setContentsMargins(0, 0, 0, 0);
      auto* view = new XAudioGeneratorStripView(
          auPluginControlGUI_, XAudioGeneratorStripView::kSourceControls | XAudioGeneratorStripView::kChannelMeters,
          XAUInstDocument::kNumOfChannels, panel);
      panelLayout->addWidget(onBackSquare(narrowStrip(view), panel));
      panel->setObjectName("auPluginControlGUI");
      layout->addWidget(panel, 0, Qt::AlignTop);
      // An instrument also gets a slot view from the same controller as its strip, placed above
      // the sends. An input has no such slot.
      right->addWidget(onBackSquare(auPluginControlGUI_->makeSlotView(content, true), content));
      auPluginControlGUI_->setMidiOptionsHostWindow(window_);
      strip = auPluginControlGUI_.get();
    }
    auto* row = new QWidget(content);
    buildSendSlots(row);
    right->addWidget(row);
    right->addStretch(1);
    layout->addLayout(right, 1);

    // Has to follow buildSendSlots, which creates the containers.
    for (const QPointer<QWidget>& container : backSquareContainer_) XBackSquareView::installBackSquareView(container);
    // A nonzero status is thrown to the handler below, so neither the source nor the sends are
    // attached after a failure here.
    if (OSStatus st = strip->setTable(kGainTable, 7, 0.0)) ThrowCX(st);
    strip->reset();
    if (input) strip->setAudioGenerator(source);
    if (instrument) {
      strip->setAudioGenerator(source);
      auPluginControlGUI_->setAudioEffectControlGUITitle(replacedName("%@ Editor", pluginName));
      if (auto slot = instrument->auPluginController(); slot && slot->shouldShowAudioEffectWindow())
        slot->showPlugInEditorWindow(true, false);
    }
    // A missing source gives each slot an empty generator. For the third slot the title is
    // "AudioInput - Efx3" for an input, or "Piano Efx3" for an instrument whose plug-in is called
    // "Piano".
    for (uint32_t i = 0; i < 4; ++i) {
      Ref<XAudioGenerator> send =
          source ? refCast<XAudioGenerator>(source->audioEffectControl(i)) : Ref<XAudioGenerator>();
      audioEffectControlGUI_[i]->setAudioGenerator(send);
      const std::string n = std::to_string(i + 1);
      audioEffectControlGUI_[i]->setAudioEffectControlGUITitle(input ? "AudioInput - Efx" + n
                                                                     : replacedName("%@ Efx" + n, pluginName));
    }
    // A separate pass, so that editor windows of the sends open after all four slots have their
    // generator and title.
    for (uint32_t i = 0; i < 4; ++i)
      if (auto send = source ? refCast<XAudioEffectControl>(source->audioEffectControl(i)) : Ref<XAudioEffectControl>();
          send && send->shouldShowAudioEffectWindow())
        send->showPlugInEditorWindow(true, false);
    return true;
  } catch (const CXException& e) {
    ReportError(input ? "XAudioInputDocument windowControllerDidLoadNib" : "XAUInstDocument windowControllerDidLoadNib",
                e.GetCode());
    return false;
  }
}

// Slots are numbered from one: 1 to 4 map to indices 0 to 3, and 0 or 5 gives null. The result is
// also null in a plain window, where buildSendSlots never ran.
XAudioEffectControlGUI* XAudioDocumentWindowController::audioEffectControlGUI(int n) const {
  return n >= 1 && n <= 4 ? audioEffectControlGUI_[static_cast<size_t>(n - 1)].get() : nullptr;
}

QWidget* XAudioDocumentWindowController::backSquareContainer(int n) const {
  // The guarded pointer also makes this null once the window, and the container with it, has been
  // deleted.
  return n >= 1 && n <= 4 ? backSquareContainer_[static_cast<size_t>(n - 1)].data() : nullptr;
}

void XAudioDocumentWindowController::showWindow() {
  if (!window_) return;
  // First shown centred on the project window; where a person moved it after, it stays.
  if (!window_->testAttribute(Qt::WA_Moved)) XScreenFit::fitAndCentre(window_);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

// Can be called again, as the destructor does after an explicit close: detaching with an empty
// reference is repeated, and the window part is skipped once window_ is null.
void XAudioDocumentWindowController::close() {
  // The views let the source go before the document disposes of it.
  if (audioInputGUI_) audioInputGUI_->setAudioGenerator({});
  if (auPluginControlGUI_) auPluginControlGUI_->setAudioGenerator({});
  for (const Ref<XAudioEffectControlGUI>& slot : audioEffectControlGUI_)
    if (slot) slot->setAudioGenerator({});
  if (window_) {
    window_->hide();
    // Deletion waits for the event loop, because close() may be reached from an event of this very
    // window. Clearing the pointer at once makes a later showWindow() return without effect.
    window_->deleteLater();
    window_ = nullptr;
  }
}

bool XAudioDocumentWindowController::isActiveWindow() const {
  // The null test comes first: with no window and no active window in the application, the
  // comparison alone would find two null pointers equal and answer true.
  return window_ && QApplication::activeWindow() == window_.data();
}

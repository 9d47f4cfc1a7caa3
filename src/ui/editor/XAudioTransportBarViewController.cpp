/*
 * Builds the bar's widgets on the first call of view() and hands them to two helpers:
 * filePlayerGUI_ receives the transport controls as outlets, midiClockGeneratorGUI_ builds the
 * tempo controls into its own widget. The order matters: both helpers exist before
 * buildTransportControls runs, and viewDidLoad follows once the container is filled. Pressing a
 * button therefore never passes through this class; it goes from the widget straight to the
 * helper.
 */
#include "ui/editor/XAudioTransportBarViewController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "midi/XMIDIClockGenerator.h"
#include "midi/gui/XMIDIClockGeneratorGUI.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XElidedLabel.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioTransportUserGUI.h"

namespace {

// Returns the widget with its own type, so one expression can create it, place it and assign it to
// an outlet. The layout gives the widget its parent, which then deletes it.
template <class T>
T* add(QBoxLayout* layout, T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  layout->addWidget(widget);
  return widget;
}

XToggleButton* toggle(QBoxLayout* layout, const char* title, const char* name) {
  auto* b = new XToggleButton;
  b->setTitle(title);
  return add(layout, b, name);
}

}  // namespace

// A null name falls back to the editor's name; the name ends up as the object name of the view.
XAudioTransportBarViewController::XAudioTransportBarViewController(const char* nibName)
    : nibName_(QString::fromLatin1(nibName ? nibName : kEditorNibName)) {}

XAudioTransportBarViewController::~XAudioTransportBarViewController() {
  // The source is detached first because the GUI is reference counted and may outlive this
  // controller through another holder.
  if (filePlayerGUI_) filePlayerGUI_->setAudioGenerator({});
  midiClockGeneratorGUI_.reset();
  // A view with a parent is left to that parent. The QPointer reads null if Qt has already deleted
  // the view, so it is not deleted twice.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioTransportBarViewController::view(QWidget* parent) {
  // Later calls return the same view and ignore their parent argument. If a parent has deleted the
  // view, the QPointer is null again and a new view is built with new helpers.
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(nibName_);
    view_->setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(view_);
    outer->setContentsMargins(0, 0, 0, 0);
    fullViewContainer_ = new QWidget(view_);
    fullViewContainer_->setObjectName(QStringLiteral("fullViewContainer"));
    outer->addWidget(fullViewContainer_);
    view_->setMaximumHeight(int(kAudioTransportBarViewMaxHeight));
    // buildTransportControls dereferences both helpers, so they have to be created before it.
    filePlayerGUI_ = makeRef<XAudioTransportUserGUI>();
    midiClockGeneratorGUI_ = std::make_unique<XMIDIClockGeneratorGUI>();
    buildTransportControls(fullViewContainer_);
    viewDidLoad();
  }
  return view_;
}

namespace {
// Lower limit in pixels for a button's maximum width: a title 15 wide gives max(28, 23) = 28, one
// 40 wide gives 48.
constexpr int kLeastButtonWidth = 28;
}  // namespace

void XAudioTransportBarViewController::buildTransportControls(QWidget* area) {
  auto* rows = new QVBoxLayout(area);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(2);
  auto* buttons = new QHBoxLayout;
  rows->addLayout(buttons);
  XAudioTransportUserGUI::Outlets& o = filePlayerGUI_->outlets();
  // The glyph titles mean nothing read aloud: each control is named for
  // what it does, and a value field says what its value is.
  auto named = [](QWidget* w, const char* name) {
    w->setAccessibleName(QString::fromLatin1(name));
    return w;
  };
  auto field = [&](const char* name, const char* about) {
    auto* f = add(buttons, new XTextControl, name);
    f->setAccessibleDescription(QString::fromLatin1(about));
    return f;
  };
  o.goPrevMarkerButton = add(buttons, new XButton(QStringLiteral("|<")), "goPrevMarkerButton");
  o.fastBackwardButton = add(buttons, new XButton(QStringLiteral("<<")), "fastBackwardButton");
  o.playBackwardButton = toggle(buttons, "<", "playBackwardButton");
  o.stopButton = add(buttons, new XButton(QStringLiteral("[]")), "stopButton");
  o.playForwardButton = toggle(buttons, ">", "playForwardButton");
  o.fastForwardButton = add(buttons, new XButton(QStringLiteral(">>")), "fastForwardButton");
  o.goNextMarkerButton = add(buttons, new XButton(QStringLiteral(">|")), "goNextMarkerButton");
  o.cycleButton = toggle(buttons, "Cycle", "cycleButton");
  o.loopOnOffButton = toggle(buttons, "Loop", "loopOnOffButton");
  o.addMarkerButton = add(buttons, new XButton(QStringLiteral("+M")), "addMarkerButton");
  named(o.goPrevMarkerButton, "Previous Marker");
  named(o.fastBackwardButton, "Fast Backward");
  named(o.playBackwardButton, "Play Backward");
  named(o.stopButton, "Stop");
  named(o.playForwardButton, "Play");
  named(o.fastForwardButton, "Fast Forward");
  named(o.goNextMarkerButton, "Next Marker");
  named(o.addMarkerButton, "Add Marker");
  o.playbackMarkerPosition = field("playbackMarkerPosition", "Playback position");
  o.currentMarkerTitle = add(buttons, new XElidedLabel, "currentMarkerTitle");
  o.currentMarkerPositionCntrl = field("currentMarkerPositionCntrl", "Marker position");
  // The buttons as wide as their titles, the time fields whole; the
  // marker's title gives way first.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           o.goPrevMarkerButton, o.fastBackwardButton, o.playBackwardButton, o.stopButton, o.playForwardButton,
           o.fastForwardButton, o.goNextMarkerButton, o.cycleButton, o.loopOnOffButton, o.addMarkerButton})
    b->setMaximumWidth(std::max(kLeastButtonWidth, XButtonRow::titleWidth(*b) + 8));
  // Measured on a full-length time text, so the fields do not change width as the position runs.
  for (XTextControl* f : {o.playbackMarkerPosition, o.currentMarkerPositionCntrl})
    f->setMinimumWidth(XButtonRow::titleWidth(*f, QStringLiteral("00:00:00:000")));
  buttons->setSpacing(2);
  buttons->addStretch(1);

  auto* lower = new QHBoxLayout;
  rows->addLayout(lower);
  o.playbackCursorControl = add(lower, new XSlider(Qt::Horizontal), "playbackCursorControl");
  named(o.playbackCursorControl, "Playback Cursor");
  auto* clock = new QWidget(area);
  clock->setObjectName(QStringLiteral("midiClockGeneratorGUI"));
  lower->addWidget(clock);
  midiClockGeneratorGUI_->buildControls(clock);
  // This has to stay last: it styles and wires the outlets present at that moment, and one
  // assigned afterwards would get no action.
  filePlayerGUI_->awakeFromNib();
}

void XAudioTransportBarViewController::viewDidLoad() {
  try {
    XBackSquareView::installBackSquareView(fullViewContainer_);
    // The null test covers a call made before view() has created the helper. Bars built this way
    // all control the one shared clock.
    if (midiClockGeneratorGUI_)
      midiClockGeneratorGUI_->setMidiClockGenerator(XMIDIClockGenerator::sharedXMIDIClockGenerator());
  } catch (const CXException& e) {
    // A failure is only reported; the view stays in use with whatever was set up before the
    // exception.
    ReportError("XAudioTransportBarViewController viewDidLoad", e.GetCode());
  }
}

// Replaces the reference only: no control is wired to the new object here, and one set before the
// first view() call is replaced when the view is built.
void XAudioTransportBarViewController::setFilePlayerGUI(const Ref<XAudioTransportUserGUI>& gui) {
  filePlayerGUI_ = gui;
}

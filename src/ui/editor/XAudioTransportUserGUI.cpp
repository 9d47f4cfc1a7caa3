/*
 * Connects a set of optional transport controls to one audio source, in both directions. Clicks
 * arrive as selectors in performAction and typed text in textControlDone, and both become calls on
 * the source; changes come back as messages to listenToMessageFromController, which picks the
 * update method that rereads the source. The outlets have to be filled before awakeFromNib, which
 * styles and wires those present. While a marker is dragged or a selection is made,
 * draggingMarker_ keeps playback updates out of the current-marker fields. The source can be
 * missing, so methods test for it before they use it.
 */
#include "ui/editor/XAudioTransportUserGUI.h"

#include <QAction>
#include <QLabel>
#include <cmath>
#include <limits>
#include <map>

#include "audiofile/XAudioMarker.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "editing/XGenericMarkerClipboard.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/model/XAudioEditorProjectLink.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {

std::string localized(const char* key) { return LocalizedString({}, key, ""); }
QString qlocalized(const char* key) { return QString::fromStdString(localized(key)); }

const QColor kPositionColor = QColor::fromRgbF(75 / 255.0f, 166 / 255.0f, 251 / 255.0f, 1.0f);
constexpr double kMaxFrames = 18446744073709551615.0;  // 2^64 - 1, rounded up to 2^64

// A typed number as a frame count: negative values give 0, values past the
// 64-bit range the largest frame, non-finite ones 0 like text that does not
// parse.
uint64_t clampToFrames(double v) {
  // The finite test has to come first, since NaN would pass both range tests. Fractions are cut
  // off: 12.7 gives 12 and 0.9 gives 0.
  if (!std::isfinite(v) || v <= 0.0) return 0;
  // Converting a double that does not fit uint64_t is undefined behaviour, so 2^64 itself must be
  // caught here. The next lower double, 2^64 - 2048, still converts exactly.
  if (v >= kMaxFrames) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

// The number a text stands for: the whole text when it parses, else its
// leading digits (0 when there are none).
double numberValue(const QString& text) {
  // "1.5" parses whole and gives 1.5. "12abc" fails and falls back to 12, and "1.5s" gives 1,
  // because the fallback stops at the first character that is not a digit.
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (ok) return v;
  const QString t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const qsizetype digits = i;
  while (i < t.size() && t[i].isDigit()) ++i;
  // No digit after the optional sign, as in "-" or "abc" or an empty text.
  if (i == digits) return 0.0;
  return t.left(i).toDouble();
}

// Cuts toward zero: "2.9" gives 2 and "-2.9" gives -2. An infinite value passes through unchanged,
// so callers still have to clamp or test the result.
double integerValue(const QString& text) { return std::trunc(numberValue(text)); }

// Data for those undo steps that undoStep is asked to mark; both entries are explicit zeros, where
// the other steps hand over no dictionary at all.
Ref<CfDictionary> undoFlags() {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("undoMustRebuildGraphicOverview", CfNumber::fromInt64(0));
  d->setObject("undoMustSaveSampleData", CfNumber::fromInt64(0));
  return d;
}

// A null sender, or one that is not a toggle button, counts as off.
bool toggleOn(QObject* sender) {
  auto* t = dynamic_cast<XToggleButton*>(sender);
  return t && t->state() == XToggleButton::kOnState;
}

void setOn(XToggleButton* b, bool on) {
  if (!b) return;
  const int64_t want = on ? XToggleButton::kOnState : XToggleButton::kOffState;
  // Refreshes run with every position or state message, so a state that already holds is not set
  // again.
  if (b->state() != want) b->setState(want);
}

void setLabel(QLabel* l, const QString& text) {
  if (l && l->text() != text) l->setText(text);
}

// Compares with title() before writing, so a repeated refresh with the same text leaves the
// control alone. Null fields are accepted because a window may supply only some of the outlets.
void setField(XTextControl* f, const QString& text) {
  if (f && f->title() != text) f->setStringValue(text);
}

}  // namespace

XAudioTransportUserGUI::XAudioTransportUserGUI() = default;
XAudioTransportUserGUI::~XAudioTransportUserGUI() = default;

// Looks the source up anew on each call and is empty when there is none of the right type, so
// callers keep the result in a local Ref and test it before use.
Ref<XAudioTransportUser> XAudioTransportUserGUI::audioTransportUser() const {
  return refCast<XAudioTransportUser>(audioGenerator());
}

// A null object gives false, because dynamic_cast of a null pointer is null.
bool XAudioTransportUserGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioTransportUser*>(object) != nullptr;
}

// A negative xAxisUnit_ means "follow the source"; zero or more overrides the source's unit.
// Without a source the override is not consulted: the framework's default unit applies, or 0 when
// there is no framework manager.
int32_t XAudioTransportUserGUI::xAxisUnit() const {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (t) return xAxisUnit_ < 0 ? t->xAxisUnit() : xAxisUnit_;
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? static_cast<int32_t>(fm->xAxisDefaultUnitID()) : 0;
}

int64_t XAudioTransportUserGUI::markerPositionCntrlEditorSize() const {
  return outlets_.currentMarkerPositionCntrl ? outlets_.currentMarkerPositionCntrl->textControlEditorSize() : 0;
}

void XAudioTransportUserGUI::setMarkerPositionCntrlEditorSize(int64_t size) {
  if (outlets_.currentMarkerPositionCntrl) outlets_.currentMarkerPositionCntrl->setTextControlEditorSize(size);
}

// These three outlets show the playback position between drags, so having one of them is reason
// enough to be polled. Otherwise the base class decides.
bool XAudioTransportUserGUI::shouldReceiveTimePollingMessages() const {
  if (outlets_.currentMarkerPosition || outlets_.currentMarkerFramePosition || outlets_.currentMarkerPositionCntrl)
    return true;
  return XAudioGeneratorGUI::shouldReceiveTimePollingMessages();
}

// Formats a frame position through the source itself, unlike the playback time field, which uses a
// fixed time format. Without a source the text is empty.
QString XAudioTransportUserGUI::sourceText(uint64_t frames) const {
  Ref<XAudioTransportUser> t = audioTransportUser();
  return t ? QString::fromStdString(t->framesToTime(static_cast<int64_t>(frames))) : QString();
}

QString XAudioTransportUserGUI::zeroTimeText() const { return QString::fromStdString(XUtilities::msecsToTime(0)); }

// ---------------------------------------------------------------------------
// Set-up

void XAudioTransportUserGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  try {
    // Starts without an override, so that xAxisUnit() follows the source.
    xAxisUnit_ = -1;
    Outlets& o = outlets_;
    XStripArtwork::setToggleImages(o.preRollButton, "PreRoll2", "PreRoll3");
    XStripArtwork::setToggleImages(o.playBackwardButton, "PlayBackward2", "PlayBackward3");
    XStripArtwork::setToggleImages(o.playForwardButton, "PlayForward2", "PlayForward3");
    XStripArtwork::setToggleImages(o.audioScrubButton, "Scrub2", "Scrub3");
    XStripArtwork::setToggleImages(o.cycleButton, "Loop2", "Loop3");
    XStripArtwork::setToggleImages(o.loopOnOffButton, "tastoPower02 32x20", "tastoPower03 32x20");
    for (XToggleButton* b : {o.lockLoopStart.data(), o.lockLoopEnd.data(), o.lockLoopLength.data()})
      XStripArtwork::setToggleImages(b, "tastoLockedRed 32x20", "tastoLockedRed02 32x20");
    // There may be no source yet to format a position, so the cycle fields start with a
    // source-independent zero time.
    const QString zero = zeroTimeText();
    setLabel(o.startMarkerPosition, zero);
    setLabel(o.endMarkerPosition, zero);
    setField(o.startMarkerPositionCntrl, zero);
    setField(o.endMarkerPositionCntrl, zero);
    if (o.pitchControl) {
      o.pitchControl->setDefaultValue(500);
      o.pitchControl->setElastic(true);
    }
    // Being the delegate is what brings a field's input here: textControlType tells it the format
    // and textControlDone receives the finished text. A position field left out of this list would
    // show values but not act on typing.
    for (XTextControl* f :
         {o.selectionStartPosition.data(), o.selectionEndPosition.data(), o.selectionLength.data(),
          o.loopStartPosition.data(), o.loopEndPosition.data(), o.loopLength.data(), o.playbackMarkerPosition.data(),
          o.playbackMarkerFramePosition.data(), o.currentMarkerPositionCntrl.data(), o.startMarkerPositionCntrl.data(),
          o.endMarkerPositionCntrl.data()}) {
      if (!f) continue;
      f->setTitleTextColor(kPositionColor);
      f->setTextControlDelegate(this);
    }
    if (o.addMarkerButton) o.addMarkerButton->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    // Actions are bound last; an exception in an earlier step leaves the controls unbound and is
    // reported below.
    wireOutlets();
  } catch (const CXException& e) {
    ReportError("[XAudioTransportUserGUI awakeFromNib]", e.GetCode());
  }
}

void XAudioTransportUserGUI::wireOutlets() {
  // The callbacks hold only a weak reference, because the widgets may outlive this object. A click
  // that comes after its end finds lock() empty and does nothing.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  auto bind = [weak](const char* selector) {
    // The sender is generic so that the same binding fits both buttons and sliders. Capturing the
    // bare selector pointer is fine since string literals live for the whole run.
    return [weak, selector](auto* sender) {
      if (Ref<XAudioTransportUserGUI> me = refCast<XAudioTransportUserGUI>(weak.lock()))
        me->performAction(selector, sender);
    };
  };
  // Each selector here must be one that performAction knows; an unknown one makes it return false,
  // and that result is dropped by the binding.
  const std::pair<XButton*, const char*> buttons[] = {{outlets_.preRollButton, "preRollButton:"},
                                                      {outlets_.playBackwardButton, "playBackwardButton:"},
                                                      {outlets_.playForwardButton, "playForwardButton:"},
                                                      {outlets_.audioScrubButton, "audioScrubButton:"},
                                                      {outlets_.cycleButton, "cycleButton:"},
                                                      {outlets_.syncButton, "syncButton:"},
                                                      {outlets_.loopOnOffButton, "loopOnOffButton:"},
                                                      {outlets_.lockLoopStart, "lockLoopStart:"},
                                                      {outlets_.lockLoopEnd, "lockLoopEnd:"},
                                                      {outlets_.lockLoopLength, "lockLoopLength:"},
                                                      {outlets_.goPrevMarkerButton, "goPrevMarkerButton:"},
                                                      {outlets_.stopButton, "stopButton:"},
                                                      {outlets_.goNextMarkerButton, "goNextMarkerButton:"},
                                                      {outlets_.addMarkerButton, "addMarkerButton:"},
                                                      {outlets_.fastForwardButton, "fastForwardButton:"},
                                                      {outlets_.fastBackwardButton, "fastBackwardButton:"}};
  for (const auto& [b, selector] : buttons)
    if (b) b->setAction(bind(selector));
  // Winding lasts as long as the button is held: mouse-down starts it, and the ordinary action,
  // bound above as "fastForwardButton:", ends it. Both bindings are needed, or winding would not
  // start or not stop.
  if (outlets_.fastForwardButton) outlets_.fastForwardButton->setMouseDownAction(bind("startFastForward:"));
  if (outlets_.fastBackwardButton) outlets_.fastBackwardButton->setMouseDownAction(bind("startFastBackward:"));
  if (outlets_.pitchControl) outlets_.pitchControl->setAction(bind("pitchControl:"));
  if (outlets_.playbackCursorControl) outlets_.playbackCursorControl->setAction(bind("playbackCursorControl:"));
}

void XAudioTransportUserGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The base class has to take the source first, since the updates below read it back through
  // audioTransportUser(). They also run for an empty source, which turns the toggles off and sets
  // the cycle fields to zero.
  XAudioGeneratorGUI::setAudioGenerator(source);
  updateButtonsState();
  updateMarkers();
  updateCycle();
}

// ---------------------------------------------------------------------------
// Messages

OSStatus XAudioTransportUserGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                               const CfRef& prms) {
  // Messages are dropped while receiving is off, with the same 0 that a handled message returns.
  if (!isReceiving()) return 0;
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
  // The time poller is a second sender beside the source. Only the playing state and the position
  // are taken from it; its other messages end here without reaching the base class.
  if (Ref<XController> b = t->timePollerBrodcaster(); b && controller.get() == b.get()) {
    if (message == kXAudioTransportUserPlayingStateChanged)
      updateButtonsState();
    else if (message == kXAudioGeneratorCurrentPositionChanged)
      updatePlaybackMarker();
    return 0;
  }
  // Messages from any controller other than the poller or the shown source are ignored, so a
  // source shown earlier cannot change the controls.
  if (controller.get() != t.get()) return 0;
  // A borrowed pointer that prms keeps alive during the call. It is null when the parameters are
  // no dictionary, and the drag messages then fall through to the base class.
  auto* dict = dynamic_cast<CfDictionary*>(prms.get());
  // Gives null when the entry is absent or is no marker; the three drag handlers accept that.
  auto dragged = [dict]() { return dict ? dynamic_cast<XAudioMarker*>(dict->objectForKey("draggedMarker")) : nullptr; };
  if (message == kXAudioTransportUserPlayingStateChanged) {
    updateButtonsState();
  } else if (message == kXAudioGeneratorUpdateAfterUndoCmd) {
    // An undo may have changed toggles and positions alike, so both are refreshed, and the base
    // class still gets the message for its own part.
    updateButtonsState();
    updateMarkers();
    return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
  } else if (message == kXAudioTransportUserAudioLoopStartChanged ||
             message == kXAudioTransportUserAudioLoopEndChanged || message == "kXAudioTransportUserAudioLoopChanged") {
    updateLoopMarkers();
  } else if (message == kXAudioGeneratorCurrentPositionChanged) {
    updatePlaybackMarker();
  } else if (message == kXAudioTransportUserCycleChanged) {
    updateCycle();
  } else if (dict && message == kXAudioTransportUserStartDraggingMarker) {
    startDraggingMarker(dragged());
  } else if (dict && message == kXAudioTransportUserDraggingMarker) {
    draggingMarker(dragged());
  } else if (dict && message == kXAudioTransportUserEndDraggingMarker) {
    endDraggingMarker(dragged());
  } else if (message == kXAudioTransportUserStartAudioSelectionChange) {
    startMakingSelection();
  } else if (message == kXAudioTransportUserAudioSelectionChanged) {
    makingSelection();
  } else if (message == kXAudioTransportUserEndAudioSelectionChange) {
    endMakingSelection();
  } else {
    return XAudioGeneratorGUI::listenToMessageFromController(controller, message, prms);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Refresh

void XAudioTransportUserGUI::updateButtonsState() {
  Outlets& o = outlets_;
  Ref<XAudioTransportUser> t = audioTransportUser();
  // With no source nothing can be on, so every toggle is switched off and the plain buttons are
  // unchecked.
  if (!t) {
    for (XToggleButton* b :
         {o.preRollButton.data(), o.playBackwardButton.data(), o.playForwardButton.data(), o.audioScrubButton.data(),
          o.cycleButton.data(), o.loopOnOffButton.data(), o.lockLoopEnd.data(), o.lockLoopStart.data(),
          o.lockLoopLength.data(), o.syncButton.data()})
      setOn(b, false);
    for (XButton* b : {o.goPrevMarkerButton.data(), o.fastBackwardButton.data(), o.stopButton.data(),
                       o.fastForwardButton.data(), o.goNextMarkerButton.data()})
      if (b && b->isChecked()) b->setChecked(false);
    return;
  }
  // Buttons that are not checkable are skipped, as they have no lasting state to show.
  auto plain = [](XButton* b, bool on) {
    if (b && b->isCheckable() && b->isChecked() != on) b->setChecked(on);
  };
  // The scrub and winding buttons and the pitch label are reset first, so each case below only has
  // to light what belongs to its state.
  setOn(o.audioScrubButton, false);
  plain(o.fastBackwardButton, false);
  plain(o.stopButton, false);
  plain(o.fastForwardButton, false);
  setLabel(o.pitchControlLabel, QStringLiteral("Pitch"));
  // States 0 and 1 write both direction toggles, 2 to 4 leave them as they were, and 5 and 6 light
  // one of them together with the scrub button.
  switch (t->playingState()) {
    case 0:
      setOn(o.playBackwardButton, false);
      setOn(o.playForwardButton, false);
      break;
    case 1:
      // The two tests are complementary, so exactly one direction is lit; a direction of 0 counts
      // as forward.
      setOn(o.playBackwardButton, t->playbackDirection() < 0);
      setOn(o.playForwardButton, t->playbackDirection() >= 0);
      break;
    case 2: plain(o.fastForwardButton, true); break;
    case 3: plain(o.fastBackwardButton, true); break;
    case 4:
      setOn(o.audioScrubButton, true);
      // The pitch slider's label changes while scrubbing; the reset above restores "Pitch" on the
      // first refresh after the state is left.
      setLabel(o.pitchControlLabel, QStringLiteral("Jog Shuttle"));
      break;
    case 5:
      setOn(o.audioScrubButton, true);
      setOn(o.playForwardButton, true);
      break;
    case 6:
      setOn(o.audioScrubButton, true);
      setOn(o.playBackwardButton, true);
      break;
    default: break;
  }
  // These toggles do not depend on the playing state and are reread on every refresh, which also
  // corrects a button whose click the source did not follow.
  setOn(o.cycleButton, t->isCycleON());
  setOn(o.loopOnOffButton, t->isAudioLoopOn());
  setOn(o.lockLoopEnd, t->isAudioLoopEndLocked());
  setOn(o.lockLoopStart, t->isAudioLoopStartLocked());
  setOn(o.lockLoopLength, t->isAudioLoopLengthLocked());
  setOn(o.preRollButton, t->isPreRollON());
  setOn(o.syncButton, t->syncMode() != 0);
}

// Full refresh of the position fields, for when it is not known which of them changed.
void XAudioTransportUserGUI::updateMarkers() {
  updatePlaybackMarker();
  updateLoopMarkers();
  updateSelection();
  updateCycle();
}

void XAudioTransportUserGUI::updatePlaybackMarker() {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  Outlets& o = outlets_;
  const uint64_t p = t->playbackPosition();
  // Always shown as time at the source's sample rate, whatever the axis unit; textControlType and
  // framesFromText treat this field in the same fixed way.
  setField(o.playbackMarkerPosition,
           QString::fromStdString(XUtilities::framesToTime(static_cast<int64_t>(p), t->sampleRate())));
  setField(o.playbackMarkerFramePosition, QString::asprintf("%llu", static_cast<unsigned long long>(p)));
  // During a drag or a selection these outlets show the marker's position or the selection's
  // length, which a playback update would overwrite. The two playback fields above go on running.
  if (!draggingMarker_) {
    const QString text = sourceText(p);
    setLabel(o.currentMarkerPosition, text);
    setField(o.currentMarkerPositionCntrl, text);
    setLabel(o.currentMarkerTitle, QStringLiteral("Playback Marker"));
  }
  if (o.playbackCursorControl) {
    const uint64_t n = t->numOfFrames();
    // Frame 22050 of 88200 puts the slider at 0.25. An empty source gives 0 instead of a division
    // by zero.
    const float norm = n ? static_cast<float>(p) / static_cast<float>(n) : 0.0f;
    // The float is widened before the comparison, so both sides are doubles and an unchanged
    // position does not move the slider again.
    if (o.playbackCursorControl->normalizedValue() != double(norm)) o.playbackCursorControl->setNormalizedValue(norm);
  }
}

void XAudioTransportUserGUI::updateLoopMarkers() {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  Outlets& o = outlets_;
  XTextControl* fields[3] = {o.loopStartPosition, o.loopEndPosition, o.loopLength};
  if (t->isAudioLoopOn()) {
    // The length is derived from the two bounds: a loop from 1000 to 5000 shows 4000 frames,
    // formatted in the source's unit.
    const uint64_t s = t->audioLoopStart(), e = t->audioLoopEnd();
    const QString texts[3] = {sourceText(s), sourceText(e), sourceText(e - s)};
    for (int i = 0; i < 3; ++i) {
      if (!fields[i]) continue;
      if (!fields[i]->editable() || !fields[i]->isEnabled()) fields[i]->setEditable(true);
      setField(fields[i], texts[i]);
    }
    setOn(o.loopOnOffButton, true);
  } else {
    // With the loop off the fields are emptied and disabled, so no loop position can be typed
    // until it is turned on again.
    for (XTextControl* f : fields) {
      if (!f) continue;
      if (f->isEnabled()) f->setEnabled(false);
      setField(f, QString());
    }
    setOn(o.loopOnOffButton, false);
  }
  setOn(o.lockLoopLength, t->isAudioLoopLengthLocked());
  setOn(o.lockLoopStart, t->isAudioLoopStartLocked());
  setOn(o.lockLoopEnd, t->isAudioLoopEndLocked());
}

void XAudioTransportUserGUI::updateSelection() {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // The third field shows end minus start, so a selection from 2000 to 2500 reads as 500 frames.
  const uint64_t s = t->audioSelectionStart(), e = t->audioSelectionEnd();
  setField(outlets_.selectionStartPosition, sourceText(s));
  setField(outlets_.selectionEndPosition, sourceText(e));
  setField(outlets_.selectionLength, sourceText(e - s));
}

void XAudioTransportUserGUI::updateCycle() {
  Outlets& o = outlets_;
  Ref<XAudioTransportUser> t = audioTransportUser();
  // Unlike the other position updates, this one writes without a source too, so that no cycle
  // bounds of a former source stay visible.
  if (!t) {
    const QString zero = zeroTimeText();
    setLabel(o.startMarkerPosition, zero);
    setField(o.startMarkerPositionCntrl, zero);
    setLabel(o.endMarkerPosition, zero);
    setField(o.endMarkerPositionCntrl, zero);
    setOn(o.cycleButton, false);
    setOn(o.loopOnOffButton, false);
    return;
  }
  const QString start = sourceText(t->cycleStart()), end = sourceText(t->cycleEnd());
  setLabel(o.startMarkerPosition, start);
  setField(o.startMarkerPositionCntrl, start);
  setLabel(o.endMarkerPosition, end);
  setField(o.endMarkerPositionCntrl, end);
  setOn(o.cycleButton, t->isCycleON());
  setOn(o.loopOnOffButton, t->isAudioLoopOn());
}

void XAudioTransportUserGUI::startMakingSelection() {
  if (!audioTransportUser()) return;
  // Set before the first update, so that a playback message between two selection messages cannot
  // replace the length shown.
  draggingMarker_ = true;
  makingSelection();
}

void XAudioTransportUserGUI::makingSelection() {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  const uint64_t s = t->audioSelectionStart(), e = t->audioSelectionEnd();
  setLabel(outlets_.startMarkerPosition, sourceText(s));
  setLabel(outlets_.endMarkerPosition, sourceText(e));
  // The current-marker fields show the length of the selection while it is made, and the title
  // below says so. The start and end labels follow the selection bounds.
  setLabel(outlets_.currentMarkerPosition, sourceText(e - s));
  setField(outlets_.currentMarkerPositionCntrl, sourceText(e - s));
  setLabel(outlets_.currentMarkerTitle, qlocalized("Selection Length"));
  updateSelection();
}

void XAudioTransportUserGUI::endMakingSelection() {
  // The flag must be cleared before the update, which would otherwise skip the current-marker
  // fields and leave the selection length standing.
  draggingMarker_ = false;
  updatePlaybackMarker();
}

void XAudioTransportUserGUI::startDraggingMarker(const XAudioMarker* marker) {
  // Set even when the message carried no marker, so that start and end stay paired;
  // endDraggingMarker clears it in either case.
  draggingMarker_ = true;
  if (!marker) return;
  draggingMarker(marker);
  // The title is set once at the start of the drag, since only the position changes while it goes
  // on. A marker without a name shows an empty title.
  Ref<CfString> name = marker->markerName();
  setLabel(outlets_.currentMarkerTitle, name ? QString::fromStdString(name->toUTF8()) : QString());
}

void XAudioTransportUserGUI::draggingMarker(const XAudioMarker* marker) {
  if (!marker) return;
  const QString text = sourceText(marker->position());
  setLabel(outlets_.currentMarkerPosition, text);
  setField(outlets_.currentMarkerPositionCntrl, text);
}

void XAudioTransportUserGUI::endDraggingMarker(const XAudioMarker*) {
  // As at the end of a selection, the flag goes first so that the update puts the playback
  // position and title back.
  draggingMarker_ = false;
  updatePlaybackMarker();
}

// ---------------------------------------------------------------------------
// Typed positions

int64_t XAudioTransportUserGUI::textControlType(XTextControl* control) {
  // The two playback fields have fixed formats, frames and time, and are tested before the unit.
  // framesFromText makes the same two tests first, so the format a field accepts matches the way
  // its text is read.
  if (control && control == outlets_.playbackMarkerFramePosition) return XTextControl::kIntegerType;
  if (control && control == outlets_.playbackMarkerPosition) return XTextControl::kTimeType;
  // Units 1 and 2 are typed as whole numbers, 3 with a fraction and 4 as CD time; everything else,
  // unit 0 included, is typed as time.
  switch (xAxisUnit()) {
    case 1:
    case 2: return XTextControl::kIntegerType;
    case 3: return XTextControl::kFloatType;
    case 4: return XTextControl::kCDTimeType;
    default: return XTextControl::kTimeType;
  }
}

// The inverse of the display: turns typed text into a frame number, first by field, then by axis
// unit. Every path goes through clampToFrames or returns 0, so negative or unreadable input cannot
// wrap to a huge frame.
uint64_t XAudioTransportUserGUI::framesFromText(const XTextControl* control, const QString& text) const {
  Ref<XAudioTransportUser> t = audioTransportUser();
  const double rate = t ? t->sampleRate() : 0.0;
  const std::string utf8 = text.toStdString();
  auto msToFrames = [rate](double ms) { return clampToFrames(XUtilities::msecToFrames(ms, rate)); };
  if (control && control == outlets_.playbackMarkerFramePosition) return clampToFrames(integerValue(text));
  if (control && control == outlets_.playbackMarkerPosition)
    return msToFrames(static_cast<double>(XUtilities::timeToMSecs(utf8)));
  switch (xAxisUnit()) {
    case 0: return msToFrames(static_cast<double>(XUtilities::timeToMSecs(utf8)));
    case 1: return clampToFrames(integerValue(text));
    case 2: {
      // Whole milliseconds: "1500" at 44100 frames a second stands for 66150 frames, and "1500.7"
      // for the same.
      const double ms = integerValue(text);
      // A text such as "inf" parses as a number, so it is stopped here before it reaches the
      // conversion.
      return std::isfinite(ms) ? msToFrames(ms) : 0;
    }
    case 3: {
      // Seconds with a fraction: "1.5" becomes 1500 milliseconds. The test follows the
      // multiplication, so a product that overflows to infinity is caught too.
      const double ms = numberValue(text) * 1000.0;
      return std::isfinite(ms) ? msToFrames(ms) : 0;
    }
    case 4: return clampToFrames(static_cast<double>(XUtilities::cdTimeToFrames(utf8, rate)));
    default: return 0;
  }
}

void XAudioTransportUserGUI::textControlDone(XTextControl* control, const QString& stringValue) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t || !control) return;
  // Read once for all fields; which field it was decides below whether the number is a position or
  // a length.
  const uint64_t v = framesFromText(control, stringValue);
  Outlets& o = outlets_;
  if (control == o.selectionStartPosition) {
    // A typed start moves the whole selection, since the length is passed on unchanged: start 1000
    // with length 500 and input 3000 selects 3000 to 3500.
    t->setAudioSelection(v, t->audioSelectionLength());
    // Rereads the source, so the field shows the value the source now holds in its own format, not
    // the text as it was typed.
    updateSelection();
  } else if (control == o.selectionEndPosition) {
    // Here the start stays and only the end moves, so the length changes.
    t->setAudioSelectionStartEnd(t->audioSelectionStart(), v);
    updateSelection();
  } else if (control == o.selectionLength) {
    t->setAudioSelection(t->audioSelectionStart(), v);
    updateSelection();
  } else if (control == o.loopStartPosition) {
    // The undo step is set up before the source changes. The selection and playback branches set
    // up none.
    undoStep("Set Loop Start", false);
    t->setAudioLoopStart(v);
    updateLoopMarkers();
  } else if (control == o.loopEndPosition) {
    undoStep("Set Loop End", false);
    t->setAudioLoopEnd(v);
    updateLoopMarkers();
  } else if (control == o.loopLength) {
    undoStep("Set Loop Length", false);
    // A loop is stored by its bounds, so a typed length becomes an end: start 1000 and length 4000
    // give 5000. The comparison subtracts instead of adding, because v + start could wrap; a
    // length that would pass the 64-bit range ends at the largest frame.
    const uint64_t start = t->audioLoopStart();
    t->setAudioLoopEnd(v > std::numeric_limits<uint64_t>::max() - start ? std::numeric_limits<uint64_t>::max()
                                                                        : v + start);
    updateLoopMarkers();
  } else if (control == o.currentMarkerPositionCntrl || control == o.playbackMarkerPosition ||
             control == o.playbackMarkerFramePosition) {
    // All three fields move the playback position, so typing over a marker or selection readout in
    // the current-marker field also moves playback.
    t->setPlaybackPosition(v);
    updatePlaybackMarker();
  } else if (control == o.startMarkerPositionCntrl) {
    // The cycle bound is changed through the audio selection with the other bound held: cycle end
    // 5000 and input 2000 select 2000 with length 3000. The test also keeps the unsigned
    // subtraction from wrapping; a start at or past the end is refused and the field goes back to
    // the current one.
    if (v < t->cycleEnd())
      t->setAudioSelection(v, t->cycleEnd() - v);
    else
      setField(o.startMarkerPositionCntrl, sourceText(t->cycleStart()));
  } else if (control == o.endMarkerPositionCntrl) {
    // Mirror of the start field: the start is held, and an end that is not beyond it is refused,
    // so an empty cycle cannot be typed.
    if (t->cycleStart() < v)
      t->setAudioSelection(t->cycleStart(), v - t->cycleStart());
    else
      setField(o.endMarkerPositionCntrl, sourceText(t->cycleEnd()));
  }
}

// ---------------------------------------------------------------------------
// Commands

void XAudioTransportUserGUI::undoStep(const char* name, bool flags) {
  // flags chooses whether setupUndo receives the dictionary of two zeros or null. Call this before
  // changing the source and after every test that can refuse the command, so that a refused
  // command sets up no step.
  Ref<CfDictionary> data = flags ? undoFlags() : Ref<CfDictionary>();
  setupUndo(localized(name), data.get());
}

void XAudioTransportUserGUI::playForwardButton(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // A second press while playing forward stops. During backward play the press switches to forward
  // instead.
  if (t->playbackDirection() == 1 && t->isPlaying())
    t->doStop(false);
  else
    t->doPlay(1);
  // Sent on after either outcome, when mustNotifyTransportControls_ asks for it.
  if (mustNotifyTransportControls_) t->notifyMasterTransportCmd(kXMasterTransportPlayCmd, 1);
}

void XAudioTransportUserGUI::playBackwardButton(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // Pressing again while playing backward pauses, where the forward button stops, and the master
  // transport is not told.
  if (t->playingState() == 1 && t->playbackDirection() == -1)
    t->doPause();
  else
    t->doPlay(-1);
}

void XAudioTransportUserGUI::stopButton(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  const bool setting = fm && fm->playbackGoBackBySpaceBar();
  // While the source plays, the user's setting decides the argument; pressing stop on a source
  // that is not playing always passes true. With no framework manager the setting counts as false.
  t->doStop(t->isPlaying() ? setting : true);
  // The master transport receives the setting itself, not the argument used here, so the two
  // differ when this source was not playing.
  if (mustNotifyTransportControls_) t->notifyMasterTransportCmd(kXMasterTransportStopCmd, setting);
}

void XAudioTransportUserGUI::startFastForward(QObject*) {
  if (auto t = audioTransportUser()) t->doStartFastForward();
}
void XAudioTransportUserGUI::endFastForward(QObject*) {
  if (auto t = audioTransportUser()) t->doStopFastForward();
}
void XAudioTransportUserGUI::startFastBackward(QObject*) {
  if (auto t = audioTransportUser()) t->doStartFastBackward();
}
void XAudioTransportUserGUI::endFastBackward(QObject*) {
  if (auto t = audioTransportUser()) t->doStopFastBackward();
}

void XAudioTransportUserGUI::audioScrubButton(QObject* sender) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // Follows the state the toggle already has after the click, not the source's state. Any sender
  // that is not a toggle button therefore stops the scrub.
  if (toggleOn(sender))
    t->doAudioScrub();
  else
    t->doStop();
}

void XAudioTransportUserGUI::syncButton(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // Playback is stopped before the mode changes. The button then switches between 0 and 1, and any
  // mode other than 0 goes back to 0.
  t->doStop(false);
  t->setSyncMode(t->syncMode() == 0 ? 1 : 0);
}

void XAudioTransportUserGUI::preRollButton(QObject* sender) {
  if (auto t = audioTransportUser()) t->setPreRollON(toggleOn(sender));
}

void XAudioTransportUserGUI::cycleButton(QObject* sender) {
  if (auto t = audioTransportUser()) t->setCycleON(toggleOn(sender));
}

void XAudioTransportUserGUI::pitchControl(QObject* sender) {
  auto* s = dynamic_cast<XSlider*>(sender);
  // The middle of the slider is the unchanged ratio: 0.5 gives 1.0, and the two ends give 0 and 2.
  if (auto t = audioTransportUser(); t && s) t->setCurrentPitchRatio(static_cast<float>(2.0 * s->normalizedValue()));
}

void XAudioTransportUserGUI::playbackCursorControl(QObject* sender) {
  auto* s = dynamic_cast<XSlider*>(sender);
  Ref<XAudioTransportUser> t = audioTransportUser();
  // A source with no frames has nowhere to go, so the slider is ignored.
  if (!t || !s || t->numOfFrames() == 0) return;
  // The reverse of the slider update in updatePlaybackMarker: 0.25 of 88200 frames goes to frame
  // 22050.
  const float at = static_cast<float>(s->normalizedValue()) * static_cast<float>(t->numOfFrames());
  t->doGoTo(clampToFrames(static_cast<double>(at)));
}

void XAudioTransportUserGUI::loopTurnOnOff(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Turn Loop ON/OFF", true);
  // Inverts what the source reports and needs no sender state, so it also serves a menu item,
  // unlike loopOnOffButton, which follows its toggle.
  t->setAudioLoopOn(!t->isAudioLoopOn());
}

void XAudioTransportUserGUI::loopOnOffButton(QObject* sender) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Turn Loop ON/OFF", false);
  // On selects loop mode 0 and off selects mode 3; this sets the mode and not the on/off flag that
  // loopTurnOnOff changes.
  t->setAudioLoopMode(toggleOn(sender) ? 0 : 3);
}

void XAudioTransportUserGUI::loopLockLength(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Lock/Unlock Loop Length", true);
  // Switches the lock from the source's state, for a sender without one of its own;
  // lockLoopLengthButton below takes the state from the toggle.
  t->setLockAudioLoopLength(!t->isAudioLoopLengthLocked());
}

void XAudioTransportUserGUI::lockLoopStart(QObject* sender) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Lock Loop Start", false);
  t->setLockAudioLoopStart(toggleOn(sender));
}

void XAudioTransportUserGUI::lockLoopEnd(QObject* sender) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Lock Loop End", false);
  t->setLockAudioLoopEnd(toggleOn(sender));
}

void XAudioTransportUserGUI::lockLoopLengthButton(QObject* sender) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoStep("Lock Loop Length", false);
  t->setLockAudioLoopLength(toggleOn(sender));
}

void XAudioTransportUserGUI::loopSelection(QObject*) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  // Taking over the selection would move both bounds and the length, so a single lock is enough to
  // refuse the whole command. This comes before the undo step, and the loop stays as it was.
  if (t->isAudioLoopStartLocked() || t->isAudioLoopEndLocked() || t->isAudioLoopLengthLocked()) {
    Ref<XError> error = XError::make(kCXErrIErr, localized("It is not possible to complete the operation because one "
                                                           "or more loop marker or the loop length are locked."));
    XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
    // The project gets the first chance to show the error. The plain alert runs only when no link
    // is installed or the link did not present it, so the user does not see it twice.
    const bool presented = link && link->presentError(*t, *error);
    // With neither a link nor a presenter installed, the command ends without a message.
    if (XAlertPresenter* p = presented ? nullptr : XAlertPresenter::Installed())
      p->runAlert(error->localizedDescription(), "", error->code(), "");
    return;
  }
  if (!t->isThereAudioSelection()) return;
  // One step covers turning the loop on and moving both bounds.
  undoStep("Loop Selection", true);
  if (!t->isAudioLoopOn()) t->setAudioLoopOn(true);
  t->setAudioLoopEnd(t->audioSelectionEnd());
  t->setAudioLoopStart(t->audioSelectionStart());
}

void XAudioTransportUserGUI::addMarkerButton(QObject*) {
  if (auto t = audioTransportUser()) t->addGenericMarkerAt(t->playbackPosition());
}

void XAudioTransportUserGUI::markersAt(const char* undoName, bool guard, std::initializer_list<uint64_t> positions) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  // The caller passes the command's condition as guard, such as "there is a selection". When it
  // fails, neither an undo step nor a marker is made.
  if (!t || !guard) return;
  // Set up once before the loop, so the two markers at the bounds of a selection belong to a
  // single step.
  undoStep(undoName, false);
  for (uint64_t p : positions) t->addGenericMarkerAt(p);
}

bool XAudioTransportUserGUI::performAction(std::string_view selector, QObject* sender) {
  using Method = void (XAudioTransportUserGUI::*)(QObject*);
  // Selectors that have a method of their own, built once on the first call; the keys can be views
  // because they point at literals. The two "fast...Button:" entries lead to the end methods, as
  // the buttons report their release under these names.
  static const std::map<std::string_view, Method> methods = {
      {"playForwardButton:", &XAudioTransportUserGUI::playForwardButton},
      {"playBackwardButton:", &XAudioTransportUserGUI::playBackwardButton},
      {"stopButton:", &XAudioTransportUserGUI::stopButton},
      {"startFastForward:", &XAudioTransportUserGUI::startFastForward},
      {"endFastForward:", &XAudioTransportUserGUI::endFastForward},
      {"fastForwardButton:", &XAudioTransportUserGUI::endFastForward},
      {"startFastBackward:", &XAudioTransportUserGUI::startFastBackward},
      {"endFastBackward:", &XAudioTransportUserGUI::endFastBackward},
      {"fastBackwardButton:", &XAudioTransportUserGUI::endFastBackward},
      {"audioScrubButton:", &XAudioTransportUserGUI::audioScrubButton},
      {"syncButton:", &XAudioTransportUserGUI::syncButton},
      {"preRollButton:", &XAudioTransportUserGUI::preRollButton},
      {"cycleButton:", &XAudioTransportUserGUI::cycleButton},
      {"pitchControl:", &XAudioTransportUserGUI::pitchControl},
      {"playbackCursorControl:", &XAudioTransportUserGUI::playbackCursorControl},
      {"loopTurnOnOff:", &XAudioTransportUserGUI::loopTurnOnOff},
      {"loopOnOffButton:", &XAudioTransportUserGUI::loopOnOffButton},
      {"loopLockLength:", &XAudioTransportUserGUI::loopLockLength},
      {"lockLoopStart:", &XAudioTransportUserGUI::lockLoopStart},
      {"lockLoopEnd:", &XAudioTransportUserGUI::lockLoopEnd},
      {"lockLoopLength:", &XAudioTransportUserGUI::lockLoopLengthButton},
      {"loopSelection:", &XAudioTransportUserGUI::loopSelection},
      {"addMarkerButton:", &XAudioTransportUserGUI::addMarkerButton},
  };
  // Returns true even without a source: the selector is known, and the method itself then does
  // nothing.
  if (auto it = methods.find(selector); it != methods.end()) {
    (this->*(it->second))(sender);
    return true;
  }
  Ref<XAudioTransportUser> t = audioTransportUser();
  // The remaining commands call the source directly, so without one they count as not handled.
  if (!t) return false;
  // The source's state is read once, before any command changes it, and serves as position or
  // guard in the chain below.
  const bool sel = t->isThereAudioSelection(), loop = t->isAudioLoopOn();
  const uint64_t ss = t->audioSelectionStart(), se = t->audioSelectionEnd();
  const uint64_t ls = t->audioLoopStart(), le = t->audioLoopEnd();
  const bool selectedMarkers = t->numOfSelectedGenericMarkers() > 0, markers = t->numOfGenericMarkers() > 0;
  if (selector == "goNextMarkerButton:" || selector == "playbackToNextMarker:")
    t->doGoToNextMarker();
  else if (selector == "goPrevMarkerButton:" || selector == "playbackToPrevMarker:")
    t->doGoToPrevMarker();
  else if (selector == "playbackToStart:")
    t->doGoTo(0);
  else if (selector == "playbackToSelectionStart:")
    t->doGoTo(ss);
  else if (selector == "playbackToSelectionEnd:")
    t->doGoTo(se);
  else if (selector == "playbackToLoopStart:")
    t->doGoTo(ls);
  else if (selector == "playbackToLoopEnd:")
    t->doGoTo(le);
  else if (selector == "currentMarkerPosition:" || selector == "currentMarkerPositionCntrl:") {
  } else if (selector == "selectAll:")
    t->setAudioSelection(uint64_t{0}, t->numOfFrames());
  else if (selector == "selectLoop:") {
    // Passes start and length, so a loop from 1000 to 5000 selects 4000 frames from 1000. Without
    // a loop the command does nothing but still counts as handled.
    if (loop) t->setAudioSelection(ls, t->audioLoopLength());
  } else if (selector == "unselect:")
    t->setAudioSelection(uint64_t{0}, uint64_t{0});
  else if (selector == "toogleLoopWindowTool:")
    t->toggleLoopWindowTool(CfRef::retain(this));
  else if (selector == "genericMarkerAtPlayback:")
    markersAt("Add Generic Marker", true, {t->playbackPosition()});
  else if (selector == "genericMarkerAtSelectionBounds:")
    markersAt("New Generic Markers On Selection", sel, {ss, se});
  else if (selector == "genericMarkerAtSelectionStart:")
    markersAt("New Generic Marker At Selection Start", sel, {ss});
  else if (selector == "genericMarkerAtSelectionEnd:")
    markersAt("New Generic Marker At Selection End", sel, {se});
  else if (selector == "genericMarkerAtLoopBounds:")
    markersAt("New Generic Markers On Loop", loop, {ls, le});
  else if (selector == "genericMarkerAtLoopStart:")
    markersAt("New Generic Markers At Loop Start", loop, {ls});
  else if (selector == "genericMarkerAtLoopEnd:")
    markersAt("New Generic Markers At Loop End", loop, {le});
  else if (selector == "genericMarkerRemoveSelected:") {
    // Menu validation disables this item when no marker is selected, but the selector can also
    // arrive by another way, so the test is repeated here to avoid an empty undo step.
    if (selectedMarkers) {
      undoStep("Remove Generic Markers", false);
      t->removeSelectedGenericMarkers();
    }
  } else if (selector == "genericMarkerRemoveAll:") {
    if (markers) {
      undoStep("Remove All Generic Markers", false);
      t->removeAllGenericMarkers();
    }
  } else if (selector == "genericMarkerLockSelected:") {
    if (selectedMarkers) {
      undoStep("Lock Generic Markers", true);
      t->lockSelectedGenericMarkers();
    }
  } else if (selector == "genericMarkerUnlockSelected:") {
    if (selectedMarkers) {
      undoStep("Unlock Generic Markers", true);
      t->unlockSelectedGenericMarkers();
    }
  } else if (selector == "genericMarkerSelectAll:")
    t->selectAllGenericMarkers(true);
  else if (selector == "genericMarkerUnselectAll:")
    t->selectAllGenericMarkers(false);
  else if (selector == "genericMarkersCopySelected:")
    t->copySelectedGenericMarkersIntoClipboard();
  else if (selector == "genericMarkersCopyAll:")
    t->copyGenericMarkersIntoClipboard();
  else if (selector == "genericMarkersPaste:")
    t->pasteGenericMarkersFromClipboard();
  else if (selector == "genericMarkersListToAudioCD:" || selector == "genericMarkersListToBatchProcessor:") {
  } else if (selector == "genericMarkersToRegions:")
    t->genericMarkersToRegions(CfRef::retain(this));
  else if (selector == "genericMarkersSelectedToRegions:")
    t->genericMarkersSelectedToRegions(CfRef::retain(this));
  else if (selector == "regionFromSelection:")
    t->regionFromSelection(CfRef::retain(this));
  else if (selector == "regionFromLoop:")
    t->regionFromLoop(CfRef::retain(this));
  else if (selector == "regionRemoveSelected:")
    t->regionRemoveSelected(CfRef::retain(this));
  else if (selector == "regionRemoveAll:")
    t->regionRemoveAll(CfRef::retain(this));
  else if (selector == "showAllAudioFileRegions:")
    t->showAllAudioFileRegions(CfRef::retain(this));
  else if (selector == "hideAllAudioFileRegions:")
    t->hideAllAudioFileRegions(CfRef::retain(this));
  else
    return false;
  // Reached by every selector the chain recognises, including those whose condition was not met;
  // false is kept for unknown ones, so a caller can offer them elsewhere.
  return true;
}

// ---------------------------------------------------------------------------
// Menu validation

bool XAudioTransportUserGUI::validateMenuItem(QAction* item) {
  if (!item) return false;
  // The item's object name carries the selector, so a menu entry has to be named exactly as the
  // command, colon included.
  const std::string selector = item->objectName().toStdString();
  const bool ok = validateAction(selector, item);
  // The result is applied to the item as well as returned. validateAction may also have changed
  // its text by then.
  item->setEnabled(ok);
  return ok;
}

// Decides in stages: no source disables everything, then the source can refuse, then the
// conditions below apply. The item may be null, in which case only the answer is given and no text
// is changed.
bool XAudioTransportUserGUI::validateAction(std::string_view a, QAction* item) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return false;
  if (!t->validateAction(a)) return false;
  // Commands that make sense only with a selection. The last two need more than that and are
  // narrowed further in the loop.
  static const std::string_view needSelection[] = {"genericMarkerAtSelectionBounds:",
                                                   "genericMarkerAtSelectionStart:",
                                                   "genericMarkerAtSelectionEnd:",
                                                   "playbackToSelectionStart:",
                                                   "playbackToSelectionEnd:",
                                                   "unselect:",
                                                   "loopSelection:",
                                                   "cutBeforeSelectionStart:",
                                                   "cutAfterSelectionEnd:"};
  for (std::string_view s : needSelection)
    if (a == s) {
      if (!t->isThereAudioSelection()) return false;
      // There must be something to cut: with frames 0 to 500 of 1000 selected nothing lies before
      // the selection, so this is disabled, while the cut after the end is enabled.
      if (a == "cutBeforeSelectionStart:") return t->audioSelectionStart() > 0;
      if (a == "cutAfterSelectionEnd:") return t->audioSelectionEnd() < t->numOfFrames();
      return true;
    }
  if (a == "genericMarkerAtPlayback:" || a == "selectAll:" || a == "playbackToNextMarker:" ||
      a == "playbackToPrevMarker:" || a == "playbackToStart:")
    return true;
  if (a == "loopLockLength:") {
    // The text names what the command would do next, so it is renewed at every validation, even
    // when the item ends up disabled.
    if (item)
      item->setText(qlocalized(t->isAudioLoopLengthLocked() ? "    Unlock Loop Length" : "    Lock Loop Length"));
    return t->isAudioLoopOn();
  }
  if (a == "toogleLoopWindowTool:") {
    const bool loop = t->isAudioLoopOn();
    // "Hide" needs both a loop and a visible window; with the loop off the text falls back to
    // "Show" and the item is disabled.
    if (item)
      item->setText(qlocalized(loop && t->isLoopToolWindowVisible() ? "    Hide Loop Window" : "    Show Loop Window"));
    return loop;
  }
  if (a == "genericMarkerAtLoopBounds:" || a == "genericMarkerAtLoopStart:" || a == "genericMarkerAtLoopEnd:" ||
      a == "playbackToLoopStart:" || a == "playbackToLoopEnd:" || a == "selectLoop:")
    return t->isAudioLoopOn();
  if (a == "genericMarkerRemoveSelected:" || a == "genericMarkersCopySelected:" ||
      a == "genericMarkerUnlockSelected:" || a == "genericMarkerLockSelected:")
    return t->numOfSelectedGenericMarkers() > 0;
  if (a == "genericMarkerRemoveAll:" || a == "genericMarkersToRegions:" || a == "genericMarkersCopyAll:")
    return t->numOfGenericMarkers() > 0;
  if (a == "genericMarkersPaste:") {
    // The clipboard is shared and not part of the source, so markers copied from one source enable
    // pasting into another.
    Ref<XGenericMarkerClipboard> c = XGenericMarkerClipboard::commonGenericMarkerClipboard();
    return c && !c->isClipboardEmpty();
  }
  // A command without a condition here is enabled, because the source has already accepted it
  // above. A new command that needs a condition has to be added before this line.
  return true;
}

/*
 * Moves data both ways between a set of text fields, buttons and combo boxes and the current
 * region of a CD layout. awakeFromNib connects the controls; finished text then arrives in
 * textControlDone and clicks arrive in the action methods, and both address the region by its
 * unique ID in calls to the layout. updateGUI is the one place that writes region values into the
 * controls, and it reads them afresh from the layout. Messages from the layout and its time poller
 * come in through listenToMessageFromController, which decides whether a redraw is needed. The
 * stored region index links the two: updateGUI sets it and the poller branch compares against it.
 */
#include "cd/ui/XAudioCDRegionInfoGUI.h"

#include <QFileInfo>
#include <cmath>
#include <functional>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutTimeText.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"

namespace {

std::string regionInfoLocalized(std::string_view key) { return LocalizedString({}, key, ""); }

constexpr const char kRegionInfoTip[] =
    "Tip: check if this AudioRegion position, CD-Tracks, or the crossfades and overlaps between this and other "
    "AudioRegions allow to do it.";

// Prefers the file the region's player reads and falls back to the region's own file URL; with
// neither, the text is a dash. completeBaseName cuts at the last dot only, so "take.01.wav" shows
// as "take.01".
QString regionSourceName(const XAudioCDAudioRegion& r) {
  Ref<XAudioFileRegionWAHDEnvPlayer> p = r.audioCDRegionPlayer();
  Ref<CfURL> url = p ? p->sourceAudioFileURL() : Ref<CfURL>();
  if (!url) url = r.fileURL();
  if (!url) return QStringLiteral("-");
  return QFileInfo(QString::fromStdString(url->lastPathComponent())).completeBaseName();
}

}  // namespace

void XAudioCDRegionInfoGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  try {
    RegionOutlets& o = outlets_;
    const QColor blue = QColor::fromRgbF(0.294f, 0.651f, 0.984f, 1.0f);
    const QColor grey = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
    for (XTextControl* c : {o.regionLength.data(), o.regionFadeInLength.data(), o.regionFadeOutLength.data(),
                            o.regionStart.data(), o.regionGain.data(), o.regionTitle.data(), o.regionComment.data()})
      if (c) c->setTitleTextColor(blue);
    if (o.regionID) o.regionID->setTitleTextColor(QColor(255, 165, 0));
    for (XTextControl* c :
         {o.regionID.data(), o.regionLength.data(), o.regionFadeInLength.data(), o.regionFadeOutLength.data(),
          o.regionStart.data(), o.regionGain.data(), o.regionTitle.data(), o.regionComment.data()})
      if (c) c->setTextControlDelegate(this);
    // The casts give the list a single element type: the first two outlets are toggle buttons and
    // the others plain buttons, and a list of mixed pointer types would not compile here.
    for (XButton* b : {static_cast<XButton*>(o.regionFadeInModeButton.data()),
                       static_cast<XButton*>(o.regionFadeOutModeButton.data()), o.regionFadeInSetLinear.data(),
                       o.regionFadeOutSetLinear.data(), o.regionResetGain.data()})
      if (b) b->setTitleTextColor(grey);

    // The actions hold the panel weakly, so a button that keeps its action does not keep the panel
    // alive. Each click locks the reference for the length of the call and does nothing once the
    // panel is gone.
    WeakRef<XAudioCDRegionInfoGUI> self(this);
    auto bind = [self](XButton* b, void (XAudioCDRegionInfoGUI::*action)(XButton*)) {
      if (!b) return;
      b->setAction([self, action](XButton* sender) {
        if (Ref<XAudioCDRegionInfoGUI> g = self.lock()) ((*g).*action)(sender);
      });
    };
    bind(o.nextRegionButton, &XAudioCDRegionInfoGUI::nextRegionButton);
    bind(o.prevRegionButton, &XAudioCDRegionInfoGUI::prevRegionButton);
    bind(o.regionFadeInModeButton, &XAudioCDRegionInfoGUI::regionFadeInModeButton);
    bind(o.regionFadeOutModeButton, &XAudioCDRegionInfoGUI::regionFadeOutModeButton);
    bind(o.regionFadeInSetLinear, &XAudioCDRegionInfoGUI::regionFadeInSetLinear);
    bind(o.regionFadeOutSetLinear, &XAudioCDRegionInfoGUI::regionFadeOutSetLinear);
    bind(o.regionResetGain, &XAudioCDRegionInfoGUI::regionResetGain);
    auto bindCurve = [self](QComboBox* box, void (XAudioCDRegionInfoGUI::*exp)(QObject*),
                            void (XAudioCDRegionInfoGUI::*sCurve)(QObject*)) {
      if (!box) return;
      // A box that already has items keeps them. The order matters: position 1 must be the
      // S-curve, because the handler below and updateGUI both work by position and not by text.
      if (box->count() == 0) box->addItems({QStringLiteral("ExpCurve"), QStringLiteral("S-Curve")});
      // activated fires on a choice by the user and not on setCurrentIndex, so updateGUI can set
      // the box without sending the value back to the layout as an edit.
      QObject::connect(box, &QComboBox::activated, box, [self, box, exp, sCurve](int item) {
        if (Ref<XAudioCDRegionInfoGUI> g = self.lock()) ((*g).*(item == 1 ? sCurve : exp))(box);
      });
    };
    bindCurve(o.regionFadeInCurveCntrl, &XAudioCDRegionInfoGUI::regionFadeInCurveTypeToExp,
              &XAudioCDRegionInfoGUI::regionFadeInCurveTypeToSCurve);
    bindCurve(o.regionFadeOutCurveCntrl, &XAudioCDRegionInfoGUI::regionFadeOutCurveTypeToExp,
              &XAudioCDRegionInfoGUI::regionFadeOutCurveTypeToSCurve);
    // Gives the controls a defined state from the start: with no layout bound yet they become
    // empty and disabled.
    updateGUI();
  } catch (const CXException& e) {
    ReportError("[XAudioCDRegionInfoGUI awakeFromNib]", e.GetCode());
  }
}

// A null object is refused too, since dynamic_cast of null gives null.
bool XAudioCDRegionInfoGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

// The result is empty both when no generator is set and when it is of another class, so callers
// test it before use. The local reference keeps the generator alive across the cast.
Ref<XAudioCDLayout> XAudioCDRegionInfoGUI::audioCDLayout() const {
  Ref<XAudioGenerator> g = audioGenerator();
  return Ref<XAudioCDLayout>::retain(dynamic_cast<XAudioCDLayout*>(g.get()));
}

// The base class must take the source first, because updateGUI reads it back through
// audioGenerator(). Passing an empty source ends in the empty, disabled state.
void XAudioCDRegionInfoGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  setTimePollingEnabled(true);
  updateGUI();
}

// Reads layout and region anew on each call and keeps neither, so it can be called at any time,
// with or without a region. Controls are enabled or disabled first, then either cleared or filled.
void XAudioCDRegionInfoGUI::updateGUI() {
  try {
    RegionOutlets& o = outlets_;
    Ref<XAudioCDLayout> l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->currentAudioCDRegion() : Ref<XAudioCDAudioRegion>();
    XTextControl* fields[] = {o.regionID,    o.regionLength, o.regionFadeInLength, o.regionFadeOutLength,
                              o.regionStart, o.regionGain,   o.regionTitle,        o.regionComment};
    for (XTextControl* c : fields)
      if (c) c->setEnabled(bool(r));
    for (XToggleButton* b : {o.regionFadeInModeButton.data(), o.regionFadeOutModeButton.data()})
      if (b) b->setEnabled(bool(r));
    if (o.regionFilePath) o.regionFilePath->setEnabled(bool(r));
    if (!r) {
      // With no region shown the index is -1, so a later poller message that finds a region at
      // index 0 or above sees a difference and redraws.
      currentAudioRegionIndex_ = -1;
      if (o.regionFilePath) o.regionFilePath->setText(QStringLiteral("-"));
      for (XTextControl* c : fields)
        if (c) c->setStringValue(QString());
      for (XToggleButton* b : {o.regionFadeInModeButton.data(), o.regionFadeOutModeButton.data()})
        if (b) b->setState(XToggleButton::kOffState);
      for (QLabel* label : {o.regionFadeInCurveTypeLabel.data(), o.regionFadeOutCurveTypeLabel.data()})
        if (label) label->setText(QString());
      return;
    }
    // Remembers which region the fields now show; the poller branch of
    // listenToMessageFromController redraws only when the layout's index differs from this. A
    // region was found, so the layout is known to exist from here on.
    currentAudioRegionIndex_ = l->currentAudioCDRegionIndex();
    auto time = [&l](uint64_t frames) { return QString::fromStdString(l->framesToTime(int64_t(frames))); };
    if (o.regionLength) o.regionLength->setStringValue(time(r->length()));
    if (o.regionFadeInLength) o.regionFadeInLength->setStringValue(time(r->fadeInLength()));
    if (o.regionFadeOutLength) o.regionFadeOutLength->setStringValue(time(r->fadeOutLength()));
    if (o.regionStart) o.regionStart->setStringValue(time(r->offset()));
    // The index counts from 0 and the field from 1: the region at index 0 shows as "1".
    if (o.regionID) o.regionID->setStringValue(QString::number(currentAudioRegionIndex_ + 1));
    if (o.regionFilePath) o.regionFilePath->setText(regionSourceName(*r));
    if (o.regionTitle) o.regionTitle->setStringValue(QString::fromStdString(r->title()));
    if (o.regionComment) o.regionComment->setStringValue(QString::fromStdString(r->comment()));
    // The gain text comes from the region's player, already in dB. Without a player or a text the
    // field is emptied, so it does not keep the gain of the region shown before.
    if (o.regionGain) {
      Ref<XAudioFileRegionWAHDEnvPlayer> p = r->audioCDRegionPlayer();
      Ref<CfString> dB = p ? p->envGaindBText() : Ref<CfString>();
      o.regionGain->setStringValue(dB ? QString::fromStdString(dB->toUTF8()) : QString());
    }
    // Title and pressed state come from the same mode value, so they cannot disagree. Mode 1 is
    // the pressed state, the same coding the two mode actions use when they turn the button state
    // back into 1 or 0.
    auto mode = [](XToggleButton* b, int32_t m) {
      if (!b) return;
      b->setTitle(QString::fromLatin1(XAudioCDAudioRegion::fadeModeText(m)));
      b->setState(m == 1 ? XToggleButton::kOnState : XToggleButton::kOffState);
    };
    mode(o.regionFadeInModeButton, r->fadeInMode());
    mode(o.regionFadeOutModeButton, r->fadeOutMode());
    // Any type other than 0 counts as S-curve. The positions 0 and 1 match the order in which
    // awakeFromNib fills an empty box.
    auto curve = [](QLabel* label, QComboBox* box, int32_t type) {
      if (label) label->setText(type != 0 ? QStringLiteral("S-Curve") : QStringLiteral("ExpCurve"));
      if (box) box->setCurrentIndex(type != 0 ? 1 : 0);
    };
    curve(o.regionFadeInCurveTypeLabel, o.regionFadeInCurveCntrl, r->fadeInCurveType());
    curve(o.regionFadeOutCurveTypeLabel, o.regionFadeOutCurveCntrl, r->fadeOutCurveType());
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionInfoGUI updateGUI", e.GetCode());
  }
}

// The null test is needed because outlets may be absent: a null control would otherwise compare
// equal to a missing outlet and pass as a time field.
bool XAudioCDRegionInfoGUI::isTimeField(const XTextControl* c) const {
  const RegionOutlets& o = outlets_;
  return c && (c == o.regionLength || c == o.regionStart || c == o.regionFadeInLength || c == o.regionFadeOutLength);
}

// Tells a text control which kind of input it takes. For times this depends on the layout's x-axis
// unit at the moment of asking, with unit 0 used when there is no layout; a control that is none
// of the known ones is plain text.
int64_t XAudioCDRegionInfoGUI::textControlType(XTextControl* c) {
  if (isTimeField(c)) {
    Ref<XAudioCDLayout> l = audioCDLayout();
    return XAudioCDLayoutTimeText::textControlTypeForUnit(l ? l->xAxisUnit() : 0);
  }
  if (c && c == outlets_.regionGain) return XTextControl::kFloatType;
  if (c && c == outlets_.regionID) return XTextControl::kIntegerType;
  return XTextControl::kTextType;
}

// Barring an exception, each path ends in updateGUI, also when the text was unusable or the layout
// refused the change. The fields thus go back to what the layout holds and do not keep what was
// typed.
void XAudioCDRegionInfoGUI::textControlDone(XTextControl* c, const QString& s) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->currentAudioCDRegion() : Ref<XAudioCDAudioRegion>();
    if (!c || !r) {
      updateGUI();
      return;
    }
    const uint64_t id = r->uniqueID();
    const RegionOutlets& o = outlets_;
    if (isTimeField(c)) {
      // The text is in the unit the field shows.
      const double rate = double(float(l->audioCDSampleRate()));
      storeTime(c, id, XAudioCDLayoutTimeText::framesFromText(s, rate, l->xAxisUnit()));
    } else if (c == o.regionGain) {
      bool ok = false;
      const double dB = s.trimmed().toDouble(&ok);
      if (ok && std::isfinite(dB) && l->willSetAudioCDRegionGain(id))
        l->setAudioCDRegionGain(id, float(XNumericalUtilities::dBToAmp(dB)));
    } else if (c == o.regionComment) {
      l->setAudioCDRegionComment(id, s.toStdString());
    } else if (c == o.regionTitle) {
      l->setAudioCDRegionTitle(id, s.toStdString());
    }
    updateGUI();
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionInfoGUI textControlDone", e.GetCode());
  }
}

// Expects a time field and an existing layout, both of which textControlDone has checked: the last
// branch takes any control that is not length, start or fade-in as the fade-out field. The setters
// return the value they arrived at, and this is compared with the wanted one. If 1000 frames are
// asked for and 800 come back, the user gets a warning and the field then shows what the region
// has.
void XAudioCDRegionInfoGUI::storeTime(XTextControl* c, uint64_t id, uint64_t frames) {
  Ref<XAudioCDLayout> l = audioCDLayout();
  const RegionOutlets& o = outlets_;
  const char* refused = nullptr;
  const char* tip = kRegionInfoTip;
  if (c == o.regionLength) {
    // Only the length has this test; a start or a fade of zero frames goes on to the layout. It
    // stands before the will-set call, so a zero length does not begin an edit.
    if (frames == 0) {
      l->showAlert(regionInfoLocalized("Sorry, it is not possible to set the AudioRegion length to zero"), 0, "",
                   nullptr);
      return;
    }
    // A refusal here ends the whole method, with no warning from this panel and no check of the CD
    // tracks. The other three branches do the same.
    if (!l->willSetAudioCDRegionLength(id)) return;
    if (l->setAudioCDRegionLength(id, frames) != frames) {
      refused = "Warning: it was not possible to set the AudioRegion length to the wanted value";
      tip =
          "Tip: check if the audio file length, CD-Tracks, or the crossfades and overlaps between this and other "
          "AudioRegions allow to do it.";
    }
  } else if (c == o.regionStart) {
    if (!l->willSetAudioCDRegionOffset(id)) return;
    if (l->setAudioCDRegionOffset(id, frames) != frames)
      refused = "Warning: it was not possible to set the AudioRegion start to the wanted value";
  } else if (c == o.regionFadeInLength) {
    if (!l->willSetAudioCDRegionFadeInLength(id)) return;
    if (l->setAudioCDRegionFadeInLength(id, frames) != frames)
      refused = "Warning: it was not possible to set the AudioRegion Fade to the wanted value";
  } else {
    if (!l->willSetAudioCDRegionFadeOutLength(id)) return;
    if (l->setAudioCDRegionFadeOutLength(id, frames) != frames)
      refused = "Warning: it was not possible to set the AudioRegion Fade to the wanted value";
  }
  // The English texts are lookup keys, translated only when there is an alert to show.
  if (refused) l->showAlert(regionInfoLocalized(refused), 0, regionInfoLocalized(tip), nullptr);
  // Runs after an edit that was carried out in part as well, since the region may have changed
  // even though the wanted value was not reached.
  l->checkCDTracksAndShowWarnings();
}

// ---- Actions ----

void XAudioCDRegionInfoGUI::goToRegion(int64_t index) {
  Ref<XAudioCDLayout> l = audioCDLayout();
  // Indices outside the list are ignored, so callers may step past the end: with 5 regions, Next
  // on index 4 asks for 5 and nothing happens. There is no wrap to the first region.
  if (!l || index < 0 || index >= l->numOfAudioCDRegions()) return;
  // The index must be set first, because the call after it goes to whichever region is current.
  l->setCurrentAudioCDRegionIndex(index, true, true);
  l->doGoToCurrentAudioCDRegion();
}

void XAudioCDRegionInfoGUI::nextRegionButton(XButton*) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l) return;
    const int64_t i = l->currentAudioCDRegionIndex();
    // Without a current region, Next starts at the first one. The marker value is tested apart so
    // that it never takes part in the addition.
    goToRegion(i == XAudioCDLayout::kNone ? 0 : i + 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionInfoGUI nextRegionButton", e.GetCode());
  }
}

void XAudioCDRegionInfoGUI::prevRegionButton(XButton*) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (!l) return;
    const int64_t i = l->currentAudioCDRegionIndex();
    // Unlike Next, Previous does nothing when there is no current region, and it also stops at
    // index 0.
    if (i != XAudioCDLayout::kNone && i > 0) goToRegion(i - 1);
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionInfoGUI prevRegionButton", e.GetCode());
  }
}

// Looks up the current region when the button is pressed, not when it was connected. Exceptions
// thrown by the change are caught and reported here, so the actions below need no try block of
// their own.
void XAudioCDRegionInfoGUI::onCurrentRegion(const std::function<void(XAudioCDLayout&, uint64_t)>& change) {
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    Ref<XAudioCDAudioRegion> r = l ? l->currentAudioCDRegion() : Ref<XAudioCDAudioRegion>();
    if (r) change(*l, r->uniqueID());
  } catch (const CXException& e) {
    ReportError("XAudioCDRegionInfoGUI onCurrentRegion", e.GetCode());
  }
}

void XAudioCDRegionInfoGUI::regionFadeInModeButton(XButton* sender) {
  const int32_t mode = isOn(sender) ? 1 : 0;
  onCurrentRegion([mode](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInMode(id, mode); });
  // Needed even when nothing was changed: with no region, it puts the clicked button back to its
  // off state. Otherwise it brings the button's title in line with the new mode.
  updateGUI();
}

void XAudioCDRegionInfoGUI::regionFadeOutModeButton(XButton* sender) {
  const int32_t mode = isOn(sender) ? 1 : 0;
  onCurrentRegion([mode](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutMode(id, mode); });
  updateGUI();
}

void XAudioCDRegionInfoGUI::regionFadeInSetLinear(XButton*) {
  // No redraw follows here, nor in the curve-type actions and the gain reset. The panel catches up
  // when the layout sends one of the messages listed in listenToMessageFromController.
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInCurveToLinear(id); });
}

void XAudioCDRegionInfoGUI::regionFadeOutSetLinear(XButton*) {
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutCurveToLinear(id); });
}

void XAudioCDRegionInfoGUI::regionFadeInCurveTypeToExp(QObject*) {
  // Type 0 is the exponential curve and 1 the S-curve, the coding updateGUI uses for label and
  // box.
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInCurveType(id, 0); });
}

void XAudioCDRegionInfoGUI::regionFadeInCurveTypeToSCurve(QObject*) {
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeInCurveType(id, 1); });
}

void XAudioCDRegionInfoGUI::regionFadeOutCurveTypeToExp(QObject*) {
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutCurveType(id, 0); });
}

void XAudioCDRegionInfoGUI::regionFadeOutCurveTypeToSCurve(QObject*) {
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) { l.setAudioCDRegionFadeOutCurveType(id, 1); });
}

void XAudioCDRegionInfoGUI::regionResetGain(XButton*) {
  onCurrentRegion([](XAudioCDLayout& l, uint64_t id) {
    // Asks first, as the typed gain does. The factor 1.0 leaves the level unchanged, which is 0
    // dB.
    if (l.willSetAudioCDRegionGain(id)) l.setAudioCDRegionGain(id, 1.0f);
  });
}

// Sorts messages by sender first and by name second. While the panel is not receiving, a message
// is dropped with result 0 and is not passed on.
OSStatus XAudioCDRegionInfoGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                              const CfRef& prms) {
  if (!isReceiving()) return 0;
  try {
    Ref<XAudioCDLayout> l = audioCDLayout();
    if (Ref<XController> b = l ? l->timePollerBrodcaster() : Ref<XController>(); b && controller.get() == b.get()) {
      // Position messages keep coming during playback, so the fields are redrawn only when
      // playback has reached another region. While index 3 is shown and current, a message changes
      // nothing; when the index becomes 4, the panel redraws once and stores 4.
      if (m == kXAudioGeneratorCurrentPositionChanged && l->isPlaying() &&
          l->currentAudioCDRegionIndex() != currentAudioRegionIndex_)
        updateGUI();
      return XAudioGeneratorGUI::listenToMessageFromController(controller, m, prms);
    }
    // Messages after which a shown value may be out of date. A new layout message that changes
    // region data has to be added here, or the fields stay as they were until the next redraw.
    static constexpr std::string_view kRefreshing[] = {kXAudioGeneratorUpdateAfterUndoCmd,
                                                       kXAudioCDLayoutRemoveAll,
                                                       kXAudioCDLayoutShiftedAudioCDRegion,
                                                       kXAudioCDLayoutAudioCDRegionFadeChanged,
                                                       kXAudioCDLayoutSetCurrentAudioCDRegion,
                                                       kXAudioCDLayoutTrimLeftAudioCDRegion,
                                                       kXAudioCDLayoutTrimRightAudioCDRegion,
                                                       kXAudioCDLayoutExtendAudioCDRegion,
                                                       kXAudioCDLayoutAudioCDRegionTextDataChanged,
                                                       kXAudioCDLayoutReplaceAudioCDRegion,
                                                       kXAudioGeneratorProjectRestored,
                                                       "kXAudioGeneratorSavedChanges"};
    for (std::string_view name : kRefreshing)
      if (m == name) {
        updateGUI();
        // A listed message goes from here straight to the delegate, while any other one takes the
        // base class's path.
        return broadcastMessageToDelegate(controller, m, prms);
      }
    return XAudioGeneratorGUI::listenToMessageFromController(controller, m, prms);
  } catch (const CXException& e) {
    ReportError("[XAudioCDRegionInfoGUI listenToMessageFromController]", e.GetCode());
    return e.GetCode();
  }
}

/*
 * Connects a set of optional controls to the current track of an XAudioCDLayout, in both
 * directions. Typed text arrives in textControlDone, which sorts it by control, writes it to the
 * layout or its text record and ends in updateGUI, so the controls show what the layout kept.
 * Messages from the layout lead back to the same updateGUI. The outlets have to be filled before
 * awakeFromNib, which attaches delegates, actions and colours to them. cdTrackID_ remembers the
 * track on display for the lock and pregap actions and for the message filter.
 */
#include "cd/ui/XAudioCDTrackInfoGUI.h"

#include <QLayout>
#include <QRegularExpression>

#include <cmath>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutUndoGuard.h"
#include "cd/ui/XAudioCDLayoutTimeText.h"
#include "cd/ui/XAudioCDTrackInfoEditor.h"
#include "cd/ui/XAudioCDTrackInfoView.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XStripArtwork.h"

namespace {

const QColor kTrackInfoTitleColour(75, 166, 251);
const QColor kTrackInfoButtonColour = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
const QColor kTrackInfoIndexColour(255, 128, 0);

constexpr const char kTrackInfoRetryTip[] =
    "Tip: check if the other CD-Tracks, or the crossfades and overlaps between this and other regions allow to do it.";

// A missing string becomes an empty one, so updateGUI can pass record fields on without testing
// them.
std::string trackInfoText(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

std::string trackInfoLocalized(const char* text) { return LocalizedString({}, text, ""); }

}  // namespace

XAudioCDTrackInfoGUI::XAudioCDTrackInfoGUI() = default;

XAudioCDTrackInfoGUI::~XAudioCDTrackInfoGUI() {
  // The controls may outlive this editor inside a view that is kept.
  Outlets& o = outlets_;
  // A control that has since been given another delegate is left alone; clearing it blindly would
  // cut off its new owner. Outlets whose widget is already destroyed read as null here, because
  // they are QPointers.
  for (XTextControl* c :
       {o.cdTrackIndex.data(), o.cdTrackStart.data(), o.cdTrackLength.data(), o.cdTrackPause.data(),
        o.cdTrackTitle.data(), o.cdTextPerformer.data(), o.cdTextSongwriter.data(), o.cdTextComposer.data(),
        o.cdTextArranger.data(), o.cdTextMessage.data(), o.cdTrackIsrcCode.data(), o.cdTrackComment.data()})
    if (c && c->textControlDelegate() == this) c->setTextControlDelegate(nullptr);
}

// Run once, after the outlets are assigned: a control connected later gets no delegate, action or
// colour. A second run on the same check boxes would connect their clicks twice.
void XAudioCDTrackInfoGUI::awakeFromNib() {
  XAudioGeneratorGUI::awakeFromNib();
  Outlets& o = outlets_;
  for (XTextControl* c :
       {o.cdTrackStart.data(), o.cdTrackLength.data(), o.cdTrackPause.data(), o.cdTrackTitle.data(),
        o.cdTrackComment.data(), o.cdTrackIsrcCode.data(), o.cdTextPerformer.data(), o.cdTextSongwriter.data(),
        o.cdTextComposer.data(), o.cdTextArranger.data(), o.cdTextMessage.data()})
    if (c) c->setTitleTextColor(kTrackInfoTitleColour);
  if (o.cdTrackIndex) o.cdTrackIndex->setTitleTextColor(kTrackInfoIndexColour);
  // The cast gives the list one element type, as the pregap outlet is an XToggleButton and the
  // others are XButtons.
  for (XButton* b :
       {static_cast<XButton*>(o.cdTrackPreGapMode.data()), o.editAudioCDTrackInfoButton.data(),
        o.cdTextCopyToAll.data(), o.cdTextCopyToNext.data(), o.cdTrackIndexUp.data(), o.cdTrackIndexDown.data()})
    if (b) b->setTitleTextColor(kTrackInfoButtonColour);
  if (XToggleButton* lock = o.cdTrackPauseLocked) {
    lock->setImage(XStripArtwork::pixmap(QStringLiteral("tastoLockedRed 32x20")));
    lock->setImage2(XStripArtwork::pixmap(QStringLiteral("tastoLockedRed02 32x20")));
    lock->awakeFromNib();
  }
  if (XToggleButton* mode = o.cdTrackPreGapMode) {
    mode->setImage(XStripArtwork::pixmap(QStringLiteral("tastoBluDark01 70x20")));
    mode->awakeFromNib();
  }
  for (XTextControl* c :
       {o.cdTrackIndex.data(), o.cdTrackStart.data(), o.cdTrackLength.data(), o.cdTrackPause.data(),
        o.cdTrackTitle.data(), o.cdTextPerformer.data(), o.cdTextSongwriter.data(), o.cdTextComposer.data(),
        o.cdTextArranger.data(), o.cdTextMessage.data(), o.cdTrackIsrcCode.data(), o.cdTrackComment.data()})
    if (c) c->setTextControlDelegate(this);

  // The closures live in the buttons, so they hold a weak reference. A strong one would let a
  // button keep the panel alive; with this one, a click after the panel is gone does nothing.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  // Turns a member function without arguments into a button action that drops the sender. The edit
  // button is bound separately below because its method needs the sender to find the window.
  auto bind = [weak](void (XAudioCDTrackInfoGUI::*action)()) {
    return [weak, action](XButton*) {
      if (Ref<XAudioCDTrackInfoGUI> me = refCast<XAudioCDTrackInfoGUI>(weak.lock())) ((*me).*action)();
    };
  };
  const std::pair<XButton*, void (XAudioCDTrackInfoGUI::*)()> buttons[] = {
      {o.cdTextCopyToAll, &XAudioCDTrackInfoGUI::cdTextCopyToAll},
      {o.cdTextCopyToNext, &XAudioCDTrackInfoGUI::cdTextCopyToNext},
      {o.cdTrackPauseLocked, &XAudioCDTrackInfoGUI::cdTrackPauseLocked},
      {o.cdTrackPreGapMode, &XAudioCDTrackInfoGUI::cdTrackPreGapMode},
      {o.cdTrackIndexUp, &XAudioCDTrackInfoGUI::cdTrackIndexUp},
      {o.cdTrackIndexDown, &XAudioCDTrackInfoGUI::cdTrackIndexDown}};
  for (const auto& [b, action] : buttons)
    if (b) b->setAction(bind(action));
  if (XButton* edit = o.editAudioCDTrackInfoButton)
    edit->setAction([weak](XButton* sender) {
      if (Ref<XAudioCDTrackInfoGUI> me = refCast<XAudioCDTrackInfoGUI>(weak.lock()))
        me->showAudioCDTrackInfoEditor(sender);
    });
  const std::pair<QCheckBox*, void (XAudioCDTrackInfoGUI::*)()> boxes[] = {
      {o.cdTrackCopyProtection, &XAudioCDTrackInfoGUI::copyProtection},
      {o.cdTrackPreEmphasis, &XAudioCDTrackInfoGUI::preEmphasis}};
  // The signal is clicked, not toggled: Qt emits clicked for user action but not for setChecked,
  // so refreshing the boxes in updateGUI does not write the values back to the layout.
  for (const auto& [box, action] : boxes)
    if (box) QObject::connect(box, &QCheckBox::clicked, box, [f = bind(action)] { f(nullptr); });
  // This overrides an earlier setEditable(false), so a caller that wants a read-only panel has to
  // ask for it after this method has run.
  editable_ = true;
  updateGUI();
}

// A null object gives false, since dynamic_cast of a null pointer is null.
bool XAudioCDTrackInfoGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

// The result can be empty when no layout is bound. storeTime and storeCDText use it untested
// because textControlDone has already returned in that case.
Ref<XAudioCDLayout> XAudioCDTrackInfoGUI::audioCDLayout() const { return refCast<XAudioCDLayout>(audioGenerator()); }

void XAudioCDTrackInfoGUI::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  XAudioGeneratorGUI::setAudioGenerator(source);
  // Drops the number that belonged to the previous source. The refresh that follows replaces this
  // zero, either with the new layout's current index or with kNoCDTrack.
  cdTrackID_ = 0;
  updateGUI();
}

void XAudioCDTrackInfoGUI::setEditable(bool editable) {
  editable_ = editable;
  updateGUI();
}

// ---------------------------------------------------------------------------
// Showing the track

void XAudioCDTrackInfoGUI::updateGUI() {
  // Three cases count as having no track: no layout, no current index, and an index for which the
  // layout returns no track. All of them end in clearGUI, so the code below can use i freely.
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t i = layout ? layout->currentCDTrackIndex() : XAudioCDLayout::kNone;
  if (!layout || i == XAudioCDLayout::kNone || !layout->cdTrackAtIndex(i)) {
    clearGUI();
    return;
  }
  // Zero-based, and taken at this moment. The lock and pregap actions write to this index, so they
  // act on the track the user sees.
  cdTrackID_ = uint64_t(i);
  Outlets& o = outlets_;
  // clearGUI disables these widgets, so they have to be enabled again when a track comes back.
  for (QWidget* w :
       {static_cast<QWidget*>(o.cdTrackCopyProtection.data()), static_cast<QWidget*>(o.cdTrackPreEmphasis.data()),
        static_cast<QWidget*>(o.cdTrackPauseLocked.data()), static_cast<QWidget*>(o.cdTrackPreGapMode.data())})
    if (w) w->setEnabled(true);
  for (QWidget* w : {o.cdTextCopyToAll.data(), o.cdTextCopyToNext.data(), o.cdTrackIndexUp.data(),
                     o.cdTrackIndexDown.data(), o.editAudioCDTrackInfoButton.data()})
    if (w) w->setEnabled(true);
  for (XTextControl* c :
       {o.cdTrackPause.data(), o.cdTrackStart.data(), o.cdTrackLength.data(), o.cdTrackIndex.data(),
        o.cdTrackIsrcCode.data(), o.cdTrackTitle.data(), o.cdTrackComment.data(), o.cdTextPerformer.data(),
        o.cdTextSongwriter.data(), o.cdTextComposer.data(), o.cdTextArranger.data(), o.cdTextMessage.data()}) {
    if (!c) continue;
    if (editable_) {
      c->setEditable(true);
    } else {
      c->setEnabled(true);
      c->setEditable(false);
    }
  }
  // An unchanged field keeps an editor that is open on it.
  auto show = [](XTextControl* c, const std::string& text) {
    // An empty text is compared as a single space, the form in which the control's title stands
    // for no text. For example, a title of one space and an empty new value count as equal, and
    // the control is not touched.
    const QString t = QString::fromStdString(text);
    if (c && c->title() != (t.isEmpty() ? QStringLiteral(" ") : t)) c->setCntrlTextValue(t);
  };
  if (Ref<XAudioCDTextRecord> r = layout->cdTrackCDTextRecord(i)) {
    show(o.cdTrackTitle, trackInfoText(r->cdTextTitle()));
    show(o.cdTextPerformer, trackInfoText(r->cdTextPerformer()));
    show(o.cdTextSongwriter, trackInfoText(r->cdTextSongWriter()));
    show(o.cdTextComposer, trackInfoText(r->cdTextComposer()));
    show(o.cdTextArranger, trackInfoText(r->cdTextArranger()));
    show(o.cdTextMessage, trackInfoText(r->cdTextMessage()));
  }
  show(o.cdTrackIsrcCode, layout->cdTrackIsrcCode(i));
  // Shown one-based: index 0 appears as 1. textControlDone subtracts the one again when a number
  // is typed.
  show(o.cdTrackIndex, std::to_string(i + 1));
  show(o.cdTrackLength, layout->framesToTime(int64_t(layout->cdTrackLength(i))));
  show(o.cdTrackStart, layout->framesToTime(int64_t(layout->cdTrackStart(i))));
  show(o.cdTrackPause, layout->framesToTime(int64_t(layout->cdTrackPause(i))));
  show(o.cdTrackComment, layout->cdTrackComment(i));
  if (o.cdTrackPreGapMode) o.cdTrackPreGapMode->setTitle(QString::fromStdString(layout->cdTrackPreGapModeText(i)));
  // Any nonzero mode lights the button, while its title carries the layout's own text for the
  // mode.
  setState(o.cdTrackPreGapMode, layout->cdTrackPreGapMode(i) != 0);
  setState(o.cdTrackPauseLocked, layout->cdTrackPauseLocked(i));
  if (o.cdTrackCopyProtection) o.cdTrackCopyProtection->setChecked(layout->cdTrackCopyProtection(i));
  if (o.cdTrackPreEmphasis) o.cdTrackPreEmphasis->setChecked(layout->cdTrackPreEmphasis(i));
  // Has to come last, because the warnings are worked out from the titles of the controls filled
  // above.
  checkWarnings();
}

void XAudioCDTrackInfoGUI::clearGUI() {
  // With this value the lock and pregap actions return early, so they cannot write to a track that
  // is no longer shown.
  cdTrackID_ = kNoCDTrack;
  Outlets& o = outlets_;
  for (XTextControl* c :
       {o.cdTrackIsrcCode.data(), o.cdTrackTitle.data(), o.cdTextPerformer.data(), o.cdTextSongwriter.data(),
        o.cdTextComposer.data(), o.cdTextArranger.data(), o.cdTextMessage.data(), o.cdTrackComment.data(),
        o.cdTrackLength.data(), o.cdTrackStart.data(), o.cdTrackPause.data()})
    if (c) c->setCntrlTextValue(QString());
  if (o.cdTrackIndex) o.cdTrackIndex->setCntrlTextValue(QStringLiteral("-"));
  setState(o.cdTrackPauseLocked, false);
  setState(o.cdTrackPreGapMode, false);
  for (QCheckBox* b : {o.cdTrackCopyProtection.data(), o.cdTrackPreEmphasis.data()})
    if (b) b->setChecked(false);
  // The marks are hidden by hand because this path does not go through checkWarnings; otherwise a
  // mark from the previous track would stay visible over an empty field.
  for (QLabel* l : {o.cdTextTitleWarning.data(), o.cdTextPerformerWarning.data(), o.cdTextSongwriterWarning.data(),
                    o.cdTextComposerWarning.data(), o.cdTextArrangerWarning.data(), o.cdTextMessageWarning.data(),
                    o.cdTrackIsrcWarning.data(), o.cdTextLengthWarningMessage.data()})
    if (l) l->setVisible(false);
  // Each entry is cast to QWidget so that text controls, buttons and check boxes fit in one list.
  // A control added to the panel belongs here and in the enabling lists of updateGUI.
  for (QWidget* w : {static_cast<QWidget*>(o.cdTrackIndex.data()),
                     static_cast<QWidget*>(o.cdTrackStart.data()),
                     static_cast<QWidget*>(o.cdTrackLength.data()),
                     static_cast<QWidget*>(o.cdTrackPause.data()),
                     static_cast<QWidget*>(o.cdTrackTitle.data()),
                     static_cast<QWidget*>(o.cdTextPerformer.data()),
                     static_cast<QWidget*>(o.cdTextSongwriter.data()),
                     static_cast<QWidget*>(o.cdTextComposer.data()),
                     static_cast<QWidget*>(o.cdTextArranger.data()),
                     static_cast<QWidget*>(o.cdTextMessage.data()),
                     static_cast<QWidget*>(o.cdTrackIsrcCode.data()),
                     static_cast<QWidget*>(o.cdTrackComment.data()),
                     static_cast<QWidget*>(o.cdTrackPauseLocked.data()),
                     static_cast<QWidget*>(o.cdTrackPreGapMode.data()),
                     static_cast<QWidget*>(o.cdTrackCopyProtection.data()),
                     static_cast<QWidget*>(o.cdTrackPreEmphasis.data()),
                     static_cast<QWidget*>(o.editAudioCDTrackInfoButton.data()),
                     static_cast<QWidget*>(o.cdTextCopyToAll.data()),
                     static_cast<QWidget*>(o.cdTextCopyToNext.data()),
                     static_cast<QWidget*>(o.cdTrackIndexUp.data()),
                     static_cast<QWidget*>(o.cdTrackIndexDown.data())})
    if (w) w->setEnabled(false);
}

bool XAudioCDTrackInfoGUI::checkWarning(const QString& text, QLabel* mark) {
  // QString::size counts UTF-16 units, so a character outside the basic plane counts as two. A
  // text of 32 units passes and one of 33 is flagged.
  const bool tooLong = text.size() > kCDTextMaxLength;
  if (mark) mark->setVisible(tooLong);
  // The message label is shared by the six CD-Text fields, so after several calls it reflects the
  // last one; checkWarnings sets it again from the combined result.
  if (outlets_.cdTextLengthWarningMessage) outlets_.cdTextLengthWarningMessage->setVisible(tooLong);
  return tooLong;
}

void XAudioCDTrackInfoGUI::checkWarnings() {
  Outlets& o = outlets_;
  auto textOf = [](XTextControl* c) { return c ? c->title() : QString(); };
  bool any = false;
  const std::pair<XTextControl*, QLabel*> texts[] = {
      {o.cdTrackTitle, o.cdTextTitleWarning},          {o.cdTextPerformer, o.cdTextPerformerWarning},
      {o.cdTextSongwriter, o.cdTextSongwriterWarning}, {o.cdTextComposer, o.cdTextComposerWarning},
      {o.cdTextArranger, o.cdTextArrangerWarning},     {o.cdTextMessage, o.cdTextMessageWarning}};
  // The |= operator does not short-circuit, so checkWarning runs for each row and updates each
  // mark even after one text was found too long.
  for (const auto& [control, mark] : texts) any |= checkWarning(textOf(control), mark);
  if (o.cdTrackIsrcWarning) {
    const QString isrc = textOf(o.cdTrackIsrcCode);
    // The control's title can be a single space when there is no code, and that must not be marked
    // as an invalid ISRC.
    const bool empty = isrc.isEmpty() || isrc == QStringLiteral(" ");
    o.cdTrackIsrcWarning->setVisible(!empty && !XAudioCDLayout::checkIsrcCode(isrc.toStdString()));
  }
  // Repairs the shared label after the loop. With a 40 character title and a 5 character message,
  // the last call in the loop hides the label and this line shows it again.
  if (o.cdTextLengthWarningMessage) o.cdTextLengthWarningMessage->setVisible(any);
}

// Used for typed codes, where an alert is wanted. A refresh sets the same mark through
// checkWarnings without an alert, so stepping through tracks does not interrupt the user. The
// method returns no verdict, and textControlDone stores the code after it either way.
void XAudioCDTrackInfoGUI::checkIsrcCode(const QString& text) {
  if (!audioGenerator() || text.isEmpty()) {
    if (outlets_.cdTrackIsrcWarning) outlets_.cdTrackIsrcWarning->setVisible(false);
    return;
  }
  if (XAudioCDLayout::checkIsrcCode(text.toStdString())) {
    if (outlets_.cdTrackIsrcWarning) outlets_.cdTrackIsrcWarning->setVisible(false);
    return;
  }
  if (outlets_.cdTrackIsrcWarning) outlets_.cdTrackIsrcWarning->setVisible(true);
  showAlert(trackInfoLocalized("WARNING: invalid ISRC code format."), 0,
            trackInfoLocalized("ISRC codes are always 12 characters long in the form CCXXXYYNNNNN (where CC:Country "
                               "Code, XXX:Agent Code, YY:Year Of Release, NNNNN:Designation Code)"));
}

void XAudioCDTrackInfoGUI::showNoCurrentCDTrackWarning() {
  showAlert(trackInfoLocalized("Sorry, there is not any selected CD-Track"), 0);
}

// ---------------------------------------------------------------------------
// Typed values

int64_t XAudioCDTrackInfoGUI::textControlType(XTextControl* control) {
  // Number entry is an integer, and the three time fields follow the layout's x-axis unit.
  // storeTime parses with that same unit, so the accepted input and the parser have to change
  // together. Without a layout, unit 0 is used.
  const Outlets& o = outlets_;
  if (!control) return XTextControl::kTextType;
  if (control == o.cdTrackIndex) return XTextControl::kIntegerType;
  if (control != o.cdTrackLength && control != o.cdTrackStart && control != o.cdTrackPause)
    return XTextControl::kTextType;
  Ref<XAudioCDLayout> layout = audioCDLayout();
  return XAudioCDLayoutTimeText::textControlTypeForUnit(layout ? layout->xAxisUnit() : 0);
}

// Entry point for text the user has finished typing. A CXException from the layout is reported
// with its code, and the refresh at the end still runs, so a rejected or adjusted value is
// replaced on screen by the one the layout holds.
void XAudioCDTrackInfoGUI::textControlDone(XTextControl* control, const QString& stringValue) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !control) return;
  try {
    const Outlets& o = outlets_;
    const int64_t current = layout->currentCDTrackIndex();
    if (control == o.cdTrackLength || control == o.cdTrackStart || control == o.cdTrackPause) {
      storeTime(control, stringValue);
    } else if (control == o.cdTrackIndex) {
      // toLongLong returns 0 for text that is not a number, so letters, zero and negative input
      // all fall out at the test below. Typing 3 selects index 2. No upper limit is tested here;
      // the layout receives the index as it is.
      const long long n = stringValue.trimmed().toLongLong();
      if (n > 0) layout->setCurrentCDTrackIndex(int64_t(n - 1), true, true);
    } else if (control == o.cdTrackComment) {
      if (layout->cdTrackAtIndex(current)) {
        // The undo step is set up before the recording guard is created, and the guard then covers
        // the setter. The ISRC and CD-Text edits keep the same order.
        setupUndo(trackInfoLocalized("Set CD-Track CDText Comment"), nullptr);
        UndoRecordingOff off(*layout);
        layout->setCdTrackComment(current, stringValue.toStdString());
      }
    } else if (control == o.cdTrackIsrcCode) {
      if (layout->numOfCDTracks() > 0 && layout->cdTrackAtIndex(current)) {
        QString isrc = stringValue;
        // Removes whitespace inside the code as well as around it, before both the check and the
        // storing. For example, "US ABC 99 12345" becomes "USABC9912345", which has the 12
        // characters the check's alert describes.
        isrc.remove(QRegularExpression(QStringLiteral("\\s")));
        checkIsrcCode(isrc);
        control->setCntrlTextValue(isrc);
        setupUndo(trackInfoLocalized("Set CD-Track CDText ISRC Code"), nullptr);
        UndoRecordingOff off(*layout);
        layout->setCdTrackIsrcCode(current, isrc.toStdString());
      }
    } else {
      // The remaining controls are looked up in the CD-Text table; one that is not listed there
      // changes nothing.
      storeCDText(control, stringValue);
    }
  } catch (const CXException& e) {
    ReportError("[XAudioCDTrackInfoGUI textControlDone]", e.GetCode());
  }
  updateGUI();
}

// Converts the text to frames, lets the layout veto the edit, then stores it and compares the
// result. It relies on textControlDone for a non-null layout, and for the refresh that puts the
// real value back into the field on each return below.
void XAudioCDTrackInfoGUI::storeTime(XTextControl* control, const QString& text) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t i = layout->currentCDTrackIndex();
  if (!layout->cdTrackAtIndex(i)) return;
  const Outlets& o = outlets_;
  const float rate = float(layout->audioCDSampleRate());
  const uint64_t frames = XAudioCDLayoutTimeText::framesFromText(text, rate, layout->xAxisUnit());
  const char* missed = nullptr;
  if (control == o.cdTrackLength) {
    // A refusal ends the edit without a further message from here. The question is put before the
    // recording guard exists, as it is in the start and pause branches.
    if (!layout->willSetCdTrackLength(i)) return;
    UndoRecordingOff off(*layout);
    // The setter returns the length it really applied. If 441000 frames were asked for and 400000
    // come back, the two differ and the warning is chosen; the shorter length stays in the layout.
    if (layout->setCdTrackLength(i, frames) != frames)
      missed = "Warning: it was not possible to set the CD-Track length to the wanted value";
  } else if (control == o.cdTrackStart) {
    if (!layout->willSetCdTrackStart(i)) return;
    UndoRecordingOff off(*layout);
    if (layout->setCdTrackStart(i, frames) != frames)
      missed = "Warning: it was not possible to set the CD-Track start to the wanted value";
  } else {
    // Index 0 is the first track, whose pregap cannot be edited. This test and the lock test come
    // before willSetCdTrackPause, so a refused edit does not begin a change in the layout.
    if (i < 1) {
      showAlert(trackInfoLocalized("Sorry, it is not possible to set the PreGap of the first CDTrack."),
                kXAudioCDLayoutErrLocs,
                trackInfoLocalized("According to the RedBook Standard, the PreGap of the first CDTrack is fixed to 2 "
                                   "secs. You can shift in time the AudioRegion, if needed."));
      return;
    }
    if (layout->cdTrackPauseLocked(i)) {
      showAlert(trackInfoLocalized("Sorry, the PreGap of the this CDTrack is locked."), 0);
      return;
    }
    if (!layout->willSetCdTrackPause(i)) return;
    UndoRecordingOff off(*layout);
    if (layout->setCdTrackPause(i, frames) != frames)
      missed = "Warning: it was not possible to set the CD-Track pause to the wanted value";
  }
  // The alert waits until here because each guard is local to its branch and has ended by now, so
  // undo recording is not held off while a dialog is open.
  if (missed) showAlert(trackInfoLocalized(missed), 0, trackInfoLocalized(kTrackInfoRetryTip));
  // Runs after exact and adjusted edits alike, since moving one track's times can affect its
  // neighbours. The early returns above skip it because they changed nothing.
  layout->checkCDTracksAndShowWarnings();
}

void XAudioCDTrackInfoGUI::storeCDText(XTextControl* control, const QString& text) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const Outlets& o = outlets_;
  using Setter = void (XAudioCDTextRecord::*)(const Ref<CfString>&);
  // One row ties a control to its mark, its setter in the text record and its undo name. A further
  // CD-Text field needs a row here and in checkWarnings, plus its place in the control lists and
  // in updateGUI.
  struct Field {
    XTextControl* control;
    QLabel* mark;
    Setter set;
    const char* undoName;
  };
  const Field fields[] = {
      {o.cdTrackTitle, o.cdTextTitleWarning, &XAudioCDTextRecord::setCdTextTitle, "Set CD-Track Title"},
      {o.cdTextPerformer, o.cdTextPerformerWarning, &XAudioCDTextRecord::setCdTextPerformer,
       "Set CD-Track CDText Performer"},
      {o.cdTextSongwriter, o.cdTextSongwriterWarning, &XAudioCDTextRecord::setCdTextSongWriter,
       "Set CD-Track CDText SongWriter"},
      {o.cdTextComposer, o.cdTextComposerWarning, &XAudioCDTextRecord::setCdTextComposer,
       "Set CD-Track CDText Composer"},
      {o.cdTextArranger, o.cdTextArrangerWarning, &XAudioCDTextRecord::setCdTextArranger,
       "Set CD-Track CDText Arranger"},
      {o.cdTextMessage, o.cdTextMessageWarning, &XAudioCDTextRecord::setCdTextMessage, "Set CD-Track CDText Message"}};
  for (const Field& f : fields) {
    // The control is not null here, so a row whose outlet is unconnected cannot match by accident.
    if (control != f.control) continue;
    if (layout->numOfCDTracks() == 0) return;
    Ref<XAudioCDTextRecord> record = layout->cdTrackCDTextRecord(layout->currentCDTrackIndex());
    // Without a record there is nothing to write to, so the method leaves before an undo step is
    // set up.
    if (!record) return;
    setupUndo(trackInfoLocalized(f.undoName), nullptr);
    {
      // The text goes straight into the record, not through a layout setter, yet the guard is on
      // the layout. Its own block ends the guard as soon as the text is stored.
      UndoRecordingOff off(*layout);
      ((*record).*f.set)(CfString::fromUTF8(text.toStdString()));
    }
    // Checked after storing: a text over the limit is kept at full length and merely marked.
    checkWarning(text, f.mark);
    return;
  }
}

// ---------------------------------------------------------------------------
// Messages

OSStatus XAudioCDTrackInfoGUI::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                             const CfRef& prms) {
  // A panel that is not receiving ignores the message altogether and does not hand it to the base
  // class either.
  if (!isReceiving()) return 0;
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Messages from any other controller skip the refresh logic and go to the base class.
  if (layout && controller.get() == layout.get()) {
    // What changes the current track, its times or its flags.
    static constexpr std::string_view kRefreshingMessages[] = {
        kXAudioGeneratorUpdateAfterUndoCmd,       kXAudioCDLayoutRemoveAll,
        kXAudioCDLayoutAddFirstCDTrack,           kXAudioCDLayoutSplitCDTrack,
        kXAudioCDLayoutMovedCDTrackMarkers,       kXAudioCDLayoutCDTrackLockChanged,
        kXAudioCDLayoutCDTrackPregGapModeChanged, kXAudioCDLayoutRemoveCDTrackMarkers,
        kXAudioGeneratorProjectRestored,          "kXAudioGeneratorSavedChanges",
        kXAudioCDLayoutSetCurrentCDTrackIndex};
    bool refresh = false;
    // string_view compares the characters, not the addresses, so a message name matches wherever
    // its text is stored.
    for (std::string_view name : kRefreshingMessages) refresh |= m == name;
    if (!refresh && m == kXAudioCDLayoutCDTrackCDTextRecordChanged) {
      // Only a change of the track shown.
      auto* track = dynamic_cast<const XAudioCDTrack*>(prms.get());
      // A missing parameter or one that is not a track gives no refresh. If index 2 is on display
      // and the record of index 4 changed, the numbers differ and the message goes on to the base
      // class.
      refresh = track && uint64_t(layout->cdTrackIndex(track)) == cdTrackID_;
    }
    if (refresh) {
      updateGUI();
      // A refreshing message is passed to the delegate directly and does not reach the base class
      // handler. The panel is updated first, so the delegate finds it up to date.
      return broadcastMessageToDelegate(controller, m, prms);
    }
  }
  return XAudioGeneratorGUI::listenToMessageFromController(controller, m, prms);
}

// ---------------------------------------------------------------------------
// Actions

void XAudioCDTrackInfoGUI::cdTextCopyToAll() {
  // The source is the layout's current track at the time of the click, not the remembered
  // cdTrackID_.
  if (Ref<XAudioCDLayout> layout = audioCDLayout()) layout->copyCDTextToAll(layout->currentCDTrackIndex());
}

void XAudioCDTrackInfoGUI::cdTextCopyToNext() {
  if (Ref<XAudioCDLayout> layout = audioCDLayout()) layout->copyCDTextToNext(layout->currentCDTrackIndex());
}

void XAudioCDTrackInfoGUI::copyProtection() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  // Qt has already switched the box when clicked is emitted, so isChecked is the new value to
  // store.
  if (layout && outlets_.cdTrackCopyProtection)
    layout->setCdTrackCopyProtection(layout->currentCDTrackIndex(), outlets_.cdTrackCopyProtection->isChecked());
}

void XAudioCDTrackInfoGUI::preEmphasis() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (layout && outlets_.cdTrackPreEmphasis)
    layout->setCdTrackPreEmphasis(layout->currentCDTrackIndex(), outlets_.cdTrackPreEmphasis->isChecked());
}

void XAudioCDTrackInfoGUI::cdTrackPauseLocked() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || cdTrackID_ == kNoCDTrack) return;
  // Takes the state from the button, and the refresh after it reads the flag back, so the button
  // ends up showing what the layout holds.
  layout->setCdTrackPauseLocked(int64_t(cdTrackID_), isOn(outlets_.cdTrackPauseLocked));
  updateGUI();
}

void XAudioCDTrackInfoGUI::cdTrackPreGapMode() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || cdTrackID_ == kNoCDTrack) return;
  // The button writes just 0 or 1, although updateGUI shows any nonzero mode as on.
  layout->setCdTrackPreGapMode(int64_t(cdTrackID_), isOn(outlets_.cdTrackPreGapMode) ? 1 : 0);
  updateGUI();
}

void XAudioCDTrackInfoGUI::cdTrackIndexUp() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t i = layout ? layout->currentCDTrackIndex() : XAudioCDLayout::kNone;
  // No upper limit is tested in this method; on the last track the layout is still given i + 1.
  if (i != XAudioCDLayout::kNone) layout->setCurrentCDTrackIndex(i + 1, true, true);
}

void XAudioCDTrackInfoGUI::cdTrackIndexDown() {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  const int64_t i = layout ? layout->currentCDTrackIndex() : XAudioCDLayout::kNone;
  // At index 0 the step is dropped, so -1 is not passed to the layout.
  if (i != XAudioCDLayout::kNone && i > 0) layout->setCurrentCDTrackIndex(i - 1, true, true);
}

// ---------------------------------------------------------------------------
// The editor sheet

void XAudioCDTrackInfoGUI::showAudioCDTrackInfoEditor(QWidget* sender) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || layout->numOfCDTracks() == 0) {
    showNoCurrentCDTrackWarning();
    return;
  }
  // The sender's window carries the sheet, so without a sender there is nothing to attach it to.
  if (!sender) return;
  Ref<XAudioCDTrackInfoGUI> self = refCast<XAudioCDTrackInfoGUI>(weakSelf().lock());
  // The sheet object is made at the first opening and reused, whereas the track view inside it is
  // new each time.
  if (!audioCDTrackInfoEditor_) audioCDTrackInfoEditor_ = makeRef<XAudioCDTrackInfoEditor>();
  audioCDTrackInfoEditor_->setAudioCDTrackInfoGUI(self);
  // The view of the previous opening leaves the layout and the sheet.
  if (Ref<XAudioCDTrackInfoView> old = std::move(audioCDTrackInfoEditorView_)) old->setAudioCDLayout({});
  audioCDTrackInfoEditorView_ = makeRef<XAudioCDTrackInfoView>();
  audioCDTrackInfoEditor_->beginSheet(sender->window());
  QWidget* container = audioCDTrackInfoEditor_->cdTrackInfoViewContainer();
  // Builds the widgets and fills the inner panel's outlets. The lines below depend on that: before
  // this call the edit button outlet is null and the hiding would be skipped.
  QWidget* view = audioCDTrackInfoEditorView_->view(container);
  if (container && container->layout()) container->layout()->addWidget(view);
  XAudioCDTrackInfoGUI* inner = audioCDTrackInfoEditorView_->audioCDTrackInfoGUI();
  inner->setEditable(true);
  // The inner panel has the same edit button as this one; hiding it keeps the sheet from opening a
  // further sheet from within itself.
  if (XButton* edit = inner->outlets().editAudioCDTrackInfoButton) edit->setVisible(false);
  // Binding comes last, when the controls exist, and makes the inner panel fill itself from the
  // same layout.
  audioCDTrackInfoEditorView_->setAudioCDLayout(layout);
}

void XAudioCDTrackInfoGUI::closeAudioCDTrackInfoEditor() {
  // Ends the sheet but keeps both the editor and its view. The view stays bound to the layout
  // until the next opening replaces it or this panel is destroyed.
  if (audioCDTrackInfoEditor_) audioCDTrackInfoEditor_->endSheet();
}

/*
 * Shows one CD-Text record in a form of text fields, a genre pop-up and a check box, and stores
 * edits back into it. loadView builds the controls and ends in awakeFromNib, which connects them
 * and fills them for the first time. A finished text edit arrives in textControlDone and a genre
 * choice in cdTextGenrePopup; both write to the record and then call updateGUI, so the controls
 * show what the record holds. Messages about changes made elsewhere lead to the same refill, which
 * ends by checking the shown texts. The outlets are guarded pointers and may be null, hence the
 * tests before their use.
 */
#include "cd/ui/XAudioCDInfoGUI.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/ReportError.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"

namespace {

const QColor kCDInfoTitleColour(75, 166, 251);

// Null becomes an empty text, so a value the record does not have is shown and compared like an
// empty one.
QString cdInfoText(const Ref<CfString>& s) { return s ? QString::fromStdString(s->toUTF8()) : QString(); }
Ref<CfString> cdInfoCf(const QString& s) { return CfString::fromUTF8(s.toStdString()); }
// Exactly one blank counts as empty; two blanks are a text and go on to the code checks.
bool cdInfoIsBlank(const QString& s) { return s.isEmpty() || s == QStringLiteral(" "); }
// A control's text: the kit shows an empty title as one blank.
QString cdInfoFieldText(XTextControl* c) {
  const QString t = c ? c->title() : QString();
  return t == QStringLiteral(" ") ? QString() : t;
}
// Characters as a person counts them: code points, not UTF-16 units.
qsizetype cdInfoLength(const QString& s) { return s.toUcs4().size(); }

// A value field with its warning mark beside it.
XTextControl* addCDInfoRow(QFormLayout* form, const char* title, const char* name, const char* markName,
                           QPointer<QLabel>* mark) {
  // The row has no parent yet: addRow below gives it to the form's container, which then owns it
  // together with the field and the mark.
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* field = new XTextControl;
  field->setObjectName(QString::fromLatin1(name));
  // Its text is the value: the row's title names it for screen readers.
  field->setAccessibleName(QString::fromLatin1(title));
  field->setMinimumWidth(120);
  // A flat control draws no face: fill it, so that an empty field shows where to click.
  field->setAutoFillBackground(true);
  line->addWidget(field, 1);
  QLabel* warning = XAudioCDTextRecordGUI::makeWarningMark(QString::fromLatin1(markName));
  // Keeps the row's height and width while the mark is hidden.
  QSizePolicy keep = warning->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  warning->setSizePolicy(keep);
  line->addWidget(warning);
  *mark = warning;
  form->addRow(QString::fromLatin1(title), row);
  return field;
}

// Climbs from the field to its row widget and on to the form's container, so it depends on
// addCDInfoRow putting each field straight into a row of its own. Hiding the row through the form
// takes the title label with it, which hiding the field alone would leave behind. With a link of
// that chain missing it does nothing.
void setCDInfoRowVisible(XTextControl* field, bool visible) {
  QWidget* row = field ? field->parentWidget() : nullptr;
  QWidget* container = row ? row->parentWidget() : nullptr;
  if (auto* form = container ? qobject_cast<QFormLayout*>(container->layout()) : nullptr)
    form->setRowVisible(row, visible);
}

}  // namespace

// The container must not have a layout yet, since Qt does not install a second one.
void XAudioCDInfoGUI::loadView(QWidget* container) {
  auto* form = new QFormLayout(container);
  Outlets& o = outlets_;
  o.cdTextTitle = addCDInfoRow(form, "Title", "cdTextTitle", "cdTextTitleWarning", &o.cdTextTitleWarning);
  o.cdTextPerformer =
      addCDInfoRow(form, "Performer", "cdTextPerformer", "cdTextPerformerWarning", &o.cdTextPerformerWarning);
  o.cdTextSongwriter =
      addCDInfoRow(form, "Songwriter", "cdTextSongwriter", "cdTextSongwriterWarning", &o.cdTextSongwriterWarning);
  o.cdTextComposer =
      addCDInfoRow(form, "Composer", "cdTextComposer", "cdTextComposerWarning", &o.cdTextComposerWarning);
  o.cdTextArranger =
      addCDInfoRow(form, "Arranger", "cdTextArranger", "cdTextArrangerWarning", &o.cdTextArrangerWarning);
  o.cdTextMessage = addCDInfoRow(form, "Message", "cdTextMessage", "cdTextMessageWarning", &o.cdTextMessageWarning);
  o.cdTextLengthWarningMessage = new QLabel(QStringLiteral("CD-Text fields hold at most 32 characters."));
  o.cdTextLengthWarningMessage->setObjectName(QStringLiteral("cdTextLengthWarningMessage"));
  o.cdTextLengthWarningMessage->setWordWrap(true);
  o.cdTextLengthWarningMessage->setVisible(false);
  form->addRow(o.cdTextLengthWarningMessage);
  o.cdTextGenrePopup = new QComboBox;
  o.cdTextGenrePopup->setObjectName(QStringLiteral("cdTextGenrePopup"));
  o.cdTextGenrePopup->setAccessibleName(QStringLiteral("Genre"));
  form->addRow(QStringLiteral("Genre"), o.cdTextGenrePopup);
  o.audioCDEanUpcCode =
      addCDInfoRow(form, "EAN/UPC", "audioCDEanUpcCode", "audioCDEanUpcCodeWarning", &o.audioCDEanUpcCodeWarning);
  o.cdTrackIsrcCode = addCDInfoRow(form, "ISRC", "cdTrackIsrcCode", "cdTrackIsrcWarning", &o.cdTrackIsrcWarning);
  o.writeCDTexts = new QCheckBox(QStringLiteral("Write CD-Text"));
  o.writeCDTexts->setObjectName(QStringLiteral("writeCDTexts"));
  form->addRow(o.writeCDTexts);
  // Has to run last: it connects and fills just the outlets that are set by now.
  awakeFromNib();
}

void XAudioCDInfoGUI::awakeFromNib() {
  XAudioCDTextRecordGUI::awakeFromNib();
  Outlets& o = outlets_;
  // The handlers below hold the editor weakly: a click that comes after it is gone does nothing,
  // and the controls do not keep it alive.
  WeakRef<XAudioGeneratorGUI> weak = weakSelf();
  if (QComboBox* popup = o.cdTextGenrePopup) {
    // Items already there would shift the match between index and genre code.
    popup->clear();
    // Item i stands for genre code i + 1.
    for (int64_t code = 1; code <= XAudioCDTextRecord::kNumOfGenres; ++code)
      popup->addItem(QString::fromLatin1(XAudioCDTextRecord::genreName(code)));
    // activated is sent for a person's choice and not for setCurrentIndex, so updateGUI can select
    // an item without storing it again.
    QObject::connect(popup, QOverload<int>::of(&QComboBox::activated), popup, [weak, popup](int) {
      if (Ref<XAudioCDInfoGUI> me = refCast<XAudioCDInfoGUI>(weak.lock())) me->cdTextGenrePopup(popup);
    });
  }
  if (QCheckBox* box = o.writeCDTexts)
    QObject::connect(box, &QCheckBox::clicked, box, [weak, box](bool) {
      if (Ref<XAudioCDInfoGUI> me = refCast<XAudioCDInfoGUI>(weak.lock())) me->writeCDTexts(box);
    });
  for (XTextControl* c :
       {o.audioCDEanUpcCode.data(), o.cdTextTitle.data(), o.cdTrackIsrcCode.data(), o.cdTextPerformer.data(),
        o.cdTextSongwriter.data(), o.cdTextComposer.data(), o.cdTextArranger.data(), o.cdTextMessage.data()}) {
    if (!c) continue;
    c->setTitleTextColor(kCDInfoTitleColour);
    c->setTextControlDelegate(this);
  }
  // Comes after the pop-up is filled, since an index can be selected only once its item exists.
  updateGUI();
}

OSStatus XAudioCDInfoGUI::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                        const CfRef& prms) {
  // These messages do not reach the base class's handler: the controls are refilled first, then
  // the message goes on to the delegate and the status of that call is returned.
  if (message == kXAudioGeneratorUpdateAfterUndoCmd || message == kXAudioCDTextRecordChanged ||
      message == kXAudioGeneratorProjectRestored || message == kXAudioCDLayoutCDTrackCDTextRecordChanged ||
      message == "kXAudioGeneratorSavedChanges") {
    updateGUI();
    return broadcastMessageToDelegate(controller, message, prms);
  }
  return XAudioCDTextRecordGUI::listenToMessageFromController(controller, message, prms);
}

void XAudioCDInfoGUI::updateGUI() {
  Outlets& o = outlets_;
  const Ref<XAudioGenerator> generator = audioGenerator();
  const Ref<XAudioCDTextRecord> record = audioCDTextRecord();
  // Without a record each text is empty, so the loop below blanks the controls. The ISRC and
  // EAN/UPC rows read the same value, so an edit in one appears in the other after the refill.
  const std::pair<XTextControl*, QString> texts[] = {
      {o.cdTextTitle, record ? cdInfoText(record->cdTextTitle()) : QString()},
      {o.cdTrackIsrcCode, record ? cdInfoText(record->cdTextISRCCode()) : QString()},
      {o.cdTextPerformer, record ? cdInfoText(record->cdTextPerformer()) : QString()},
      {o.cdTextSongwriter, record ? cdInfoText(record->cdTextSongWriter()) : QString()},
      {o.cdTextComposer, record ? cdInfoText(record->cdTextComposer()) : QString()},
      {o.cdTextArranger, record ? cdInfoText(record->cdTextArranger()) : QString()},
      {o.cdTextMessage, record ? cdInfoText(record->cdTextMessage()) : QString()},
      {o.audioCDEanUpcCode, record ? cdInfoText(record->cdTextISRCCode()) : QString()}};
  for (const auto& [control, text] : texts) {
    if (!control) continue;
    if (record)
      control->setEditable(true);
    else
      control->setEnabled(false);
    // An editor open on another control keeps its typing.
    control->setStringValue(text);
  }
  if (o.cdTextGenrePopup) {
    o.cdTextGenrePopup->setEnabled(static_cast<bool>(record));
    // Without a record, code 1 stands in and selects index 0. Within the table the index is the
    // code less one, so code 2 selects index 1; code 0 falls back to index 0.
    const int64_t code = record ? record->cdTextGenreCode() : 1;
    // Codes outside the table are "not defined", the first item.
    o.cdTextGenrePopup->setCurrentIndex(code < 1 || code > XAudioCDTextRecord::kNumOfGenres ? 0 : int(code - 1));
  }
  // Null when the source is not a CD layout; the box is then unticked and the ISRC row is shown.
  auto* layout = dynamic_cast<XAudioCDLayout*>(generator.get());
  if (o.writeCDTexts) o.writeCDTexts->setChecked(record && layout && layout->writeAudioCDTextsToDisc());
  // A disc has no ISRC of its own: its record's code is the catalogue
  // number, which the EAN/UPC row shows. A file's record is one track's.
  setCDInfoRowVisible(o.cdTrackIsrcCode, !layout);
  // Must follow the fill: the checks read the controls' titles, not the record.
  checkWarnings();
}

void XAudioCDInfoGUI::checkWarnings() {
  Outlets& o = outlets_;
  auto textOf = [](XTextControl* c) { return cdInfoFieldText(c); };
  bool anyTooLong = false;
  const std::pair<XTextControl*, QLabel*> lengths[] = {
      {o.cdTextTitle, o.cdTextTitleWarning},           {o.cdTextPerformer, o.cdTextPerformerWarning},
      {o.cdTextSongwriter, o.cdTextSongwriterWarning}, {o.cdTextComposer, o.cdTextComposerWarning},
      {o.cdTextArranger, o.cdTextArrangerWarning},     {o.cdTextMessage, o.cdTextMessageWarning}};
  // checkWarning stands left of the || so that it runs for each field. The other way round, the
  // first text that is too long would end the evaluation and leave the later marks as they were.
  for (const auto& [control, warning] : lengths) anyTooLong = checkWarning(textOf(control), warning) || anyTooLong;
  const QString ean = textOf(o.audioCDEanUpcCode);
  // Passes false because this runs at every refill, where an alert would come up again and again;
  // only the mark is set.
  const bool eanValid = cdInfoIsBlank(ean) || checkCDEanUpcCode(ean, false);
  if (o.audioCDEanUpcCodeWarning) o.audioCDEanUpcCodeWarning->setVisible(!eanValid);
  const QString isrc = textOf(o.cdTrackIsrcCode);
  // For a layout this field holds the disc's EAN/UPC code in a hidden row, so the ISRC rule is not
  // applied to it.
  const bool isrcValid = cdInfoIsBlank(isrc) || dynamic_cast<XAudioCDLayout*>(audioGenerator().get()) ||
                         XAudioCDLayout::checkIsrcCode(isrc.toStdString());
  if (o.cdTrackIsrcWarning) o.cdTrackIsrcWarning->setVisible(!isrcValid);
  // Each checkWarning call above has set this line for its own text, so the last field would
  // decide. Setting it once more from the total keeps it visible when, say, only the title is too
  // long.
  if (o.cdTextLengthWarningMessage) o.cdTextLengthWarningMessage->setVisible(anyTooLong);
}

bool XAudioCDInfoGUI::checkWarning(const QString& text, QLabel* warning) {
  // 32 characters pass and 33 are flagged. An emoji that takes two UTF-16 units counts once, so 32
  // of them still pass.
  const bool tooLong = cdInfoLength(text) > kCDTextMaxLength;
  if (warning) warning->setVisible(tooLong);
  if (outlets_.cdTextLengthWarningMessage) outlets_.cdTextLengthWarningMessage->setVisible(tooLong);
  return tooLong;
}

bool XAudioCDInfoGUI::checkCDEanUpcCode(const QString& text, bool showWarning) {
  // No code at all is accepted, so clearing the field raises no alert.
  if (cdInfoIsBlank(text) || XUtilities::checkCDEanUpcCode(text.toStdString())) return true;
  if (showWarning)
    showAlert(LocalizedString({}, "WARNING: invalid EAN/UPC code format.", ""), 0,
              LocalizedString({}, "ERROR: EAN/UPC code must be a text containing 12 or 13 numerical digits", ""));
  return false;
}

bool XAudioCDInfoGUI::checkIsrcCode(const QString& text, bool) {
  // The only caller asks for the alert; it is shown whatever the flag says.
  const bool valid = XAudioCDLayout::checkIsrcCode(text.toStdString());
  if (outlets_.cdTrackIsrcWarning) outlets_.cdTrackIsrcWarning->setVisible(!valid);
  if (!valid)
    showAlert(LocalizedString({}, "WARNING: invalid ISRC code format.", ""), 0,
              LocalizedString({},
                              "ISRC codes are always 12 characters long in the form CCXXXYYNNNNN (where CC:Country "
                              "Code, XXX:Agent Code, YY:Year Of Release, NNNNN:Designation Code)",
                              ""));
  return valid;
}

// The codes are edited as text like the other fields; their format is judged after the edit.
int64_t XAudioCDInfoGUI::textControlType(XTextControl*) { return XTextControl::kTextType; }

// Stores a finished edit in the record. A CXException ends here as a report and does not travel on
// into the control that called.
void XAudioCDInfoGUI::textControlDone(XTextControl* field, const QString&) {
  try {
    const Ref<XAudioCDTextRecord> record = audioCDTextRecord();
    if (!record || !field) return;
    Outlets& o = outlets_;
    using Setter = void (XAudioCDTextRecord::*)(const Ref<CfString>&);
    // Ties each control to its undo name, setter and mark, so that the six plain texts share one
    // path. The two codes are handled apart because each has its own check.
    struct Edit {
      XTextControl* control;
      const char* undoName;
      Setter set;
      QLabel* warning;
    };
    const Edit edits[] = {
        {o.cdTextTitle, "Set CD-Text Title", &XAudioCDTextRecord::setCdTextTitle, o.cdTextTitleWarning},
        {o.cdTextPerformer, "Set CD-Text Performer", &XAudioCDTextRecord::setCdTextPerformer, o.cdTextPerformerWarning},
        {o.cdTextSongwriter, "Set CD-Text SongWriter", &XAudioCDTextRecord::setCdTextSongWriter,
         o.cdTextSongwriterWarning},
        {o.cdTextComposer, "Set CD-Text Composer", &XAudioCDTextRecord::setCdTextComposer, o.cdTextComposerWarning},
        {o.cdTextArranger, "Set CD-Text Arranger", &XAudioCDTextRecord::setCdTextArranger, o.cdTextArrangerWarning},
        {o.cdTextMessage, "Set CD-Text Message", &XAudioCDTextRecord::setCdTextMessage, o.cdTextMessageWarning}};
    // The control already shows the new value (the one passed).
    const QString shown = cdInfoFieldText(field);
    bool stored = false;
    // The disc's ID3 album follows its title until it is given one of its own.
    const auto toText = [](const Ref<CfString>& t) { return t ? QString::fromStdString(t->toUTF8()) : QString(); };
    // Must be worked out before the setter runs, while the record still has the old title. With
    // title and album both "A", a new title "B" changes the album to "B" too; an album "C" stays.
    const bool albumFollows =
        field == o.cdTextTitle && dynamic_cast<XAudioCDLayout*>(audioGenerator().get()) &&
        (cdInfoIsBlank(toText(record->id3Album())) || toText(record->id3Album()) == toText(record->cdTextTitle()));
    for (const Edit& e : edits) {
      if (e.control != field) continue;
      // Called while the record still holds the old text; the album change below falls into the
      // same step.
      setupUndo(LocalizedString({}, e.undoName, ""), nullptr);
      ((*record).*e.set)(cdInfoCf(shown));
      if (albumFollows) record->setId3Album(cdInfoCf(shown));
      checkWarning(shown, e.warning);
      stored = true;
    }
    if (!stored && field == o.cdTrackIsrcCode) {
      setupUndo(LocalizedString({}, "Set CD-Text ISRC", ""), nullptr);
      record->setCdTextISRCCode(cdInfoCf(shown));
      checkIsrcCode(shown, true);
      stored = true;
    } else if (!stored && field == o.audioCDEanUpcCode) {
      // An invalid code is told first, then stored all the same.
      checkCDEanUpcCode(shown, true);
      setupUndo(LocalizedString({}, "Set CD-ROM EAN-UPC Code", ""), nullptr);
      record->setCdTextISRCCode(cdInfoCf(shown));
      stored = true;
    }
    // A control that matched no row has changed nothing, so nothing is marked as edited or
    // refilled.
    if (!stored) return;
    if (XAudioFilePlayer* p = audioFilePlayer()) p->setEdited(true);
    // Shows the texts as the record now holds them, brings both code rows into line and sets the
    // shared warning line from all the fields.
    updateGUI();
  } catch (const CXException& e) {
    ReportError("XAudioCDInfoGUI textControlDone", e.GetCode());
  }
}

void XAudioCDInfoGUI::cdTextGenrePopup(QComboBox* sender) {
  const Ref<XAudioCDTextRecord> record = audioCDTextRecord();
  // An index below 0 means that no item is selected; it would be stored as code 0 or less, outside
  // the table.
  if (!record || !sender || sender->currentIndex() < 0) return;
  // Reverses the step from code to index in updateGUI: index 1 is stored as code 2.
  record->setCdTextGenreCode(sender->currentIndex() + 1);
  updateGUI();
}

// Qt has already toggled the box when this runs, so it is the refill that puts the earlier state
// back.
void XAudioCDInfoGUI::writeCDTexts(QCheckBox*) {
  // The box mirrors the layout's flag, which follows the application
  // setting: a click changes nothing and the box shows the flag again.
  updateGUI();
}

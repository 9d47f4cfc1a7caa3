// The audio-CD page of the preferences window: the disc and track defaults
// with their length and format checks, the genre and the pause options.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "app/XPreferencesDLG.h"

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

// Lengths are compared with QString::size(), which counts UTF-16 units: 32 units pass and 33 raise
// the warning. A character outside the basic plane counts as two.
constexpr qsizetype kCDTextLimit = 32;
constexpr qsizetype kID3AlbumLimit = 30;

// The icon starts hidden and appears when a check finds a problem. The owner is its Qt parent and
// deletes it.
QLabel* warningIcon(QWidget* owner, const char* name) {
  auto* icon = new QLabel(owner);
  icon->setObjectName(name);
  icon->setPixmap(owner->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  icon->hide();
  return icon;
}

// Does nothing when no presenter is installed, so callers must not rely on the user having seen
// the message. Both texts also serve as the lookup keys for their translations.
void alert(const char* message, const char* explanation) {
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(LocalizedString({}, message), LocalizedString({}, explanation), 0, LocalizedString({}, "OK"));
}

// A single space counts as blank, but two spaces do not and go on to the format check.
bool isBlank(const QString& text) { return text.isEmpty() || text == QStringLiteral(" "); }

}  // namespace

// Creates the controls and wires their signals but reads no genre, year or pause setting;
// loadAudioCDPage() does that afterwards. The order of the calls is the order of the rows on the
// page.
QWidget* XPreferencesDLG::buildAudioCDPage() {
  auto* page = new QWidget;
  page->setObjectName("audioCDViewController");
  auto* l = new QVBoxLayout(page);
  // The warning icon goes at the end of the row just added.
  auto withIcon = [&](QLineEdit*, QLabel* icon) {
    // Takes the layout's last item, so it has to run straight after the boundTextField() call it
    // belongs to. With another row added in between, the icon would land in the wrong row, or the
    // cast would give null.
    qobject_cast<QHBoxLayout*>(l->itemAt(l->count() - 1)->layout())->addWidget(icon);
  };
  audioCDEanUpcCode_ = boundTextField(l, tr("EAN/UPC"), "audioCDEan", "audioCDEanUpcCode");
  withIcon(audioCDEanUpcCode_, audioCDEanUpcCodeWarning_ = warningIcon(page, "audioCDEanUpcCodeWarning"));
  cdTrackIsrcCode_ = boundTextField(l, tr("ISRC"), "audioCDCDTrackISRC", "cdTrackIsrcCode");
  withIcon(cdTrackIsrcCode_, cdTrackIsrcWarning_ = warningIcon(page, "cdTrackIsrcWarning"));

  // This row is made by hand instead of through boundTextField(), so no setting is attached to the
  // field here. The stretch of 1 gives the field the spare width.
  cdTextTitle_ = new QLineEdit(page);
  cdTextTitle_->setObjectName("cdTextTitle");
  cdTextTitleWarning_ = warningIcon(page, "cdTextTitleWarning");
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(tr("Title")));
  titleRow->addWidget(cdTextTitle_, 1);
  titleRow->addWidget(cdTextTitleWarning_);
  l->addLayout(titleRow);

  // The last two columns hold addresses of member pointers, so the loop can create each field and
  // icon and store them in the right members. To add a field, add a row here and a pair in
  // checkWarnings().
  const struct {
    QString title;
    const char* property;
    const char* name;
    const char* warning;
    QLineEdit** field;
    QLabel** icon;
  } cdText[] = {{tr("Performer"), "audioCDPerformer", "cdTextPerformer", "cdTextPerformerWarning", &cdTextPerformer_,
                 &cdTextPerformerWarning_},
                {tr("Songwriter"), "audioCDSongwriter", "cdTextSongwriter", "cdTextSongwriterWarning",
                 &cdTextSongwriter_, &cdTextSongwriterWarning_},
                {tr("Composer"), "audioCDComposer", "cdTextComposer", "cdTextComposerWarning", &cdTextComposer_,
                 &cdTextComposerWarning_},
                {tr("Arranger"), "audioCDArranger", "cdTextArranger", "cdTextArrangerWarning", &cdTextArranger_,
                 &cdTextArrangerWarning_},
                {tr("Message"), "audioCDMessage", "cdTextMessage", "cdTextMessageWarning", &cdTextMessage_,
                 &cdTextMessageWarning_},
                {tr("ID3 album"), "audioCDID3Album", "id3Album", "id3AlbumWarning", &id3Album_, &id3AlbumWarning_}};
  for (const auto& f : cdText) {
    *f.field = boundTextField(l, f.title, f.property, f.name);
    withIcon(*f.field, *f.icon = warningIcon(page, f.warning));
    // textEdited fires for typing but not for setText(), so text set by code needs its own call to
    // checkWarnings().
    connect(*f.field, &QLineEdit::textEdited, this, [this] { checkWarnings(); });
  }
  cdTextLengthWarningMessage_ = new QLabel(tr("CD-Text fields hold at most 32 characters."), page);
  cdTextLengthWarningMessage_->setObjectName("cdTextLengthWarningMessage");
  cdTextLengthWarningMessage_->hide();
  id3LengthWarningMessage_ = new QLabel(tr("The ID3 album holds at most 30 characters."), page);
  id3LengthWarningMessage_->setObjectName("id3LengthWarningMessage");
  id3LengthWarningMessage_->hide();
  l->addWidget(cdTextLengthWarningMessage_);
  l->addWidget(id3LengthWarningMessage_);
  // editingFinished comes on Return or loss of focus, so the alert for a bad code does not
  // interrupt the user at each keystroke.
  connect(audioCDEanUpcCode_, &QLineEdit::editingFinished, this, [this] { audioCDEanUpcCode(); });
  connect(cdTrackIsrcCode_, &QLineEdit::editingFinished, this, [this] { cdTrackIsrcCode(); });

  auto* form = new QFormLayout;
  id3Year_ = new QLineEdit(page);
  id3Year_->setObjectName("id3Year");
  connect(id3Year_, &QLineEdit::editingFinished, this, [this] { id3Year(); });
  form->addRow(tr("ID3 year"), id3Year_);
  cdTextGenrePopup_ = new QComboBox(page);
  cdTextGenrePopup_->setObjectName("cdTextGenrePopup");
  // activated is sent for a user's choice and not for setCurrentIndex(), so filling the pop-up
  // does not write the genre back.
  connect(cdTextGenrePopup_, &QComboBox::activated, this, [this](int i) { cdTextGenrePopup(i); });
  form->addRow(tr("Genre"), cdTextGenrePopup_);
  l->addLayout(form);
  boundTextField(l, tr("DDP audio-data file"), "defaultDDPAudioDataFileName", "ddpAudioDataFileName");
  boundCheckBox(l, tr("Write CD-Text"), "audioCDWriteCDTexts")->setObjectName("writeCDTexts");

  cdTrackPauseLengthLocked_ = new QCheckBox(tr("Pause length locked"), page);
  cdTrackPauseLengthLocked_->setObjectName("cdTrackPauseLengthLocked");
  cdTrackPauseModeToAUTO_ = new QCheckBox(tr("CD-track pause mode AUTO"), page);
  cdTrackPauseModeToAUTO_->setObjectName("cdTrackPauseModeToAUTO");
  // clicked is not sent by setChecked(), so loading the stored state, or a handler clearing its
  // own box, does not call the handler again.
  connect(cdTrackPauseLengthLocked_, &QCheckBox::clicked, this, [this](bool on) { cdTrackPauseLengthLocked(on); });
  connect(cdTrackPauseModeToAUTO_, &QCheckBox::clicked, this, [this](bool on) { cdTrackPauseModeToAUTO(on); });
  l->addWidget(cdTrackPauseLengthLocked_);
  l->addWidget(cdTrackPauseModeToAUTO_);
  l->addStretch();
  return page;
}

// Copies the stored values into the controls that are not bound to a property, then refreshes the
// icons. It returns early when there is no manager or the page has not been built.
void XPreferencesDLG::loadAudioCDPage() {
  Ref<XFrameworkManager> m = frameworkManager();
  if (!m || !cdTextGenrePopup_) return;
  // The page can be loaded more than once; without the clear the genres would be appended again.
  cdTextGenrePopup_->clear();
  for (int64_t code = 1; code <= XAudioCDTextRecord::kNumOfGenres; ++code)
    cdTextGenrePopup_->addItem(QString::fromUtf8(XAudioCDTextRecord::genreName(code)));
  // Genre codes start at 1 and pop-up rows at 0. Code 5 selects row 4, a code below 1 selects row
  // 0, and a code of 40 is cut to 28 and selects row 27.
  cdTextGenrePopup_->setCurrentIndex(m->audioCDGenre() < 1 ? 0 : int(std::min<int64_t>(m->audioCDGenre(), 28) - 1));
  id3Year_->setText(QString::number(m->audioCDID3Year()));
  cdTrackPauseLengthLocked_->setChecked(m->audioCDPauseLengthLocked());
  cdTrackPauseModeToAUTO_->setChecked(m->audioCDPauseModeToAUTO());
  checkWarnings();
}

// Sets the field's own icon and also the message shared by the CD-Text fields. After several calls
// the shared message reflects only the last one, so checkWarnings() sets it again at its end.
bool XPreferencesDLG::checkWarning(const QString& text, QLabel* indicator) {
  bool tooLong = text.size() > kCDTextLimit;
  indicator->setVisible(tooLong);
  cdTextLengthWarningMessage_->setVisible(tooLong);
  return tooLong;
}

// The album has a message of its own, so its result does not disturb the CD-Text message.
bool XPreferencesDLG::checkID3Warning(const QString& text, QLabel* indicator) {
  bool tooLong = text.size() > kID3AlbumLimit;
  indicator->setVisible(tooLong);
  id3LengthWarningMessage_->setVisible(tooLong);
  return tooLong;
}

// Brings the icons up to date from the current field texts without opening an alert, so it can run
// on each keystroke and after loading.
void XPreferencesDLG::checkWarnings() {
  bool anyTooLong = false;
  const std::pair<QLineEdit*, QLabel*> cdText[] = {{cdTextPerformer_, cdTextPerformerWarning_},
                                                   {cdTextSongwriter_, cdTextSongwriterWarning_},
                                                   {cdTextComposer_, cdTextComposerWarning_},
                                                   {cdTextArranger_, cdTextArrangerWarning_},
                                                   {cdTextMessage_, cdTextMessageWarning_}};
  // The call stands to the left of the || so that it runs for each field. The other way round, the
  // first text that is too long would stop the remaining icons from being updated.
  for (auto [field, icon] : cdText) anyTooLong = checkWarning(field->text(), icon) || anyTooLong;
  checkID3Warning(id3Album_->text(), id3AlbumWarning_);
  const QString ean = audioCDEanUpcCode_->text();
  // A blank field skips the check and hides the icon, so a lone space shows no warning here.
  audioCDEanUpcCodeWarning_->setVisible(!(isBlank(ean) || checkCDEanUpcCode(ean, false)));
  const QString isrc = cdTrackIsrcCode_->text();
  cdTrackIsrcWarning_->setVisible(!(isBlank(isrc) || checkIsrcCode(isrc, false)));
  // Must follow the loop: with a performer of 40 characters and a message of 5, the last
  // checkWarning() call hides the shared text and this line shows it again.
  cdTextLengthWarningMessage_->setVisible(anyTooLong);
}

// An empty text is accepted, since the code is optional. The icon is set on both paths, while the
// alert appears only on failure with showWarning true.
bool XPreferencesDLG::checkCDEanUpcCode(const QString& text, bool showWarning) {
  if (text.isEmpty() || XUtilities::checkCDEanUpcCode(text.toStdString())) {
    audioCDEanUpcCodeWarning_->hide();
    return true;
  }
  audioCDEanUpcCodeWarning_->show();
  if (showWarning)
    alert("WARNING: invalid EAN/UPC code format.",
          "ERROR: EAN/UPC code must be a text containing 12 or 13 numerical digits");
  return false;
}

// Works as checkCDEanUpcCode() does, with the format test taken from the CD layout code.
bool XPreferencesDLG::checkIsrcCode(const QString& text, bool showWarning) {
  if (text.isEmpty() || XAudioCDLayout::checkIsrcCode(text.toStdString())) {
    cdTrackIsrcWarning_->hide();
    return true;
  }
  cdTrackIsrcWarning_->show();
  if (showWarning)
    alert("WARNING: invalid ISRC code format.",
          "ISRC codes are always 12 characters long in the form CCXXXYYNNNNN (where CC:Country Code, XXX:Agent Code, "
          "YY:Year Of Release, NNNNN:Designation Code)");
  return false;
}

void XPreferencesDLG::audioCDEanUpcCode() { checkCDEanUpcCode(audioCDEanUpcCode_->text(), true); }

void XPreferencesDLG::cdTrackIsrcCode() { checkIsrcCode(cdTrackIsrcCode_->text(), true); }

// The reverse of the mapping in loadAudioCDPage(): row 0 stores code 1 and row 4 stores code 5.
void XPreferencesDLG::cdTextGenrePopup(int index) { frameworkManager()->setAudioCDGenre(index + 1); }

// A number below 1 is stored as 0, so -5 becomes 0 while 1999 is kept. The text in the field is
// left as typed.
void XPreferencesDLG::id3Year() {
  int64_t year = XUtilities::integerValue(id3Year_->text().toStdString());
  frameworkManager()->setAudioCDID3Year(year < 1 ? 0 : year);
}

// The conflict is tested against the stored AUTO setting, not against the other check box. Turning
// the option off skips the test and is stored directly.
void XPreferencesDLG::cdTrackPauseLengthLocked(bool on) {
  Ref<XFrameworkManager> m = frameworkManager();
  if (on && m->audioCDPauseModeToAUTO()) {
    alert(
        "Sorry, it is not possible to turn ON the Pause Length LOCKED and CD-Track Pause Mode to AUTO at the same time.",
        "Turn OFF the CD-Track Pause to AUTO mode option before to turn ON the Pause Length LOCK.");
    // The click has already ticked the box, so it is cleared to match the setting, which stays
    // unchanged.
    cdTrackPauseLengthLocked_->setChecked(false);
    return;
  }
  m->setAudioCDPauseLengthLocked(on);
}

// The mirror image of cdTrackPauseLengthLocked(). Both tests are needed, since either box may be
// clicked first.
void XPreferencesDLG::cdTrackPauseModeToAUTO(bool on) {
  Ref<XFrameworkManager> m = frameworkManager();
  if (on && m->audioCDPauseLengthLocked()) {
    alert(
        "Sorry, it is not possible to turn ON the Pause Length LOCKED and CD-Track Pause Mode to AUTO at the same time.",
        "Turn OFF the Pause Length LOCK option before to turn ON the CD-Track Pause to AUTO mode.");
    cdTrackPauseModeToAUTO_->setChecked(false);
    return;
  }
  m->setAudioCDPauseModeToAUTO(on);
}

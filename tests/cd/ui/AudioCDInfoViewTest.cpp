// The disc tab of the CD layout used as a person would: CD-Text and codes
// typed into their fields, the genre picked from its pop-up, the ID3 tags
// typed; each edit reaches the layout's disc record with its undo step.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "CDLayoutGUITestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ui/XAudioCDInfoGUI.h"
#include "cd/ui/XAudioCDLayoutAudioCDInfoView.h"
#include "core/XReceiverDelegate.h"
#include "export/gui/XAudioFileID3TagsGUI.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextField.h"

namespace {

using cduitest::CDLayoutGUIFixture;

// Drives the disc tab with simulated mouse and key events and checks each edit in the layout's
// text record, the undo manager and the widgets. The fixture shows the view in a real window and
// binds it to the layout; type() and typeLine() enter text, press Return and close the undo step,
// so that undo() takes back one edit at a time. The scripted alerts note the record's code at the
// moment each is shown, which tells whether a warning came before or after the change. A recording
// delegate catches the messages that the editors send on. The view must be unbound from a layout
// before that layout is disposed.
std::string discInfoUtf8(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// Types as a keyboard would, letters outside ASCII included (Qt Test's
// key clicks know only ASCII keys).
void discInfoKeys(QWidget* w, const QString& text) {
  // Goes by UTF-16 unit: "x" (0x78) becomes a plain key click, while "é" (0xE9) is not below 0x80
  // and is sent as an unknown key that carries its text.
  for (QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(w, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Alerts with the disc code the record held when each was shown.
class DiscCodeAlerts : public layouttest::ScriptedAlerts {
public:
  void runAlert(std::string_view message, std::string_view explanation, OSStatus status,
                std::string_view key) override {
    // This overload records the alert before the code and the other one the code before the alert;
    // the order is free because showing an alert does not touch the record here.
    ScriptedAlerts::runAlert(message, explanation, status, key);
    noteCode();
  }
  int runAlert(std::string_view message, std::string_view informative,
               const std::vector<std::string>& buttons) override {
    noteCode();
    return ScriptedAlerts::runAlert(message, informative, buttons);
  }
  // Adds one entry per alert, an empty one when no layout is set, so that codeWhenShown[i] belongs
  // to shown[i].
  void noteCode() {
    codeWhenShown.push_back(layout ? discInfoUtf8(layout->audioCDTextRecord()->cdTextISRCCode()) : std::string());
  }
  // Not owned: the fixture holds the layout and sets this in SetUp.
  XAudioCDLayout* layout = nullptr;
  std::vector<std::string> codeWhenShown;
};

// The messages the disc editor passes on.
class DiscInfoDelegate : public CfObject, public XReceiverDelegate {
public:
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    // Copies the text, since the string_view need not outlive the call.
    messages.emplace_back(message);
    return 0;
  }
  std::vector<std::string> messages;
};

// Binds the view to the fixture's layout, but a test may bind another one; record(), undoName()
// and undo() then still speak of the fixture's.
class AudioCDInfoViewTest : public CDLayoutGUIFixture {
protected:
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    // A fatal failure in the base only returns from the base's SetUp, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    codes.layout = layout.get();
    info = makeRef<XAudioCDLayoutAudioCDInfoView>();
    discWindow = std::make_unique<QWidget>();
    discWindow->resize(360, 640);
    auto* column = new QVBoxLayout(discWindow.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(info->view(discWindow.get()));
    // Bound after the widgets exist, so the fields fill from the record before the window is
    // shown.
    info->setAudioCDLayout(layout);
    discWindow->show();
    // Clicks and focus need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(discWindow.get()));
  }
  void TearDown() override {
    // SetUp may have stopped before info was made. The view lets go of the layout first, then the
    // controller and the window go, and the base cleans up last.
    if (info) info->setAudioCDLayout({});
    info = {};
    discWindow.reset();
    CDLayoutGUIFixture::TearDown();
  }
  // Searches the whole widget tree by object name, hidden widgets included. A missing one fails
  // the test but does not stop it and comes back null, which is why type() and typeLine() assert
  // before they use it.
  template <class W>
  W* child(const char* name) {
    W* w = discWindow->findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  XTextControl* control(const char* name) { return child<XTextControl>(name); }
  // What the field shows (the kit titles an empty one with a blank).
  std::string fieldText(const char* name) {
    const QString t = control(name)->title();
    return t == " " ? std::string() : t.toStdString();
  }
  // Asks whether the widget would show if the window did, so the answer depends on the hide flags
  // of the widget and its parents within the window, not on the window's own state.
  bool shown(const char* name) { return child<QWidget>(name)->isVisibleTo(discWindow.get()); }
  // Click the field, replace its text, Return; the step closes as the
  // event loop's would.
  void type(const char* name, const QString& text) {
    XTextControl* c = control(name);
    ASSERT_TRUE(c);
    // The field has no text editor until it is clicked, and a disabled one opens none, so the
    // editor is looked up only after the click.
    QTest::mouseClick(c, Qt::LeftButton);
    ASSERT_TRUE(c->editor()) << name;
    XTextField* f = c->editor()->text1();
    f->selectAll();
    // Typing over the selection replaces the old text, but an empty text sends no keys; Delete is
    // what clears the field then.
    if (text.isEmpty())
      QTest::keyClick(f, Qt::Key_Delete);
    else
      discInfoKeys(f, text);
    QTest::keyClick(f, Qt::Key_Return);
    endStep();
  }
  // For the ID3 fields, which are plain line edits and need no click to open an editor. Pass some
  // text: with an empty one no key replaces the selection and the old text stays.
  void typeLine(const char* name, const QString& text) {
    auto* line = child<QLineEdit>(name);
    ASSERT_TRUE(line);
    line->setFocus();
    line->selectAll();
    discInfoKeys(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    endStep();
  }
  void endStep() {
    // Takes the undo manager from the view's own generator, so the step is closed on the layout
    // being shown even when that is not the fixture's. Left open, the next edit could join the
    // same step.
    if (Ref<XAudioGenerator> g = info->audioCDInfoGUI()->audioGenerator()) g->undoManager()->endEventGroup();
  }
  XAudioCDTextRecord& record() { return *layout->audioCDTextRecord(); }
  std::string undoName() { return layout->undoManager()->undoActionName(); }
  void undo() {
    ASSERT_TRUE(layout->undoManager()->undo());
    // Lets posted updates reach the widgets before a test reads them.
    QApplication::processEvents();
  }

  DiscCodeAlerts codes;
  Ref<XAudioCDLayoutAudioCDInfoView> info;
  std::unique_ptr<QWidget> discWindow;
};

TEST_F(AudioCDInfoViewTest, EachTypedTextIsOneUndoStepOfTheDiscRecord) {
  using Get = const Ref<CfString>& (XAudioCDTextRecord::*)() const;
  // One row per field: the widget's name, the undo title expected and the getter that reads the
  // stored text.
  struct Field {
    const char* control;
    const char* undo;
    Get get;
  };
  const Field fields[] = {
      {"cdTextTitle", "Set CD-Text Title", &XAudioCDTextRecord::cdTextTitle},
      {"cdTextPerformer", "Set CD-Text Performer", &XAudioCDTextRecord::cdTextPerformer},
      {"cdTextSongwriter", "Set CD-Text SongWriter", &XAudioCDTextRecord::cdTextSongWriter},
      {"cdTextComposer", "Set CD-Text Composer", &XAudioCDTextRecord::cdTextComposer},
      {"cdTextArranger", "Set CD-Text Arranger", &XAudioCDTextRecord::cdTextArranger},
      {"cdTextMessage", "Set CD-Text Message", &XAudioCDTextRecord::cdTextMessage},
  };
  for (const Field& f : fields) {
    // Read before typing, so the undo is checked against what the record really held and not
    // against an assumed empty text.
    const std::string before = discInfoUtf8((record().*f.get)());
    // The "ä" takes the non-ASCII path of the key helper, and the longest text, for
    // cdTextSongwriter, has 8 + 16 = 24 characters, within the 32 that raise no warning.
    const std::string typed = std::string("Täxt of ") + f.control;
    type(f.control, QString::fromStdString(typed));
    EXPECT_EQ(discInfoUtf8((record().*f.get)()), typed) << f.control;
    EXPECT_EQ(undoName(), f.undo);
    EXPECT_EQ(fieldText(f.control), typed);
    undo();
    EXPECT_EQ(discInfoUtf8((record().*f.get)()), before) << f.control;
    EXPECT_EQ(fieldText(f.control), before) << f.control;
  }
  EXPECT_TRUE(codes.shown.empty());
  // An empty field opened and closed with Return stores no blank title.
  XTextControl* title = control("cdTextTitle");
  // Done by hand because type() would press Delete first; here Return must come with the field
  // untouched, while it may still show its blank.
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(title->editor());
  QTest::keyClick(title->editor()->text1(), Qt::Key_Return);
  EXPECT_EQ(discInfoUtf8(record().cdTextTitle()), "");
}

TEST_F(AudioCDInfoViewTest, TextsOver32CharactersAreStoredAndFlagged) {
  // 32 letters of two UTF-8 bytes each: a limit counted in bytes would see 64 and warn.
  const QString accented32(32, QChar(0x00E9));
  type("cdTextTitle", accented32);
  EXPECT_FALSE(shown("cdTextTitleWarning")) << "32 characters fit, whatever their bytes";
  EXPECT_FALSE(shown("cdTextLengthWarningMessage"));
  // The 33rd character raises the warning but is not cut off: the record keeps all 33.
  type("cdTextTitle", accented32 + "x");
  EXPECT_EQ(discInfoUtf8(record().cdTextTitle()), (accented32 + "x").toStdString());
  EXPECT_TRUE(shown("cdTextTitleWarning"));
  EXPECT_TRUE(shown("cdTextLengthWarningMessage"));
  type("cdTextPerformer", QString(40, 'p'));
  EXPECT_TRUE(shown("cdTextPerformerWarning"));
  // Fixing one keeps the shared line while the other is still too long.
  type("cdTextTitle", "Short");
  EXPECT_FALSE(shown("cdTextTitleWarning"));
  EXPECT_TRUE(shown("cdTextLengthWarningMessage"));
  type("cdTextPerformer", "Band");
  EXPECT_FALSE(shown("cdTextPerformerWarning"));
  EXPECT_FALSE(shown("cdTextLengthWarningMessage"));
}

TEST_F(AudioCDInfoViewTest, TheGenrePopUpStoresItsCodeWithoutAnUndoStep) {
  auto* popup = child<QComboBox>("cdTextGenrePopup");
  ASSERT_TRUE(popup);
  const QStringList titles = QStringLiteral(
                                 "Other AdultContemporary AlternativeRock Childrens Classical ContemporaryChristian "
                                 "Country Dance EasyListening Erotic Folk Gospel HipHop Jazz Latin Musical NewAge "
                                 "Opera Operetta Pop Rap Reggae Rock RhythmAndBlues SoundEffects Soundtrack "
                                 "SpokenWord WorldMusic")
                                 .split(QLatin1Char(' '));
  ASSERT_EQ(titles.size(), 28);
  ASSERT_EQ(popup->count(), 28);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(popup->itemText(i), titles[i]) << i;
  // A stored code below 1 shows "Other".
  auto zero = makeRef<XAudioCDTextRecord>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                          nullptr, 0);
  layout->setAudioCDTextRecord(zero);
  // Binding the same layout again makes the view read the record that was just put in.
  info->setAudioCDLayout(layout);
  EXPECT_EQ(popup->currentText(), "Other");

  // Counted after the record was replaced, so that only the choice below can change the number.
  const size_t steps = layout->undoManager()->undoCount();
  // Opened with a click, the last item chosen with the keys.
  QTest::mouseClick(popup, Qt::LeftButton);
  QAbstractItemView* list = popup->view();
  ASSERT_TRUE(list->isVisible());
  // The keys go to the open list, not to the combo box; End moves to the last item whatever was
  // current.
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
  // The last item has index 27 and is stored as 28: codes count from 1, the pop-up's rows from 0.
  EXPECT_EQ(record().cdTextGenreCode(), 28);
  EXPECT_EQ(popup->currentText(), "WorldMusic");
  // Closes a group that might still be open, so that a step made by the choice would show in the
  // count.
  layout->undoManager()->endEventGroup();
  EXPECT_EQ(layout->undoManager()->undoCount(), steps) << "the genre has no undo step";
}

TEST_F(AudioCDInfoViewTest, CodesAreCheckedToldAndStoredAllTheSame) {
  const std::string eanAlert =
      "WARNING: invalid EAN/UPC code format.|ERROR: EAN/UPC code must be a text containing 12 or 13 numerical "
      "digits";
  const std::string isrcAlert =
      "WARNING: invalid ISRC code format.|ISRC codes are always 12 characters long in the form CCXXXYYNNNNN "
      "(where CC:Country Code, XXX:Agent Code, YY:Year Of Release, NNNNN:Designation Code)";
  const std::string arabic12 =
      "\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9\xD9\xA0"
      "\xD9\xA1\xD9\xA2";
  struct Case {
    const char* field;
    std::string typed;
    std::string stored;
    bool alert;
    // The marks expected after the edit. They judge the stored value, the alert the typed one:
    // "1234 5678 9012" alerts, yet its stored 12 digits leave no mark.
    bool eanMark, isrcMark;
  };
  const Case cases[] = {
      {"audioCDEanUpcCode", "123456789012", "123456789012", false, false, false},
      {"audioCDEanUpcCode", "1234567890123", "1234567890123", false, false, false},
      {"audioCDEanUpcCode", "12345678901", "12345678901", true, true, false},
      {"audioCDEanUpcCode", "12345678901234", "12345678901234", true, true, false},
      {"audioCDEanUpcCode", "12345678901A", "12345678901A", true, true, false},
      {"audioCDEanUpcCode", arabic12, arabic12, true, true, false},
      // Typed in groups: told, stored without the blanks, then valid.
      {"audioCDEanUpcCode", "1234 5678 9012", "123456789012", true, false, false},
      {"audioCDEanUpcCode", " ", "", false, false, false},
  };
  // A disc has no ISRC of its own: the row that would show its catalogue
  // number as an ISRC, with an ISRC warning, is not on the disc tab.
  EXPECT_FALSE(shown("cdTrackIsrcCode"));
  // The cases run on one record, each starting from the code the last one stored. Neighbouring
  // rows store different codes, so each edit is a real change with an undo step; keep that when
  // adding or moving rows.
  for (const Case& c : cases) {
    const std::string before = discInfoUtf8(record().cdTextISRCCode());
    const size_t alerts = codes.shown.size();
    type(c.field, QString::fromStdString(c.typed));
    const bool ean = std::string(c.field) == "audioCDEanUpcCode";
    EXPECT_EQ(discInfoUtf8(record().cdTextISRCCode()), c.stored) << c.typed;
    EXPECT_EQ(undoName(), ean ? "Set CD-ROM EAN-UPC Code" : "Set CD-Text ISRC") << c.typed;
    // Asserted rather than expected, because back() below needs an entry to read.
    ASSERT_EQ(codes.shown.size(), alerts + (c.alert ? 1 : 0)) << c.typed;
    ASSERT_EQ(codes.codeWhenShown.size(), codes.shown.size());
    if (c.alert) {
      EXPECT_EQ(codes.shown.back(), ean ? eanAlert : isrcAlert) << c.typed;
      // The EAN/UPC alert comes before the change, the ISRC one after it.
      EXPECT_EQ(codes.codeWhenShown.back(), ean ? before : c.stored) << c.typed;
    }
    EXPECT_EQ(shown("audioCDEanUpcCodeWarning"), c.eanMark) << c.typed;
    EXPECT_EQ(shown("cdTrackIsrcWarning"), c.isrcMark) << c.typed;
    // Both fields show the one value of the record.
    EXPECT_EQ(fieldText("audioCDEanUpcCode"), c.stored);
    // The row is hidden on this tab, but its control still exists and follows the record.
    EXPECT_EQ(fieldText("cdTrackIsrcCode"), c.stored);
  }
  // Two valid codes in two steps: one undo must bring back the 12 digits, not the state before
  // both.
  type("audioCDEanUpcCode", "123456789012");
  type("audioCDEanUpcCode", "1234567890123");
  undo();
  EXPECT_EQ(discInfoUtf8(record().cdTextISRCCode()), "123456789012");
  EXPECT_EQ(fieldText("audioCDEanUpcCode"), "123456789012");
}

TEST_F(AudioCDInfoViewTest, TheCheckBoxMirrorsTheLayoutsWriteCDTextFlag) {
  auto* box = child<QCheckBox>("writeCDTexts");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isChecked());
  manager->setAudioCDWriteCDTexts(true);
  // The layout takes its flag from the manager's setting here, and the box follows without the
  // view being bound again.
  layout->defaultAudioCDWriteCDTexts();
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(layout->writeAudioCDTextsToDisc()) << "a click does not change the layout";
  EXPECT_TRUE(box->isChecked()) << "the box shows the flag again";
  manager->setAudioCDWriteCDTexts(false);
  layout->defaultAudioCDWriteCDTexts();
  EXPECT_FALSE(box->isChecked());
}

TEST_F(AudioCDInfoViewTest, WithoutALayoutTheFieldsAreEmptyAndDisabled) {
  type("cdTextTitle", "The Disc");
  // Five digits are too few, so the code is stored with one alert and its mark is on; that gives
  // the unbinding below something to hide.
  type("audioCDEanUpcCode", "12345");
  ASSERT_EQ(codes.shown.size(), 1u);
  info->setAudioCDLayout({});
  const char* names[] = {"cdTextTitle",    "cdTextPerformer", "cdTextSongwriter",  "cdTextComposer",
                         "cdTextArranger", "cdTextMessage",   "audioCDEanUpcCode", "cdTrackIsrcCode"};
  for (const char* name : names) {
    EXPECT_EQ(fieldText(name), "") << name;
    EXPECT_FALSE(control(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(child<QComboBox>("cdTextGenrePopup")->isEnabled());
  EXPECT_FALSE(shown("audioCDEanUpcCodeWarning"));
  // Clicked directly, since type() would fail on the editor that must not open.
  QTest::mouseClick(control("cdTextTitle"), Qt::LeftButton);
  EXPECT_FALSE(control("cdTextTitle")->editor()) << "a disabled field opens no editor";
  // Unbinding emptied only the widgets; the record kept its texts and its bad code, so both the
  // title and the mark return.
  info->setAudioCDLayout(layout);
  EXPECT_EQ(fieldText("cdTextTitle"), "The Disc");
  EXPECT_TRUE(control("cdTextTitle")->isEnabled());
  EXPECT_TRUE(shown("audioCDEanUpcCodeWarning"));
}

TEST_F(AudioCDInfoViewTest, TheID3EditorSharesTheDiscRecordAndFollowsUndo) {
  // The test keeps the reference for as long as it uses the delegate, as setDelegate() is handed a
  // bare pointer.
  auto delegate = makeRef<DiscInfoDelegate>();
  info->audioCDInfoGUI()->setDelegate(delegate.get());
  typeLine("id3Album", "The Album");
  EXPECT_EQ(discInfoUtf8(record().id3Album()), "The Album");
  EXPECT_EQ(undoName(), "Set ID3 Tag");
  typeLine("id3Title", "Shared Title");
  EXPECT_EQ(fieldText("cdTextTitle"), "Shared Title") << "one title for CD-Text and ID3";
  type("cdTextPerformer", "The Band");
  EXPECT_EQ(child<QLineEdit>("id3Artist")->text(), "The Band");
  // Three steps are on the stack: album, title, performer. This undo takes back the performer and
  // with it the ID3 artist; the next takes the title, and the album typed first stays.
  undo();
  EXPECT_EQ(child<QLineEdit>("id3Artist")->text(), "");
  undo();
  EXPECT_EQ(fieldText("cdTextTitle"), "");
  EXPECT_EQ(child<QLineEdit>("id3Album")->text(), "The Album");
  EXPECT_NE(std::find(delegate->messages.begin(), delegate->messages.end(), kXAudioGeneratorUpdateAfterUndoCmd),
            delegate->messages.end());
}

// The ID3 album follows the typed disc title, in the same undo step, until
// it is given a text of its own.
TEST_F(AudioCDInfoViewTest, TheID3AlbumFollowsTheTypedDiscTitleUntilItHasItsOwn) {
  type("cdTextTitle", "First Title");
  EXPECT_EQ(child<QLineEdit>("id3Album")->text(), "First Title");
  type("cdTextTitle", "Second Title");
  EXPECT_EQ(discInfoUtf8(record().id3Album()), "Second Title");
  // A single undo turns both texts from "Second Title" to "First Title"; had the album a step of
  // its own, one of them would lag behind.
  undo();
  EXPECT_EQ(discInfoUtf8(record().cdTextTitle()), "First Title");
  EXPECT_EQ(child<QLineEdit>("id3Album")->text(), "First Title");
  typeLine("id3Album", "Own Album");
  type("cdTextTitle", "Third Title");
  EXPECT_EQ(child<QLineEdit>("id3Album")->text(), "Own Album");
}

TEST_F(AudioCDInfoViewTest, ARestoredProjectShowsItsTextsInBothEditors) {
  // The project's own layout, which restores through its documents list.
  auto list = makeRef<XAudioDocsListController>();
  Ref<XAudioCDLayout> projectLayout = list->audioCDLayout();
  ASSERT_TRUE(projectLayout);
  // From here the helpers type into the project's layout, while record() would still read the
  // fixture's, so the checks go through projectLayout.
  info->setAudioCDLayout(projectLayout);
  auto delegate = makeRef<DiscInfoDelegate>();
  info->audioFileID3TagsGUI()->setDelegate(delegate.get());
  type("cdTextTitle", "Saved Title");
  typeLine("id3Album", "Saved Album");
  auto saved = CfDictionary::make(true);
  // Fills the dictionary with the state at this point; the edits that follow must not reach it.
  ASSERT_TRUE(projectLayout->prepareProjectRestore(*saved, nullptr));
  type("cdTextTitle", "Changed");
  typeLine("id3Album", "Other Album");
  // Shows that the title really changed, as otherwise the restore would prove nothing.
  ASSERT_EQ(discInfoUtf8(projectLayout->audioCDTextRecord()->cdTextTitle()), "Changed");
  ASSERT_TRUE(projectLayout->projectRestore(*saved, nullptr));
  QApplication::processEvents();
  EXPECT_EQ(fieldText("cdTextTitle"), "Saved Title");
  EXPECT_EQ(child<QLineEdit>("id3Title")->text(), "Saved Title");
  EXPECT_EQ(child<QLineEdit>("id3Album")->text(), "Saved Album");
  EXPECT_NE(std::find(delegate->messages.begin(), delegate->messages.end(), kXAudioGeneratorProjectRestored),
            delegate->messages.end());
  // The view must let go before the layout is disposed; TearDown would come too late for that.
  info->setAudioCDLayout({});
  projectLayout->dispose();
}

TEST_F(AudioCDInfoViewTest, TheDiscTabIsGrabbedWithItsWarnings) {
  // 42 characters, past the limit of 32, so the picture shows the length warnings; the 13-digit
  // code below is valid and adds none.
  type("cdTextTitle", "A Rather Long Disc Title That Does Not Fit");
  type("cdTextPerformer", "The Performers");
  type("audioCDEanUpcCode", "0123456789012");
  typeLine("id3Album", "Album");
  typeLine("id3Year", "2026");
  QApplication::processEvents();
  // Checks only that the picture could be written; its content is not compared with anything.
  EXPECT_TRUE(discWindow->grab().save(QString::fromLatin1(BREV_TEST_OUTPUT_DIR) + "/cd-disc-info.png"));
}

}  // namespace

// A screen reader hears the field's caption as its name and what it shows as
// its value and text.
TEST_F(AudioCDInfoViewTest, TheFieldsTellAssistiveTechnologyTheirValue) {
  type("cdTextTitle", "Night Songs");
  type("cdTextPerformer", "");
  for (auto [name, caption, value] :
       {std::tuple{"cdTextTitle", "Title", "Night Songs"}, std::tuple{"cdTextPerformer", "Performer", ""}}) {
    // Qt owns the interface it returns, so it is not deleted here.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control(name));
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->text(QAccessible::Name), caption);
    EXPECT_EQ(a->text(QAccessible::Value), value);
    ASSERT_TRUE(a->textInterface()) << name;
    // Reads the whole range, which for the emptied performer is 0 to 0; the blank that an empty
    // field is titled with must not be read out.
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), value);
  }
}

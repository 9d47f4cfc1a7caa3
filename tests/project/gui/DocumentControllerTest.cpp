// The document controller driven through its commands as a person would:
// the alerts, panels and questions are found as the active modal window and
// answered with clicks and typed names. Projects are real packages in the
// test's folder; audio files are made by sox.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XAudioSelection.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "mixer/gui/XAudioRecorderWindowControllers.h"
#include "core/XKeyboardUtilities.h"
#include "engine/XAudioInput.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/documents/OpenDocuments.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListRootItem.h"
#include "project/XAUInstDocument.h"
#include "project/XAudioFileDocument.h"
#include "project/XAudioInputDocument.h"
#include "project/XAudioProjectDocument.h"
#include "project/XBrevaneAudioProjectDocument.h"
#include "project/gui/XAudioDocumentWindowController.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "project/gui/XAudioProjectMainWindow.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XDocumentController.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"
#include "ui/controls/XAlert.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "export/gui/XExportFileDialogPresenter.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

// The toolkit's application object must exist before a timer, widget or window is made, so SetUp
// calls this first. The result is ignored there; the call matters for its effect.
QApplication& app() { return brevtest::testApplication("brev_project_gui_tests"); }

// Once a modal window of the kind is up, `act` gets it; bounded so a
// missing window cannot hang the test.
template <class Kind>
void whenModal(std::function<void(Kind*)> act) {
  // The counter lives on the heap because the timer is handed copies of the function below. The
  // copies share this one number, so the bound holds across polls.
  auto tries = std::make_shared<int>(0);
  // Holding the function by shared pointer lets its body name itself for the next poll, and keeps
  // it valid after whenModal has returned and its locals are gone.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [=] {
    // Returning after `act` ends the polling, so `act` runs at most once for one whenModal call.
    // The cast picks by class: while an alert is up, a wait for a file panel passes over it and
    // polls on.
    if (auto* w = qobject_cast<Kind*>(QApplication::activeModalWidget())) return act(w);
    // A panel over a project window is modal to that window only.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<Kind*>(top); w && w->isVisible() && w->isModal()) return act(w);
    // The 500th look arms no further timer, which gives about 5 seconds at 10 ms a step. It then
    // gives up without a failure of its own, so the test's own expectations must notice that the
    // window never came. Polls run just while an event loop runs.
    if (++*tries < 500) QTimer::singleShot(10, *poll);
  };
  // The first look waits for the event loop, so whenModal returns at once. It therefore has to be
  // called before the command that opens the window, because that command blocks in the window's
  // modal loop and the poll runs inside it.
  QTimer::singleShot(0, *poll);
}

// Clicks the button of an alert (after ticking its suppression box when asked)
// and records the alert's text.
void press(const QString& buttonText, std::string* message = nullptr, bool tickSuppression = false) {
  // The body runs after press() has returned, hence the captures by value. The button text is
  // copied, but `message` is a bare pointer, so the caller's string has to live until the alert is
  // answered.
  whenModal<QMessageBox>([=](QMessageBox* box) {
    // The text is taken before any click, since the click ends the alert.
    if (message) *message = box->text().toStdString();
    if (tickSuppression) {
      ASSERT_TRUE(box->checkBox());
      QTest::mouseClick(box->checkBox(), Qt::LeftButton);
    }
    // Qt marks a shortcut letter with an ampersand, so "&OK" has to match "OK". text() returns a
    // copy, so removing the mark leaves the button as it was. The return leaves the loop at once,
    // before another button of a closed box is touched.
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == buttonText) return QTest::mouseClick(b, Qt::LeftButton);
    // The wrong alert fails the test, but the box is still dismissed. Otherwise the command under
    // test would stay blocked in its modal loop and the run would hang.
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    box->reject();
  });
}

// Types the path into the open or save panel and presses Return.
void typeIntoPanel(const std::string& path, std::string* title = nullptr) {
  // For "/x/Mix.brevproject" the panel is moved to "/x" and "Mix.brevproject" is typed. Callers
  // that save pass a bare name such as "Mix" and then expect "Mix.brevproject" on disk, so the
  // suffix comes from the saving side, not from here.
  whenModal<QFileDialog>([=](QFileDialog* panel) {
    // What is kept is the panel's object name, not the title shown on the window.
    if (title) *title = panel->objectName().toStdString();
    // The person goes to the folder, then types the name (a typed path
    // would open the completer's list over the field).
    panel->setDirectory(QString::fromStdString(fs::path(path).parent_path().string()));
    // The panel takes the keys, not the project window under it.
    QApplication::setActiveWindow(panel);
    // This is the name Qt gives the field of its own file dialog. A panel drawn by the platform
    // has no such child, and the assertion below would fail.
    auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(field);
    // A save panel may already hold a suggested name; selecting it makes the typed keys replace it
    // instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(fs::path(path).filename().string()));
    QTest::keyClick(field, Qt::Key_Return);
  });
}

// Like the other helpers, this has to be armed before the command that shows the panel. Rejecting
// is what the Cancel button does, so the command carries on with no path chosen.
void cancelPanel() {
  whenModal<QFileDialog>([](QFileDialog* panel) { panel->reject(); });
}

template <class Pred>
bool spinUntil(Pred pred, int ms = 5000) {
  // The wait goes through QTest::qWait, which runs the event loop. Work the program has put off to
  // timers or posted events can therefore finish while the test waits; a plain sleep would hold it
  // up.
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QTest::qWait(10);
  // The condition is asked once more rather than the clock, so one that came true during the last
  // wait still counts as met. The predicate is run many times and should change nothing.
  return pred();
}

// Makes a 16-bit stereo sine at 44100 frames a second with a peak of about 0.5. Later checks rest
// on these numbers: 1.0 second gives 44100 frames, and an untouched stretch reads above 0.45.
bool sox(const std::string& path, double seconds = 0.5) {
  const std::string cmd =
      "sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) + " sine 440 vol 0.5 2>/dev/null";
  // A zero status means the shell ran and sox succeeded. If sox is not installed the result is
  // false, and the callers' assertions stop the test there.
  return std::system(cmd.c_str()) == 0;
}

// While the timer runs, each question is answered OK (or Don't Save) and its
// text kept; the device warnings of a reopened package are the fixture's.
void answerOKToEachQuestion(QTimer& answers, std::vector<std::string>* asked) {
  // The connection belongs to the timer and ends with it. `asked` is used on later ticks, so the
  // list has to outlive the running timer; null means the texts are not wanted.
  QObject::connect(&answers, &QTimer::timeout, [asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Alerts that begin with these words are left alone: the fixture's own timer accepts the
    // device ones, and a test that expects a refusal handles that text itself. Answering them here
    // would spoil the count of questions.
    if (!box || !box->isVisible() || box->text().startsWith("WARNING") || box->text().startsWith("Sorry")) return;
    // The click below closes the box, which is why one question gives one entry. A box with
    // neither button would stay up and be recorded again on the next tick.
    if (asked) asked->push_back(box->text().toStdString());
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == "OK" || b->text() == "Don't Save") return QTest::mouseClick(b, Qt::LeftButton);
  });
  // The timer repeats, and it also fires inside the loops of modal windows, so one start covers a
  // whole chain of questions. The caller stops it once its command has returned.
  answers.start(20);
}

// Plain functions, because setModifierSource takes a function pointer. They return the modifier
// bits the program is to believe are held, so a test does not depend on the real keyboard.
int metaHeld() { return static_cast<int>(Qt::MetaModifier); }
int noneHeld() { return 0; }

// Much of what the program uses here is installed process-wide: the alert presenter, the file
// factory, the framework manager, the modifier source. SetUp puts a known set in place for one
// test and TearDown takes it down, so tests do not depend on their order.
struct DocumentControllerTest : ::testing::Test {
  // Declared first and so destroyed last: the folder outlasts the controller, driver and timer
  // members that may still refer to files in it.
  brevtest::TempDir dir;
  std::unique_ptr<brevtest::DriverWithBuses> driver;
  std::unique_ptr<XDocumentController> controller;
  // The presenter that was in force before the test. It is not owned here, just remembered so that
  // TearDown can put it back.
  XAlertPresenter* previousPresenter = nullptr;
  // A pointer, because the fixture is constructed before SetUp has made the application object
  // that a timer needs.
  std::unique_ptr<QTimer> deviceWarnings;

  // The order matters: application, data home, file factory, driver, alert presenter, controller.
  // TearDown goes back through it from the controller down to the factory.
  void SetUp() override {
    app();
    // Reading a package restores its devices and bus strips, which the test
    // driver does not have: those warnings are the list's, not the controller's.
    deviceWarnings = std::make_unique<QTimer>();
    // Accepts just the two known device texts. Any other alert stays up for the test to answer, so
    // an unexpected question is not hidden by this timer.
    QObject::connect(deviceWarnings.get(), &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        if (box->text().startsWith("WARNING: it was not possible to assign") ||
            box->text().startsWith("Sorry, it was not possible to restore the Output Channel Strips"))
          box->accept();
    });
    deviceWarnings->start(50);
    // Set before the factory, driver and controller are made, so that they start with the data
    // home already inside the test's folder and not in the person's own.
    brevtest::useDataHome(dir.file("share"));
    ASSERT_TRUE(XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance());
    driver = std::make_unique<brevtest::DriverWithBuses>();
    // Read before the next line installs the program's presenter over it.
    previousPresenter = XAlertPresenter::Installed();
    XAlert::installPresenter();
    XAudioDocumentWindowController::install();
    // The flag is static, and the first test turns it off through the suppression box. Without
    // this line the tests after it would no longer get the close question they wait for.
    XDocumentController::setAskBeforeClosing(true);
    makeController();
    // Also static, so it is pointed at this test's folder and not left at that of the test before.
    XAudioProjectDocument::setLastProjectFolder(CfURL::fromFilePath(dir.path().string(), true));
  }
  void TearDown() override {
    for (const Ref<Document>& d : OpenDocuments::documents()) {
      // A test may end with an edited project. Clearing the mark first leaves the closing nothing
      // to ask about, when no helper is waiting to answer.
      if (auto* p = dynamic_cast<XAudioProjectDocument*>(d.get())) p->setProjectDirty(false);
      d->close();
      OpenDocuments::remove(d.get());
    }
    // The documents go before the controller, and the controller before the presenter, driver and
    // factory that it and its documents work with.
    controller.reset();
    // Null takes out the functions installed by the relaunch test.
    XKeyboardUtilities::setModifierSource(nullptr);
    // An empty reference undoes the default manager that the save-first test installs.
    XFrameworkManager::setDefaultXFrameworkManager({});
    XAlertPresenter::Install(previousPresenter);
    driver.reset();
    XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance();
  }
  void makeController() {
    // The old controller is destroyed before the new one is built. The assignment below would do
    // it the other way round, and for a moment two controllers would exist. Tests call this again
    // to play the next launch of the program.
    controller.reset();
    controller = std::make_unique<XDocumentController>();
    XAppDocumentController::install(controller.get());
  }
  // Counts by class: audio inputs and audio file documents are in the same list but add nothing. A
  // project that has been closed but is still held by a test's reference is not counted once the
  // controller has dropped it.
  size_t projectCount() const {
    size_t n = 0;
    for (const Ref<Document>& d : controller->documents())
      n += dynamic_cast<XAudioProjectDocument*>(d.get()) != nullptr;
    return n;
  }
  // Asked of the factory on each call, so it follows the data home set in SetUp. An untitled
  // project's package lies here, for example "Untitled.brevproject".
  fs::path tempProjects() const { return XAudioFileMasterFactory::tempProjectFolderURL()->path(); }
  // An untitled project made by the command, saved as `name` through the panel.
  Ref<XAudioProjectDocument> savedProject(const std::string& name) {
    // With a project already open this command asks whether to close it, so a caller in that
    // position has to arm press("OK") first.
    controller->newProject();
    Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
    if (!p) return {};
    // Armed before the save, which blocks while its panel is up. An empty result means that no
    // project was made or that the save failed, and callers assert on it.
    typeIntoPanel(dir.file(name));
    return p->saveDocument() ? p : Ref<XAudioProjectDocument>();
  }
};

}  // namespace

// Goes through the rule in order: nothing open, so no question; one open, so a question that
// Cancel refuses; the box ticked, so no question about closing again; then an edited project,
// where the question about saving remains.
TEST_F(DocumentControllerTest, NewProjectsPassTheOneProjectRuleAndItsSuppressionBox) {
  // No project open: nothing is asked, an untitled project in the temporary folder.
  controller->newProject();
  // Holding the reference past the project's closing keeps its address from being reused, so the
  // later comparison with `second` is sound. It also allows the closed project to be asked for its
  // list.
  Ref<XAudioProjectDocument> first = XDocumentController::currentAudioProject();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->displayName(), "Untitled");
  EXPECT_FALSE(first->fileURL()) << "the temporary package keeps the project untitled";
  EXPECT_TRUE(fs::is_regular_file(tempProjects() / "Untitled.brevproject" / "MetaData.plist"));
  EXPECT_FALSE(first->isDocumentEdited());
  EXPECT_FALSE(controller->hasEditedDocuments());

  std::string message;
  // The alert is answered inside newProject(), so `message` is filled by the time that call
  // returns.
  press("Cancel", &message);
  controller->newProject();
  EXPECT_EQ(message,
            "It is necessary to close the current project before to create a new one. Do you wish to continue?");
  EXPECT_EQ(XDocumentController::currentAudioProject(), first);
  EXPECT_EQ(projectCount(), 1u);

  // The box ticked once: this and every later project closes the open one unasked.
  press("OK", nullptr, true);
  controller->newProject();
  Ref<XAudioProjectDocument> second = XDocumentController::currentAudioProject();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(projectCount(), 1u);
  // The tick has switched off the process-wide flag, so from here on the one alert a new project
  // can bring up is the question about saving.
  EXPECT_FALSE(XDocumentController::askBeforeClosing());
  EXPECT_FALSE(first->docsListController()) << "the first project was closed";

  // An edited project still asks to save; Cancel keeps it.
  second->setProjectDirty(true);
  // With the close question suppressed, this press meets the save question. Cancel must stop the
  // whole command: the same project stays current and stays edited.
  press("Cancel");
  controller->newProject();
  EXPECT_EQ(XDocumentController::currentAudioProject(), second);
  EXPECT_TRUE(controller->hasEditedDocuments());
  press("Don't Save");
  controller->newProject();
  EXPECT_NE(XDocumentController::currentAudioProject(), second);
  EXPECT_EQ(projectCount(), 1u);
}

TEST_F(DocumentControllerTest, SaveFirstNewProjectsGoThroughTheSavePanel) {
  // The preference is read from the default manager, so one has to be installed before it can be
  // turned on.
  Ref<XFrameworkManager> settings = XFrameworkManager::init(2, nullptr);
  ASSERT_TRUE(settings);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  settings->setSaveNewProjects(true);

  // With this preference the save panel is part of making the project, so cancelling it must leave
  // nothing half made in the list.
  cancelPanel();
  controller->newProject();
  EXPECT_EQ(projectCount(), 0u) << "a cancelled save panel leaves no project";

  // The name typed has no suffix: "First" becomes the display name and "First.brevproject" the
  // package on disk.
  typeIntoPanel(dir.file("First"));
  controller->newProject();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->displayName(), "First");
  EXPECT_TRUE(fs::is_regular_file(dir.file("First.brevproject/MetaData.plist")));
  settings->setSaveNewProjects(false);
}

TEST_F(DocumentControllerTest, OpenTakesAPackageAsOneDocumentAndAnAudioFileIntoTheProject) {
  const std::string wav = dir.file("tone.wav");
  ASSERT_TRUE(sox(wav));

  // An audio file with no project open: a new project, clean, the file in its editor.
  typeIntoPanel(wav);
  // The panel accepts a plain audio file as well as a package. With no project open, the command
  // has to make one to put the file in, and that must not count as an edit.
  controller->openDocument();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->docsListController()->audioFileItems().size(), 1u);
  EXPECT_FALSE(p->isDocumentEdited());
  Ref<XAudioFileEditor> editor = p->docsListController()->audioFileEditor();
  ASSERT_TRUE(editor && editor->currentAudioFilePlayer());
  Ref<XAudioDocsListAudioFileItem> item = p->docsListController()->audioFileItems().front();
  // The editor works on the item's current file: the project's copy once
  // the list has imported it.
  EXPECT_EQ(editor->currentAudioFilePlayer()->audioFileURL()->path(), item->currentURL()->path());

  // Into an edited project: its changes stay to be saved.
  const std::string second = dir.file("second.wav");
  ASSERT_TRUE(sox(second));
  // Marked by hand, so the check after the open tells whether taking in a file wipes out an
  // existing mark.
  p->setProjectDirty(true);
  typeIntoPanel(second);
  controller->openDocument();
  EXPECT_EQ(p->docsListController()->audioFileItems().size(), 2u);
  EXPECT_TRUE(p->isDocumentEdited()) << "the new copy must not vanish unasked at the next close";

  // Saved, then opened again over itself: the alert, then the package.
  typeIntoPanel(dir.file("Mix"));
  // Reopening the package brings two windows, the close question and the open panel. Both answers
  // are armed beforehand; as they wait for different window classes, neither can take the other's
  // window.
  ASSERT_TRUE(p->saveDocument());
  press("OK");
  typeIntoPanel(dir.file("Mix.brevproject"));
  controller->openDocument();
  Ref<XAudioProjectDocument> reopened = XDocumentController::currentAudioProject();
  ASSERT_TRUE(reopened);
  // `p` is still held, so a different address does mean a newly read project and not the old one
  // shown again.
  EXPECT_NE(reopened, p);
  EXPECT_EQ(reopened->displayName(), "Mix");
  EXPECT_EQ(reopened->docsListController()->audioFileItems().size(), 2u);
  EXPECT_FALSE(reopened->isDocumentEdited());
  EXPECT_EQ(projectCount(), 1u);

  // Cancelled panel: nothing.
  cancelPanel();
  controller->openDocument();
  EXPECT_EQ(XDocumentController::currentAudioProject(), reopened);
}

// Only the open untitled project keeps a package in the temporary-projects
// folder: a closed one's goes, and one saved under its own name leaves its
// copies there behind while its file reads on from the new package.
TEST_F(DocumentControllerTest, OnlyTheOpenUntitledProjectKeepsATemporaryPackage) {
  // The directory iterator gives no fixed order, so the names are sorted before they are compared.
  auto packages = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tempProjects())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string wav = dir.file("kept.wav");
  ASSERT_TRUE(sox(wav, 1.0));
  controller->newProject();
  Ref<XAudioProjectDocument> first = XDocumentController::currentAudioProject();
  ASSERT_TRUE(first);
  EXPECT_EQ(packages(), std::vector<std::string>{"Untitled.brevproject"});

  press("OK");
  // The new project is called "Untitled" as well. A single package of that name, with no numbered
  // second one, shows that the old package was removed before the new one was named.
  controller->newProject();
  Ref<XAudioProjectDocument> second = XDocumentController::currentAudioProject();
  ASSERT_TRUE(second && second != first);
  // The closed project's package went before the new one took its name.
  EXPECT_EQ(packages(), std::vector<std::string>{"Untitled.brevproject"}) << "the closed project's package stays";

  typeIntoPanel(wav);
  controller->openDocument();
  ASSERT_EQ(second->docsListController()->audioFileItems().size(), 1u);
  Ref<XAudioDocsListAudioFileItem> item = second->docsListController()->audioFileItems().front();
  ASSERT_TRUE(item->importedFileURL());
  // The copy lies at package/AudioFiles/file, so two steps up lead to the package.
  EXPECT_EQ(fs::path(item->importedFileURL()->path()).parent_path().parent_path(),
            tempProjects() / "Untitled.brevproject");
  typeIntoPanel(dir.file("Named"));
  ASSERT_TRUE(second->saveDocument());
  EXPECT_TRUE(packages().empty()) << "the saved project's untitled package and its copies stay";
  // Asked again after the save, because the item's copy has moved: the URL that pointed into the
  // temporary package must now point into "Named.brevproject".
  const fs::path copy = item->importedFileURL()->path();
  EXPECT_EQ(copy.parent_path().parent_path(), fs::path(dir.file("Named.brevproject")));
  EXPECT_TRUE(fs::is_regular_file(copy));
  Ref<XAudioFilePlayer> player = second->docsListController()->audioFileEditor()->currentAudioFilePlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->audioFileURL()->path(), copy.string());
  // One second at 44100 frames a second. The player still knows its whole file although the
  // package it first read from is gone.
  EXPECT_EQ(player->numOfFrames(), 44100u);

  // This time the project being closed has a package of the person's own, which the clearing of
  // temporary packages must pass over.
  press("OK");
  controller->newProject();
  EXPECT_EQ(packages(), std::vector<std::string>{"Untitled.brevproject"});
  EXPECT_TRUE(fs::is_regular_file(copy)) << "a saved project's package is never touched";
}

// A package the project refuses, chosen in the Open panel: the person is
// told which and why, and nothing opens.
TEST_F(DocumentControllerTest, ARefusedPackageFromTheOpenPanelSaysWhy) {
  // A package is a folder with its metadata inside. Here the folder is right and the metadata is
  // plain text, so the refusal comes from reading it and not from a path that does not exist.
  const fs::path broken = dir.path() / "Broken.brevproject";
  fs::create_directories(broken);
  std::ofstream(broken / "MetaData.plist") << "not a property list";
  // While this object lives, alerts are collected in its list and no message box is shown. That is
  // why no press is armed for the refusal.
  brevtest::RecordingAlertPresenter alerts;
  typeIntoPanel(broken.string());
  controller->openDocument();
  EXPECT_FALSE(XDocumentController::currentAudioProject());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, it was not possible to load the file.");
  const std::string& text = alerts.alerts[0].informativeText;
  // The package's name is wanted between curly quotation marks. Just this and the fixed lead-in
  // below are checked; the wording of the cause that follows is left open.
  EXPECT_NE(text.find("\u201C"
                      "Broken.brevproject"
                      "\u201D"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("could not be opened: "), std::string::npos) << text;
  EXPECT_NE(alerts.alerts[0].err, 0);
}

TEST_F(DocumentControllerTest, RevertReopensTheSavedPackageAndCompactAsks) {
  Ref<XAudioProjectDocument> p = savedProject("Kept");
  ASSERT_TRUE(p);
  p->setProjectDirty(true);
  press("Revert");
  controller->revertDocumentToSaved();
  // The revert finishes from the event loop after the command has returned, so the test waits for
  // it. The predicate allows for a moment with no project at all, and `p` is still held, so the
  // new project cannot share its address.
  ASSERT_TRUE(spinUntil([&] {
    Ref<XAudioProjectDocument> now = XDocumentController::currentAudioProject();
    return now && now != p;
  }));
  Ref<XAudioProjectDocument> back = XDocumentController::currentAudioProject();
  EXPECT_EQ(back->displayName(), "Kept");
  EXPECT_FALSE(back->isDocumentEdited());
  // Reopening must build the derived class the application works with, not the plain base project.
  EXPECT_TRUE(dynamic_cast<XBrevaneAudioProjectDocument*>(back.get())) << "the application's project class";

  // The project's own revert takes the same road: the copy that entered the
  // package since the save goes with the closed project, the saved package
  // comes back.
  const std::string wav = dir.file("late.wav");
  ASSERT_TRUE(sox(wav, 0.1));
  // This puts "late.caf" into the saved package on disk without a save, so the package then holds
  // a file that its metadata does not list.
  ASSERT_TRUE(brevtest::addProjectCopy(*back->docsListController(), wav, "late"));
  ASSERT_TRUE(fs::exists(dir.file("Kept.brevproject/AudioFiles/late.caf")));
  press("Revert");
  // A true result says the revert was accepted; the reopening still has to be waited for, as
  // above.
  EXPECT_TRUE(back->revertDocumentToSaved());
  ASSERT_TRUE(spinUntil([&] {
    Ref<XAudioProjectDocument> now = XDocumentController::currentAudioProject();
    return now && now != back;
  }));
  // Both sides are checked: the reopened list has no item for the copy, and the copy itself has
  // gone from the package folder.
  back = XDocumentController::currentAudioProject();
  EXPECT_TRUE(back->docsListController()->audioFileItems().empty());
  EXPECT_FALSE(fs::exists(dir.file("Kept.brevproject/AudioFiles/late.caf")));
  EXPECT_EQ(projectCount(), 1u);
  // An untitled project has nothing to revert to.
  EXPECT_TRUE(controller->audioProjectDocumentRevertToSaved(makeRef<XAudioProjectDocument>()));

  // The refusing answer comes second on purpose: it has to turn the flag set by the first round
  // back to false, not just leave it unset.
  for (const auto& [button, compact] : {std::pair<QString, bool>{"Proceed", true}, {"Don't do it", false}}) {
    std::string message;
    press(button, &message);
    controller->compactProject();
    EXPECT_EQ(back->mustCompactTheProject(), compact);
    EXPECT_EQ(message,
              "If you proceed, the next time you will open this Project, it will be necessary to rebuild "
              "all the waveform overviews.");
  }
  // One action serves for several commands, because validating rewrites it: the return value says
  // whether the command is enabled, while title and visibility are set on the action itself.
  QAction item("x");
  EXPECT_TRUE(controller->validateMenuItem(&item, "compactProject:"));
  EXPECT_TRUE(controller->validateMenuItem(&item, "showHideOutputRecorder:"));
  EXPECT_EQ(item.text(), "Show Output Recorder");
  EXPECT_FALSE(controller->validateMenuItem(&item, "duplicateDocument:"));
  EXPECT_FALSE(item.isVisible());
}

TEST_F(DocumentControllerTest, TheRecorderCommandsShowAndHideTheProjectsWindowsAndTitleTheirItems) {
  // Installs the factory the project gets its recorder windows from. It is process-wide, so the
  // last line of the test removes it again.
  XAudioRecorderWindows::install();
  controller->newProject();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->outputRecorderWindowController() && p->inputOutputRecorderWindowController());
  struct Case {
    const char* action;
    std::function<bool()> visible;
    const char* show;
    const char* hide;
  };
  // The functions read `p` by reference and ask the project afresh on each call, so one table row
  // serves for the state before and after the command.
  const Case cases[] = {
      {"showHideOutputRecorder:", [&] { return p->isOutputRecorderVisible(); }, "Show Output Recorder",
       "Hide Output Recorder"},
      {"showHideInputRecorder:", [&] { return p->isInputRecorderVisible(); }, "Show Input Recorder",
       "Hide Input Recorder"},
  };
  QAction item("x");
  // The title names what the next choice of the item will do: a hidden recorder reads "Show ...",
  // and the same item reads "Hide ..." once the command has shown it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_FALSE(c.visible());
    EXPECT_TRUE(controller->validateMenuItem(&item, c.action));
    EXPECT_EQ(item.text(), c.show);
    controller->performMenuAction(c.action);
    EXPECT_TRUE(c.visible());
    EXPECT_TRUE(controller->validateMenuItem(&item, c.action));
    EXPECT_EQ(item.text(), c.hide);
  }
  // The close box hides a window behind the controller's back: the title follows the window.
  p->inputOutputRecorderWindowController()->orderOut();
  auto io = refCast<XAudioRecorderWindowController>(p->inputOutputRecorderWindowController());
  ASSERT_TRUE(io);
  io->showWindow();
  // Closing the window is what a click on its close box does; the controller is not told through a
  // command. If it kept a note of its own, the title would still read "Hide Input Recorder" and
  // the next command would hide a hidden window.
  io->window()->close();
  EXPECT_FALSE(p->isInputRecorderVisible());
  controller->validateMenuItem(&item, "showHideInputRecorder:");
  EXPECT_EQ(item.text(), "Show Input Recorder");
  controller->performMenuAction("showHideInputRecorder:");
  EXPECT_TRUE(p->isInputRecorderVisible()) << "one command shows it again";
  // The output recorder is still showing from the loop above, so the same command hides it here.
  controller->performMenuAction("showHideOutputRecorder:");
  EXPECT_FALSE(p->isOutputRecorderVisible());
  XAudioRecorderWindowControllerInterface::installFactory({});
}

TEST_F(DocumentControllerTest, DisplayNamesAreUniqueAmongTheOpenDocuments) {
  struct Case {
    std::vector<std::string> open;
    std::string name, expected;
  };
  // The third case expects "Untitled 2 1": the number is added after the whole of a name already
  // in use, and the free "Untitled 1" is not picked. In the fourth no document is called
  // "Untitled", yet "Untitled Mix" begins with it and that is enough to call for a number.
  const std::vector<Case> cases = {
      {{}, "Untitled", "Untitled"},
      {{"Untitled", "Untitled 1"}, "Untitled", "Untitled 2"},
      {{"Untitled", "Untitled 2"}, "Untitled", "Untitled 2 1"},
      {{"Untitled Mix"}, "Untitled", "Untitled 1"},
  };
  for (const Case& c : cases) {
    std::vector<Ref<XAudioFileDocument>> docs;
    for (const std::string& n : c.open) {
      // Empty audio file documents serve here because they take a name and can be listed without a
      // package or a window.
      docs.push_back(makeRef<XAudioFileDocument>());
      docs.back()->setDisplayName(n);
      controller->addDocument(docs.back());
    }
    EXPECT_EQ(controller->documentDisplayName(c.name), c.expected);
    // The list is emptied again so that the names of one case do not count in the next.
    for (const auto& d : docs) controller->removeDocument(d.get());
  }
  // The same rule seen through a real command: the second input finds the first one's name in use.
  controller->newAudioInput();
  controller->newAudioInput();
  std::vector<std::string> names;
  for (const Ref<Document>& d : controller->documents()) names.push_back(d->displayName());
  EXPECT_EQ(names, (std::vector<std::string>{"AudioInput", "AudioInput 1"}));
}

// The same project goes through the three answers in turn. applicationShouldTerminate only asks
// and perhaps saves; the documents stay open until applicationWillTerminate, so one edited project
// can be asked again and again.
TEST_F(DocumentControllerTest, AQuitAsksTheEditedProjectAndCancelKeepsIt) {
  controller->newProject();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  EXPECT_EQ(controller->applicationShouldTerminate(), XAppDocumentController::TerminateReply::now)
      << "a clean project is not asked";
  p->setProjectDirty(true);
  EXPECT_TRUE(controller->hasEditedDocuments());

  press("Cancel");
  EXPECT_EQ(controller->applicationShouldTerminate(), XAppDocumentController::TerminateReply::cancel);
  EXPECT_TRUE(p->isDocumentEdited());
  EXPECT_TRUE(p->docsListController());

  // Allows the quit without saving. The project is neither closed nor marked clean by this, which
  // is what lets the Save answer below meet the question again.
  press("Don't Save");
  EXPECT_EQ(controller->applicationShouldTerminate(), XAppDocumentController::TerminateReply::now);

  // Two windows in a row: the save question, then the save panel, since the project has no package
  // of its own yet.
  press("Save");
  typeIntoPanel(dir.file("Quit"));
  EXPECT_EQ(controller->applicationShouldTerminate(), XAppDocumentController::TerminateReply::now);
  EXPECT_FALSE(p->isDocumentEdited());
  controller->applicationWillTerminate();
  EXPECT_TRUE(controller->documents().empty());
  // Read straight from disk and not through the controller, which has just closed its documents.
  Ref<XAudioProjectDocument> read =
      XAudioProjectDocument::openProject(CfURL::fromFilePath(dir.file("Quit.brevproject"), true).get());
  ASSERT_TRUE(read) << "the package written at the quit reads back";
  // This project was opened outside the controller, so the test lets go of it itself.
  read->dispose();
}

TEST_F(DocumentControllerTest, TheOpenDocumentsComeBackAtTheNextLaunchUnlessMetaIsHeld) {
  Ref<XAudioProjectDocument> p = savedProject("Relaunch");
  ASSERT_TRUE(p);
  controller->newAudioInput();
  controller->newAudioInput();
  // Returns the inputs in the order of the controller's list, which the checks below rely on to
  // tell the first from the second.
  auto inputs = [&] {
    std::vector<Ref<XAudioInputDocument>> found;
    for (const Ref<Document>& d : controller->documents())
      if (Ref<XAudioInputDocument> i = refCast<XAudioInputDocument>(d)) found.push_back(i);
    return found;
  };
  std::vector<Ref<XAudioInputDocument>> before = inputs();
  ASSERT_EQ(before.size(), 2u);
  Ref<XAudioInput> mutedInput = before[1]->audioInput();
  ASSERT_TRUE(mutedInput);
  // Muting just the second input makes the two differ, so the checks after the relaunch would
  // notice lost state as well as a changed order.
  mutedInput->setMuted(true);
  // Dropped so that the test's own references do not keep the old inputs alive through the quit.
  before.clear();
  mutedInput = {};
  controller->applicationWillTerminate();
  EXPECT_TRUE(controller->documents().empty());
  // The quit writes a record of the open documents into the support folder, and the next launch
  // reads it from there.
  const fs::path record =
      fs::path(XAudioFileMasterFactory::suppFolderURL()->path()) / XDocumentController::kRelaunchFileName;
  ASSERT_TRUE(fs::is_regular_file(record));

  // The next launch: a controller of its own over the same home.
  makeController();
  controller->reopenDocumentsAtLaunch();
  ASSERT_TRUE(XDocumentController::currentAudioProject());
  EXPECT_EQ(XDocumentController::currentAudioProject()->displayName(), "Relaunch");
  std::vector<Ref<XAudioInputDocument>> after = inputs();
  // Project and inputs come back together, and the names "AudioInput" and "AudioInput 1" show that
  // the inputs are restored under their old names and not numbered afresh.
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->displayName(), "AudioInput");
  EXPECT_EQ(after[1]->displayName(), "AudioInput 1");
  Ref<XAudioInput> first = after[0]->audioInput(), second = after[1]->audioInput();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->muted());
  EXPECT_TRUE(second->muted());
  after.clear();

  // Quit again, and launch with Meta held: the alert, nothing reopened.
  controller->applicationWillTerminate();
  makeController();
  // The key has to seem held while reopenDocumentsAtLaunch runs, so the source is switched just
  // before it and switched back right after.
  XKeyboardUtilities::setModifierSource(&metaHeld);
  std::string message;
  press("OK", &message);
  controller->reopenDocumentsAtLaunch();
  XKeyboardUtilities::setModifierSource(&noneHeld);
  EXPECT_EQ(message, "Aborting to load the latest project");
  EXPECT_TRUE(controller->documents().empty());
}

TEST_F(DocumentControllerTest, AMissingInstrumentShowsBothAlertsAndLeavesNoDocument) {
  // No plug-ins manager: the menu is the empty "AudioUnit Plugins" submenu.
  controller->setupInstrumentsMenu();
  // With no plug-ins manager the submenu still exists and has its title, so the menu can be built
  // without a check for null.
  ASSERT_TRUE(controller->instrumentsSubmenu());
  EXPECT_EQ(controller->instrumentsSubmenu()->title().toStdString(), "AudioUnit Plugins");
  EXPECT_TRUE(controller->instrumentsSubmenu()->actions().isEmpty());
  // Attached under the main menu's item (which then titles it).
  QMenu menuBar("Plug-ins");
  QAction* item = menuBar.addAction("Instruments");
  // Handing over the item does not fill it by itself; the second setup call attaches the submenu.
  controller->setInstrumentsMenu(item);
  controller->setupInstrumentsMenu();
  EXPECT_EQ(item->menu(), controller->instrumentsSubmenu());

  QMenu maker("Maker");
  // The name in the alert comes from the text of this action, as it would from an entry of the
  // instruments menu.
  QAction* piano = maker.addAction("Piano");
  std::string first, second;
  // The second alert comes once the first is answered.
  whenModal<QMessageBox>([&](QMessageBox* box) {
    first = box->text().toStdString();
    // Armed from within the first answer, because both alerts are message boxes: armed beforehand,
    // this poll could take the first one. Its first look waits for the event loop, by which time
    // accept() has closed the present box.
    press("OK", &second);
    box->accept();
  });
  // Returns after both alerts are answered, so the strings captured by reference are still alive
  // when they are filled.
  controller->newAUInstrument(piano);
  EXPECT_EQ(first, "Sorry, it was not possible to find the Piano AU Instrument on system");
  EXPECT_EQ(second,
            "Sorry, an error happened loading this AU Instrument. It was not possible to complete the operation.");
  EXPECT_TRUE(controller->documents().empty());
}

TEST_F(DocumentControllerTest, TheInstrumentDocumentsWindowTitlesItsSlotsByThePlugIn) {
  Ref<XAUInstDocument> document = XAUInstDocument::init();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->displayName(), "AU Instrument");
  EXPECT_EQ(document->audioDocumentType(), 2);
  document->makeWindowControllers();
  document->showWindows();
  auto* window = dynamic_cast<XAudioDocumentWindowController*>(document->windowController().get());
  ASSERT_TRUE(window && window->auPluginControlGUI());
  const std::string plugIn = document->auPluginController()->currentPluginName();
  EXPECT_EQ(window->auPluginControlGUI()->audioEffectControlGUITitle(), plugIn + " Editor");
  // The four sends are numbered from 1, so the titles run from "... Efx1" to "... Efx4" after the
  // plug-in's name.
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(window->audioEffectControlGUI(n)->audioEffectControlGUITitle(), plugIn + " Efx" + std::to_string(n));
  // Drawn as what they are, on the program's dark face and within the screen:
  // level bars and faders as tall as a fader, the knob at its size, every
  // slot's buttons holding their titles.
  QWidget* w = window->window();
  // Lets the pending layout and paint events run; the sizes and positions checked below are not
  // settled before that.
  QApplication::processEvents();
  // Lightness runs from 0 for black to 1 for white, so this holds the face to the dark end.
  EXPECT_LT(w->palette().color(QPalette::Window).lightnessF(), 0.3);
  EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
  // The pattern is anchored at both ends, so a child whose name merely contains "meter" is not
  // counted.
  const QList<QWidget*> bars = w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(meter|rmsMeter)$")));
  EXPECT_EQ(bars.size(), 4);
  for (QWidget* bar : bars) EXPECT_GE(bar->height(), XAudioGeneratorStripView::kMeterHeight);
  for (QWidget* fader :
       w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(gainSlider|channelGainSlider)$"))))
    EXPECT_GE(fader->height(), 60) << fader->objectName().toStdString();
  QWidget* knob = w->findChild<QWidget*>(QStringLiteral("panpotKnob"));
  ASSERT_TRUE(knob);
  EXPECT_EQ(knob->size(), QSize(32, 32));
  int buttons = 0;
  for (QPushButton* b : w->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^preset(Copy|Paste)$")))) {
    ++buttons;
    // The button must be as wide as its drawn text plus 6 pixels, otherwise its title would be cut
    // off.
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 6) << b->text().toStdString();
  }
  // One instrument and four sends make five slots, each with a copy and a paste button.
  EXPECT_EQ(buttons, 10) << "copy and paste of the instrument and its four sends";
  window->window()->resize(760, 360);
  EXPECT_TRUE(window->window()->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/AUInstDocument.png"));
  // An empty slot archives; its archive is taken back.
  Ref<XError> error;
  // An empty slot must still give data, not an error, and reading that data back must leave the
  // document with a plug-in controller.
  std::optional<std::vector<uint8_t>> data = document->dataOfType(XAUInstDocument::kDocumentType, &error);
  ASSERT_TRUE(data);
  EXPECT_TRUE(document->readFromData(*data, XAUInstDocument::kDocumentType, &error));
  EXPECT_TRUE(document->auPluginController());
  document->close();
  EXPECT_FALSE(document->auPluginController());
}

TEST_F(DocumentControllerTest, ADuplicateWorksOnACopyAndIsSavedWhereThePersonSays) {
  Ref<XAudioProjectDocument> original = savedProject("Orig");
  ASSERT_TRUE(original);
  ASSERT_TRUE(sox(dir.file("a.wav"), 0.1));
  // Puts the file into the package as a copy; the save that follows lists it in the metadata, so
  // the duplicate has an audio file to bring along.
  ASSERT_TRUE(brevtest::addProjectCopy(*original->docsListController(), dir.file("a.wav"), "a"));
  typeIntoPanel(dir.file("Orig"));
  ASSERT_TRUE(original->saveDocument());
  // Taken after the second save, so it describes the package as it should still be at the end.
  const auto before = brevtest::snapshot(dir.file("Orig.brevproject"));

  // Copying asked off is still a copy; the open project is closed first.
  press("OK");
  // The duplicate needs a place of its own, so the save panel comes up after the close question.
  // The name typed here decides where the copy goes.
  typeIntoPanel(dir.file("Copy"));
  Ref<Document> duplicate =
      controller->duplicateDocumentWithContentsOfURL(original->fileURL().get(), false, "Copy", nullptr);
  ASSERT_TRUE(duplicate);
  auto* copy = dynamic_cast<XAudioProjectDocument*>(duplicate.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(XDocumentController::currentAudioProject().get(), copy);
  EXPECT_EQ(projectCount(), 1u);
  EXPECT_EQ(copy->displayName(), "Copy");
  ASSERT_TRUE(copy->fileURL());
  // The duplicate has a file URL from the start, unlike an untitled project, because the person
  // has already said where it is to be saved.
  EXPECT_EQ(fs::path(copy->fileURL()->path()), fs::path(dir.file("Copy.brevproject")));
  EXPECT_EQ(copy->docsListController()->audioFileItems().size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(dir.file("Copy.brevproject/AudioFiles/a.caf")));
  EXPECT_EQ(brevtest::snapshot(dir.file("Orig.brevproject")), before) << "the original package is never written";

  // What is not a project package makes nothing.
  Ref<XError> error;
  // A plain audio file is refused before anything is closed: the error is filled in, and the
  // duplicate opened above is still the one open project.
  EXPECT_FALSE(
      controller->duplicateDocumentWithContentsOfURL(CfURL::fromFilePath(dir.file("a.wav")).get(), true, "", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), -50);
  EXPECT_EQ(projectCount(), 1u);
}

// A package another process holds (flock(1) here, with a holder recorded
// as another copy records itself): Open asks first; Cancel opens nothing,
// Open a Copy opens an untitled copy that is saved elsewhere.
TEST_F(DocumentControllerTest, APackageOpenInAnotherCopyOpensOnlyAsACopyAfterTheQuestion) {
  Ref<XAudioProjectDocument> shared = savedProject("Shared");
  ASSERT_TRUE(shared);
  const std::string package = dir.file("Shared.brevproject");
  // Closed and taken off the list by hand, so that this process has the package open no longer and
  // the other process can take the lock.
  shared->close();
  OpenDocuments::remove(shared.get());
  const std::string lock = package + "/.brevane-lock";
  // The stream is a temporary, so the text is on disk when the statement ends. The record is the
  // process number and the host, which the question shows as "4242 on otherhost".
  std::ofstream(lock) << "4242 otherhost\n";
  const std::string ready = dir.file("ready");
  // The shell starts after flock has the lock, and writes the ready file first, so that file
  // proves the lock is held. It then becomes cat, which waits on the pipe: the lock lasts until
  // pclose ends the input.
  FILE* holder =
      ::popen(("flock '" + lock + "' sh -c 'echo held > \"" + ready + "\"; exec cat' >/dev/null").c_str(), "w");
  ASSERT_TRUE(holder);
  ASSERT_TRUE(spinUntil([&] { return fs::exists(ready); }, 30000));
  // Taken once the lock file is in place, so that file belongs to the expected contents.
  const auto before = brevtest::snapshot(package);

  std::string message;
  typeIntoPanel(package);
  press("Cancel", &message);
  controller->openDocument();
  EXPECT_NE(message.find("is open in another copy of Brevane"), std::string::npos) << message;
  // The holder's number and host are those written into the lock file above, so the question reads
  // the record and does not just report that a lock exists.
  EXPECT_NE(message.find("4242 on otherhost"), std::string::npos) << message;
  EXPECT_EQ(projectCount(), 0u);

  typeIntoPanel(package);
  press("Open a Copy");
  controller->openDocument();
  Ref<XAudioProjectDocument> copy = XDocumentController::currentAudioProject();
  ASSERT_TRUE(copy);
  // The copy is untitled in the sense used for new projects: it has a project URL in the temporary
  // folder but no file URL, so saving has to go through the panel.
  EXPECT_EQ(copy->displayName(), "Shared copy");
  EXPECT_FALSE(copy->fileURL()) << "the copy must be saved elsewhere";
  ASSERT_TRUE(copy->projectURL());
  EXPECT_EQ(fs::path(copy->projectURL()->path()).parent_path(), tempProjects());
  // The lock it holds is on its own temporary package; the shared one is still held by the other
  // process.
  EXPECT_TRUE(copy->holdsPackageLock());
  typeIntoPanel(dir.file("Mine"));
  ASSERT_TRUE(copy->saveDocument());
  EXPECT_TRUE(fs::is_directory(dir.file("Mine.brevproject")));
  ::pclose(holder);
  EXPECT_EQ(brevtest::snapshot(package), before) << "the package open elsewhere is never written";
}

TEST_F(DocumentControllerTest, NewAudioFileAndNewInputRecorderGoToTheOpenProject) {
  QAction item("x");
  // No project: nothing, and the items say so.
  controller->newAudioFile();
  // Both commands must cope with having no project, and must not make one as opening an audio file
  // does.
  controller->newInputRecorder();
  EXPECT_EQ(projectCount(), 0u);
  EXPECT_FALSE(controller->validateMenuItem(&item, "newAudioFile:"));
  EXPECT_FALSE(controller->validateMenuItem(&item, "newInputRecorder:"));

  controller->newProject();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  EXPECT_TRUE(controller->validateMenuItem(&item, "newAudioFile:"));
  EXPECT_TRUE(controller->validateMenuItem(&item, "newInputRecorder:"));
  Ref<XAudioDocsListController> list = p->docsListController();
  // Counted before the command, so the check does not depend on how many recorders a new project
  // starts with.
  const int64_t recorders = list->numOfItems(kXAudioDocsListAudioInputRecordersType);
  std::string warning;
  // The command warns before it adds the recorder, so the answer has to be armed first.
  press("OK", &warning);
  controller->newInputRecorder();
  EXPECT_EQ(warning, "The new Input Recorder module will be MUTED to avoid unwanted audio feedbacks");
  EXPECT_EQ(list->numOfItems(kXAudioDocsListAudioInputRecordersType), recorders + 1);
  controller->newAudioFile();
  ASSERT_EQ(list->audioFileItems().size(), 1u);
  EXPECT_TRUE(list->audioFileItems().front()->itIsANewFile());
  EXPECT_EQ(list->audioFileItems().front()->name(), "Untitled");
}

TEST_F(DocumentControllerTest, TheEmptyAudioFileDocumentHasItsWindowAndStoresNothing) {
  Ref<XAudioFileDocument> document = makeRef<XAudioFileDocument>();
  document->makeWindowControllers();
  document->showWindows();
  auto* window = dynamic_cast<XAudioDocumentWindowController*>(document->windowController().get());
  ASSERT_TRUE(window);
  window->window()->resize(400, 240);
  EXPECT_TRUE(window->window()->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/AudioFileDocument.png"));
  Ref<XError> error;
  // This document has nothing to store: writing gives no data and reading refuses what it is
  // given, both with the same error code.
  EXPECT_FALSE(document->dataOfType("com.BREV.AudioFile", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), -4);
  // Cleared so that the check after the read cannot pass on the error left by the write.
  error = {};
  EXPECT_FALSE(document->readFromData({1, 2, 3}, "com.BREV.AudioFile", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), -4);
  document->close();
}

TEST_F(DocumentControllerTest, ALaunchSweepsWhatKilledSavesLeftBesideTheRecentFilesAndInTheProject) {
  Ref<XAudioProjectDocument> p = savedProject("Swept");
  ASSERT_TRUE(p);
  const std::string package = p->fileURL()->path();
  const fs::path recentFolder = dir.path() / "recent";
  fs::create_directories(recentFolder);
  const std::string recent = (recentFolder / "take.wav").string();
  ASSERT_TRUE(brevtest::makeSoxFile(recent, 0.1));
  // A recent file is remembered as a small property list with its path, serialized and kept as
  // data in the list of bookmarks. Building it by hand makes the sweep look into this folder.
  Ref<CfDictionary> mark = CfDictionary::make(true);
  mark->setObject("path", CfString::fromUTF8(recent));
  const std::vector<uint8_t> bookmark = PropertyList::serialize(mark.get(), PropertyList::Format::Binary);
  Ref<CfArray> bookmarks = CfArray::make();
  bookmarks->appendObject(CfData::make(bookmark.data(), bookmark.size()));
  XAudioFileMasterFactory::saveRecentAudioFileBookmarks(bookmarks.get());
  // The quit records the project for the next launch, which is how the sweep comes to the
  // project's folders as well.
  controller->applicationWillTerminate();

  // What a save killed by a process now gone leaves, beside the user's files.
  const pid_t gone = fork();
  // The child ends with _exit, so it does not run the parent's exit handlers or flush its buffers
  // a second time. Once it has been waited for, its number stands for a process that is gone.
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  // The process number is part of the name: for 1234 it is ".brev-save-1234-1-0-0.wav". That is
  // how a launch can tell an abandoned file from one a running save still needs.
  const std::string hidden = ".brev-save-" + std::to_string(gone) + "-1-0-0.wav";
  // Four places: beside the recent file, in the package's audio and overview folders, and beside
  // the package itself.
  const std::vector<fs::path> leftovers = {
      recentFolder / hidden, fs::path(package) / "AudioFiles" / hidden, fs::path(package) / "Overviews" / hidden,
      fs::path(package).parent_path() / (".brev-package-" + std::to_string(gone) + "-1-Swept.brevproject")};
  for (const fs::path& l : leftovers) {
    fs::create_directories(l.parent_path());
    // A half-written package is a folder with contents, so its removal has to go through the tree;
    // the others are single files. Searching from position 0 tests whether the name begins with
    // the prefix.
    if (l.filename().string().rfind(".brev-package-", 0) == 0)
      fs::create_directories(l / "AudioFiles");
    else
      std::ofstream(l) << "partial";
  }
  // An ordinary file next to the leftovers, to show that the sweep goes by name and does not empty
  // the folder.
  std::ofstream(recentFolder / "notes.txt") << "the user's";

  makeController();
  controller->reopenDocumentsAtLaunch();
  for (const fs::path& l : leftovers) EXPECT_FALSE(fs::exists(l)) << l;
  EXPECT_TRUE(fs::exists(recentFolder / "notes.txt"));
  EXPECT_TRUE(fs::exists(recent));
  ASSERT_TRUE(XDocumentController::currentAudioProject());
}

TEST_F(DocumentControllerTest, ASaveOnAFullDiskShowsTheAlertWithThePackageAndTheCause) {
  Ref<XAudioProjectDocument> p = savedProject("Full");
  ASSERT_TRUE(p);
  p->setProjectDirty(true);
  std::string text, informative;
  // Written out here because press() does not keep the informative text. The captures by reference
  // are good since saveDocument() does not return until the alert is closed.
  whenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text().toStdString();
    informative = box->informativeText().toStdString();
    EXPECT_TRUE(box->grab().save(QString(BREV_TEST_OUTPUT_DIR) + "/SaveFailedAlert.png"));
    // Clicks the first button whatever its title and returns at once, as the box is finished after
    // that.
    for (QAbstractButton* b : box->buttons()) return QTest::mouseClick(b, Qt::LeftButton);
  });
  {
    // The first flush of the new package meets a full disk.
    brevtest::FileStepFaults full(brevtest::FileStep::fsync, 1, brevtest::FaultAction::fail, ENOSPC);
    EXPECT_FALSE(p->saveDocument());
    // Proves that the save got as far as the flush; without it a save that failed earlier for
    // another reason would look like a pass.
    EXPECT_TRUE(full.fired());
  }
  EXPECT_EQ(text, "The project “Full.brevproject” could not be saved.");
  EXPECT_NE(informative.find("The disk is full."), std::string::npos) << informative;
  // A failed save must leave the project marked as edited, or the changes could be lost unasked at
  // the next close.
  EXPECT_TRUE(p->isDocumentEdited());
}

TEST_F(DocumentControllerTest, OpeningAProjectFromTheWindowOfAnEditedOneAsksToSaveOnceAndClosesIt) {
  // Real project windows: the open panel is a child of the active one.
  XAudioProjectMainWindowControllerInterface::installFactory(
      [](XAudioProjectDocument& d) -> Ref<XAudioProjectMainWindowControllerInterface> {
        // Without an installed factory the projects in these tests have no main window. It is
        // process-wide, so the test clears it at the end.
        return makeRef<XAudioProjectMainWindowController>(d);
      });
  Ref<XAudioProjectDocument> other = savedProject("Other");
  ASSERT_TRUE(other);
  // Answers the question that savedProject("Current") brings up because "Other" is still open.
  press("OK");
  Ref<XAudioProjectDocument> current = savedProject("Current");
  ASSERT_TRUE(current);
  auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(current->audioProjectMainWindowController().get());
  ASSERT_TRUE(wc && wc->window());
  wc->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window()));
  current->setProjectDirty(true);
  // Only the controller holds the project now: closing it releases its window.
  WeakRef<XAudioProjectDocument> closed(current.get());
  QPointer<QWidget> window = wc->window();
  // The test gives up its own reference; otherwise the project would live on and the release could
  // not be seen.
  current = {};

  // Every alert is answered and counted: OK to close, Don't Save to each save question.
  std::vector<std::string> asked;
  QTimer answers;
  answerOKToEachQuestion(answers, &asked);
  typeIntoPanel(dir.file("Other.brevproject"));
  controller->openDocument();
  answers.stop();

  Ref<XAudioProjectDocument> opened = XDocumentController::currentAudioProject();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->displayName(), "Other");
  EXPECT_EQ(projectCount(), 1u);
  EXPECT_FALSE(closed.lock()) << "the edited project was released";
  // The window goes once the event that closed it is over.
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  // A widget given up with deleteLater() goes when its deferred event is delivered. No event loop
  // is running here, so the test delivers those events itself before it looks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "with its window";
  // The exact count matters: asking about saving twice would add a third entry, even though the
  // project would still be closed.
  ASSERT_EQ(asked.size(), 2u) << "the close, then one save question";
  EXPECT_EQ(asked[0],
            "It is necessary to close the current project before to open another one. Do you wish to continue?");
  EXPECT_EQ(asked[1], "Do you want to save the changes made to the document “Current”?");
  XAudioProjectMainWindowControllerInterface::installFactory({});
}

// A package that cannot be read, chosen over an open project window: the
// project is closed, the refusal is said, and freeing the closed project's
// window and views afterwards touches nothing already freed.
TEST_F(DocumentControllerTest, ARefusedPackageOpenedOverAProjectWindowFreesTheClosedProjectCleanly) {
  XAudioProjectMainWindowControllerInterface::installFactory(
      [](XAudioProjectDocument& d) -> Ref<XAudioProjectMainWindowControllerInterface> {
        return makeRef<XAudioProjectMainWindowController>(d);
      });
  const fs::path broken = dir.path() / "Broken.brevproject";
  fs::create_directories(broken);
  std::ofstream(broken / "MetaData.plist") << "not a property list";
  Ref<XAudioProjectDocument> current = savedProject("Current");
  ASSERT_TRUE(current);
  auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(current->audioProjectMainWindowController().get());
  ASSERT_TRUE(wc && wc->window());
  wc->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window()));
  // The project and its window are watched without being held, so their release shows in the
  // checks at the end.
  WeakRef<XAudioProjectDocument> closed(current.get());
  QPointer<QWidget> window = wc->window();
  current = {};

  std::vector<std::string> asked;
  QTimer answers;
  answerOKToEachQuestion(answers, &asked);
  std::string refusal;
  bool freedUnderTheAlert = false;
  QTimer refusals;
  // The general answering timer passes over texts that begin with "Sorry", so the refusal gets a
  // timer of its own.
  QObject::connect(&refusals, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->text().startsWith("Sorry")) return;
    // The timer ticks every 20 ms while the alert stays up. An empty `refusal` marks the first
    // tick, so the text is taken and the delayed answer arranged just once.
    if (refusal.empty()) {
      refusal = box->text().toStdString();
      // The alert is kept up for half a second while its own loop runs, giving a window freed too
      // early the time to go. With the box as context, the call is dropped if the box is destroyed
      // first.
      QTimer::singleShot(500, box, [&, box] {
        freedUnderTheAlert = window.isNull();
        box->accept();
      });
    }
  });
  refusals.start(20);
  typeIntoPanel(broken.string());
  // As from the window's File menu: the command runs inside an event of the
  // application's loop, and the alert runs a loop of its own.
  QEventLoop loop;
  // Qt holds a deferred deletion back until control returns to the loop level where it was asked
  // for. Starting the command from inside this loop puts the alert one level deeper, as it is when
  // a menu starts it.
  QTimer::singleShot(0, &loop, [&] {
    controller->openDocument();
    loop.quit();
  });
  loop.exec();
  answers.stop();
  refusals.stop();

  EXPECT_EQ(refusal, "Sorry, it was not possible to load the file.");
  // The window must outlive the alert, because the command that was started from it is still on
  // the stack at that point.
  EXPECT_FALSE(freedUnderTheAlert);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(XDocumentController::currentAudioProject());
  EXPECT_EQ(projectCount(), 0u);
  EXPECT_FALSE(closed.lock()) << "the closed project was released";
  // Now that the command is over the deletion may happen, and the test delivers it as no loop is
  // running.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "with its window";

  // The program goes on: a new project opens with its window.
  controller->newProject();
  // Shows that the program can still build a project and its window after the refused open.
  Ref<XAudioProjectDocument> next = XDocumentController::currentAudioProject();
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->audioProjectMainWindowController());
  XAudioProjectMainWindowControllerInterface::installFactory({});
}

// The peak of the file's first channel over [start, start + length) seconds, as sox reads it.
static double soxPeak(const fs::path& file, double start, double length) {
  // sox writes its statistics to the error stream, hence the redirection. From the line "Maximum
  // amplitude:     0.500000" sed leaves just the number.
  const std::string cmd = "sox '" + file.string() + "' -n trim " + std::to_string(start) + " " +
                          std::to_string(length) + " stat 2>&1 | sed -n 's/^Maximum amplitude: *//p' | head -1";
  std::string out;
  // A result of -1 stands for a failed command or no such line; it is no possible peak of a sine.
  if (brevtest::RunCommand(cmd, &out) != 0) return -1;
  return out.empty() ? -1 : std::stod(out);
}

TEST_F(DocumentControllerTest, AnEditedFileMarksTheProjectAndItsSaveHoldsTheEdit) {
  const std::string wav = dir.file("tone.wav");
  ASSERT_TRUE(sox(wav, 1.0));
  typeIntoPanel(wav);
  controller->openDocument();
  Ref<XAudioProjectDocument> p = XDocumentController::currentAudioProject();
  ASSERT_TRUE(p);
  Ref<XAudioFilePlayer> player = p->docsListController()->audioFileEditor()->currentAudioFilePlayer();
  ASSERT_TRUE(player);
  // Opening the file left the project clean, so the mark expected below can come only from the
  // edit.
  ASSERT_FALSE(p->isDocumentEdited());

  // The first half faded in, as the Processing menu does it: one undo step.
  ASSERT_EQ(player->fadeInSelection(makeRef<XAudioSelection>(-1, 0, 22050).get()), 0);
  // The selection takes 22050 of the file's 44100 frames, the first half second. The project may
  // hear of the edit through the event loop, so the mark is waited for.
  EXPECT_TRUE(spinUntil([&] { return p->isDocumentEdited(); }, 5000))
      << "an edit of the file is a change of the project";
  EXPECT_TRUE(controller->hasEditedDocuments());
  // One undo followed by one redo leaves the fade in place, so the save below has to hold the
  // faded audio.
  ASSERT_TRUE(player->undoManager()->undo());
  ASSERT_TRUE(player->undoManager()->redo());

  typeIntoPanel(dir.file("Faded"));
  ASSERT_TRUE(p->saveDocument());
  EXPECT_FALSE(p->isDocumentEdited());
  // The project keeps its own copy in another container, so "tone.wav" is looked for as
  // "tone.caf".
  const fs::path saved = fs::path(dir.file("Faded.brevproject")) / "AudioFiles" / "tone.caf";
  ASSERT_TRUE(fs::exists(saved));
  // The first hundredth of a second is a fiftieth of the fade: with a straight rise the peak there
  // would be about 0.5 x 0.02 = 0.01, well below the limit.
  EXPECT_LT(soxPeak(saved, 0.0, 0.01), 0.05) << "the fade's start is quiet in the saved file";
  // From 0.8 to 0.9 seconds lies past the fade's end at 0.5, so the tone's full peak of about 0.5
  // is expected.
  EXPECT_GT(soxPeak(saved, 0.8, 0.1), 0.45) << "the untouched end is at the tone's level";

  // Edited and undone after the save: still a change, which the quit asks about.
  ASSERT_EQ(player->fadeOutSelection(makeRef<XAudioSelection>(-1, 22050, 22050).get()), 0);
  // The save has cleared the mark, so it can be set again only by the second edit, a fade over
  // frames 22050 to 44100.
  ASSERT_TRUE(spinUntil([&] { return p->isDocumentEdited(); }, 5000));
  ASSERT_TRUE(player->undoManager()->undo());
  // Undoing does not bring back the clean state, and the project still counts as changed.
  EXPECT_TRUE(p->isDocumentEdited());
  press("Cancel");
  EXPECT_EQ(controller->applicationShouldTerminate(), XAppDocumentController::TerminateReply::cancel);
}

TEST_F(DocumentControllerTest, AProjectStillOpenWhenTheToolkitEndsIsNoCrashAtExit) {
  XAudioProjectMainWindowControllerInterface::installFactory(
      [](XAudioProjectDocument& d) -> Ref<XAudioProjectMainWindowControllerInterface> {
        return makeRef<XAudioProjectMainWindowController>(d);
      });
  // As at the end of main: the application object goes first, then the
  // process's static objects while a project window is still listed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In this style gtest runs the test again in a process of its own, where the block is executed;
  // the parent just judges the exit. Code 3 means no project was made, so that case cannot pass as
  // a clean exit, and a crash ends by signal and not with code 0.
  EXPECT_EXIT(
      {
        controller->newProject();
        if (!XDocumentController::currentAudioProject()) std::_Exit(3);
        delete qApp;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  XAudioProjectMainWindowControllerInterface::installFactory({});
}

TEST_F(DocumentControllerTest, TheEditorOfAProjectOpenedOverAnotherExportsThroughItsOwnProject) {
  XAudioProjectMainWindowControllerInterface::installFactory(
      [](XAudioProjectDocument& d) -> Ref<XAudioProjectMainWindowControllerInterface> {
        return makeRef<XAudioProjectMainWindowController>(d);
      });
  XExportFileDialogPresenter panels;
  // The presenter is a local object, so the one before it is kept and put back before this one
  // goes out of scope.
  XExportPanelPresenter* previousPanels = XExportPanelPresenter::Install(&panels);
  // A file opened into a new project, saved as p1.
  const std::string wav = dir.file("tone.wav");
  ASSERT_TRUE(sox(wav, 0.5));
  typeIntoPanel(wav);
  controller->openDocument();
  Ref<XAudioProjectDocument> first = XDocumentController::currentAudioProject();
  ASSERT_TRUE(first);
  typeIntoPanel(dir.file("p1"));
  ASSERT_TRUE(first->saveDocument());
  // Released so that the test does not keep the first project alive when the second opening closes
  // it.
  first = {};

  // File > Open... of p1 while it is open; the close question answered OK.
  QTimer answers;
  // The texts are of no interest here, so no list is passed.
  answerOKToEachQuestion(answers, nullptr);
  typeIntoPanel(dir.file("p1.brevproject"));
  controller->openDocument();
  answers.stop();
  // Delivers the pending deletions, so the first project's window and editor are gone before the
  // export is tried.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Ref<XAudioProjectDocument> opened = XDocumentController::currentAudioProject();
  ASSERT_TRUE(opened);
  EXPECT_EQ(projectCount(), 1u);
  Ref<XAudioFilePlayer> player = opened->docsListController()->audioFileEditor()->currentAudioFilePlayer();
  ASSERT_TRUE(player && player->hasAudioFile());
  // Compares identity, not names: both projects come from the package p1 and would have the same
  // name.
  EXPECT_EQ(player->audioProject().get(), opened.get()) << "the editor's file belongs to the opened project";

  // Export > Export As WAVE... shows the save panel.
  std::string shown;
  // The object name tells which panel came up. Rejecting it ends the export before a file is
  // written.
  whenModal<QFileDialog>([&shown](QFileDialog* panel) {
    shown = panel->objectName().toStdString();
    panel->reject();
  });
  // The same action name a menu item would send. The call blocks while the panel is up, so `shown`
  // is filled when it returns; an empty string would mean that no panel appeared.
  player->performAction("exportAudioFileAsWAVE:", {});
  EXPECT_EQ(shown, "XExportAudioFileSavePanel");
  XExportPanelPresenter::Install(previousPanels);
  XAudioProjectMainWindowControllerInterface::installFactory({});
}

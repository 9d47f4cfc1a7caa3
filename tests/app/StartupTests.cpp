// The start-up behind the splash and the shut-down, over the real services
// (folders, clipboards, MIDI, the null audio device, the installed LV2
// plug-ins) with a recording observer and a recording wrapper of the services.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "support/FileStepFaults.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/BrevaneAppDelegate.h"
#include "app/XAppMainMenu.h"
#include "app/XAppStartupServices.h"
#include "project/XAUInstDocument.h"
#include "project/gui/XDocumentController.h"
#include "app/XSplashDLG.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerInitObserverProtocol.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XAppVersionCheckServices.h"
#include "effects/XAUPluginsManager.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "midi/XMIDIClient.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using Service = XFrameworkManagerServices::Service;

constexpr OSStatus kTestFailure = 0x74457374;  // 'tEst'

// Without a current driver the answer is false, so this can be asked at any point of the start-up.
bool driverRunning() {
  Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver();
  return d && d->isRunning();
}

// The real services, each call written into the log first.
struct RecordingServices : XAppStartupServices {
  // The test's own list, shared with the observer and the download recorder, so one sequence shows
  // the order of services, steps and download.
  std::vector<std::string>& log;
  // The service named here reports kTestFailure without being started; when empty, the real
  // services all run.
  std::optional<Service> failAt;
  // One entry for each start call, taken before that service runs.
  std::vector<bool> driverRunningAtStart;
  // Set by the splash test alone; while it is null no splash snapshot is taken.
  const BREVAppDelegate* delegate = nullptr;
  std::vector<std::pair<std::string, int>> splashAtStart;  // text and bar value

  explicit RecordingServices(std::vector<std::string>& l) : log(l) { XFrameworkManagerServices::install(this); }
  ~RecordingServices() override { XFrameworkManagerServices::install(nullptr); }

  OSStatus start(Service s) override {
    // Logged before anything else, so a service that fails still appears, and the snapshots below
    // show the state it found.
    log.push_back(std::string("start ") + name(s));
    driverRunningAtStart.push_back(driverRunning());
    if (delegate && delegate->splashDLG()) {
      XSplashDLG* splash = delegate->splashDLG();
      splashAtStart.emplace_back(splash->progressText(), splash->window()->findChild<QProgressBar*>()->value());
    }
    // Returns before the real service is called, so the failed service has made nothing that would
    // need releasing.
    if (failAt && *failAt == s) return kTestFailure;
    return XAppStartupServices::start(s);
  }
  OSStatus release(Release r) override {
    log.push_back(std::string("release ") + name(r));
    return XAppStartupServices::release(r);
  }
};

struct RecordingObserver : XFrameworkManagerInitObserverProtocol {
  std::vector<std::string>& log;
  // Ratio and text of each step, kept apart from the log because the log holds the text only.
  std::vector<std::pair<float, std::string>> steps;
  explicit RecordingObserver(std::vector<std::string>& l) : log(l) {}
  void xFrameworkManagerInitStep(float ratio, const std::string& text) override {
    log.push_back("step " + text);
    steps.emplace_back(ratio, text);
  }
};

// Holds the version download so the test sees when the check starts.
struct LoggedDownload : XAppVersionCheckServices {
  std::vector<std::string>& log;
  explicit LoggedDownload(std::vector<std::string>& l) : log(l) { XAppVersionCheckServices::install(this); }
  ~LoggedDownload() override { XAppVersionCheckServices::install(nullptr); }
  // The completion is not called, so the version check stays at its beginning and nothing goes
  // over the network.
  void download(const std::string& url, double, Completion) override { log.push_back("download " + url); }
  void runUpdateDialog(const std::string&, const std::string&, const std::string&) override {}
};

struct StartupTest : ::testing::Test {
  std::vector<std::string> log;

  static void SetUpTestSuite() {
    // No sound or MIDI server here, and none may be started.
    setenv("JACK_NO_START_SERVER", "1", 1);
    // The process ID gives a server name that no running JACK server is expected to have. Both
    // variables are set before any driver can open, since a JACK client reads them when it
    // connects.
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    brevtest::shellApp();
    BREVAppDelegate::initializeClass();
  }
  void TearDown() override {
    // The manager and the globals are process-wide. Clearing them here also covers a test that
    // left early through an ASSERT.
    XFrameworkManager::deallocXFrameworkManager();
    XAppGlobals::disposeAppGlobals();
  }
  // Table D: each text, its progress and the services between them.
  static std::vector<std::string> tableD() {
    // Fourteen steps and ten starts. Some steps have no service and two have a pair of them, so
    // only the place in the list ties a service to its step. The texts are compared exactly, so a
    // reworded step has to be changed here too.
    return {"step Building the AudioFileFactory",
            "start audioFileMasterFactory",
            "step Initializing Documents Controller",
            "start documentController",
            "step Initializing Application folders",
            "step Creating the KeyCmdsManager",
            "start keyCmdsManager",
            "start audioFileClipboards",
            "step Starting AudioFileClipboard",
            "step Initializing MIDI",
            "step Creating the Insert FX Clipboard",
            "start sendsManagerClipboard",
            "start midiClient",
            "step Initializing libsndfile support",
            "step Initializing Effx clipboard",
            "step Init Time Poller...",
            "start timePollerAndMIDIClock",
            "step Init LAME mp3 encoder/decoder...",
            "start mp3Codec",
            "step Init Audio Driver...",
            "start audioDriver",
            "step Init AudioGeneratorManager...",
            "step Init Audio Plug-ins...",
            "start plugInsManagers"};
  }
};

TEST_F(StartupTest, TheServicesStartInTheirOrderBehindTheStepsAndTheDriverLast) {
  // The update check is switched on so that the download, the last entry of the expected log,
  // takes place at all.
  UserDefaults::standard().setObject(kXFrameworkManagerDefaultAppCheckForUpdtates, CfBoolean::from(true));
  XAppGlobals::initAppGlobals();
  XAppGlobals::appGlobals()->setUrlLastVersion("https://127.0.0.1:9/version.txt");
  RecordingServices services(log);
  RecordingObserver observer(log);
  LoggedDownload download(log);
  // Counts the scan notifications as the manager hears them.
  size_t scanned = 0;
  NotificationCenter::defaultCenter().addObserver(this, kXAUPluginsManagerScanningAUPlugin, nullptr,
                                                  [&](const Notification& n) {
                                                    // Only a notification whose object is a string
                                                    // counts as a scanned plug-in, and the expected log
                                                    // below is built from that count.
                                                    if (dynamic_cast<CfString*>(n.object.get())) ++scanned;
                                                  });

  Ref<XFrameworkManager> manager = XFrameworkManager::init(2, &observer);
  // The observer writes to a local counter, so it is removed as soon as the scan is over.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  ASSERT_TRUE(manager);
  EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager()) << "the delegate registers it";

  // mda-lv2 alone lists more than 30 plug-ins.
  ASSERT_GE(scanned, 30u);
  std::vector<std::string> expected = tableD();
  // One step is expected for every 50 plug-ins, and the dots repeat after 150. Index 0 gives the
  // bare text, 50 one dot, 100 two, 150 three and 200 one dot again, so a scan of 120 adds three
  // lines. The bare text comes at index 0 alone.
  for (size_t i = 0; i < scanned; ++i) {
    const size_t phase = i % 150;
    if (i == 0)
      expected.push_back("step Audio Engine");
    else if (phase == 50)
      expected.push_back("step Audio Engine.");
    else if (phase == 100)
      expected.push_back("step Audio Engine..");
    else if (phase == 0)
      expected.push_back("step Audio Engine...");
  }
  expected.push_back("start instrumentsMenu");
  // The driver starts only after the whole scan and the instruments menu, and the version check
  // follows the driver.
  expected.push_back("start audioDriverStart");
  expected.push_back("download https://127.0.0.1:9/version.txt");
  EXPECT_EQ(log, expected);

  // One ratio for each of the fourteen steps of tableD: from 0 to 0.1, then by 0.05 up to 0.7.
  const std::vector<float> ratios = {0,    0.1f,  0.15f, 0.2f,  0.25f, 0.3f,  0.35f,
                                     0.4f, 0.45f, 0.5f,  0.55f, 0.6f,  0.65f, 0.7f};
  // One more than the table, because the scan adds at least its first step.
  ASSERT_GE(observer.steps.size(), ratios.size() + 1);
  for (size_t i = 0; i < ratios.size(); ++i) EXPECT_FLOAT_EQ(observer.steps[i].first, ratios[i]) << i;
  // The scan steps all keep the bar at 0.7, however many plug-ins there are.
  for (size_t i = ratios.size(); i < observer.steps.size(); ++i) EXPECT_FLOAT_EQ(observer.steps[i].first, 0.7f);

  // The driver runs only after the last step, on the null device.
  ASSERT_EQ(services.driverRunningAtStart.size(), 12u);
  // The twelve starts are the ten of tableD plus instrumentsMenu and audioDriverStart. Each
  // snapshot precedes its service, so even the entry for audioDriverStart reads false.
  for (bool running : services.driverRunningAtStart) EXPECT_FALSE(running);
  EXPECT_TRUE(driverRunning());
  // No controller was installed: the start-up made the application's own.
  EXPECT_TRUE(dynamic_cast<XDocumentController*>(XAppDocumentController::installed()));
  EXPECT_EQ(XAudioDriver::currentAudioDriver()->outputAudioDevice()->deviceName(), "Null Audio Device");
  XAUPluginsManager* plugIns = XAUPluginsManager::defaultAUPluginsManager();
  ASSERT_TRUE(plugIns);
  EXPECT_GT(plugIns->numOfEffectsManufacturers(), 0u);
  EXPECT_GT(plugIns->numOfSynthsManufacturers(), 0u);
  EXPECT_TRUE(XMIDIClient::sharedMIDIClient()) << "made even without a MIDI service";

  // Emptied so that the next comparison sees the releases alone. Their order is not the start
  // order reversed: the driver goes before the plug-ins manager, and the file factory, started
  // first, goes last but one.
  log.clear();
  EXPECT_EQ(manager->endApplication(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "release timePoller", "release midiSignOut", "release sysexPortManager",
                     "release sharedMIDIClient", "release midiClockGenerator", "release audioFileClipboard",
                     "release genericMarkerClipboard", "release sendsManagerClipboard", "release audioDriver",
                     "release plugInsManager", "release audioFileMasterFactory", "release keyboardManager"}));
  EXPECT_FALSE(XAudioDriver::currentAudioDriver());
  EXPECT_FALSE(XAUPluginsManager::defaultAUPluginsManager());
  EXPECT_FALSE(XMIDIClient::sharedMIDIClient());
  EXPECT_FALSE(XAudioFileMasterFactory::hasAudioFileMasterFactory());
  // TearDown does not touch the user defaults, so the key is removed here to keep the check from
  // starting in later tests.
  UserDefaults::standard().removeObjectForKey(kXFrameworkManagerDefaultAppCheckForUpdtates);
}

// The instruments are the document controller's menu, built at start-up,
// shown by the Plug-ins menu's item.
TEST_F(StartupTest, ThePlugInsMenusListTheScanByMakerAndNameAndOpenTheChosenOne) {
  RecordingServices services(log);
  BrevaneAppDelegate delegate;
  // The start-up comes before the menu is built, because the document controller and the plug-in
  // lists that the menu shows come out of it.
  ASSERT_EQ(delegate.initialize(), 0);
  auto* documents = XDocumentController::sharedDocumentController();
  ASSERT_TRUE(documents);
  QMainWindow window;
  XAppMainMenu::build(&window, delegate, {});
  const XAUPluginsManager* plugIns = XAUPluginsManager::defaultAUPluginsManager();
  ASSERT_TRUE(plugIns);
  QAction* instrumentsItem = window.menuBar()->findChild<QAction*>("instrumentsMenu");
  ASSERT_TRUE(instrumentsItem);
  // The menu item shows the controller's own submenu, not a copy, and the controller in turn knows
  // the item.
  EXPECT_EQ(instrumentsItem->menu(), documents->instrumentsSubmenu());
  EXPECT_EQ(documents->instrumentsMenu(), instrumentsItem);
  for (const char* name : {"effectsMenu", "instrumentsMenu"}) {
    const bool instruments = std::string(name) == "instrumentsMenu";
    // effectsMenu is the name of a menu, but instrumentsMenu is the name of an action, so that
    // menu is reached through the item.
    QMenu* menu = instruments ? instrumentsItem->menu() : window.menuBar()->findChild<QMenu*>(name);
    ASSERT_TRUE(menu) << name;
    std::vector<std::string> makers;
    for (QAction* a : menu->actions()) {
      // Each entry at the top level has to be a maker with a submenu; the plug-ins themselves are
      // one level down.
      ASSERT_TRUE(a->menu()) << name;
      makers.push_back(a->menu()->title().toStdString());
      QStringList titles;
      for (QAction* item : a->menu()->actions()) titles << item->text();
      QStringList sorted = titles;
      // Case is ignored, and the stable sort leaves names that differ only in case as the menu has
      // them, so no order is demanded between those.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
      EXPECT_EQ(titles, sorted) << makers.back();
    }
    const uint32_t n = instruments ? plugIns->numOfSynthsManufacturers() : plugIns->numOfEffectsManufacturers();
    // Asserted before the loop below, which indexes makers up to n.
    ASSERT_EQ(makers.size(), n) << name;
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_EQ(makers[i], instruments ? plugIns->synthManufacturerName(i) : plugIns->effectManufacturerName(i));
  }
  // Created only now, so it collects just the alerts of the plug-ins opened below.
  brevtest::RecordingAlertPresenter alerts;
  QMenu* effects = window.menuBar()->findChild<QMenu*>("effectsMenu");
  ASSERT_FALSE(effects->actions().isEmpty());
  effects->actions()[0]->menu()->actions()[0]->trigger();
  EXPECT_TRUE(alerts.alerts.empty()) << "an installed plug-in opens";
  // An instrument chosen there is a new instrument document of the controller.
  const size_t before = documents->documents().size();
  instrumentsItem->menu()->actions()[0]->menu()->actions()[0]->trigger();
  ASSERT_EQ(documents->documents().size(), before + 1);
  Ref<Document> made = documents->documents().back();
  EXPECT_TRUE(refCast<XAUInstDocument>(made));
  // Closed before the delegate is disposed, so the shut-down does not meet this document still
  // open.
  made->close();
  EXPECT_EQ(delegate.dispose(), 0);
}

TEST_F(StartupTest, AFailingStepStopsTheRestAndNoCheckStarts) {
  UserDefaults::standard().setObject(kXFrameworkManagerDefaultAppCheckForUpdtates, CfBoolean::from(true));
  XAppGlobals::initAppGlobals();
  XAppGlobals::appGlobals()->setUrlLastVersion("https://127.0.0.1:9/version.txt");
  RecordingServices services(log);
  // This service lies in the middle of the table, with others before it to release and others
  // after it that must not start.
  services.failAt = Service::midiClient;
  RecordingObserver observer(log);
  LoggedDownload download(log);
  XFrameworkManagerStartFailure failure;
  EXPECT_FALSE(XFrameworkManager::init(2, &observer, &failure));
  EXPECT_EQ(failure.status, kTestFailure);
  // The text is the last step announced, not one named after the service: midiClient starts behind
  // this step, although the MIDI step came earlier.
  EXPECT_EQ(failure.stepText, "Creating the Insert FX Clipboard");
  // An ASSERT, because the pointer is used below to shut the half-built manager down.
  ASSERT_TRUE(failure.halfBuiltManager);
  std::vector<std::string> expected = tableD();
  expected.resize(13);  // up to and with "start midiClient"
  // The update check is switched on as in the successful start, so the lack of a download line
  // means that the failure held it back.
  EXPECT_EQ(log, expected);
  // The driver's service comes later in the table than the failed one, so no driver was made.
  EXPECT_FALSE(XAudioDriver::currentAudioDriver());
  // What it made is released by its shut-down; nothing else is touched.
  EXPECT_EQ(failure.halfBuiltManager->endApplication(), 0);
  EXPECT_FALSE(XAudioFileMasterFactory::hasAudioFileMasterFactory());
  UserDefaults::standard().removeObjectForKey(kXFrameworkManagerDefaultAppCheckForUpdtates);
}

TEST_F(StartupTest, TheDelegateShowsEachStepOnTheSplashAndAlertsAFailedStart) {
  {
    // The inner scope ends this wrapper before the loop installs its own. Its destructor installs
    // null, so living longer it would take a later wrapper out.
    RecordingServices services(log);
    BrevaneAppDelegate delegate;
    // Set before initialize, since the wrapper reads the splash through this pointer at each
    // start.
    services.delegate = &delegate;
    EXPECT_EQ(delegate.initialize(), 0);
    EXPECT_FALSE(delegate.splashDLG()) << "released after the start-up";
    ASSERT_TRUE(XFrameworkManager::defaultXFrameworkManager());
    ASSERT_EQ(services.splashAtStart.size(), 12u);
    // The splash shows the step of each service, its bar the step's ratio.
    EXPECT_EQ(services.splashAtStart[0], (std::pair<std::string, int>{"Building the AudioFileFactory", 0}));
    // The bar counts in thousandths of the ratio: step 0.1 shows as 100, 0.6 as 600 and 0.7 as
    // 700.
    EXPECT_EQ(services.splashAtStart[1], (std::pair<std::string, int>{"Initializing Documents Controller", 100}));
    EXPECT_EQ(services.splashAtStart[8], (std::pair<std::string, int>{"Init Audio Driver...", 600}));
    EXPECT_EQ(services.splashAtStart[11].second, 700);
    // rfind from position 0 tests for a prefix; the number of dots after it depends on how many
    // plug-ins were scanned.
    EXPECT_EQ(services.splashAtStart[11].first.rfind("Audio Engine", 0), 0u);
    EXPECT_EQ(delegate.dispose(), 0);
    EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager());
  }
  // One round for each button. The alert lists Quit first and Continue second, so only the
  // first-button answer makes quitAfterFailedStart true.
  for (int answer : {kAlertSecondButtonReturn, kAlertFirstButtonReturn}) {
    log.clear();
    brevtest::RecordingAlertPresenter alerts(answer);
    RecordingServices services(log);
    services.failAt = Service::audioDriver;
    BrevaneAppDelegate delegate;
    EXPECT_EQ(delegate.initialize(), kTestFailure);
    // Nothing is logged after the failed service, not even a release: the clean-up waits for
    // dispose.
    EXPECT_EQ(log.back(), "start audioDriver");
    EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Sorry, an error happened starting the application.");
    // The alert has to name both the step that was showing and the numeric status.
    EXPECT_NE(alerts.alerts[0].informativeText.find("Init Audio Driver..."), std::string::npos);
    EXPECT_NE(alerts.alerts[0].informativeText.find(std::to_string(kTestFailure)), std::string::npos);
    EXPECT_EQ(alerts.alerts[0].buttons, (std::vector<std::string>{"Quit", "Continue"}));
    EXPECT_EQ(delegate.quitAfterFailedStart(), answer == kAlertFirstButtonReturn);
    // Without a manager every setting reads as zero and nothing breaks.
    delegate.xAxisUnit(nullptr);
    delegate.updateAllMenuItems();
    delegate.checkForUpdates();
    // dispose releases what the failed start had made, which the missing file factory below
    // confirms.
    EXPECT_EQ(delegate.dispose(), 0);
    EXPECT_FALSE(XAudioFileMasterFactory::hasAudioFileMasterFactory());
  }
}

}  // namespace

// A commit into `set` of the files (name, bytes) and the removal of
// `stale`, killed before its rename number `at`.
bool killedCommit(const std::filesystem::path& set, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::string>& stale, int at) {
  // The kill takes down a whole process, so the commit runs in a forked child and the parent looks
  // at what is left on disk.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    XDDP_StagedImageSet staged(set.string());
    // _exit skips the exit handlers and destructors the child copied from the test program. Any
    // ordinary exit also makes the function return false.
    if (staged.create() != 0) ::_exit(1);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
      // The temporary stream closes at the end of the statement, so the bytes are written out
      // before the commit renames anything.
      std::ofstream(staged.stagedPath(name)) << bytes;
      names.push_back(name);
    }
    // Set up after the staging, so the count covers the renames of the commit itself.
    const brevtest::FileStepFaults faults(brevtest::FileStep::rename, at, brevtest::FaultAction::killBefore);
    (void)staged.commit(names, stale);
    ::_exit(2);
  }
  int status = 0;
  // True only for a child that died by SIGKILL. A commit that ran to its end exits with 2 and
  // gives false, so a test cannot go on with an export that was not interrupted.
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// An export killed after its intent was written, noted in the support
// folder: the start-up finishes it and leaves nothing hidden behind.
TEST_F(StartupTest, TheStartUpFinishesAnInterruptedDDPExport) {
  namespace fs = std::filesystem;
  brevtest::TempDir dir;
  const fs::path set = dir.path() / "set";
  fs::create_directories(set);
  std::ofstream(set / "DDPID") << "old";
  // A file the new set does not contain; the commit is asked to remove it.
  std::ofstream(set / "SUBCODES.DAT") << "stale";

  XAppStartupServices services;
  // The first start has to come before the commit: it leaves the journal folder set, and the
  // forked child inherits that setting and writes its note there.
  ASSERT_EQ(services.start(Service::audioFileMasterFactory), 0);
  const fs::path journal = fs::path(XAudioFileMasterFactory::suppFolderURL()->path()) / "DDP exports";
  ASSERT_EQ(XDDP_StagedImageSet::journalFolder(), journal.string());
  // A commit cut off once its intent stands: before the old identifier moves aside.
  ASSERT_TRUE(killedCommit(set, {{"DDPID", "new"}}, {"SUBCODES.DAT"}, 2));
  // Without a note left on disk, the second start would have nothing to finish and the checks
  // after it would prove nothing.
  ASSERT_FALSE(fs::is_empty(journal));
  // A second start-up step of the same kind finds the note.
  ASSERT_EQ(services.start(Service::audioFileMasterFactory), 0);
  std::ifstream in(set / "DDPID");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_FALSE(fs::exists(set / "SUBCODES.DAT"));
  // A directory_iterator lists hidden files too, so a single entry means that DDPID is all that is
  // left, with no staging remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(set), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(journal));
  services.release(XFrameworkManagerServices::Release::audioFileMasterFactory);
  // The journal folder is static and would otherwise stay set for later tests.
  XDDP_StagedImageSet::setJournalFolder({});
}

// An export killed half way through its commit whose note was then damaged:
// the start-up cannot finish it, and tells the person of the folder whose
// set no longer matches its MD5 list.
TEST_F(StartupTest, TheStartUpTellsOfASetLeftMixedUnderADamagedNote) {
  namespace fs = std::filesystem;
  brevtest::TempDir dir;
  const fs::path set = dir.path() / "set";
  fs::create_directories(set);
  std::ofstream(set / "DDPID") << "old";
  // md5sum runs inside the folder, so the list holds the bare name DDPID and can be checked from
  // there again.
  ASSERT_EQ(brevtest::RunCommand("cd '" + set.string() + "' && md5sum -b DDPID > MD5-Checksum.md5"), 0);

  XAppStartupServices services;
  ASSERT_EQ(services.start(Service::audioFileMasterFactory), 0);
  const fs::path journal = fs::path(XAudioFileMasterFactory::suppFolderURL()->path()) / "DDP exports";
  // The intent, the old identifier aside, the new one in; killed before the old list moves.
  ASSERT_TRUE(killedCommit(set, {{"DDPID", "new"}, {"MD5-Checksum.md5", "the new list\n"}}, {}, 4));
  // Confirms the mixed state: DDPID already has the new bytes while the list still has the
  // checksum of the old ones.
  ASSERT_NE(brevtest::RunCommand("cd '" + set.string() + "' && md5sum -c --strict MD5-Checksum.md5"), 0);
  // The note's header damaged.
  fs::path note;
  // Picks up the path of the note that the killed commit left behind.
  for (const auto& e : fs::directory_iterator(journal)) note = e.path();
  {
    // Opening for both reading and writing keeps the contents, where writing alone would empty the
    // file. Only the first byte changes, and the block closes the stream before the start-up reads
    // the note.
    std::fstream f(note, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(0);
    f.put('X');
  }
  // Created after the first start, so the single alert expected below can come only from the
  // second.
  brevtest::RecordingAlertPresenter alerts;
  // An export that cannot be finished is reported to the person but does not fail the service,
  // which still returns 0.
  ASSERT_EQ(services.start(Service::audioFileMasterFactory), 0);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  // The message has to give the folder and, in brackets, the file whose checksum does not match.
  EXPECT_EQ(alerts.alerts[0].message, "The last DDP export into \"" + set.string() +
                                          "\" was interrupted and could not be finished: the DDP set there does not "
                                          "verify (DDPID).");
  services.release(XFrameworkManagerServices::Release::audioFileMasterFactory);
  XDDP_StagedImageSet::setJournalFolder({});
}

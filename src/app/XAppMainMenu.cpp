/*
 * Each helper builds one menu, and its entries resolve their target when chosen: the installed
 * document controller, the current project, the audio driver or the delegate is looked up at that
 * moment, so the bar holds no project of its own. Setting entries are also stored in the
 * delegate's outlets, through which their state is set once the bar is complete. Enabled states
 * are refreshed in different ways: File entries once at build, Edit entries on undo notifications
 * as well as on opening, recorder and audio entries when their menu opens.
 */
#include "app/XAppMainMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/BREVAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "project/XAudioProjectDocument.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "engine/XAudioDriver.h"
#include "engine/gui/XAudioDriverSettingsDLG.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "ui/effects/XAUPluginsMenus.h"

namespace {

using Handler = void (BREVAppDelegate::*)(QAction*);

// Makes one checkable entry and routes its trigger to a delegate member function. The item itself
// is passed along because several entries share one handler, which can tell them apart only by
// that pointer: Time and Frames both arrive in xAxisUnit.
QAction* settingItem(QMenu* menu, const char* title, const char* name, BREVAppDelegate& delegate, Handler handler) {
  QAction* item = menu->addAction(QString::fromUtf8(title));
  item->setObjectName(name);
  item->setCheckable(true);
  // The delegate is the connection's context object, so the connection ends with the delegate and
  // its captured reference is not used afterwards. Qt has already flipped the check mark when
  // triggered is emitted.
  QObject::connect(item, &QAction::triggered, &delegate, [&delegate, handler, item] { (delegate.*handler)(item); });
  return item;
}

// An effect chosen from the menu is opened in a slot of its own, which says
// why when it cannot be opened.
void tryEffect(QAction* item) {
  // The maker is known only from the menu that owns the action, so this works only while each
  // effect's action is a child of its maker's menu. An action with another kind of parent is
  // ignored.
  auto* maker = qobject_cast<QMenu*>(item->parent());
  if (!maker) return;
  // Title and text serve as the lookup key for the plug-in, so changing how either is displayed
  // would also change which effect is asked for.
  const std::string manufacturer = maker->title().toStdString(), name = item->text().toStdString();
  Ref<XAudioEffectControl> slot = makeRef<XAudioEffectControl>();
  slot->loadEffectAUPlugIn(&manufacturer, &name);
  // The slot lives only for this attempt: it is disposed as soon as the load call returns, and the
  // load's result is not read here.
  slot->dispose();
}

void addFileMenu(QMenuBar* bar, BREVAppDelegate& delegate, const XAppMainMenu::Commands& commands) {
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName("fileMenu");
  // Read once, while the menu is built: the document controller has to be installed before this,
  // or New, Open, Save and Save As stay disabled for the life of this bar.
  const bool hasDocuments = XAppDocumentController::installed() != nullptr;
  QAction* newProject = file->addAction(QStringLiteral("New Project"));
  newProject->setObjectName("newProject");
  newProject->setShortcut(QKeySequence::New);
  newProject->setEnabled(hasDocuments);
  QObject::connect(newProject, &QAction::triggered, &delegate, [] {
    // The controller is looked up again on each trigger instead of being captured, so a controller
    // that was replaced or removed after the build is not reached through an old pointer.
    if (XAppDocumentController* documents = XAppDocumentController::installed()) documents->openUntitledProject();
  });
  QAction* open = file->addAction(QStringLiteral("Open..."));
  open->setObjectName("openFile");
  open->setShortcut(QKeySequence::Open);
  open->setEnabled(hasDocuments);
  QObject::connect(open, &QAction::triggered, &delegate, [&delegate, bar] {
    // The document controller gets the first try. Only when there is none, or its openDocument
    // answers false, does the plain file dialog below run and hand its path to the delegate.
    if (XAppDocumentController* documents = XAppDocumentController::installed(); documents && documents->openDocument())
      return;
    const QString path =
        QFileDialog::getOpenFileName(bar->window(), QStringLiteral("Select a Project or an audio file to load:"));
    // A cancelled dialog gives an empty path, which must not reach the delegate as a file to open.
    if (!path.isEmpty()) delegate.applicationOpenFile(path.toStdString());
  });
  QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
  recent->setObjectName("recentAudioFiles");
  // The submenu is left empty here; the outlet gives the delegate access to it.
  delegate.outlets().recentAudioFiles = recent;
  file->addSeparator();
  // The current project; its keys work from every window of the application.
  QAction* save = file->addAction(QStringLiteral("Save"));
  save->setObjectName("saveDocument");
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::ApplicationShortcut);
  save->setEnabled(hasDocuments);
  QObject::connect(save, &QAction::triggered, &delegate, [] {
    // The Ref keeps the project alive for the whole call, even if saving changes which project is
    // current. With no current project the key does nothing.
    if (Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject()) project->saveDocument();
  });
  QAction* saveAs = file->addAction(QStringLiteral("Save As..."));
  saveAs->setObjectName("saveDocumentAs");
  saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  saveAs->setShortcutContext(Qt::ApplicationShortcut);
  saveAs->setEnabled(hasDocuments);
  QObject::connect(saveAs, &QAction::triggered, &delegate, [] {
    if (Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject()) project->saveDocumentAs();
  });
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Quit"));
  quit->setObjectName("quit");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);
  // The commands are captured by value, so the caller's struct may go once build returns. The test
  // matters because calling an empty std::function throws.
  QObject::connect(quit, &QAction::triggered, &delegate, [commands] {
    if (commands.quit) commands.quit();
  });
}

// Answers a null Ref when no project is current, so callers need one test for both a missing
// project and a missing manager.
Ref<UndoManager> currentUndoManager() {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject();
  return project ? project->undoManager() : Ref<UndoManager>();
}

// Undo and Redo of the current project's undo manager, named after its steps.
void addEditMenu(QMenuBar* bar) {
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName("editMenu");
  QAction* undo = edit->addAction(QStringLiteral("Undo"));
  undo->setObjectName("undo");
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = edit->addAction(QStringLiteral("Redo"));
  redo->setObjectName("redo");
  redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // Brings both titles and both enabled states in line with the current manager. A step named
  // "Move" gives "Undo Move", while an unnamed step or no manager gives plain "Undo", disabled in
  // the latter case. It captures only the two actions, so it can be copied into every connection
  // below.
  const auto refresh = [undo, redo] {
    Ref<UndoManager> manager = currentUndoManager();
    const auto title = [](const char* verb, const std::string& step) {
      return step.empty() ? QString::fromLatin1(verb) : QString::fromLatin1(verb) + ' ' + QString::fromStdString(step);
    };
    undo->setText(title("Undo", manager ? manager->undoActionName() : std::string()));
    redo->setText(title("Redo", manager ? manager->redoActionName() : std::string()));
    undo->setEnabled(manager && manager->canUndo());
    redo->setEnabled(manager && manager->canRedo());
  };
  refresh();
  QObject::connect(edit, &QMenu::aboutToShow, edit, refresh);
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Refreshing only when the menu opens would not be enough: a disabled action ignores its
  // shortcut, so Ctrl+Z would stay dead after the first edit until someone opened the menu. The
  // null sender stands where one particular manager could be named; the current one is looked up
  // in refresh.
  for (const char* name : {kUndoManagerDidChange, kUndoManagerDidOpenUndoGroup})
    center.addObserver(edit, name, nullptr, [refresh](const Notification&) { refresh(); });
  // The observers are registered under the menu's address and their closures hold its actions, so
  // they must go with it. By the time destroyed is emitted the QMenu part is already gone, so the
  // pointer serves purely as a key here.
  QObject::connect(edit, &QObject::destroyed, [edit] { NotificationCenter::defaultCenter().removeObserversOf(edit); });
  QObject::connect(undo, &QAction::triggered, edit, [refresh] {
    // The manager is fetched at the moment of the trigger, and the Ref holds it through the undo.
    // The refresh that follows also covers a step that posts no notification.
    if (Ref<UndoManager> manager = currentUndoManager()) manager->undo();
    refresh();
  });
  QObject::connect(redo, &QAction::triggered, edit, [refresh] {
    if (Ref<UndoManager> manager = currentUndoManager()) manager->redo();
    refresh();
  });
}

void addViewMenu(QMenuBar* bar, BREVAppDelegate& delegate) {
  // A reference, not a copy: the assignments below must land in the delegate's own outlets, since
  // updateAllMenuItems is called on it after all menus are built.
  BREVAppDelegate::MenuOutlets& o = delegate.outlets();
  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName("viewMenu");
  QMenu* x = view->addMenu(QStringLiteral("Time Axis"));
  o.xAxisUnitToTime = settingItem(x, "Time", "xAxisUnitToTime", delegate, &BREVAppDelegate::xAxisUnit);
  o.xAxisUnitToFrames = settingItem(x, "Frames", "xAxisUnitToFrames", delegate, &BREVAppDelegate::xAxisUnit);
  o.xAxisUnitToMilliseconds =
      settingItem(x, "Milliseconds", "xAxisUnitToMilliseconds", delegate, &BREVAppDelegate::xAxisUnit);
  o.xAxisUnitToSeconds = settingItem(x, "Seconds", "xAxisUnitToSeconds", delegate, &BREVAppDelegate::xAxisUnit);
  o.xAxisUnitToAudioCD =
      settingItem(x, "Audio CD (Min:Sec:Frames)", "xAxisUnitToAudioCD", delegate, &BREVAppDelegate::xAxisUnit);
  QMenu* y = view->addMenu(QStringLiteral("Amplitude Axis"));
  o.yAxisUnitToFloat = settingItem(y, "Sample Values", "yAxisUnitToFloat", delegate, &BREVAppDelegate::yAxisUnit);
  o.yAxisUnitTodB = settingItem(y, "Decibels", "yAxisUnitTodB", delegate, &BREVAppDelegate::yAxisUnit);
  o.autoZero = settingItem(view, "Auto Zero", "autoZero", delegate, &BREVAppDelegate::autoZero);
  QMenu* draw = view->addMenu(QStringLiteral("Draw Waveform As"));
  o.wavefromDrawsDots = settingItem(draw, "Dots", "wavefromDrawsDots", delegate, &BREVAppDelegate::waveformDrawsAs);
  o.wavefromDrawsLines = settingItem(draw, "Lines", "wavefromDrawsLines", delegate, &BREVAppDelegate::waveformDrawsAs);
  o.wavefromDrawsVLines =
      settingItem(draw, "Vertical Lines", "wavefromDrawsVLines", delegate, &BREVAppDelegate::waveformDrawsAs);
  QMenu* cursor = view->addMenu(QStringLiteral("Playback Cursor"));
  o.playbackCursorFollowOFF = settingItem(cursor, "Does Not Follow", "playbackCursorFollowOFF", delegate,
                                          &BREVAppDelegate::playbackFollowCursorMode);
  o.playbackCursorFollowNextScreen = settingItem(cursor, "Pages to the Next Screen", "playbackCursorFollowNextScreen",
                                                 delegate, &BREVAppDelegate::playbackFollowCursorMode);
  view->addSeparator();
  o.showMasterOut = view->addAction(QStringLiteral("Show Master Out"));
  o.showMasterOut->setObjectName("showMasterOut");
  // Starts disabled and has no handler connected here; the outlet is how the delegate reaches it.
  o.showMasterOut->setEnabled(false);
  view->addSeparator();
  // The project's recorder windows; the document controller titles and enables them.
  QAction* recorders[] = {view->addAction(QStringLiteral("Show Output Recorder")),
                          view->addAction(QStringLiteral("Show Input Recorder"))};
  // Same order as the recorders array, because the index pairs them: 0 is the output recorder, 1
  // the input recorder. These strings go to the document controller, while the object names set
  // below carry no colon.
  const char* actions[] = {"showHideOutputRecorder:", "showHideInputRecorder:"};
  for (int i = 0; i < 2; ++i) {
    QAction* item = recorders[i];
    const std::string action = actions[i];
    item->setObjectName(i == 0 ? "showHideOutputRecorder" : "showHideInputRecorder");
    QObject::connect(item, &QAction::triggered, view, [action] {
      if (XAppDocumentController* documents = XAppDocumentController::installed()) documents->performMenuAction(action);
    });
  }
  // Both arrays are captured by value, since the lambda outlives this function's stack frame.
  // Without a controller the && stops before the call and both entries are disabled. Neither has a
  // shortcut, so checking on opening the menu is enough.
  auto validate = [recorders, actions] {
    XAppDocumentController* documents = XAppDocumentController::installed();
    for (int i = 0; i < 2; ++i)
      recorders[i]->setEnabled(documents && documents->validateMenuItem(recorders[i], actions[i]));
  };
  validate();
  QObject::connect(view, &QMenu::aboutToShow, view, validate);
}

void addPlugInsMenu(QMenuBar* bar) {
  QMenu* plugIns = bar->addMenu(QStringLiteral("&Plug-ins"));
  plugIns->setObjectName("plugInsMenu");
  const XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  QMenu* effects = XAUPluginsMenus::setupAUEffectsPluginsMenu(manager, plugIns, tryEffect);
  effects->setTitle(QStringLiteral("Audio Effects"));
  effects->setObjectName("effectsMenu");
  // QMenu::addMenu does not take ownership of an existing menu, so the parent is set explicitly.
  // The flags are passed because the one-argument setParent would drop the popup window type and
  // turn the menu into an embedded child widget.
  effects->setParent(plugIns, effects->windowFlags());
  plugIns->addMenu(effects);
  // The document controller's instruments menu: choosing one makes an
  // instrument document.
  QAction* instruments = plugIns->addAction(QStringLiteral("Instruments"));
  instruments->setObjectName("instrumentsMenu");
  XAppDocumentController* documents = XAppDocumentController::installed();
  instruments->setEnabled(documents != nullptr);
  // The controller receives the action itself, not a menu. This happens only during the build, so
  // a controller installed later is not given this entry by this code.
  if (documents) documents->setInstrumentsMenu(instruments);
}

}  // namespace

// The helpers must all have run before updateAllMenuItems, which works on outlets that addFileMenu
// and addViewMenu fill. When a window's bar is built a second time, the outlets are pointed at the
// new items before setMenuBar discards the old bar.
QMenuBar* XAppMainMenu::build(QMainWindow* window, BREVAppDelegate& delegate, const Commands& commands) {
  auto* bar = new QMenuBar(window);
  bar->setObjectName("mainMenu");
  addFileMenu(bar, delegate, commands);
  addEditMenu(bar);
  addViewMenu(bar, delegate);
  addPlugInsMenu(bar);

  QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
  settings->setObjectName("settingsMenu");
  QAction* preferences = settings->addAction(QStringLiteral("Preferences..."));
  preferences->setObjectName("preferences");
  preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  QObject::connect(preferences, &QAction::triggered, &delegate, [&delegate] { delegate.showPreferencesDialog(); });
  QAction* audio = settings->addAction(QStringLiteral("Audio Settings..."));
  audio->setObjectName("audioSettings");
  // A start-up that stopped before the driver leaves nothing to set.
  QObject::connect(settings, &QMenu::aboutToShow, audio,
                   [audio] { audio->setEnabled(bool(XAudioDriver::currentAudioDriver())); });
  // The driver is tested again because the enabled state dates from the last time the menu opened,
  // and the driver may have gone since.
  QObject::connect(audio, &QAction::triggered, &delegate, [] {
    if (XAudioDriver::currentAudioDriver()) XAudioDriverSettingsDLG::runXAudioDriverSettingsDLG();
  });

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName("helpMenu");
  QAction* showHelp = help->addAction(QStringLiteral("Brevane Help"));
  showHelp->setObjectName("showHelp");
  QObject::connect(showHelp, &QAction::triggered, &delegate, [commands] {
    if (commands.showHelp) commands.showHelp();
  });
  QAction* updates = help->addAction(QStringLiteral("Check for Updates..."));
  updates->setObjectName("checkForUpdates");
  QObject::connect(updates, &QAction::triggered, &delegate, [&delegate] { delegate.checkForUpdates(); });
  QAction* about = help->addAction(QStringLiteral("About Brevane"));
  about->setObjectName("showAboutDLG");
  // The role matters on macOS, where Qt moves such an entry to the application menu; elsewhere it
  // stays under Help.
  about->setMenuRole(QAction::AboutRole);
  QObject::connect(about, &QAction::triggered, &delegate, [&delegate] { delegate.showAboutDLG(); });

  // The window takes ownership here and schedules any earlier menu bar for deletion, so pointers
  // into the old bar must not be kept.
  window->setMenuBar(bar);
  delegate.updateAllMenuItems();
  return bar;
}

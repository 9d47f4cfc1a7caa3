// The file-player GUI and the information tabs offscreen, driven as a person
// would: the information fields against soxi, markers and MIDI data typed
// into the tables and read back by libsndfile, region times typed into the
// outline read back through the physical-file reader, the commands' enabling
// over a table of players, trims against sox, the commands of later issues
// leaving the file as it was, the shared auto-zero switch, and the tabs
// grabbed to PNG.

#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XError.h"
#include "export/XAudioFileExportPrms.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XWAVEMetadataChunks.h"
#include "platform/audiotoolbox/ContainerChunks.h"
#include "core/XAlertPresenter.h"
#include "core/XURLOpener.h"
#include "core/XFrameworkManager.h"
#include "editing/XAudioFileClipboard.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "support/MenuCommandWalk.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextField.h"
#include <QCheckBox>
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioFileEditorInfoViewController.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace {

// Set-up calls this before anything else, because Qt needs an application object to exist before
// the first widget is constructed.
QApplication& app() { return brevtest::testApplication("brev-editor-tests"); }

// Returns what the command printed, without trailing newlines and spaces, so that it compares
// equal to a label's text. The exit status is dropped: a command that fails shows up as an empty
// or partial string in the caller's comparison. In a pipeline the redirection added here covers
// just the last command.
std::string run(const std::string& command) {
  std::string out;
  brevtest::RunCommand(command + " 2>/dev/null", &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Records the alerts instead of showing them.
struct ScriptedAlerts : XAlertPresenter {
  std::vector<std::string> messages;
  std::vector<std::string> informative;
  // Keeps the text with the error code already worked in by InformativeText, so that a test can
  // search it for the number a person would read.
  void runAlert(std::string_view message, std::string_view explanation, OSStatus err, std::string_view) override {
    messages.emplace_back(message);
    informative.push_back(InformativeText(explanation, err));
  }
  // The question form returns at once with the same answer, whatever buttons are offered, so a
  // command that asks something goes on without a person.
  int runAlert(std::string_view message, std::string_view text, const std::vector<std::string>&) override {
    messages.emplace_back(message);
    informative.emplace_back(text);
    return 1000;
  }
};

// A mono 16-bit WAV of `frames` frames with cue points (named through a
// LIST adtl chunk of labl entries, which libsndfile does not write itself)
// and instrument data, made with libsndfile.
void writeMarkedWAV(const std::string& path, uint32_t frames, const std::vector<std::pair<uint32_t, std::string>>& cues,
                    int baseNote, int velocityLow) {
  // The ASSERT macros return from this helper alone, not from the test that called it. A file that
  // could not be written therefore shows again when the test loads it.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  // SF_CUES is a fixed-size structure with room for 100 cue points, and the loop below does not
  // check the count. The callers here pass at most twelve.
  SF_CUES c{};
  c.cue_count = uint32_t(cues.size());
  for (size_t k = 0; k < cues.size(); ++k) {
    // The identifier counts from 1. The labl entry written further down for the same cue carries
    // the same k + 1, and that number is what ties a name to its position.
    c.cue_points[k].indx = int32_t(k + 1);
    // The value goes to the file low byte first, so 0x61746164 becomes the bytes 64 61 74 61,
    // which spell the chunk name.
    c.cue_points[k].fcc_chunk = 0x61746164;  // "data"
    c.cue_points[k].sample_offset = cues[k].first;
  }
  // libsndfile refuses cue points once samples have been written, so this command has to stay
  // ahead of sf_write_short.
  ASSERT_EQ(sf_command(f, SFC_SET_CUE, &c, sizeof c), SF_TRUE);
  SF_INSTRUMENT inst{};
  inst.basenote = char(baseNote);
  inst.velocity_lo = char(velocityLow);
  inst.velocity_hi = 127;
  inst.key_lo = 0;
  inst.key_hi = 127;
  ASSERT_EQ(sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst), SF_TRUE);
  std::vector<short> samples(frames);
  // A sawtooth between -1000 and 999 that climbs 37 a frame: frame 0 holds -1000, frame 54 holds
  // 998, and frame 55 wraps to -965. The data is the same on each run and is not silent.
  for (uint32_t i = 0; i < frames; ++i) samples[i] = short((i * 37) % 2000 - 1000);
  sf_write_short(f, samples.data(), frames);
  // Closing completes the header and flushes the file. The step below measures the file's length
  // and appends to it, so it must not start while libsndfile still has the file open for writing.
  sf_close(f);
  // The labels.
  std::string adtl = "adtl";
  // Appends the number low byte first, as RIFF files store it: 30000 is 0x7530 and becomes 30 75
  // 00 00. Shifting makes the result independent of the machine's own byte order.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
  };
  for (size_t k = 0; k < cues.size(); ++k) {
    // The terminating zero is part of a label's text and counts in its size, so "Chorus" takes 7
    // bytes here.
    std::string text = cues[k].second + '\0';
    adtl += "labl";
    // The entry's size covers the 4-byte cue identifier and the text, not the "labl" tag or the
    // size field itself: 4 + 7 = 11 for "Chorus".
    u32(adtl, uint32_t(4 + text.size()));
    u32(adtl, uint32_t(k + 1));
    adtl += text;
    // RIFF chunks start on even offsets, so an odd text gets one more zero byte. That byte is left
    // out of the entry's own size but counts in the size of the enclosing LIST, which is taken
    // from adtl as a whole. "Chorus" needs the pad, "Intro" with its 6 bytes does not.
    if (text.size() % 2) adtl.push_back('\0');
  }
  std::string list = "LIST";
  u32(list, uint32_t(adtl.size()));
  list += adtl;
  // Opening for both reading and writing keeps the existing contents, and the ate flag puts the
  // position at the end. The next line relies on that to read the file's length from tellp, and
  // the write after it to append.
  std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
  // The RIFF size leaves out the first 8 bytes, the tag and the size field itself, and has to grow
  // by the whole LIST chunk, header included. With the old size, a reader that goes by it would
  // stop before the labels.
  const uint32_t riffSize = uint32_t(io.tellp()) - 8 + uint32_t(list.size());
  io.write(list.data(), std::streamsize(list.size()));
  std::string size;
  u32(size, riffSize);
  // The size field follows the 4-byte "RIFF" tag.
  io.seekp(4);
  io.write(size.data(), 4);
}

// Gives each test an audio driver, five output buses, a project and a documents list with its
// editor, and routes alerts into a recorder. Most of these are process-wide instances, so TearDown
// has to undo what SetUp installed or the next test would start with leftovers.
class FilePlayerGUITest : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    driver = XAudioDriver::currentAudioDriver();
    ASSERT_EQ(driver->allocateAudioBuffers(2, 2, 4096, 4096), 0);
    // The buses sign in with the driver, so the driver instance and its buffers come first;
    // TearDown disposes of them in the opposite order.
    for (int i = 0; i < 5; ++i) {
      buses.push_back(makeRef<XAudioOutputManager>(2, 8, 0));
      ASSERT_EQ(buses.back()->signInAudioDriver(), 0);
    }
    project = makeRef<XAudioProjectDocument>();
    // Files loaded through the documents list are copied here.
    std::filesystem::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    XAudioProjectDocument::setCurrentAudioProject(project);
    list = makeRef<XAudioDocsListController>();
    // This is the list's own editor, not a separate one. A file loaded through the list therefore
    // becomes this editor's current player, which the file-manager test relies on.
    editor = list->audioFileEditor();
    // The recorder is a member of the fixture and dies with it, so the presenter that was
    // installed before is kept here and put back in TearDown.
    previousAlerts = XAlertPresenter::Installed();
    XAlertPresenter::Install(&alerts);
  }
  void TearDown() override {
    // The panel's widgets are bound to a player, so the panel goes while the editor and its
    // players are still there. The recorder stays installed until the editor has closed, which
    // catches an alert raised during closing as well.
    panel.reset();
    list->closeAudioFileEditor();
    editor = {};
    list = {};
    XAlertPresenter::Install(previousAlerts);
    XAudioProjectDocument::setCurrentAudioProject({});
    for (auto& b : buses) b->dispose();
    buses.clear();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Opens the file through the editor, so the edits made on the player land in the editor's undo
  // manager. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
  // callers that go on to use the player assert on it themselves.
  Ref<XAudioFilePlayer> load(const std::string& path) {
    Ref<XAudioFilePlayer> p = editor->loadAudioFileByURL(CfURL::fromFilePath(path), true);
    EXPECT_TRUE(p && p->hasAudioFile()) << path;
    return p;
  }
  // Makes 1.5 seconds of a sine in the given format, for example 66150 frames at 44100 Hz, and
  // loads it. The path is not quoted in the command, so names passed here must be free of spaces.
  Ref<XAudioFilePlayer> sox(const std::string& name, const std::string& format) {
    const std::string path = dir.file(name);
    EXPECT_EQ(brevtest::RunCommand("sox -n " + format + " " + path + " synth 1.5 sine 440 vol 0.5 2>/dev/null"), 0);
    return load(path);
  }
  // Replaces the panel of an earlier call. The returned reference is good until the next call, or
  // until the test resets the panel.
  XAudioFileEditorInfoViewController& showPanel(const Ref<XAudioFilePlayer>& p) {
    panel = std::make_unique<XAudioFileEditorInfoViewController>();
    panel->view()->resize(420, 640);
    panel->view()->show();
    panel->setAudioFilePlayer(p);
    return *panel;
  }
  // Closes the open undo group, so that the edit just made and the next one are undone separately.
  // Without a call after each edit, a test that counts undo steps or reads the latest action name
  // would see several edits as one.
  void endEvent() {
    if (Ref<UndoManager> u = editor->undoManager()) u->endEventGroup();
  }
  // Double-clicks a cell, types the text over it and presses Enter.
  static void typeIntoCell(QAbstractItemView* view, const QModelIndex& index, const QString& text) {
    // A cell outside the viewport has a rectangle outside it too, and the clicks below would miss
    // it.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // An item view accepts a double-click as such on the cell that was pressed last and treats it
    // as a plain press elsewhere, so the single click comes first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    auto* editorField = qobject_cast<QLineEdit*>(view->indexWidget(index));
    ASSERT_TRUE(editorField) << "no cell editor";
    // The cell's old text is removed before typing, so the committed value is exactly the text
    // given and not a mix of both.
    editorField->selectAll();
    editorField->setCursorPosition(0);
    editorField->clear();
    QTest::keyClicks(editorField, text);
    QTest::keyClick(editorField, Qt::Key_Return);
    QApplication::processEvents();
    // A closed cell editor is released with deleteLater, and processEvents does not carry out such
    // deletions here. Sending them explicitly leaves no old editor behind for the next cell.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds the label by its object name. A missing one is recorded as a failure and read as empty
  // text, so the test goes on to its other fields instead of dereferencing null.
  QString label(QWidget* view, const char* name) {
    auto* l = view->findChild<QLabel*>(name);
    EXPECT_TRUE(l) << name;
    return l ? l->text() : QString();
  }
  std::string grabDir() const { return std::string(BREV_TEST_OUTPUT_DIR); }

  // Declared first and so destroyed last: the temporary files outlast the players, the editor and
  // the panel declared after it.
  brevtest::TempDir dir;
  ScriptedAlerts alerts;
  XAlertPresenter* previousAlerts = nullptr;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  std::vector<Ref<XAudioOutputManager>> buses;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioFileEditor> editor;
  std::unique_ptr<XAudioFileEditorInfoViewController> panel;
};

// Turns soxi's duration into seconds: "00:00:01.50" gives 1.5. Text that does not parse leaves the
// zeros in place, so a failed soxi run reads as 0 seconds.
double soxiSeconds(const std::string& path) {
  // "HH:MM:SS.ss"
  const std::string d = run("soxi -d " + path);
  int h = 0, m = 0;
  double s = 0;
  std::sscanf(d.c_str(), "%d:%d:%lf", &h, &m, &s);
  return h * 3600.0 + m * 60.0 + s;
}

// The GUI's time has a fourth colon-separated part for the milliseconds, so "00:00:01:500" gives 1
// + 500 / 1000 = 1.5.
double ourSeconds(const QString& text) {
  int h = 0, m = 0, s = 0, ms = 0;
  std::sscanf(text.toStdString().c_str(), "%d:%d:%d:%d", &h, &m, &s, &ms);
  return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

}  // namespace

// Makes one file per format and compares each field of the information tab with what soxi reports
// for the same file. The expected bit-depth text comes from the table, since the tab's notation is
// not soxi's in each case.
TEST_F(FilePlayerGUITest, InformationFieldsAgreeWithSoxi) {
  struct Case {
    const char* name;
    const char* format;
    const char* bitsShown;
  };
  const Case cases[] = {{"a.wav", "-r 44100 -c 2 -b 16", "16"},
                        {"b.aiff", "-r 96000 -c 2 -b 24", "24"},
                        {"c.wav", "-r 48000 -c 1 -e float -b 32", "32f"},
                        // A compressed file reports no bits per sample: "-", and none in the summary.
                        {"d.flac", "-r 44100 -c 2 -b 16", "-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<XAudioFilePlayer> p = sox(c.name, c.format);
    ASSERT_TRUE(p);
    XAudioFileEditorInfoViewController& info = showPanel(p);
    QWidget* v = info.audioFileEditorInfoGeneralView()->view();
    const std::string path = dir.file(c.name);
    EXPECT_EQ(label(v, "audioFileSampleRate").toStdString(), run("soxi -r " + path));
    EXPECT_EQ(label(v, "audioFileBitDepth").toStdString(), c.bitsShown);
    const std::string shown = c.bitsShown;
    // soxi prints a bare number for the bit depth, so "32f" and "-" can be checked against the
    // table but not against soxi.
    if (shown != "32f" && shown != "-") {
      EXPECT_EQ(label(v, "audioFileBitDepth").toStdString(), run("soxi -b " + path));
    }
    EXPECT_EQ(label(v, "audioFileFramesLength").toStdString(), run("soxi -s " + path));
    // soxi shows hundredths, we show milliseconds.
    EXPECT_NEAR(ourSeconds(label(v, "audioFileTimeLength")), soxiSeconds(path), 0.006);
    const QString summary = label(v, "audioFileInfo");
    // The summary joins rate, bits and time: a.wav gives "44100Hz/16 bits", two spaces and the
    // time. For the FLAC file the bits part drops out together with its slash, leaving "44100Hz",
    // two spaces and the time.
    const QString bits = shown == "-" ? QString() : QStringLiteral("/%1 bits").arg(c.bitsShown);
    EXPECT_EQ(summary,
              QString::fromStdString(run("soxi -r " + path)) + "Hz" + bits + "  " + label(v, "audioFileTimeLength"));
    panel.reset();
  }
}

// The Markers and Regions tabs' Commands menus and the marker table's row
// menu hold their commands in order, and every enabled item reaches one:
// none falls through the player's GUI unhandled. Dialogs are closed as they
// come up.
TEST_F(FilePlayerGUITest, TheInfoTabsCommandMenusReachTheirCommands) {
  const std::string path = dir.file("menus.wav");
  writeMarkedWAV(path, 88200, {{1000, "Intro"}, {30000, "Chorus"}}, 60, 0);
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  XAudioFileEditorInfoViewController& info = showPanel(p);
  info.switchMainView(1);
  XAudioFileEditorInfoMarkersView* markers = info.audioFileEditorInfoMarkersView();
  info.switchMainView(2);
  XAudioFileEditorInfoRegionsView* regions = info.audioFileEditorInfoRegionsView();
  ASSERT_TRUE(markers && regions);
  brevtest::DialogCloser closer;
  // Starts capturing before the first command runs; unhandledMenuItems later searches this log for
  // commands that no one took.
  SystemLogCapture log;
  int walked = 0;
  // Takes a menu and the selectors it should hold, compares the items' object names with them in
  // order, then triggers the items that are enabled. The order of the expected list is part of the
  // check.
  auto walk = [&](QMenu* menu, std::vector<std::string> selectors) {
    ASSERT_TRUE(menu);
    std::vector<std::string> held;
    for (QAction* item : menu->actions()) held.push_back(item->objectName().toStdString());
    EXPECT_EQ(held, selectors);
    for (QAction* item : menu->actions()) {
      // An earlier command may have changed the selection or removed a marker, so both the
      // selection and the clicked row are set afresh before each item is looked at.
      p->setAudioSelection(uint64_t{8000}, uint64_t{20000});
      markers->audioFilePlayerGUI()->setClickedRow(0);
      // Announces the menu as if a person opened it, which is when its items are validated. The
      // enabled state read on the next line then fits the player's present state.
      emit menu->aboutToShow();
      if (!item->isEnabled()) continue;
      item->trigger();
      endEvent();
      // Gives the event loop time to bring up a dialog and the closer time to dismiss it before
      // the next command starts.
      QTest::qWait(20);
      ++walked;
    }
  };
  // The row menu is walked first because its commands act on marker row 0. The markers' Commands
  // menu contains Remove All and leaves the table empty.
  walk(markers->markerTableCommandsMenu(),
       {"playbackToGenericMarkerByTableRowIndex:", "copyGenericMarkerByTableRowIndex:",
        "duplicateGenericMarkerByTableRowIndex:", "deleteGenericMarkerByTableRowIndex:",
        "lockGenericMarkerByTableRowIndex:", "unlockGenericMarkerByTableRowIndex:",
        "selectGenericMarkerByTableRowIndex:", "unselectGenericMarkerByTableRowIndex:"});
  walk(markers->commandsMenu(),
       {"genericMarkerAtPlayback:", "genericMarkerSelectAll:", "genericMarkerUnselectAll:",
        "genericMarkerLockSelected:", "genericMarkerUnlockSelected:", "genericMarkerRemoveSelected:",
        "genericMarkerRemoveAll:", "genericMarkersToRegions:"});
  EXPECT_EQ(markers->table()->model()->rowCount(), 0) << "Remove All Generic Markers reached the player";
  walk(regions->commandsMenu(),
       {"regionFromSelection:", "regionFromLoop:", "regionFromFile:", "showAllAudioFileRegions:",
        "hideAllAudioFileRegions:", "regionRemoveSelected:", "regionRemoveAll:"});
  closer.stop();
  // Disabled items are skipped, so a walk in which nothing was enabled would pass without testing
  // anything. At least 12 of the 23 items must have been triggered.
  EXPECT_GE(walked, 12);
  const std::string unhandled = brevtest::unhandledMenuItems(log);
  EXPECT_TRUE(unhandled.empty()) << unhandled;
}

// Follows edits from the table cells and MIDI fields through undo and redo to the saved file,
// which is then read by libsndfile, by its raw chunk bytes and by the program's own reader. The
// cues are written out of order so that the table's sorting shows.
TEST_F(FilePlayerGUITest, MarkersAndMIDIDataTypedInTheTabsReachTheSavedFileAndUndoPutsThemBack) {
  const std::string path = dir.file("marked.wav");
  writeMarkedWAV(path, 88200, {{30000, "Chorus"}, {1000, "Intro"}, {60000, "Outro"}}, 60, 0);
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  p->setXAxisUnit(3);  // seconds
  XAudioFileEditorInfoViewController& info = showPanel(p);
  info.switchMainView(1);
  XTableView* table = info.audioFileEditorInfoMarkersView()->table();
  QAbstractItemModel* m = table->model();
  ASSERT_EQ(m->rowCount(), 3);
  const char* sorted[] = {"Intro", "Chorus", "Outro"};
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(m->data(m->index(r, XAudioFilePlayerGenericMarkersTableModel::kNameColumn)).toString(), sorted[r]);
  // Frame 1000 at 44100 Hz is 0.02267 s. The table cuts after the third decimal and does not
  // round, which would give 0.023.
  EXPECT_EQ(m->data(m->index(0, XAudioFilePlayerGenericMarkersTableModel::kPositionColumn)).toString(), "0.022");

  // Intro to 1.5 s; Outro renamed.
  typeIntoCell(table, m->index(0, XAudioFilePlayerGenericMarkersTableModel::kPositionColumn), "1.5");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Move Generic Marker");
  // Row 1 is Outro by now: 1.5 s is frame 66150, so Intro has moved behind Chorus at 30000 and
  // Outro at 60000.
  typeIntoCell(table, m->index(1, XAudioFilePlayerGenericMarkersTableModel::kNameColumn), "Coda");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Rename Generic Marker");
  // Sorted again: Chorus (30000), Coda (60000), Intro (66150).
  EXPECT_EQ(m->data(m->index(2, XAudioFilePlayerGenericMarkersTableModel::kNameColumn)).toString(), "Intro");
  // The table's selected rows are the selected markers.
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(table->selectionModel()->isRowSelected(r, {}), p->isGenericMarkerSelected(r)) << r;

  // MIDI: root key 72 typed, low velocity 20 typed.
  info.switchMainView(3);
  XAudioFilePlayerMIDIGUI& midi = *info.audioFileEditorInfoMIDIView()->audioFilePlayerMIDIGUI();
  XAudioFilePlayerMIDIGUI::MIDIFields& f = midi.midiFields();
  // Key names put 60 at C4, twelve keys to the octave, so the 72 typed next has to show as C5.
  EXPECT_EQ(f.midiKeyButton->currentText(), "C4");
  midi.textControlDone(f.midiKeyNumber, "72");
  endEvent();
  midi.textControlDone(f.midiLowVelocity, "20");
  endEvent();
  EXPECT_EQ(f.midiKeyButton->currentText(), "C5");
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Set MIDI Prms");

  // Undo in the editor puts the edits back (the two MIDI edits, the name,
  // the move); redo brings them again for the save.
  Ref<UndoManager> undo = editor->undoManager();
  // Four edits were each closed by endEvent, so four undo steps are expected. The loop is capped
  // at that number, and running out earlier would mean that two edits had shared a group.
  int undone = 0;
  for (; undone < 4 && undo->canUndo(); ++undone) undo->undo();
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(p->audioMIDIPrms()->orgKeyNum(), 60);
  EXPECT_EQ(p->audioMIDIPrms()->lowVel(), 0);
  ASSERT_TRUE(p->genericMarkerBySortedIndex(0));
  EXPECT_EQ(p->genericMarkerBySortedIndex(0)->position(), 1000u);
  EXPECT_EQ(m->data(m->index(0, XAudioFilePlayerGenericMarkersTableModel::kNameColumn)).toString(), "Intro");
  EXPECT_EQ(m->data(m->index(2, XAudioFilePlayerGenericMarkersTableModel::kNameColumn)).toString(), "Outro");
  // Redoes as many steps as were undone, so the save below writes the edited state and not the
  // file's original one.
  for (int i = 0; i < undone; ++i) undo->redo();
  EXPECT_EQ(p->audioMIDIPrms()->orgKeyNum(), 72);

  Ref<XError> error;
  ASSERT_TRUE(p->saveChanges(&error));
  SF_INFO sinfo{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &sinfo);
  ASSERT_TRUE(sf);
  SF_CUES cues{};
  ASSERT_EQ(sf_command(sf, SFC_GET_CUE, &cues, sizeof cues), SF_TRUE);
  std::vector<std::pair<uint32_t, std::string>> back;
  for (uint32_t i = 0; i < cues.cue_count; ++i)
    back.emplace_back(cues.cue_points[i].sample_offset, cues.cue_points[i].name);
  // Sorts by frame, the first half of each pair, so the checks do not depend on the order in which
  // the cues were stored. The expected order is 30000, 60000, 66150.
  std::sort(back.begin(), back.end());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].first, 30000u);
  EXPECT_EQ(back[2].first, 66150u);  // 1.5 s x 44100
  // The name is compared here when libsndfile delivers one. The program's own reader checks it
  // below in either case.
  if (!back[1].second.empty()) {
    EXPECT_EQ(back[1].second, "Coda");
  }
  SF_INSTRUMENT inst{};
  ASSERT_EQ(sf_command(sf, SFC_GET_INSTRUMENT, &inst, sizeof inst), SF_TRUE);
  EXPECT_EQ(int(inst.basenote), 72);
  sf_close(sf);
  // libsndfile takes the instrument from the sampler chunk, which has no
  // velocities: the low velocity is read from the 'inst' chunk's bytes
  // (note, fine tune, gain, low and high key, low and high velocity).
  ContainerChunks chunks;
  ASSERT_EQ(chunks.load(path), 0);
  std::vector<uint8_t> instBytes;
  ASSERT_EQ(chunks.read(XWAVEMetadataChunks::kInstID, 0, &instBytes), 0);
  ASSERT_GE(instBytes.size(), 7u);
  EXPECT_EQ(instBytes[0], 72);
  EXPECT_EQ(instBytes[5], 20);
  // Our own reader sees the new name.
  Ref<XExtAFPhysicalFile> reread = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(reread);
  std::vector<std::string> names;
  for (size_t i = 0; i < reread->audioFilePrms()->genericMarkersList()->count(); ++i)
    names.push_back(
        static_cast<XAudioMarker*>(reread->audioFilePrms()->genericMarkersList()->objectAt(i))->markerName()->toUTF8());
  EXPECT_NE(std::find(names.begin(), names.end(), "Coda"), names.end());
  reread->dispose();
}

// The steps run one after another on the same player, so each starts from the values the ones
// before it left behind.
TEST_F(FilePlayerGUITest, MIDIFieldsClipAndNeverInvertTheRanges) {
  Ref<XAudioFilePlayer> p = sox("m.wav", "-r 44100 -c 1 -b 16");
  XAudioFileEditorInfoViewController& info = showPanel(p);
  XAudioFilePlayerMIDIGUI& midi = *info.audioFileEditorInfoMIDIView()->audioFilePlayerMIDIGUI();
  XAudioFilePlayerMIDIGUI::MIDIFields& f = midi.midiFields();
  struct Step {
    XTextControl* field;
    const char* typed;
    uint16_t (XAudioMIDIPrms::*get)() const;
    uint16_t want;
  };
  // Numbers outside 0 to 127 are clipped: 200 becomes 127 and -5 becomes 0. A bound that would
  // cross its partner stops there instead: a high velocity of 20 is held at the low velocity 40,
  // and a low key of 100 at the high key 72.
  const Step steps[] = {
      {f.midiKeyNumber, "200", &XAudioMIDIPrms::orgKeyNum, 127}, {f.midiKeyNumber, "-5", &XAudioMIDIPrms::orgKeyNum, 0},
      {f.midiKeyNumber, "nan", &XAudioMIDIPrms::orgKeyNum, 0},   {f.midiLowVelocity, "40", &XAudioMIDIPrms::lowVel, 40},
      {f.midiHighVelocity, "20", &XAudioMIDIPrms::highVel, 40},  {f.midiHighKey, "72", &XAudioMIDIPrms::highKey, 72},
      {f.midiLowKey, "100", &XAudioMIDIPrms::lowKey, 72}};
  for (const Step& s : steps) {
    midi.textControlDone(s.field, s.typed);
    EXPECT_EQ(((*p->audioMIDIPrms()).*(s.get))(), s.want) << s.typed;
  }
  // The popup's index is the key number itself. Key 127 is 10 x 12 + 7, the eighth note of its
  // octave, hence G9.
  f.midiKeyButton->setCurrentIndex(127);
  midi.setMidiKey(f.midiKeyButton);
  EXPECT_EQ(p->audioMIDIPrms()->orgKeyNum(), 127);
  EXPECT_EQ(f.midiKeyButton->currentText(), "G9");
}

// Types start, end and length times in two units, adds input that makes no sense, and compares the
// regions read back from the saved file. The file is 2 seconds at 44100 Hz, so n is 88200.
TEST_F(FilePlayerGUITest, RegionTimesTypedInTheOutlineAreWhatTheSavedFileHolds) {
  const std::string path = dir.file("regions.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + path + " synth 2 sine 300 2>/dev/null"), 0);
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  const uint64_t n = p->numOfFrames();
  for (const char* name : {"Intro", "Verse", "End"}) p->addAudioFileRegion(1000, 5000, CfString::fromUTF8(name), true);
  XAudioFileEditorInfoViewController& info = showPanel(p);
  info.switchMainView(2);
  QTreeView* outline = info.audioFileEditorInfoRegionsView()->table();
  QAbstractItemModel* m = outline->model();
  ASSERT_EQ(m->rowCount(), 3);
  const QModelIndex intro = m->index(0, 0);
  EXPECT_EQ(m->data(intro).toString(), "Intro");
  ASSERT_EQ(m->rowCount(intro), 3);
  EXPECT_EQ(m->data(m->index(2, 0, intro)).toString(), "Intro - Length");
  // Builds the index anew at each use, because an edit can rebuild the rows and make an index kept
  // from before stale.
  auto time = [&](int region, int row) {
    return m->index(row, XAudioFilePlayerGUIRegionsModel::kTimeColumn, m->index(region, 0));
  };

  p->setXAxisUnit(1);  // frames
  typeIntoCell(outline, time(0, 0), "2000");
  // Typing an end keeps the start and changes the length: 9000 - 2000 = 7000.
  typeIntoCell(outline, time(0, 1), "9000");
  p->setXAxisUnit(3);  // seconds
  typeIntoCell(outline, time(1, 0), "0.5");
  p->setXAxisUnit(1);
  typeIntoCell(outline, time(1, 2), "12345");
  // Bad input keeps every region inside the file.
  p->setXAxisUnit(3);
  typeIntoCell(outline, time(2, 0), "nan");
  typeIntoCell(outline, time(2, 1), "-5");
  p->setXAxisUnit(1);
  // This number is larger than 64 bits can hold. With the start at 0 the length has to end up at
  // the file's own, n frames.
  typeIntoCell(outline, time(2, 2), "99999999999999999999999");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Set Region Length");
  // A new name rebuilds the rows: the children carry it.
  typeIntoCell(outline, m->index(0, 0), "Opening");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Rename Region");
  EXPECT_EQ(m->data(m->index(0, 0, m->index(0, 0))).toString(), "Opening - Start");
  EXPECT_TRUE(outline->isExpanded(m->index(0, 0)));

  // Start and length in frames, whatever unit was typed: Verse starts at 0.5 x 44100 = 22050.
  std::vector<std::tuple<std::string, uint64_t, uint64_t>> want = {
      {"Opening", 2000, 7000}, {"Verse", 22050, 12345}, {"End", 0, n}};

  Ref<XError> error;
  ASSERT_TRUE(p->saveChanges(&error));
  Ref<XExtAFPhysicalFile> g = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(path).get(), 1);
  ASSERT_TRUE(g);
  const Ref<CfArray>& regions = g->audioFilePrms()->regionsList();
  ASSERT_TRUE(regions);
  ASSERT_EQ(regions->count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* r = static_cast<XAudioRegion*>(regions->objectAt(i));
    SCOPED_TRACE(r->regionName()->toUTF8());
    EXPECT_LE(r->end(), n);
    // Regions are matched by name because the order in the file is not part of the check. The flag
    // catches a region whose name is not in the list, which would otherwise go uncompared.
    bool matched = false;
    for (const auto& [name, start, length] : want)
      if (name == r->regionName()->toUTF8()) {
        matched = true;
        EXPECT_EQ(r->start(), start);
        EXPECT_EQ(r->length(), length);
      }
    EXPECT_TRUE(matched);
  }
  g->dispose();
}

// Each region's own row stands 2 pixels taller than its start, end and
// length rows, also after a rename, a typed time and a hide rebuild them.
TEST_F(FilePlayerGUITest, RegionRowsAreTallerThanTheirTimeRowsAndStillEdit) {
  const std::string path = dir.file("rows.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + path + " synth 1 sine 300 2>/dev/null"), 0);
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  for (const char* name : {"Intro", "Verse"}) p->addAudioFileRegion(1000, 5000, CfString::fromUTF8(name), true);
  XAudioFileEditorInfoViewController& info = showPanel(p);
  info.switchMainView(2);
  QApplication::processEvents();
  QTreeView* outline = info.audioFileEditorInfoRegionsView()->table();
  QAbstractItemModel* m = outline->model();
  ASSERT_EQ(m->rowCount(), 2);
  constexpr int kRow = XAudioFilePlayerGUI::kRegionsOutlineRowHeight;
  // A collapsed child has an empty rectangle, so the region must be expanded before its rows are
  // measured. An ASSERT in here ends the lambda, not the whole test.
  auto expectHeights = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex root = m->index(r, 0);
      ASSERT_TRUE(outline->isExpanded(root));
      EXPECT_EQ(outline->visualRect(root).height(), kRow + 2) << "region row " << r;
      for (int c = 0; c < m->rowCount(root); ++c)
        EXPECT_EQ(outline->visualRect(m->index(c, XAudioFilePlayerGUIRegionsModel::kTimeColumn, root)).height(), kRow)
            << "row " << c << " of region " << r;
    }
  };
  expectHeights("as loaded");

  typeIntoCell(outline, m->index(1, 0), "Chorus");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Rename Region");
  EXPECT_EQ(m->data(m->index(1, 0)).toString(), "Chorus");
  p->setXAxisUnit(1);  // frames
  typeIntoCell(outline,
               m->index(XAudioFilePlayerGUIRegionsModel::kLengthRow, XAudioFilePlayerGUIRegionsModel::kTimeColumn,
                        m->index(0, 0)),
               "2500");
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Set Region Length");
  // Clearing the check box goes straight to the model, without a click. Unchecked stands for
  // hidden, as the check on the region below confirms.
  m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  endEvent();
  EXPECT_EQ(editor->undoManager()->undoActionName(), "Hide/Show Region");
  // The view lays out its rows again when events are processed, so the heights are measured after
  // that.
  QApplication::processEvents();
  expectHeights("after the edits");

  Ref<CfArray> regions = p->audioFileRegionsList();
  ASSERT_EQ(regions->count(), 2u);
  auto* intro = static_cast<XAudioRegion*>(regions->objectAt(0));
  EXPECT_EQ(intro->length(), 2500u);
  EXPECT_TRUE(intro->audioFileRegionHidden());
  EXPECT_EQ(static_cast<XAudioRegion*>(regions->objectAt(1))->regionName()->toUTF8(), "Chorus");
  EXPECT_TRUE(info.view()->grab().save(QString::fromStdString(grabDir() + "/regions-outline-rows.png")));
}

// Builds a player for each row of a table of states and compares each command's enabling with a
// rule written out here. A changed rule in the GUI therefore has to be changed in this test as
// well.
TEST_F(FilePlayerGUITest, MenuItemsAreEnabledByThePlayersRules) {
  const std::string mono = dir.file("mono.wav"), stereo = dir.file("stereo.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 " + mono + " synth 1 sine 300 2>/dev/null"), 0);
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + stereo + " synth 1 sine 300 2>/dev/null"), 0);
  struct Setup {
    const char* name;
    const char* file;  // null: a player without a file
    bool selection, loop, markers, regions, clipboard;
  };
  const Setup setups[] = {{"no file", nullptr, false, false, false, false, false},
                          {"mono bare", "mono", false, false, false, false, false},
                          {"mono everything", "mono", true, true, true, true, true},
                          {"stereo bare", "stereo", false, false, false, false, false},
                          {"stereo selection loop", "stereo", true, true, false, false, false},
                          {"stereo markers regions clipboard", "stereo", false, false, true, true, true}};
  const char* actions[] = {"openAudioFileIntoEditor:",
                           "newAudioFileIntoEditor:",
                           "cutSelection:",
                           "trimSelection:",
                           "trimLoop:",
                           "xFadeLoop:",
                           "pasteClipboard:",
                           "cutEditorInsert:",
                           "cutEditorReplace:",
                           "genericMarkerRemoveAll:",
                           "regionsToAudioFiles:",
                           "swapLRChannels:",
                           "monoToStereo:",
                           "midiSDSTransmitSelection:",
                           "midiSDSTransmitAll:",
                           "normalize:",
                           "exportAudioFile:",
                           "cutBeforeSelectionStart:",
                           "cutAfterSelectionEnd:",
                           "showOnTheFinder:"};
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    // The clipboard is shared by the whole process. A new one for each setup keeps frames copied
    // by an earlier setup from enabling the paste commands.
    XAudioFileClipboard::deallocCommonAudioFileClipboard();
    XAudioFileClipboard::createCommonAudioFileClipboard();
    // Each player on a file of its own.
    Ref<XAudioFilePlayer> p;
    if (s.file) {
      const std::string own = dir.file(std::string(s.name) + ".wav");
      // The setup names contain spaces, hence the quotes around the target path.
      ASSERT_EQ(brevtest::RunCommand("cp " + (std::string(s.file) == "mono" ? mono : stereo) + " '" + own + "'"), 0);
      p = load(own);
    } else {
      p = makeRef<XAudioFilePlayer>(2, 0);
    }
    if (s.clipboard) {
      p->copy(makeRef<XAudioSelection>(-1, 0, 100).get());
      ASSERT_FALSE(XAudioFileClipboard::commonAudioFileClipboard()->isClipboardEmpty());
    }
    if (s.selection) p->setAudioSelection(uint64_t(100), uint64_t(1000));
    if (s.loop) p->setAudioLoop(true, 200, 2000);
    if (s.markers) p->addGenericMarkerAt(500);
    if (s.regions) p->addAudioFileRegion(10, 100, CfString::fromUTF8("r"), true);
    auto gui = makeRef<XAudioFilePlayerGUI>();
    gui->awakeFromNib();
    gui->setAudioGenerator(p);
    const bool file = s.file != nullptr, two = file && std::string(s.file) == "stereo";
    const bool clip = file && s.clipboard;
    for (const char* a : actions) {
      // The GUI recognises a command by the action's object name, so a bare action with that name
      // is enough and no menu has to be built.
      QAction item;
      item.setObjectName(a);
      const std::string_view n = a;
      // Having a file is the default rule and is what normalize, export and transmit-all are left
      // with. Replacing needs both clipboard and selection: the last setup has frames on the
      // clipboard but no selection, so pasting is enabled there and replacing is not.
      bool want = file;
      if (n == "openAudioFileIntoEditor:" || n == "newAudioFileIntoEditor:")
        want = true;
      else if (n == "cutSelection:" || n == "trimSelection:" || n == "midiSDSTransmitSelection:" ||
               n == "cutBeforeSelectionStart:" || n == "cutAfterSelectionEnd:")
        want = file && s.selection;
      else if (n == "trimLoop:" || n == "xFadeLoop:")
        want = file && s.loop;
      else if (n == "pasteClipboard:" || n == "cutEditorInsert:")
        want = clip;
      else if (n == "cutEditorReplace:")
        want = clip && s.selection;
      else if (n == "genericMarkerRemoveAll:")
        want = file && s.markers;
      else if (n == "regionsToAudioFiles:")
        want = file && s.regions;
      else if (n == "swapLRChannels:")
        want = two;
      else if (n == "monoToStereo:")
        want = file && !two;
      else if (n == "showOnTheFinder:")
        want = false;  // not imported into a documents list here
      EXPECT_EQ(gui->validateMenuItem(&item), want) << a;
      EXPECT_EQ(item.isEnabled(), want) << a;
    }
    // The item's text names what a click would do, not the present state: with the loop on it
    // offers to turn it off.
    QAction loop;
    loop.setObjectName("loopTurnOnOff:");
    if (file) {
      gui->validateMenuItem(&loop);
      EXPECT_EQ(loop.text(), s.loop ? "    Turn Loop OFF" : "    Turn Loop ON");
    }
  }
  XAudioFileClipboard::deallocCommonAudioFileClipboard();
}

TEST_F(FilePlayerGUITest, TrimsWithTheCutMarginsLeaveTheFramesSoxTrimKeeps) {
  // The kept range is the selection widened by the two margins and clipped to the file. 5000 -
  // 1000 = 4000 and 5000 + 3000 + 1000 = 9000; near the start 500 - 1000 clips to 0; near the end
  // 40000 + 4000 + 2000 clips to the file's 44100 frames.
  struct Case {
    const char* name;
    bool loop;
    uint64_t start, length, before, after;
    uint64_t keepStart, keepEnd;  // as sox's trim <start>s =<end>s
  };
  const Case cases[] = {{"selection with margins", false, 5000, 3000, 1000, 1000, 4000, 9000},
                        {"selection near the start", false, 500, 3000, 1000, 1000, 0, 4500},
                        {"selection near the end", false, 40000, 4000, 1000, 2000, 39000, 44100},
                        {"loop without margins", true, 10000, 6000, 0, 0, 10000, 16000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir.file(std::string("trim-") + (c.loop ? "l" : "s") + std::to_string(c.start) + ".wav");
    const std::string copy = in + ".orig.wav", expected = in + ".sox.wav";
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + in + " synth 1 sine 300 sine 500 2>/dev/null"), 0);
    ASSERT_EQ(brevtest::RunCommand("cp " + in + " " + copy), 0);
    // In sox's trim the suffix s counts samples, and the equals sign makes the second position
    // absolute. Without the sign it would be taken as a length from the first.
    ASSERT_EQ(brevtest::RunCommand("sox " + copy + " " + expected + " trim " + std::to_string(c.keepStart) +
                                   "s =" + std::to_string(c.keepEnd) + "s 2>/dev/null"),
              0);
    // The margins are settings of the shared manager, not arguments of the command, so they have
    // to be in place before the trim is performed.
    manager->setEditorCutBefore(int64_t(c.before));
    manager->setEditorCutAfter(int64_t(c.after));
    Ref<XAudioFilePlayer> p = load(in);
    ASSERT_TRUE(p);
    if (c.loop)
      p->setAudioLoop(true, c.start, c.length);
    else
      p->setAudioSelection(c.start, c.length);
    auto gui = makeRef<XAudioFilePlayerGUI>();
    gui->awakeFromNib();
    gui->setAudioGenerator(p);
    QAction item;
    item.setObjectName(c.loop ? "trimLoop:" : "trimSelection:");
    ASSERT_TRUE(gui->validateMenuItem(&item));
    ASSERT_TRUE(gui->performAction(c.loop ? "trimLoop:" : "trimSelection:", nullptr));
    endEvent();
    EXPECT_EQ(editor->undoManager()->undoActionName(), "Trim");
    Ref<XError> error;
    ASSERT_TRUE(p->saveChanges(&error));
    SF_INFO a{}, b{};
    SNDFILE* ours = sf_open(in.c_str(), SFM_READ, &a);
    SNDFILE* theirs = sf_open(expected.c_str(), SFM_READ, &b);
    ASSERT_TRUE(ours && theirs);
    // Must hold before the samples are compared: it makes the two buffers the same size, two
    // interleaved channels per frame. After that the comparison is exact, sample for sample.
    ASSERT_EQ(a.frames, b.frames);
    std::vector<short> x(size_t(a.frames) * 2), y(size_t(b.frames) * 2);
    sf_readf_short(ours, x.data(), a.frames);
    sf_readf_short(theirs, y.data(), b.frames);
    sf_close(ours);
    sf_close(theirs);
    EXPECT_EQ(x, y);
  }
  // With the loop off, trimming to the loop changes nothing.
  Ref<XAudioFilePlayer> p = sox("noloop.wav", "-r 44100 -c 1 -b 16");
  const uint64_t n = p->numOfFrames();
  auto gui = makeRef<XAudioFilePlayerGUI>();
  gui->setAudioGenerator(p);
  gui->trimLoop(nullptr);
  EXPECT_EQ(p->numOfFrames(), n);
}

TEST_F(FilePlayerGUITest, ACommandOfALaterIssueShowsItsErrorAndLeavesTheFileAsItWas) {
  const std::string path = dir.file("later.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 " + path + " synth 1 sine 300 2>/dev/null"), 0);
  const std::string before = run("md5sum " + path + " | cut -d' ' -f1");
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  p->setAudioSelection(uint64_t(100), uint64_t(1000));
  auto gui = makeRef<XAudioFilePlayerGUI>();
  gui->awakeFromNib();
  gui->setAudioGenerator(p);
  // Without their sheets (the GUI installs none here) the sheet commands tell
  // the person they are not available and change nothing.
  const char* later[] = {"cutEditorCut:",  "fadeInOutEditor:",  "repeatSelection:",
                         "insertSilence:", "speedPitchChange:", "timeStretching:"};
  for (const char* a : later) {
    // Cleared for each command, so that the count of one below belongs to this command alone.
    alerts.messages.clear();
    alerts.informative.clear();
    // The command counts as handled although it does no more than raise the alert.
    ASSERT_TRUE(gui->performAction(a, nullptr)) << a;
    ASSERT_EQ(alerts.messages.size(), 1u) << a;
    EXPECT_EQ(alerts.messages[0], "Sorry, this command is not available in this version.") << a;
    EXPECT_NE(alerts.informative[0].find("2394"), std::string::npos) << alerts.informative[0];
  }
  // Looks for a change in three places: the player's edited flag, the undo stack and the bytes on
  // disk.
  EXPECT_FALSE(p->edited());
  EXPECT_FALSE(editor->undoManager()->canUndo());
  EXPECT_EQ(run("md5sum " + path + " | cut -d' ' -f1"), before);
}

TEST_F(FilePlayerGUITest, TheAutoZeroButtonOfOneGUISetsTheSettingAndTheOtherButton) {
  Ref<XAudioFilePlayer> p = sox("z.wav", "-r 44100 -c 1 -b 16");
  // The buttons are declared before the GUIs that point to them, so they are destroyed after them.
  XToggleButton one, two;
  auto a = makeRef<XAudioFilePlayerGUI>(), b = makeRef<XAudioFilePlayerGUI>();
  a->setAutoZeroButton(&one);
  b->setAutoZeroButton(&two);
  a->awakeFromNib();
  b->awakeFromNib();
  a->setAudioGenerator(p);
  b->setAudioGenerator(p);
  // One button is shown and clicked. The second is neither, so its state can change through the
  // shared setting alone.
  one.show();
  ASSERT_FALSE(manager->autoZero());
  QTest::mouseClick(&one, Qt::LeftButton);
  EXPECT_TRUE(manager->autoZero());
  EXPECT_EQ(one.state(), XToggleButton::kOnState);
  EXPECT_EQ(two.state(), XToggleButton::kOnState);
  QTest::mouseClick(&one, Qt::LeftButton);
  EXPECT_FALSE(manager->autoZero());
  EXPECT_EQ(two.state(), XToggleButton::kOffState);
}

// Each tab's GUI builds its own plug-ins menu, a window of its own with an
// action per plug-in: it goes with the GUI, not at quit.
TEST_F(FilePlayerGUITest, ThePlugInsMenuGoesWithItsGUI) {
  QAction edit(QStringLiteral("Edit Plug-in"));
  // A QPointer turns null when its object is deleted, so it can still be asked after the GUI has
  // gone.
  QPointer<QMenu> menu;
  {
    auto gui = makeRef<XAudioFilePlayerGUI>();
    gui->setEditAUPlugin(&edit);
    gui->awakeFromNib();
    menu = edit.menu();
    ASSERT_TRUE(menu);
  }
  // The menu may be released with deleteLater. No event loop is running in the test, so the
  // pending deletions are carried out here before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu) << "the closed tab's plug-ins menu stays";
  EXPECT_FALSE(edit.menu());
}

TEST_F(FilePlayerGUITest, TheFourTabsShowTheirContentsAndAreGrabbedForALook) {
  const std::string path = dir.file("dozen.wav");
  std::vector<std::pair<uint32_t, std::string>> cues;
  // The last marker sits at 5000 + 7 x 11000 = 82000, inside the file's 100000 frames.
  for (uint32_t i = 0; i < 12; ++i) cues.emplace_back(5000 + 7000 * i, "Marker " + std::to_string(i + 1));
  writeMarkedWAV(path, 100000, cues, 60, 0);
  Ref<XAudioFilePlayer> p = load(path);
  ASSERT_TRUE(p);
  for (const char* name : {"Intro", "Verse", "Chorus"})
    p->addAudioFileRegion(2000, 30000, CfString::fromUTF8(name), true);
  XAudioFileEditorInfoViewController& info = showPanel(p);
  EXPECT_EQ(info.currentTabID(), 0);
  ASSERT_EQ(info.tabControl()->tabItems().size(), 4u);
  const char* files[] = {"info-tab-info.png", "info-tab-markers.png", "info-tab-regions.png", "info-tab-midi.png"};
  // Remembered so that the end of the test can tell whether switching back shows the same widget
  // or a rebuilt one.
  QWidget* before = info.tabView(0);
  for (int64_t tab = 0; tab < 4; ++tab) {
    info.switchMainView(tab);
    QApplication::processEvents();
    EXPECT_EQ(info.infoScrollView()->widget(), info.tabView(tab));
    EXPECT_EQ(info.tabControl()->selectedItemIndex(), tab);
    EXPECT_TRUE(info.view()->grab().save(QString::fromStdString(grabDir() + "/" + files[tab])));
  }
  EXPECT_EQ(info.audioFileEditorInfoMarkersView()->table()->model()->rowCount(), 12);
  EXPECT_EQ(info.audioFileEditorInfoRegionsView()->table()->model()->rowCount(), 3);
  // The ID3 and CD-Text fields edit the player's record.
  QWidget* general = info.tabView(0);
  auto* id3Title = general->findChild<QLineEdit*>("id3Title");
  auto* isrc = general->findChild<XTextControl*>("cdTrackIsrcCode");
  auto* writeCDTexts = general->findChild<QCheckBox*>("writeCDTexts");
  ASSERT_TRUE(id3Title && isrc && writeCDTexts);
  id3Title->setText("Song");
  // setText does not count as a person's edit and emits no editingFinished, so the signal that
  // makes the GUI take the value is sent by hand.
  emit id3Title->editingFinished();
  // This field is a text control that opens its editor on a click, so the editor exists from here
  // on and not before.
  QTest::mouseClick(isrc, Qt::LeftButton);
  ASSERT_TRUE(isrc->editor());
  isrc->editor()->text1()->selectAll();
  QTest::keyClicks(isrc->editor()->text1(), "USRC17607839");
  QTest::keyClick(isrc->editor()->text1(), Qt::Key_Return);
  ASSERT_TRUE(p->audioCDTextRecord());
  EXPECT_EQ(p->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Song");
  EXPECT_EQ(p->audioCDTextRecord()->cdTextISRCCode()->toUTF8(), "USRC17607839");
  // The ID3 title and the CD-Text title are one value in the record, so what was typed in the
  // first field shows in the second.
  EXPECT_EQ(general->findChild<XTextControl*>("cdTextTitle")->title(), "Song");
  // A file has no write-CD-Text flag: the box stays cleared.
  EXPECT_FALSE(writeCDTexts->isChecked());
  // Switching back keeps the contents: nothing is rebuilt.
  info.switchMainView(0);
  EXPECT_EQ(info.tabView(0), before);
  // The tab menu ticks the current tab and carries the identifiers.
  QMenu* menu = info.tabControlMenu(info.tabControl(), nullptr);
  ASSERT_EQ(menu->actions().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->actions()[i]->data().toLongLong(), i);
    EXPECT_EQ(menu->actions()[i]->isChecked(), i == 0);
  }
  // A second player rebinds every tab at once.
  Ref<XAudioFilePlayer> other = sox("other.wav", "-r 44100 -c 1 -b 16");
  // The new file has neither markers nor regions, so rows left over from the first player would
  // show in the counts.
  info.setAudioFilePlayer(other);
  EXPECT_EQ(info.audioFileEditorInfoMarkersView()->table()->model()->rowCount(), 0);
  EXPECT_EQ(info.audioFileEditorInfoRegionsView()->table()->model()->rowCount(), 0);
}

TEST_F(FilePlayerGUITest, ShowingAFileInTheFileManagerHandsItsFolderToTheDesktopOpener) {
  // Notes the address and reports success, so no file manager is started on the desktop.
  struct ScriptedOpener : XURLOpener {
    std::vector<std::string> opened;
    bool openURL(const std::string& url) override {
      opened.push_back(url);
      return true;
    }
  } opener;
  XURLOpener* previous = XURLOpener::installed();
  XURLOpener::install(&opener);
  const std::string path = dir.file("shown file.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 '" + path + "' synth 0.2 sine 300 2>/dev/null"), 0);
  // Loaded through the documents list and not straight into the editor, because the command needs
  // a list item that belongs to the player.
  Ref<XAudioDocsListAudioFileItem> listed = list->loadAudioFileIntoAudioEditorByURL(CfURL::fromFilePath(path).get());
  ASSERT_TRUE(listed);
  Ref<XAudioFilePlayer> p = editor->currentAudioFilePlayer();
  ASSERT_TRUE(p && p->hasAudioFile());
  // Only a file the project imported is shown: take the opened file as the item's copy.
  listed->setImportedFileURL(p->audioFileURL());
  auto gui = makeRef<XAudioFilePlayerGUI>();
  gui->setAudioGenerator(p);
  QAction item;
  item.setObjectName("showOnTheFinder:");
  ASSERT_TRUE(gui->validateMenuItem(&item));
  gui->performAction("showOnTheFinder:", &item);
  // The recording opener is a local object, so the earlier one goes back as soon as the command
  // has run.
  XURLOpener::install(previous);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0].substr(0, 7), "file://");
  // Compares the folder's path without its first and last character, the slashes at the ends:
  // "/tmp/x/" would be searched for as "tmp/x".
  EXPECT_NE(opener.opened[0].find(dir.file("").substr(1, dir.file("").size() - 2)), std::string::npos)
      << opener.opened[0];
  // The file's own name must not appear: the folder is opened, not the file.
  EXPECT_EQ(opener.opened[0].find("shown"), std::string::npos) << opener.opened[0];
}

TEST_F(FilePlayerGUITest, ID3FieldsTypedLandInTheRecordWarnPastThirtyCharactersAndTagAnExportedMP3) {
  Ref<XAudioFilePlayer> p = sox("tagged.wav", "-r 44100 -c 2 -b 16");
  ASSERT_TRUE(p);
  XAudioFileEditorInfoViewController& info = showPanel(p);
  info.switchMainView(0);
  QWidget* general = info.tabView(0);
  auto field = [general](const char* name) { return general->findChild<QLineEdit*>(name); };
  auto* warning = general->findChild<QLabel*>("id3TextLengthWarningMessage");
  auto* titleMark = general->findChild<QLabel*>("id3TitleWarning");
  ASSERT_TRUE(warning && titleMark);
  // Types like a person: the old text is selected so that the keys replace it, and Return commits
  // the field. Ending the event group makes each field an undo step of its own, which the undo at
  // the end relies on.
  auto type = [&](const char* name, const QString& text) {
    QLineEdit* f = field(name);
    ASSERT_TRUE(f && f->isEnabled()) << name;
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Return);
    endEvent();
  };
  type("id3Title", QString(30, 'T'));
  // Tests the limit from both sides, 30 characters without and 31 with the warning. isVisibleTo
  // asks whether the label would show within its tab, whatever is on the screen.
  EXPECT_FALSE(warning->isVisibleTo(general)) << "30 characters fit";
  type("id3Title", QString(31, 'T'));
  EXPECT_TRUE(warning->isVisibleTo(general));
  EXPECT_TRUE(titleMark->isVisibleTo(general));
  type("id3Title", "Night Song");
  EXPECT_FALSE(warning->isVisibleTo(general));
  EXPECT_FALSE(titleMark->isVisibleTo(general));
  type("id3Artist", "The Quiet Band");
  type("id3Album", "Rooms");
  type("id3Comment", "first take");
  type("id3Genre", "Ambient");
  type("id3Year", "19x99");  // the integer editor takes the digits only
  Ref<XAudioCDTextRecord> record = p->audioCDTextRecord();
  // Artist and comment are kept as the record's CD-Text performer and message, while album, genre
  // and year have ID3 values of their own.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cdTextTitle()->toUTF8(), "Night Song");
  EXPECT_EQ(record->cdTextPerformer()->toUTF8(), "The Quiet Band");
  EXPECT_EQ(record->id3Album()->toUTF8(), "Rooms");
  EXPECT_EQ(record->cdTextMessage()->toUTF8(), "first take");
  EXPECT_EQ(record->id3Genre()->toUTF8(), "Ambient");
  EXPECT_EQ(record->id3Year(), 1999);
  EXPECT_EQ(field("id3Year")->text(), "1999");

  // An MP3 exported afterwards carries the tags.
  const std::string mp3 = dir.file("tagged.mp3");
  ASSERT_EQ(0, brevtest::RunCommand("touch '" + mp3 + "'"));
  Ref<XAudioFileExportPrms> prms = makeRef<XAudioFileExportPrms>();
  Ref<XError> error;
  // The player's changes have not been saved at this point, so the tags in the MP3 have to come
  // from the record in memory and not from the WAV on disk.
  ASSERT_TRUE(XAudioFileFactory::exportAudioFile(p->audioFile()->physicalFile().get(), nullptr,
                                                 CfURL::fromFilePath(mp3).get(), uint32_t(FourCharCode("MPG3")),
                                                 nullptr, prms.get(), &error));
  std::string tags;
  ASSERT_EQ(0, brevtest::RunCommand("ffprobe -v error -show_entries format_tags=title,artist,album,comment,genre,date "
                                    "-of default=nw=1 '" +
                                        mp3 + "'",
                                    &tags));
  for (const char* expected :
       {"title=Night Song", "artist=The Quiet Band", "album=Rooms", "comment=first take", "genre=Ambient", "date=1999"})
    EXPECT_NE(tags.find(expected), std::string::npos) << expected << "\n" << tags;

  // No year shows an empty field; an undo on the player shows the
  // record's previous value.
  type("id3Year", "0");
  // Year 0 stands for no year and is shown as an empty field, not as "0".
  EXPECT_EQ(record->id3Year(), 0);
  EXPECT_EQ(field("id3Year")->text(), "");
  Ref<UndoManager> undo = editor->undoManager();
  ASSERT_TRUE(undo->canUndo());
  // One undo takes back the cleared year alone. The genre typed earlier stays, and the field
  // follows the record without being edited.
  undo->undo();
  EXPECT_EQ(record->id3Year(), 1999);
  EXPECT_EQ(field("id3Year")->text(), "1999");
  EXPECT_EQ(field("id3Genre")->text(), "Ambient");
  info.view()->grab().save(QString::fromStdString(grabDir() + "/info-id3-tags.png"));

  // Without a player the fields are empty and disabled.
  info.setAudioFilePlayer({});
  EXPECT_FALSE(field("id3Title")->isEnabled());
  EXPECT_TRUE(field("id3Title")->text().isEmpty());
}

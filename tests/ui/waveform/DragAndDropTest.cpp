// Drops on a waveform (audio files, documents-list items) and the drag-out
// of its audio: what is offered, what is written and where, checked with
// libsndfile, sndfile-info and sox.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "WaveformTestSupport.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "project/XAudioProjectDocument.h"
#include "players/XAudioFilePlayerProjectLink.h"
#include "ui/controls/model/XAudioEditorProjectLink.h"

using namespace wftest;
namespace fs = std::filesystem;

namespace {

// The editor's side of a load, recorded.
class RecordingEditor : public XAudioDocsListEditorLoader {
public:
  // Paths in the order they were loaded. The tests compare the whole vector, so order and repeats
  // count, and a test with several stages clears it between them.
  std::vector<std::string> loaded;
  // Records the path of the item's current URL, which is the project's copy and not the dropped
  // file. Returning 0 reports success, so a drop of several files goes on to the next one.
  OSStatus loadAudioFileItemIntoAudioEditor(const Ref<XAudioDocsListAudioFileItem>& item) override {
    loaded.push_back(item->currentURL()->path());
    return 0;
  }
};

class DocsList : public XAudioDocsListController {};

// Reads the file unconverted, so two results match only if the files are identical byte for byte.
// A file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Drops : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(1000, 100);
    // 100000 frames with a different tone on each channel, so swapped channels would show up when
    // samples are compared.
    source = sox("take.wav", "-r 44100 -c 2 -b 16", "100000s sine 300 sine 500 vol 0.5");
    p = player(source);
    list = makeRef<DocsList>();
    // Loads open the project's copies, made in its "AudioFiles" folder.
    project = makeRef<XAudioProjectDocument>();
    fs::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    project->setDocsListController(list);
    list->setAudioEditorLoader(&editor);
    p->setDocsListController(list);
    attach(p);
    // The same depth as the source, so exported samples can be compared with it exactly, with no
    // rounding allowance.
    manager->setEditorExportAudioFileBitDepth(1);  // 16-bit
  }
  void TearDown() override {
    // The list holds a plain pointer to `editor`, the last member declared and so the first
    // destroyed. Clearing it here keeps the list from pointing at a dead object while the other
    // members go.
    list->setAudioEditorLoader(nullptr);
    WaveformFixture::TearDown();
  }
  // Enters and drops, as the platform delivers a drag from elsewhere.
  bool enterAndDrop(QMimeData& data, bool* entered) {
    QDragEnterEvent enter(QPoint(100, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view, &enter);
    *entered = enter.isAccepted();
    // The drop is sent even when the entry was refused, so a false result shows that the drop
    // handler refuses the data by itself. sendEvent() delivers synchronously, so both events can
    // be read straight away.
    QDropEvent drop(QPointF(100, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
  }
  std::string source;
  Ref<XAudioFilePlayer> p;
  Ref<DocsList> list;
  Ref<XAudioProjectDocument> project;
  RecordingEditor editor;
};

TEST_F(Drops, TwoAudioFilesAndATextFileCountTwoAndLoadBoth) {
  const std::string a = sox("a.wav", "-r 44100 -c 1 -b 16", "1000s sine 100");
  const std::string b = sox("b.wav", "-r 48000 -c 2 -b 24", "1000s sine 200");
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "not audio\n";
  QMimeData data;
  // The text file stands between the two audio files, so a load that stopped at the first
  // unsuitable file would miss b.wav.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(text)),
                QUrl::fromLocalFile(QString::fromStdString(b))});
  bool entered = false;
  EXPECT_TRUE(enterAndDrop(data, &entered));
  EXPECT_TRUE(entered);
  EXPECT_EQ(view->numberOfValidItemsForDrag(), 2);
  // Each load opens a CAF copy named after the dropped file, in the order of the URLs: a.wav
  // becomes AudioFiles/a.caf.
  EXPECT_EQ(editor.loaded, (std::vector<std::string>{dir.file("AudioFiles/a.caf"), dir.file("AudioFiles/b.caf")}));
  EXPECT_EQ(list->audioFileItems().size(), 2u);

  // A text file alone is refused at entry and loads nothing.
  QMimeData only;
  only.setUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
  editor.loaded.clear();
  EXPECT_FALSE(enterAndDrop(only, &entered));
  EXPECT_FALSE(entered);
  EXPECT_TRUE(editor.loaded.empty());
}

TEST_F(Drops, ADocumentsListDragLoadsOnlyItsValidItems) {
  const std::string a = sox("item.wav", "-r 44100 -c 1 -b 16", "1000s sine 100");
  auto valid = makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("item"), CfURL::fromFilePath(a), Ref<CfURL>());
  // Nothing creates gone.wav, and that is what makes this item invalid.
  auto gone = makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("gone"),
                                                   CfURL::fromFilePath(dir.file("gone.wav")), Ref<CfURL>());
  Ref<CfArray> dragged = CfArray::make();
  dragged->appendObject(valid);
  dragged->appendObject(gone);
  // The view takes the items from the list, since the bytes in the mime data name none of them.
  // They must therefore be set before the drag enters.
  list->setCurrentlyDraggedObjects(dragged);
  QMimeData data;
  data.setData(kAudioDocsListAudioFileItemDragUTI, QByteArray("items"));
  bool entered = false;
  EXPECT_TRUE(enterAndDrop(data, &entered));
  EXPECT_TRUE(entered);
  EXPECT_EQ(view->numberOfValidItemsForDrag(), 1);
  EXPECT_EQ(editor.loaded, std::vector<std::string>{dir.file("AudioFiles/item.caf")});
  // An empty reference clears the dragged objects, and they read back as an empty array, not as
  // null.
  list->setCurrentlyDraggedObjects({});
  EXPECT_EQ(list->currentlyDraggedObjects()->count(), 0u);
}

// The project layer installs the links at start-up; without them the view
// is one outside any project: neither files nor the list's items load.
TEST_F(Drops, WithoutTheProjectLinksNothingIsTakenAndTheLinksBackTakeItAgain) {
  const std::string a = sox("linked.wav", "-r 44100 -c 1 -b 16", "1000s sine 100");
  auto valid = makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("item"), CfURL::fromFilePath(a), Ref<CfURL>());
  Ref<CfArray> dragged = CfArray::make();
  dragged->appendObject(valid);
  QMimeData files, items;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
  items.setData(kAudioDocsListAudioFileItemDragUTI, QByteArray("items"));
  // install() returns the link it replaces, and null removes the link. The links are shared by the
  // whole process, so the old ones are kept to be put back further down.
  XAudioEditorProjectLink* editorLink = XAudioEditorProjectLink::install(nullptr);
  XAudioFilePlayerProjectLink* playerLink = XAudioFilePlayerProjectLink::install(nullptr);
  ASSERT_TRUE(editorLink && playerLink);
  list->setCurrentlyDraggedObjects(dragged);
  // Starts as true, so the false expected below must have come from the entry event.
  bool entered = true;
  EXPECT_FALSE(enterAndDrop(files, &entered));
  EXPECT_FALSE(entered);
  EXPECT_FALSE(view->performDragOperation(&items, nullptr));
  EXPECT_TRUE(editor.loaded.empty());

  XAudioEditorProjectLink::install(editorLink);
  XAudioFilePlayerProjectLink::install(playerLink);
  EXPECT_TRUE(view->performDragOperation(&items, nullptr));
  list->setCurrentlyDraggedObjects({});
  EXPECT_TRUE(enterAndDrop(files, &entered));
  // The file drop brings linked.wav, yet item.caf is loaded a second time and not a linked.caf:
  // the copy already made from that file for the item is used again.
  EXPECT_EQ(editor.loaded,
            (std::vector<std::string>{dir.file("AudioFiles/item.caf"), dir.file("AudioFiles/item.caf")}));
}

TEST_F(Drops, TheViewRefusesItsOwnDragAndLoadsNothingWithoutAList) {
  const std::string a = sox("self.wav", "-r 44100 -c 1 -b 16", "1000s sine 100");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
  // The same data is refused with the view as its source and taken with a null source, so the
  // source alone decides. performDragOperation() makes this check too and does not rely on the
  // entry.
  EXPECT_EQ(view->draggingEntered(&data, view), 0);
  EXPECT_FALSE(view->performDragOperation(&data, view));
  EXPECT_TRUE(editor.loaded.empty());
  EXPECT_EQ(view->draggingEntered(&data, nullptr), 1);
  p->setDocsListController({});
  EXPECT_FALSE(view->performDragOperation(&data, nullptr));
}

TEST_F(Drops, AStillHoldOffersTheSelectionInTheExportType) {
  manager->setEditorExportAudioFileTypeID(0);  // AIFF
  manager->setEditorExportSelectionOnly(true);
  // Start and length, not start and end: frames 20000 to 49999. With all 100000 frames across 1000
  // pixels, the press at x = 400 falls on frame 40000, inside the selection.
  p->setAudioSelection(20000, 30000);
  view->realDragOut = true;
  // A press that moved a pixel first starts nothing.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 50));
  QTest::mouseMove(view, QPoint(401, 50));
  QTest::qWait(1200);
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(401, 50));
  EXPECT_TRUE(view->offeredUrls.isEmpty());
  // Set again because the press and move above may have changed the selection.
  p->setAudioSelection(20000, 30000);

  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 50));
  // Waits up to 3 seconds (300 times 10 ms) but stops as soon as something is offered, so the test
  // does not depend on the exact hold time.
  for (int i = 0; i < 300 && view->offeredUrls.isEmpty(); ++i) QTest::qWait(10);
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 50));
  ASSERT_EQ(view->offeredUrls.size(), 1);
  EXPECT_TRUE(view->offeredFormats.contains(kPromisedFileContentType));
  const std::string offered = view->offeredUrls[0].toLocalFile().toStdString();
  EXPECT_EQ(fs::path(offered).filename(), "take.aif");
  std::string info;
  ASSERT_EQ(brevtest::RunCommand("sndfile-info '" + offered + "'", &info), 0);
  EXPECT_NE(info.find("AIFF"), std::string::npos) << info;
  const std::string trimmed = dir.file("trimmed.wav");
  ASSERT_EQ(brevtest::RunCommand("sox '" + source + "' '" + trimmed + "' trim 20000s 30000s"), 0);
  // Compares decoded samples, so the different containers, AIFF and WAVE, do not matter.
  EXPECT_EQ(readChannels(offered), readChannels(trimmed));
}

TEST_F(Drops, DeliveredIntoItsOwnFolderTheSourceStaysAndTheAudioTakesAFreeName) {
  manager->setEditorExportAudioFileTypeID(1);  // WAVE, the source's type
  manager->setEditorExportSelectionOnly(false);
  const std::string before = bytesOf(source);
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(dir.path().string()));
  // take.wav exists, so the first free name is "take 2.wav". This call only settles the
  // destination; writePromisedFile() then writes there.
  EXPECT_EQ(view->namesOfPromisedFilesDroppedAtDestination(folder), std::vector<std::string>{"take 2.wav"});
  EXPECT_EQ(view->dropDestination().toLocalFile().toStdString(), dir.file("take 2.wav"));
  ASSERT_EQ(view->writePromisedFile(), 0);
  EXPECT_EQ(bytesOf(source), before);
  EXPECT_EQ(readChannels(dir.file("take 2.wav")), readChannels(source));
  // The end of a drag on a folder that names it delivers there too, under the next free name.
  view->draggingSessionEnded(folder);
  EXPECT_TRUE(fs::exists(dir.file("take 3.wav")));
  EXPECT_EQ(bytesOf(source), before);
  // No partial files are left behind.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".partial"), std::string::npos) << e.path();
  // A name taken meanwhile is left alone.
  std::ofstream(dir.file("take 4.wav")) << "someone else's";
  // "take 4.wav" is taken, so "take 5.wav" is chosen. That file then appears before the write,
  // which must fail and not overwrite it.
  view->namesOfPromisedFilesDroppedAtDestination(folder);
  std::ofstream(dir.file("take 5.wav")) << "raced";
  EXPECT_NE(view->writePromisedFile(), 0);
  EXPECT_EQ(bytesOf(dir.file("take 5.wav")), "raced");
}

TEST_F(Drops, HandedToTheDocumentsListTheSelectionOrWholeFileBecomesANewCAFFileLoadedByTheCode) {
  const fs::path folder = dir.path() / "Audio Files";
  fs::create_directories(folder);
  // Hides the fixture's project of the same name. The list and the player are both moved to this
  // one, so new files land in "Audio Files".
  auto project = makeRef<XAudioProjectDocument>();
  project->setAudioFilesFolderURL(CfURL::fromFilePath(folder.string(), true));
  list->setAudioProject(project);
  p->setAudioProject(project);
  p->setAudioSelection(20000, 30000);
  struct Case {
    int64_t code;
    bool selectionOnly;
    size_t frames;
  };
  // The code decides on loading: 1 also opens the new file in the editor, while 0 and 2 only add
  // it to the list. The export setting alone decides the length, as code 1 with both settings
  // shows: 30000 frames, then 100000.
  const Case cases[] = {{0, true, 30000}, {1, true, 30000}, {2, false, 100000}, {1, false, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.selectionOnly ? ", selection" : ", whole file"));
    manager->setEditorExportSelectionOnly(c.selectionOnly);
    std::set<fs::path> before;
    // The folder fills up from case to case, so the new file is found as the difference from this
    // snapshot, whatever its name.
    for (const auto& e : fs::directory_iterator(folder)) before.insert(e.path());
    const size_t items = list->audioFileItems().size();
    editor.loaded.clear();
    view->dragDestinationAcceptedDrag(c.code);
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(folder))
      if (!before.count(e.path())) made.push_back(e.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].extension(), ".caf");
    std::string info;
    ASSERT_EQ(brevtest::RunCommand("sndfile-info '" + made[0].string() + "'", &info), 0);
    EXPECT_NE(info.find("caff"), std::string::npos) << info;
    const Channels got = readChannels(made[0].string());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), c.frames);
    EXPECT_EQ(list->audioFileItems().size(), items + 1);
    EXPECT_EQ(editor.loaded, c.code == 1 ? std::vector<std::string>{made[0].string()} : std::vector<std::string>{});
  }
}

}  // namespace

// The batch destination-format selector and its panels offscreen: types and
// menu items chosen with the mouse, sample rates typed into the value field,
// the MP3 choices reset or stored by a run, undo of a type change, and the
// files a run writes read back with soxi and ffprobe. Also the export
// accessory view's buttons.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <filesystem>

#include "BatchEditorTestSupport.h"
#include "batch/gui/XBatchProcessorAudioFileFormatGUI.h"
#include "batch/gui/XBatchProcessorAudioFileFormatViewController.h"
#include "batch/gui/XBatchProcessorExportAccessoryViewController.h"
#include "export/XLame_mp3.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/controls/XButton.h"

using namespace batchtest;
namespace fs = std::filesystem;

namespace {

// The array of five is four characters and the terminating zero, so a literal of another length
// does not compile.
uint32_t code(const char (&c)[5]) { return uint32_t(FourCharCode(c)); }

// Opens the menu and clicks the item, as a person does.
void choose(QComboBox* menu, int index) {
  // The pop-up has to be shown and its events processed before visualRect is asked, as the item's
  // place is known only once the list is laid out. A real click is used because Qt reports a
  // user's choice through signals that setCurrentIndex does not send.
  menu->showPopup();
  QAbstractItemView* list = menu->view();
  QApplication::processEvents();
  const QRect r = list->visualRect(menu->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QApplication::processEvents();
  // Closes a pop-up the click left open, so that it does not catch the mouse events of the next
  // step.
  if (list->isVisible()) menu->hidePopup();
}
// findData gives -1 for a type the menu lacks. The assertion leaves only this helper and the test
// goes on, so a test with types that may be absent asks findData itself first.
void chooseType(XBatchProcessorAudioFileFormatGUI& gui, uint32_t type) {
  const int at = gui.audioFileFormatCntrl()->findData(type);
  ASSERT_GE(at, 0) << type;
  choose(gui.audioFileFormatCntrl(), at);
}

// Returns the output even when the command fails, after recording the failure. Line ends and
// spaces at the end are cut, so "wav\n" compares equal to "wav".
std::string run(const std::string& command) {
  std::string out;
  EXPECT_EQ(brevtest::RunCommand(command, &out), 0) << command;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct FormatViewTest : BatchTest {
  std::unique_ptr<XBatchProcessorAudioFileFormatGUI> gui;
  void SetUp() override {
    // Qt needs the application object before the first widget is made.
    guiApp();
    BatchTest::SetUp();
    // The MP3 choices are static and outlive a test; without the reset, a rate stored by one test
    // would be the starting choice of the next.
    XLame_mp3::resetToFactorySettings();
    gui = std::make_unique<XBatchProcessorAudioFileFormatGUI>(batch);
    gui->resize(420, 300);
    gui->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The selector was built on the batch processor, so it goes before the base class lets go of
    // the processor and its project.
    gui.reset();
    BatchTest::TearDown();
  }
  QWidget* shownPanel() const { return gui->panel(gui->currentViewID()); }
};

}  // namespace

TEST_F(FormatViewTest, EachTypeShowsItsPanelAndGoesIntoTheBatchProcessor) {
  QComboBox* menu = gui->audioFileFormatCntrl();
  const int aac = menu->findData(XExportAsAudioFileGUI::kITunesPlusType);
  ASSERT_GE(aac, 0);
  // The next checks also fix its place in the menu, after CAF and before MP3.
  EXPECT_EQ(menu->itemText(aac), "iTunes Plus AAC");
  EXPECT_LT(menu->findData(code("caff")), aac);
  EXPECT_LT(aac, menu->findData(code("MPG3")));

  // Several types share a panel: WAVE and AIFF use 0, NeXT, flac and iTunes Plus use 3. The order
  // makes the selector return to panel 0 after others were shown, not just start there.
  struct Case {
    uint32_t type;
    int view;
  } cases[] = {{code("WAVE"), 0},
               {code("MPG3"), 1},
               {code("caff"), 2},
               {code("NeXT"), 3},
               {code("AIFF"), 0},
               {code("flac"), 3},
               {XExportAsAudioFileGUI::kITunesPlusType, 3}};
  for (const Case& c : cases) {
    if (menu->findData(c.type) < 0) continue;  // a type this platform cannot write
    chooseType(*gui, c.type);
    EXPECT_EQ(batch->destAudioFileTypeID(), c.type);
    EXPECT_EQ(gui->currentViewID(), c.view);
    EXPECT_TRUE(shownPanel()->isVisible());
    EXPECT_EQ(gui->audioFileFormatCntrlText()->text(), menu->itemText(menu->findData(c.type)));
    if (c.type == code("NeXT")) shoot(gui.get(), "batch-format-empty");
    // With the check above this proves that exactly one of the four panels is visible, and not
    // merely that the right one is among them.
    for (int other = 0; other < 4; ++other) {
      if (other != c.view) {
        EXPECT_FALSE(gui->panel(other)->isVisible());
      }
    }
  }
  // A type the menu does not list shows as CAF.
  batch->setDestAudioFileTypeID(code("Xyz?"));
  EXPECT_EQ(gui->currentViewID(), 2);
  // Asks the selector, not the batch processor, for the type, since the fallback is the
  // selector's.
  EXPECT_EQ(gui->destAudioFileTypeID(), code("caff"));
  shoot(gui.get(), "batch-format-caf");
}

TEST_F(FormatViewTest, PCMMenusWriteTheirTableAndShowTheStoredValue) {
  chooseType(*gui, code("WAVE"));
  XBatchProcessorAudioFilePCMFormatGUI* pcm = gui->pcmAudioFileFormatGUI();
  // The stored value is read through a function because it must be fetched after the click. The
  // rows for index 0 come after other choices, so the 0 they expect is a real change, from 2 for
  // the channels and from -32 for the bit depth.
  struct Case {
    QComboBox* menu;
    QLabel* label;
    int index;
    std::function<int64_t()> stored;
    int64_t value;
  } cases[] = {
      {pcm->pcmNumOfChannelsMenu(), pcm->pcmNumOfChannelsText(), 2, [&] { return batch->destAudioFileNumOfChannels(); },
       1},
      {pcm->pcmNumOfChannelsMenu(), pcm->pcmNumOfChannelsText(), 3, [&] { return batch->destAudioFileNumOfChannels(); },
       2},
      {pcm->pcmNumOfChannelsMenu(), pcm->pcmNumOfChannelsText(), 0, [&] { return batch->destAudioFileNumOfChannels(); },
       0},
      {pcm->pcmBitDepthMenu(), pcm->pcmBitDepthText(), 2, [&] { return batch->destAudioFileBitDepth(); }, 8},
      {pcm->pcmBitDepthMenu(), pcm->pcmBitDepthText(), 4, [&] { return batch->destAudioFileBitDepth(); }, 24},
      {pcm->pcmBitDepthMenu(), pcm->pcmBitDepthText(), 6, [&] { return batch->destAudioFileBitDepth(); }, -32},
      {pcm->pcmBitDepthMenu(), pcm->pcmBitDepthText(), 0, [&] { return batch->destAudioFileBitDepth(); }, 0},
      {pcm->pcmSRQualityMenu(), pcm->pcmSRQualityText(), 1, [&] { return batch->destAudioFileSrcQuality(); }, 1},
      {pcm->pcmSRQualityMenu(), pcm->pcmSRQualityText(), 3, [&] { return batch->destAudioFileSrcQuality(); }, 3},
  };
  for (const Case& c : cases) {
    choose(c.menu, c.index);
    EXPECT_EQ(c.stored(), c.value) << c.menu->objectName().toStdString() << " " << c.index;
    EXPECT_EQ(c.label->text(), c.menu->itemText(c.index));
  }
  // Stored values shown back, through the batch processor's notification.
  struct Back {
    // A depth the menu does not offer, such as 12, shows as item 0. 32 and -32 are separate items,
    // 5 and 6, so the sign must survive the way back to the menu.
    int64_t bits;
    int index;
  } backs[] = {{12, 0}, {-32, 6}, {16, 3}, {32, 5}};
  for (const Back& b : backs) {
    batch->setDestAudioFileBitDepth(b.bits);
    EXPECT_EQ(pcm->pcmBitDepthMenu()->currentIndex(), b.index) << b.bits;
    EXPECT_EQ(pcm->pcmBitDepthText()->text(), pcm->pcmBitDepthMenu()->itemText(b.index));
  }
  // A quality above the table shows as the last item, 3.
  batch->setDestAudioFileSrcQuality(7);
  EXPECT_EQ(pcm->pcmSRQualityMenu()->currentIndex(), 3);
  // Menus without a selection write "as the source" and the best quality.
  batch->setDestAudioFileNumOfChannels(2);
  // The values start away from the expected ones so that the writes show: channels go from 2 to 0,
  // quality from 0 to 3, and the bit depth from the 32 left by the loop above to 0.
  batch->setDestAudioFileSrcQuality(0);
  pcm->pcmNumOfChannelsMenu()->setCurrentIndex(-1);
  // The handlers are called directly, since clearing a selection in code is not a choice made by a
  // user.
  pcm->pcmNumOfChannels();
  pcm->pcmBitDepthMenu()->setCurrentIndex(-1);
  pcm->pcmBitDepth();
  pcm->pcmSRQualityMenu()->setCurrentIndex(-1);
  pcm->pcmSRQuality();
  EXPECT_EQ(batch->destAudioFileNumOfChannels(), 0);
  EXPECT_EQ(batch->destAudioFileBitDepth(), 0);
  EXPECT_EQ(batch->destAudioFileSrcQuality(), 3);
  shoot(gui.get(), "batch-format-pcm");
}

TEST_F(FormatViewTest, TypedSampleRatesAreClipped) {
  chooseType(*gui, code("caff"));
  XTextControl* field = gui->cafAudioFileFormatGUI()->pcmSampleRateTextControl();
  // Both limits are themselves allowed: 8000 and 192000 pass unchanged, 7000 rises to 8000 and
  // 250000 falls to 192000. The field must then show the clipped number and not the typed one.
  struct Case {
    const char* typed;
    int64_t stored;
  } cases[] = {{"7000", 8000},     {"8000", 8000},     {"8001", 8001},
               {"192000", 192000}, {"250000", 192000}, {"48000", 48000}};
  for (const Case& c : cases) {
    typeInto(field, c.typed);
    EXPECT_EQ(batch->destAudioFileSampleRate(), c.stored) << c.typed;
    EXPECT_EQ(field->text(), QString::number(c.stored));
    EXPECT_EQ(gui->cafAudioFileFormatGUI()->sampleRate(), c.stored);
  }
  // Handed over directly, past the pop-up editor. Text that is no number ends at the lower limit
  // and does not keep the 48000 of the last case.
  gui->cafAudioFileFormatGUI()->textControlDone(field, "fast");
  EXPECT_EQ(batch->destAudioFileSampleRate(), 8000);
}

TEST_F(FormatViewTest, ExtendedChunksBoxFollowsWaveAndAiffAndLeavesAifc) {
  // The two flags start out different, so the box has to change when the type goes from WAVE to
  // AIFF.
  batch->setSaveWAVEExtendedChunks(true);
  batch->setSaveAIFFExtendedChunks(false);
  QCheckBox* box = gui->pcmAudioFileFormatGUI()->saveExtendedChunksBox();
  chooseType(*gui, code("WAVE"));
  EXPECT_TRUE(box->isChecked());
  chooseType(*gui, code("AIFF"));
  EXPECT_FALSE(box->isChecked());
  tick(box);
  EXPECT_TRUE(batch->saveAIFFExtendedChunks());
  EXPECT_TRUE(batch->saveWAVEExtendedChunks());
  // Set on the batch processor this time, so the box must follow without a click.
  batch->setSaveAIFFExtendedChunks(false);
  EXPECT_FALSE(box->isChecked());

  // AIFC: the box stays as it was and writes nothing.
  batch->setDestAudioFileTypeID(code("AIFC"));
  EXPECT_EQ(gui->currentViewID(), 0);
  EXPECT_FALSE(box->isChecked());
  // Qt flips the box on a click whatever the type is, so it ends checked while the AIFF flag stays
  // false.
  tick(box);
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(batch->saveAIFFExtendedChunks());
  EXPECT_TRUE(batch->saveWAVEExtendedChunks());
}

TEST_F(FormatViewTest, UndoOfATypeChangeSwitchesThePanelBack) {
  chooseType(*gui, code("WAVE"));
  // Ends the step here, so that the undo below takes back only the change to MP3 and stops at
  // WAVE.
  endEvent();
  chooseType(*gui, code("MPG3"));
  endEvent();
  EXPECT_EQ(gui->currentViewID(), 1);
  ASSERT_TRUE(undo->undo());
  EXPECT_EQ(batch->destAudioFileTypeID(), code("WAVE"));
  EXPECT_EQ(gui->currentViewID(), 0);
  // The menu has to follow as well as the panel, or the two would show different types.
  EXPECT_EQ(gui->audioFileFormatCntrl()->currentData().toUInt(), code("WAVE"));
  ASSERT_TRUE(undo->redo());
  EXPECT_EQ(gui->currentViewID(), 1);
}

TEST_F(FormatViewTest, MP3ChoicesResetByDefaultsOrStoredByARun) {
  chooseType(*gui, code("MPG3"));
  XBatchProcessorAudioFileMP3FormatGUI* mp3 = gui->mp3AudioFileFormatGUI();
  // Item 10 comes from the factory settings restored in SetUp.
  EXPECT_EQ(mp3->mp3BitRate()->currentIndex(), 10);  // 128 kbit/s
  EXPECT_EQ(mp3->mp3BitRateText()->text(), mp3->mp3BitRate()->itemText(10));

  // Changed, then the defaults button: the stored choices come back.
  choose(mp3->mp3BitRate(), 3);
  choose(mp3->mp3MonoStereo(), 1);
  EXPECT_EQ(mp3->mp3MonoStereoText()->text(), mp3->mp3MonoStereo()->itemText(1));
  QTest::mouseClick(mp3->mp3SetDefaultsButton(), Qt::LeftButton);
  EXPECT_EQ(mp3->mp3BitRate()->currentIndex(), 10);
  EXPECT_EQ(mp3->mp3MonoStereo()->currentIndex(), 0);
  EXPECT_EQ(XLame_mp3::lameDefaultBitRate(), 128);

  // A stored rate outside the table leaves the menu as it was.
  XLame_mp3::setLameDefaultBitRate(144);
  // The menu stays at 128 while 144 is stored, so menu and stored value differ from here until the
  // next save.
  mp3->loadMp3Prms();
  EXPECT_EQ(mp3->mp3BitRate()->currentIndex(), 10);

  // No rate selected stores 128 kbit/s.
  mp3->mp3BitRate()->setCurrentIndex(-1);
  mp3->saveMp3Prms();
  // The 144 stored above is what gets replaced, so finding 128 shows that the save really wrote a
  // rate.
  EXPECT_EQ(XLame_mp3::lameDefaultBitRate(), 128);

  // Changed, then a run: its start stores the choices and the file has them.
  choose(mp3->mp3BitRate(), 14);
  // Item 14 is 320 kbit/s and item 6, used further down, 64; the written files are checked for
  // both.
  choose(mp3->mp3MonoStereo(), 1);
  choose(mp3->mp3TypeCntrl(), 0);
  choose(mp3->mp3EngineQuality(), 5);
  addFile("Tone.wav", 0.5);
  // addFile only puts the file into the documents list; the batch processor needs its own row for
  // it.
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Tone.wav")).get()));
  fs::create_directories(dir.file("out"));
  const auto written = batch->processFiles(brevtest::fileURL(dir.file("out")).get(), nullptr, 0);
  ASSERT_EQ(written.size(), 1u);
  // The test does not call saveMp3Prms after the choices, so the selector has to be alive while
  // processFiles runs for them to be stored.
  EXPECT_EQ(XLame_mp3::lameDefaultBitRate(), 320);
  EXPECT_EQ(XLame_mp3::lameDefaultMPEGMode(), XLame_mp3::kMonoMPEGMode);
  EXPECT_EQ(XLame_mp3::lameDefaultVBRType(), 0);
  EXPECT_EQ(XLame_mp3::lameDefaultEngineQuality(), 5);
  const std::string path = written[0]->path();
  // Prints channels and bit rate without a section name. ffprobe counts in bits per second, so
  // mono at 320 kbit/s reads "1,320000".
  EXPECT_EQ(
      run("ffprobe -v error -select_streams a:0 -show_entries stream=channels,bit_rate -of csv=p=0 '" + path + "'"),
      "1,320000");
  // mpg123 writes its stream details to the error output, hence the redirection. grep counts the
  // matching lines, and "0" would mean that the stream is not MPEG 1.0 layer III.
  EXPECT_NE(run("mpg123 -t '" + path + "' 2>&1 | grep -c 'MPEG 1.0 L III'"), "0");

  // Stereo again ("mode not set") at 64 kbit/s.
  choose(mp3->mp3MonoStereo(), 0);
  choose(mp3->mp3BitRate(), 6);
  // Emptied so that the first run's file is not in the way when the same source is processed
  // again.
  fs::remove_all(dir.file("out"));
  fs::create_directories(dir.file("out"));
  const auto again = batch->processFiles(brevtest::fileURL(dir.file("out")).get(), nullptr, 0);
  ASSERT_EQ(again.size(), 1u);
  // Item 0 stores "mode not set" and not a particular stereo mode; the two channels ffprobe finds
  // match the stereo file made by sox.
  EXPECT_EQ(XLame_mp3::lameDefaultMPEGMode(), XBatchProcessorAudioFileMP3FormatGUI::kModeNotSet);
  EXPECT_EQ(run("ffprobe -v error -select_streams a:0 -show_entries stream=channels,bit_rate -of csv=p=0 '" +
                again[0]->path() + "'"),
            "2,64000");
  shoot(gui.get(), "batch-format-mp3");
}

TEST_F(FormatViewTest, PCMChoicesReachTheWrittenFile) {
  chooseType(*gui, code("WAVE"));
  XBatchProcessorAudioFilePCMFormatGUI* pcm = gui->pcmAudioFileFormatGUI();
  // Each choice differs from the source, which sox makes as stereo, 16 bit and 44100: item 2 asks
  // for one channel, item 4 for 24 bit, and the rate is typed as 22050. A setting that got lost
  // would show in soxi's answers.
  choose(pcm->pcmNumOfChannelsMenu(), 2);
  choose(pcm->pcmBitDepthMenu(), 4);
  typeInto(pcm->pcmSampleRateTextControl(), "22050");
  addFile("Tone.wav", 0.5);
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Tone.wav")).get()));
  fs::create_directories(dir.file("out"));
  const auto written = batch->processFiles(brevtest::fileURL(dir.file("out")).get(), nullptr, 0);
  ASSERT_EQ(written.size(), 1u);
  const std::string path = written[0]->path();
  EXPECT_EQ(run("soxi -t '" + path + "'"), "wav");
  EXPECT_EQ(run("soxi -c '" + path + "'"), "1");
  EXPECT_EQ(run("soxi -b '" + path + "'"), "24");
  EXPECT_EQ(run("soxi -r '" + path + "'"), "22050");
}

TEST_F(FormatViewTest, RestoreNotificationsRefreshOnlyForABatchProcessor) {
  chooseType(*gui, code("WAVE"));
  // Changed behind the selector's back, as a restore does before it announces.
  {
    // From here on the selector hears no notifications, so the change to MP3 leaves it on the WAVE
    // panel until a handler is called by hand.
    NotificationCenter::defaultCenter().removeObserversOf(gui.get());
    batch->setDestAudioFileTypeID(code("MPG3"));
  }
  EXPECT_EQ(gui->currentViewID(), 0);
  // A notification without a sender is ignored, although the stored type already differs from the
  // one shown.
  gui->batchProcessorUpdateAfterProjectRestore(Notification{kXAudioProjectClientUpdateAfterProjectRestore, {}, {}});
  EXPECT_EQ(gui->currentViewID(), 0);
  // The same notification with the batch processor as its sender makes the selector read the type
  // again and switch to the MP3 panel.
  gui->batchProcessorUpdateAfterProjectRestore(
      Notification{kXAudioProjectClientUpdateAfterProjectRestore, CfRef(batch), {}});
  EXPECT_EQ(gui->currentViewID(), 1);
  // Still unheard, so the panel can change only through the message sent on the next line, the
  // second way a restore is announced.
  batch->setDestAudioFileTypeID(code("AIFF"));
  EXPECT_EQ(gui->listenToMessageFromController({}, kXAudioGeneratorProjectRestored, {}), 0);
  EXPECT_EQ(gui->currentViewID(), 0);
}

// The view needs no batch processor, so this is a plain test that makes sure of the application
// object itself.
TEST(BatchExportAccessoryView, RadioButtonsAndBoxes) {
  guiApp();
  XBatchProcessorExportAccessoryViewController view;
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(view.keepBothButton()->isChecked());
  EXPECT_FALSE(view.replaceButton()->isChecked());
  EXPECT_TRUE(view.addIDRowNumberBox()->isChecked());
  EXPECT_FALSE(view.loadFileAfterProcessingBox()->isChecked());

  tick(view.replaceButton());
  // 0 stands for replacing and 1 for keeping both; ticking one button must release the other.
  EXPECT_EQ(view.replaceOrKeepExistingAudioFiles(), 0);
  EXPECT_FALSE(view.keepBothButton()->isChecked());
  tick(view.keepBothButton());
  EXPECT_EQ(view.replaceOrKeepExistingAudioFiles(), 1);

  // This box starts checked, so the click turns it off, while the same click turns the load box
  // below on.
  tick(view.addIDRowNumberBox());
  EXPECT_FALSE(view.addIDRowNumberToFileNames());
  tick(view.loadFileAfterProcessingBox());
  EXPECT_TRUE(view.loadAudioFiles());

  view.setReplaceOrKeepExistingAudioFiles(0);
  EXPECT_TRUE(view.replaceButton()->isChecked());
  // A value other than 0 and 1, here 5, counts as keeping both.
  view.setReplaceOrKeepExistingAudioFiles(5);
  EXPECT_TRUE(view.keepBothButton()->isChecked());
  view.setAddIDRowNumberToFileNames(true);
  EXPECT_TRUE(view.addIDRowNumberBox()->isChecked());
  // Unlike the two setters above, this one leaves its box alone, so the tick made with the mouse
  // stays visible.
  view.setLoadAudioFiles(false);
  EXPECT_TRUE(view.loadFileAfterProcessingBox()->isChecked());  // only stored
  shoot(&view, "batch-export-accessory");
}

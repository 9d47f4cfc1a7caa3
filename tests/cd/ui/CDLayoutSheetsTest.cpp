// The CD layout's sheets driven as a person: the set-all-pauses sheet (typed
// values in each unit reaching the layout, OK remembering and Cancel not),
// the import choice (always opening on "append", the do-not-show-again flag
// sticking even on Cancel), and the burn commands handing a 44.1 kHz 16-bit stereo
// file in whole CD frames and the tracks to the burner.
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "CDLayoutGUITestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "cd/ddp/DDPRecords.h"
#include "cd/ddp/ScriptedBurnDialog.h"
#include "cd/ddp/ScriptedDiscRecording.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ui/XAudioCDImportCustomSheet.h"
#include "cd/ui/XAudioCDLayoutBurning.h"
#include "cd/ui/XAudioCDLayoutSetAllCDTracksPauseDLG.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "ui/controls/XCancelOnCloseDialog.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindowController.h"

namespace fs = std::filesystem;

namespace {

using cduitest::CDLayoutGUIFixture;

class CDLayoutSheets : public CDLayoutGUIFixture {
protected:
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    XAudioCDLayoutSetAllCDTracksPauseDLG::resetRememberedValues();
  }
};

TEST_F(CDLayoutSheets, SetAllPausesConvertsTypedValuesRemembersOnOKAndNotOnCancel) {
  struct Case {
    int32_t unit;
    const char* text;
    uint64_t frames;
  };
  const Case cases[] = {{0, "00:00:01:500", 66150}, {1, "1234", 1234},      {2, "1500", 66150},
                        {3, "1.5", 66150},          {4, "00:02:00", 88200}, {4, "02:00", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    layout->setXAxisUnit(c.unit);
    auto dlg = makeRef<XAudioCDLayoutSetAllCDTracksPauseDLG>(window.get(), layout);
    dlg->textControlDone(dlg->pauseLengthValueCntrl(), QString::fromLatin1(c.text));
    EXPECT_EQ(dlg->pauseLength(), c.frames);
  }
  layout->setXAxisUnit(3);
  // The first opening: 2 s, shift on, override off.
  auto first = makeRef<XAudioCDLayoutSetAllCDTracksPauseDLG>(window.get(), layout);
  EXPECT_EQ(first->pauseLength(), 88200u);
  EXPECT_TRUE(first->shiftAudioRegionsButton()->isChecked());
  EXPECT_FALSE(first->overridePauseLockButton()->isChecked());
  EXPECT_EQ(first->textControlType(first->pauseLengthValueCntrl()), XTextControl::kFloatType);

  // Through the layout's use: typed in the editor, boxes clicked, OK.
  XAudioCDLayoutSetAllCDTracksPauseDLG::runForLayout(*layout, window.get());
  QApplication::processEvents();
  auto* sheet =
      window->findChildren<XCancelOnCloseDialog*>(QStringLiteral("XAudioCDLayoutSetAllCDTracksPauseDLG")).last();
  ASSERT_TRUE(sheet && sheet->isVisible());
  auto* field = sheet->findChild<XTextControl*>(QStringLiteral("pauseLengthValueCntrl"));
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(field->editor());
  XTextField* f = field->editor()->text1();
  f->selectAll();
  QTest::keyClicks(f, "1.5");
  QTest::keyClick(f, Qt::Key_Return);
  QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("shiftAudioRegionsButton")), Qt::LeftButton);
  QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("overridePauseLockButton")), Qt::LeftButton);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
  QApplication::processEvents();
  for (int64_t i = 1; i < layout->numOfCDTracks(); ++i) EXPECT_EQ(layout->cdTrackPause(i), 66150u) << i;

  auto next = makeRef<XAudioCDLayoutSetAllCDTracksPauseDLG>(window.get(), layout);
  EXPECT_EQ(next->pauseLength(), 66150u);
  EXPECT_FALSE(next->shiftAudioRegionsButton()->isChecked());
  EXPECT_TRUE(next->overridePauseLockButton()->isChecked());

  // Cancel changes neither the layout nor the remembered values.
  const uint64_t pause1 = layout->cdTrackPause(1);
  XAudioCDLayoutSetAllCDTracksPauseDLG::runForLayout(*layout, window.get());
  QApplication::processEvents();
  sheet = window->findChildren<XCancelOnCloseDialog*>(QStringLiteral("XAudioCDLayoutSetAllCDTracksPauseDLG")).last();
  QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("overridePauseLockButton")), Qt::LeftButton);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
  EXPECT_EQ(layout->cdTrackPause(1), pause1);
  EXPECT_TRUE(
      makeRef<XAudioCDLayoutSetAllCDTracksPauseDLG>(window.get(), layout)->overridePauseLockButton()->isChecked());
}

TEST_F(CDLayoutSheets, ImportChoiceOpensOnAppendAndDoNotShowAgainSticksEvenOnCancel) {
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kInsert);
  XAudioCDImportCustomDLG::setDoNotShowAgain(false);
  XAudioCDImportCustomSheet::registerSheet();
  Ref<XAudioCDImportCustomDLG> made = XAudioCDImportCustomDLG::create();
  auto* sheet = dynamic_cast<XAudioCDImportCustomSheet*>(made.get());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->append()->isChecked()) << "a new sheet always opens on append";
  EXPECT_FALSE(sheet->doNotShowAgainBox()->isChecked());
  int response = 0;
  sheet->beginSheet([&](int r) { response = r; });
  QTest::mouseClick(sheet->insert(), Qt::LeftButton);
  EXPECT_EQ(XAudioCDImportCustomDLG::userChoice(), XAudioCDImportCustomDLG::kInsert);
  QTest::mouseClick(sheet->sheet().okButton(), Qt::LeftButton);
  EXPECT_EQ(response, 1000);
  EXPECT_EQ(XAudioCDImportCustomDLG::userChoice(), XAudioCDImportCustomDLG::kInsert);
  EXPECT_FALSE(XAudioCDImportCustomDLG::doNotShowAgain());

  made = XAudioCDImportCustomDLG::create();
  sheet = dynamic_cast<XAudioCDImportCustomSheet*>(made.get());
  EXPECT_TRUE(sheet->append()->isChecked());
  sheet->beginSheet([&](int r) { response = r; });
  QTest::mouseClick(sheet->insert(), Qt::LeftButton);
  QTest::mouseClick(sheet->doNotShowAgainBox(), Qt::LeftButton);
  QTest::mouseClick(sheet->sheet().cancelButton(), Qt::LeftButton);
  EXPECT_EQ(response, 1001);
  EXPECT_TRUE(XAudioCDImportCustomDLG::doNotShowAgain()) << "the flag sticks on Cancel";
  EXPECT_EQ(XAudioCDImportCustomDLG::userChoice(), XAudioCDImportCustomDLG::kInsert);
  XAudioCDImportCustomDLG::setDoNotShowAgain(false);
  XAudioCDImportCustomDLG::setUserChoice(XAudioCDImportCustomDLG::kAppend);
  XAudioCDImportCustomDLG::setFactory({});
}

// A burner that keeps what it was handed: the disc data file's length in
// frames while the file exists, the tracks, and the bytes each track's
// producer serves the platform (pregap, then data), as a recorder would
// take them.
class RecordingBurner : public XAudioCDBurner {
public:
  bool burn(const CfURL* url, const XAudioCDTextRecord* disc, const std::vector<Ref<XAudioCDTrack>>* tracks, QWidget*,
            Ref<XError>* error) override {
    ++calls;
    if (url) {
      path = url->path();
      samples = fs::file_size(path) / 4;
    }
    hadDisc = disc != nullptr;
    if (tracks)
      for (const auto& t : *tracks) starts.push_back(t->cdTrackStart());
    served.clear();
    if (auto list = url && tracks ? createTracks(url, tracks) : nullptr) {
      for (const Ref<DRTrack>& t : *list) {
        DRTrackProducer* p = t->producer().get();
        std::string bytes, block(kDRAudioBlockSize, '\0');
        uint32_t flags = 0;
        if (p->prepareTrack(t.get(), nullptr, nullptr)) {
          for (uint32_t b = 0; b < t->properties().preGapLength.blocks; ++b)
            if (p->producePreGapForTrack(t.get(), block.data(), kDRAudioBlockSize, b, kDRAudioBlockSize, &flags))
              bytes += block;
          for (uint32_t b = 0; b < t->properties().trackLength.blocks; ++b)
            if (p->produceDataForTrack(t.get(), block.data(), kDRAudioBlockSize, b, kDRAudioBlockSize, &flags))
              bytes += block;
          p->cleanupTrackAfterBurn(t.get());
        }
        served.push_back({t->properties().preGapLength.blocks, bytes});
      }
    }
    if (!succeed && error) *error = XError::make(-1, "burn failed");
    return succeed;
  }
  int calls = 0;
  bool succeed = true;
  bool hadDisc = false;
  std::string path;
  uint64_t samples = 0;
  std::vector<uint64_t> starts;
  std::vector<std::pair<uint32_t, std::string>> served;  // pregap blocks, bytes
};

// A DDP reader that refuses every folder with its own error.
class RefusingReader : public XDDP_DDPFileManager {
public:
  Ref<CfURL> importDDPFiles(const CfURL*, XAudioCDTextRecord*, std::vector<Ref<XAudioCDTrack>>*, uint64_t*, uint64_t*,
                            Ref<XError>* error) override {
    if (error) *error = XError::make(-43, "no DDPID file in the folder");
    return {};
  }
};

TEST_F(CDLayoutSheets, BurningHandsAWholeFrameCDFileAndTheTracksAndRemovesTheFile) {
  auto burner = makeRef<RecordingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  // Through the burn menu as a person.
  auto& o = gui->cdOutlets();
  for (QAction* a : o.audioCDBurnMenu->actions())
    if (a->data().toString() == "burnCDROM:") emit o.audioCDBurnMenu->triggered(a);
  ASSERT_EQ(burner->calls, 1);
  // The disc data file: headerless, from the first track's pause, in whole CD frames.
  EXPECT_EQ(burner->samples, (layout->audioCDLength() + 587) / 588 * 588);
  EXPECT_TRUE(burner->hadDisc);
  std::vector<uint64_t> want;
  for (int64_t i = 0; i < layout->numOfCDTracks(); ++i) want.push_back(layout->cdTrackStart(i));
  EXPECT_EQ(burner->starts, want);
  EXPECT_FALSE(fs::exists(burner->path)) << "the temporary file is removed";

  // A failing burn also removes the file and says so.
  burner->succeed = false;
  Ref<XError> error;
  EXPECT_FALSE(XAudioCDLayoutBurning::burnCDROM(*layout, nullptr, &error));
  EXPECT_FALSE(fs::exists(burner->path));
  // An empty layout is never handed to the burner.
  auto empty = makeRef<XAudioCDLayout>(2, 0);
  EXPECT_FALSE(XAudioCDLayoutBurning::burnCDROM(*empty, nullptr, &error));
  EXPECT_EQ(burner->calls, 2);
  empty->dispose();
  XAudioCDLayoutBurning::setAudioCDBurner({});
}

// With the CD dither setting off, what the burn hands the recorder from
// track 1's index 1 on is the disc's 16-bit file export sample for sample,
// a 24-bit source (off the 16-bit grid) among the tracks; the first track's
// pregap is its pause's silence.
TEST_F(CDLayoutSheets, TheBurnsTrackDataIsTheDiscsAudioFileExport) {
  const std::string deep = dir.file("deep.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 24 '" + deep + "' synth 4 sine 440 sine 445 vol 0.45"));
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(deep).get(), 500, nullptr, {}, true, nullptr, nullptr));
  manager->setAudioCDApplyDither(false);
  auto burner = makeRef<RecordingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  Ref<XError> error;
  ASSERT_TRUE(XAudioCDLayoutBurning::burnCDROM(*layout, nullptr, &error));
  ASSERT_EQ(burner->served.size(), size_t(layout->numOfCDTracks()));

  const std::string disc = dir.file("disc.wav"), raw = dir.file("disc.raw");
  auto range = makeRef<XAudioSelection>(-1, layout->cdTrackStart(0), layout->audioCDLength() - layout->cdTrackStart(0));
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(kXAudioFileTypeWAVE, 2, 44100, 16, &asbd);
  ASSERT_TRUE(layout->exportAsPCMAudioFile(CfURL::fromFilePath(disc).get(), range.get(), nullptr, kXAudioFileTypeWAVE,
                                           &asbd, false, 0, &error));
  ASSERT_EQ(0, layouttest::sox("'" + disc + "' -t raw -e signed -b 16 -L '" + raw + "'"));
  const std::vector<char> file = brevtest::bytesOf(raw);
  ASSERT_EQ(file.size(), range->length() * 4);

  const auto& [pregap, first] = burner->served.front();
  const size_t pause = size_t(pregap) * kDRAudioBlockSize;
  ASSERT_EQ(pause, layout->cdTrackStart(0) * 4);
  EXPECT_EQ(first.find_first_not_of('\0'), pause) << "the pregap is silent, the track starts at once";
  std::string burned = first.substr(pause);
  for (size_t i = 1; i < burner->served.size(); ++i) burned += burner->served[i].second;
  ASSERT_GE(burned.size(), file.size());
  size_t apart = 0;
  for (size_t f = 0; f < file.size() / 4; ++f) apart += std::memcmp(burned.data() + 4 * f, file.data() + 4 * f, 4) != 0;
  EXPECT_EQ(apart, 0u) << "frames of " << file.size() / 4;
  XAudioCDLayoutBurning::setAudioCDBurner({});
}

TEST_F(CDLayoutSheets, BurningADDPFolderTheReaderRefusesShowsTheReadersError) {
  auto burner = makeRef<RecordingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  XAudioCDLayoutBurning::setDDPReader(makeRef<RefusingReader>());
  bool asked = false;
  XAudioCDLayoutBurning::setFolderChooser([&](QWidget*, std::function<void(const Ref<CfURL>&)> done) {
    asked = true;
    done(CfURL::fromFilePath(dir.path().string(), true));
  });
  alerts.shown.clear();
  auto& o = gui->cdOutlets();
  for (QAction* a : o.audioCDBurnMenu->actions())
    if (a->data().toString() == "burnDDPImage:") emit o.audioCDBurnMenu->triggered(a);
  EXPECT_TRUE(asked);
  EXPECT_EQ(burner->calls, 0);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("no DDPID file"), std::string::npos) << alerts.shown[0];
  // A cancelled chooser does nothing.
  XAudioCDLayoutBurning::setFolderChooser([](QWidget*, std::function<void(const Ref<CfURL>&)> done) { done({}); });
  XAudioCDLayoutBurning::burnDDPImageCommand(nullptr);
  EXPECT_EQ(alerts.shown.size(), 1u);
  // The folder dialog itself, the folder typed and Return: the burn and its
  // alert come once the dialog's accept has returned; the dialog goes after.
  XAudioCDLayoutBurning::setFolderChooser({});
  XAudioCDLayoutBurning::burnDDPImageCommand(nullptr);
  QPointer<QFileDialog> chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  ASSERT_TRUE(chooser);
  chooser->setDirectory(QString::fromStdString(dir.path().parent_path().string()));
  auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(field);
  field->setText(QString::fromStdString(dir.path().filename().string()));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(alerts.shown.size(), 1u) << "not inside the accept";
  for (int i = 0; i < 500 && chooser; ++i) QTest::qWait(10);
  EXPECT_FALSE(chooser);
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_NE(alerts.shown[1].find("no DDPID file"), std::string::npos) << alerts.shown[1];
  XAudioCDLayoutBurning::setDDPReader({});
  XAudioCDLayoutBurning::setAudioCDBurner({});
}

// A DDP reader whose tracks start where it is told, over a silent image.
class PlacedTracksReader : public XDDP_DDPFileManager {
public:
  Ref<CfURL> importDDPFiles(const CfURL*, XAudioCDTextRecord*, std::vector<Ref<XAudioCDTrack>>* tracks, uint64_t*,
                            uint64_t*, Ref<XError>*) override {
    for (size_t i = 0; i < starts.size(); ++i)
      tracks->push_back(makeRef<XAudioCDTrack>(starts[i], i == 0 ? 88200 : 0, nullptr));
    return CfURL::fromFilePath(image);
  }
  std::string image;
  std::vector<uint64_t> starts;
};

// The burner's DDP road does as the layout's DDP import: tracks that run
// backwards or start past the image's audio are left out with one alert
// naming them, and a folder whose first track lies past its audio is
// refused.
TEST_F(CDLayoutSheets, BurningADDPFolderLeavesOutTracksRunningBackwardsOrPastItsAudioWithOneAlert) {
  auto burner = makeRef<RecordingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  auto reader = makeRef<PlacedTracksReader>();
  // CD audio with no header, as sox reads a .cdr file.
  reader->image = (dir.path() / "image.cdr").string();
  std::ofstream(reader->image, std::ios::binary) << std::string(400000 * 4, '\0');
  reader->starts = {88200, 200000, 150000, 300000, 400000, 350000};
  XAudioCDLayoutBurning::setDDPReader(reader);
  alerts.shown.clear();
  Ref<XError> error;
  const Ref<CfURL> folder = CfURL::fromFilePath(dir.path().string(), true);
  EXPECT_TRUE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error));
  ASSERT_EQ(burner->calls, 1);
  EXPECT_EQ(burner->starts, (std::vector<uint64_t>{88200, 200000, 300000, 350000}));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("2 of the 6 CD-Tracks of this DDP folder"), std::string::npos) << alerts.shown[0];
  EXPECT_NE(alerts.shown[0].find("left out: 3, 5."), std::string::npos) << alerts.shown[0];

  // Every track in order: no alert.
  reader->starts = {88200, 200000, 300000};
  burner->starts.clear();
  EXPECT_TRUE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error));
  EXPECT_EQ(burner->starts, reader->starts);
  EXPECT_EQ(alerts.shown.size(), 1u);

  // The first track past the audio: refused, never handed to the burner.
  reader->starts = {400000, 450000};
  error = {};
  EXPECT_FALSE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error));
  EXPECT_EQ(burner->calls, 2);
  ASSERT_TRUE(error);
  EXPECT_NE(error->localizedDescription().find("lie outside its audio"), std::string::npos);
  XAudioCDLayoutBurning::setDDPReader({});
  XAudioCDLayoutBurning::setAudioCDBurner({});
}

// A DDP folder whose image starts at sector 150 of its disc (the image holds
// no pause before track 1): each track burns its own audio, read where the
// layout's DDP import places it, and md5sum of each track's bytes as the
// burner served them matches md5sum of that track's range of the disc.
TEST_F(CDLayoutSheets, BurningADDPFolderReadsEachTrackAtTheFoldersAudioOffset) {
  constexpr uint64_t kBlock = 588, kDiscFrames = 1800 * kBlock;
  // Starts and pauses in blocks: 2 s before track 1, 1 s before track 2, none before track 3.
  const uint64_t starts[] = {150 * kBlock, 600 * kBlock, 1050 * kBlock}, pauses[] = {150 * kBlock, 75 * kBlock, 0};
  const std::string disc = dir.file("disc.raw");
  ASSERT_EQ(brevtest::RunCommand("sox -r 44100 -c 2 -n -b 16 -e signed -L -t raw '" + disc + "' synth " +
                                 std::to_string(kDiscFrames) + "s pinknoise vol 0.5 2>/dev/null"),
            0);
  // The project's DDP writer makes the set from a copy of the disc.
  const fs::path set = dir.path() / "offset set";
  fs::create_directories(set);
  fs::copy_file(disc, dir.file("moved.raw"));
  std::vector<Ref<XAudioCDTrack>> written;
  for (size_t i = 0; i < 3; ++i) written.push_back(makeRef<XAudioCDTrack>(starts[i], pauses[i], nullptr));
  Ref<XError> error;
  const Ref<CfURL> folder = CfURL::fromFilePath(set.string(), true);
  ASSERT_TRUE(
      makeRef<XDDP_DDPFileManager>()->exportDDPFiles(folder.get(), CfURL::fromFilePath(dir.file("moved.raw")).get(),
                                                     makeRef<XAudioCDTextRecord>().get(), &written, true, 5, &error));
  const Ref<CfURL> imageURL =
      makeRef<XDDP_DDPFileManager>()->importDDPFiles(folder.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(imageURL);
  // The image from track 1's start, and the map's main record saying so.
  const std::string image = imageURL->path();
  ASSERT_EQ(brevtest::RunCommand("tail -c +" + std::to_string(starts[0] * 4 + 1) + " '" + disc + "' > '" + image + "'"),
            0);
  {
    std::fstream map(set / "DDPMS", std::ios::binary | std::ios::in | std::ios::out);
    DDPMSRecord r{};
    for (std::streamoff at = 0; map.read(reinterpret_cast<char*>(&r), sizeof r); at += sizeof r)
      if (std::string(r.DST, 2) == "D0") {
        map.seekp(at + std::streamoff(offsetof(DDPMSRecord, DSS)));
        map.write("00000150", 8);
        break;
      }
  }
  // Changed under its checksum list, the set is damaged: refused, nothing burned.
  {
    brevtest::ScriptedDiscRecording refusedService;
    XAudioCDLayoutBurning::setAudioCDBurner(makeRef<XAudioCDBurner>());
    EXPECT_FALSE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error));
    XAudioCDLayoutBurning::setAudioCDBurner({});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "The DDP set in \"" + set.string() +
                                                 "\" is damaged: IMAGE.DAT, DDPMS do not match its MD5 checksum "
                                                 "list. It is not burned.");
    EXPECT_TRUE(refusedService.plans.empty());
  }
  // The set's checksum list made anew for the changed files, as a plant's tool would.
  ASSERT_EQ(brevtest::RunCommand("cd '" + set.string() +
                                 "' && md5sum -b $(sed 's/^[0-9a-f]* \\*//' MD5-Checksum.md5) > list && mv list "
                                 "MD5-Checksum.md5"),
            0);
  uint64_t offset = 0;
  ASSERT_TRUE(
      makeRef<XDDP_DDPFileManager>()->importDDPFiles(folder.get(), nullptr, nullptr, &offset, nullptr, nullptr));
  ASSERT_EQ(offset, starts[0]);

  brevtest::ScriptedDiscRecording service;
  brevtest::ScriptedDialog::Installed scripted;
  auto writer = service.attach("A");
  brevtest::ScriptedDialog::script = [&](XAudioCDBurner& b) {
    service.insert(writer, true);
    brevtest::ScriptedDiscRecording::poll();
    ASSERT_TRUE(b.canBurn());
    b.startBurn();
    service.setBurnStatus({DRStatusState::Done, 1, 3, 3, {}});
    b.cancel();
  };
  XAudioCDLayoutBurning::setAudioCDBurner(makeRef<XAudioCDBurner>());
  alerts.shown.clear();
  EXPECT_TRUE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error));
  XAudioCDLayoutBurning::setAudioCDBurner({});
  ASSERT_EQ(service.plans.size(), 1u);
  const auto& tracks = service.plans[0].tracks;
  ASSERT_EQ(tracks.size(), 3u);
  // Track 1's pause lies before the image: its pregap holds none of the
  // image's frames (the writer puts the disc's first two seconds of silence).
  const uint64_t from[] = {starts[0], starts[1] - pauses[1], starts[2]};
  const uint64_t to[] = {from[1], from[2], kDiscFrames};
  const uint64_t preGaps[] = {0, 75, 0};
  auto md5 = [](const std::string& command) {
    std::string out;
    EXPECT_EQ(brevtest::RunCommand(command + " | md5sum", &out), 0);
    return out.substr(0, 32);
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(tracks[i].served);
    EXPECT_EQ(tracks[i].properties.preGapLength.blocks, preGaps[i]);
    const std::string served = dir.file("served" + std::to_string(i + 1) + ".raw");
    std::ofstream(served, std::ios::binary) << tracks[i].bytes;
    EXPECT_EQ(tracks[i].bytes.size(), (to[i] - from[i]) * 4);
    EXPECT_EQ(md5("cat '" + served + "'"), md5("tail -c +" + std::to_string(from[i] * 4 + 1) + " '" + disc +
                                               "' | head -c " + std::to_string((to[i] - from[i]) * 4)));
  }
}

}  // namespace

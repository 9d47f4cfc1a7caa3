// Headerless sample data imported through the documents pane as a person
// would: "Import Binary Audio File..." from the add button's menu, the
// format chosen in the open panel's accessory (keys on the menus, typed
// rate and offset, the DDP button), the file name typed and Return. Each
// imported project file holds what sox makes of the same raw data.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "export/gui/XImportBinaryAudioFileViewController.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "project/gui/XAudioProjectDocumentsViewController.h"
#include "support/DocumentsPaneWithPanel.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

using Settings = XImportBinaryAudioFileViewController;

QApplication& app() { return brevtest::testApplication("brev-project-gui-tests"); }

void chooseItem(QComboBox* box, int index) {
  ASSERT_TRUE(box);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; box->currentIndex() != index && i < box->count(); ++i) QTest::keyClick(box, Qt::Key_Down);
  ASSERT_EQ(box->currentIndex(), index);
}

void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Interleaved floats as ffmpeg decodes them (sox scales float CAF files by
// their peak chunk).
std::vector<float> ffmpegFloats(const std::string& path) {
  const std::string out = brevtest::outputOf("ffmpeg -v error -i '" + path + "' -f f32le -");
  std::vector<float> v(out.size() / sizeof(float));
  std::memcpy(v.data(), out.data(), v.size() * sizeof(float));
  return v;
}

struct Raw {
  const char* what;
  // sox's raw-data options for the file and for reading it back.
  const char* soxFormat;
  int bitDepthTag;
  int bytesOrderItem;  // 0 big-endian, 1 little-endian
  int monoStereoItem;  // 0 stereo, 1 mono
  const char* rate;
  int headerFrames;  // junk before the first frame, skipped by the offset
  float tolerance;
};

class BinaryImport : public ::testing::Test, protected brevtest::DocumentsPaneWithPanel {
protected:
  void SetUp() override {
    app();
    XFrameworkManager::setDefaultXFrameworkManager(makeRef<XFrameworkManager>());
    open(dir.path().string());
  }
  void TearDown() override { close(); }

  // Chooses the menu entry, fills the panel and accepts it on the file.
  void runImport(const std::string& file, const std::function<void(Settings*)>& fill) {
    throughPanel("importBinaryAudioFile:", [&](QFileDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Choose the file to import:");
      auto* settings = dynamic_cast<Settings*>(d->findChild<QWidget*>("XImportBinaryAudioFileView"));
      ASSERT_TRUE(settings);
      fill(settings);
      d->setDirectory(QString::fromStdString(dir.path().string()));
      d->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/binary-import-panel.png"));
      typeInto(d->findChild<QLineEdit*>("fileNameEdit"), QString::fromStdString(file));
    });
  }

  brevtest::TempDir dir;
};

}  // namespace

TEST_F(BinaryImport, SoxMadeRawDataImportsToWhatSoxMakesOfIt) {
  const Raw cases[] = {
      {"16-bit little-endian stereo, the DDP preset", "-e signed -b 16 -c 2 -L -r 44100", 16, 1, 0, "44100", 0, 0},
      {"24-bit big-endian mono", "-e signed -b 24 -c 1 -B -r 48000", 24, 0, 1, "48000", 0, 0},
      {"32-bit float", "-e float -b 32 -c 2 -L -r 22050", -32, 1, 0, "22050", 0, 0},
      {"8-bit A-law", "-e a-law -b 8 -c 1 -r 8000", 1, 0, 1, "8000", 0, 0},
      {"8-bit mu-law", "-e mu-law -b 8 -c 1 -r 8000", 2, 0, 1, "8000", 0, 0},
      {"a header skipped by the offset", "-e signed -b 16 -c 2 -L -r 44100", 16, 1, 0, "44100", 100, 0},
  };
  int n = 0;
  for (const Raw& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "data" + std::to_string(n++);
    const std::string raw = dir.file(name + ".bin");
    const std::string body = dir.file(name + ".body");
    ASSERT_EQ(0, brevtest::RunCommand(std::string("sox -n -t raw ") + c.soxFormat + " '" + body +
                                      "' synth 0.2 sine 300 sine 700 vol 0.7"));
    const int sampleBytes = c.bitDepthTag > 0 && c.bitDepthTag <= 8 ? 1 : std::abs(c.bitDepthTag) / 8;
    const int headerBytes = c.headerFrames * sampleBytes * (c.monoStereoItem == 0 ? 2 : 1);
    ASSERT_EQ(0, brevtest::RunCommand("head -c " + std::to_string(headerBytes) + " /dev/urandom > '" + raw +
                                      "' && cat '" + body + "' >> '" + raw + "'"));
    const size_t before = list->audioFileItemsList().size();
    runImport(name + ".bin", [&](Settings* s) {
      chooseItem(s->bytesOrder(), 1 - c.bytesOrderItem);
      chooseItem(s->monoStereo(), 1);
      QTest::mouseClick(s->ddpButton(), Qt::LeftButton);
      EXPECT_EQ(s->sampleRate()->text(), "44100");
      EXPECT_EQ(s->bitDepth()->currentData().toInt(), 16);
      chooseItem(s->bytesOrder(), c.bytesOrderItem);
      chooseItem(s->bitDepth(), s->bitDepth()->findData(c.bitDepthTag));
      chooseItem(s->monoStereo(), c.monoStereoItem);
      typeInto(s->sampleRate(), c.rate);
      typeInto(s->sampleOffset(), QString::number(c.headerFrames));
    });
    ASSERT_EQ(list->audioFileItemsList().size(), before + 1);
    Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemsList().back();
    EXPECT_EQ(item->name(), name);
    EXPECT_TRUE(item->itIsANewFile());
    const std::string imported = item->currentURL()->path();
    EXPECT_EQ(brevtest::soxInfo("-r", imported), std::stol(c.rate));
    const std::vector<float> ours = ffmpegFloats(imported);
    const std::string reference = dir.file(name + ".ref.wav");
    ASSERT_EQ(0, brevtest::RunCommand(std::string("sox -t raw ") + c.soxFormat + " '" + body + "' -e float -b 32 '" +
                                      reference + "'"));
    const std::vector<float> theirs = brevtest::soxFloats(reference);
    ASSERT_EQ(ours.size(), theirs.size());
    float worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(BinaryImport, ARateOutOfRangeIsClampedAndAnOffsetPastTheEndImportsNothing) {
  const std::string raw = dir.file("short.bin");
  ASSERT_EQ(0,
            brevtest::RunCommand("sox -n -t raw -e signed -b 16 -c 2 -L -r 44100 '" + raw + "' synth 0.05 sine 300"));
  runImport("short.bin", [](Settings* s) {
    typeInto(s->sampleRate(), "200000");
    EXPECT_EQ(s->sampleRate()->text(), "192000");
    typeInto(s->sampleOffset(), "-5");
    EXPECT_EQ(s->sampleOffset()->text(), "0");
  });
  ASSERT_FALSE(list->audioFileItemsList().empty());
  EXPECT_EQ(brevtest::soxInfo("-r", list->audioFileItemsList().back()->currentURL()->path()), 192000);

  // The settings last to the next import; a first frame past the end gives
  // an alert and no item, and the data file stays as it was.
  const auto bytes = brevtest::bytesOf(raw);
  const size_t before = list->audioFileItemsList().size();
  brevtest::RecordingAlertPresenter alerts;
  runImport("short.bin", [](Settings* s) {
    EXPECT_EQ(s->sampleRate()->text(), "192000");
    typeInto(s->sampleOffset(), "100000");
  });
  EXPECT_EQ(list->audioFileItemsList().size(), before);
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(brevtest::bytesOf(raw), bytes);

  // Typed but not confirmed in the field: the record is clamped all the same.
  Settings view;
  view.sampleRate()->setText("1000");
  EXPECT_EQ(view.binaryAudioFilePrms()->sampleRate(), 8000.0f);
  view.bitDepth()->setCurrentIndex(view.bitDepth()->findData(-32));
  EXPECT_TRUE(view.binaryAudioFilePrms()->wordsAreFloats());
  EXPECT_EQ(view.binaryAudioFilePrms()->bitsPerSample(), -32);
}

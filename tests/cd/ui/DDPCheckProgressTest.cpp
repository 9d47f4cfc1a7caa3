// File > Import DDP Image and the DDP burn check the set's files against its
// checksum list on a worker: the progress window shows while a timer of the
// window's thread keeps firing, and its Cancel stops the check with nothing
// imported, nothing burned and no alert.
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CDLayoutGUITestSupport.h"
#include "cd/ui/XAudioCDLayoutBurning.h"
#include "core/XError.h"
#include "core/XProgress.h"
#include "ui/controls/XProgressDLG.h"

namespace fs = std::filesystem;

namespace {

using cduitest::CDLayoutGUIFixture;

class DDPCheckProgress : public CDLayoutGUIFixture {
protected:
  void SetUp() override {
    CDLayoutGUIFixture::SetUp();
    // A 74-minute image the list names; its bytes need not match, the check
    // is cancelled before its end.
    fs::create_directories(set);
    std::ofstream(set / "IMAGE.DAT", std::ios::binary).close();
    fs::resize_file(set / "IMAGE.DAT", 783u << 20);
    std::ofstream(set / "MD5-Checksum.md5", std::ios::binary) << std::string(32, '0') << " *IMAGE.DAT\n";
    dlg = makeRef<XProgressDLG>();
    progress = makeRef<XProgress>(dlg, 0, "", "", 0, true);
    progress->setShowWindowTime(0);
    previous = XProgress::setDefaultProgress(progress);
  }
  void TearDown() override {
    XProgress::setDefaultProgress(previous);
    CDLayoutGUIFixture::TearDown();
  }

  // What the person saw while `command` ran: Cancel clicked as soon as the
  // progress window showed, from a timer of the window's thread.
  struct Seen {
    bool cancelled = false;
    int ticks = 0;
    qint64 longestGapMs = 0;
    QString text;
  };
  Seen cancelOnceShown(const std::function<void()>& command) {
    Seen seen;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++seen.ticks;
      seen.longestGapMs = std::max(seen.longestGapMs, sinceTick.restart());
      if (seen.cancelled || !dlg->window()->isVisible()) return;
      seen.text = dlg->text1()->text();
      dlg->window()->grab().save(QString::fromLatin1(BREV_TEST_OUTPUT_DIR) + "/ddp-check-progress.png");
      QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
      seen.cancelled = true;
    });
    sinceTick.start();
    ticker.start();
    command();
    ticker.stop();
    return seen;
  }

  const fs::path set = dir.path() / "big set";
  Ref<XProgressDLG> dlg;
  Ref<XProgress> progress;
  Ref<XProgress> previous;
};

TEST_F(DDPCheckProgress, ImportChecksAsideAndCancelImportsNothing) {
  alerts.shown.clear();
  const Ref<CfURL> folder = CfURL::fromFilePath(set.string(), true);
  const Seen seen = cancelOnceShown([&] { layout->importDDP(folder.get()); });
  EXPECT_TRUE(seen.cancelled) << "no progress window while the set was checked";
  EXPECT_GT(seen.ticks, 1) << "the window's timers stood still";
  EXPECT_EQ(seen.text.toStdString(), "Checking the DDP set...");
  EXPECT_FALSE(dlg->window()->isVisible());
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3) << "nothing imported";
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
  RecordProperty("longestGapMs", int(seen.longestGapMs));
}

TEST_F(DDPCheckProgress, BurnChecksAsideAndCancelBurnsNothing) {
  alerts.shown.clear();
  XAudioCDLayoutBurning::setFolderChooser(
      [&](QWidget*, std::function<void(const Ref<CfURL>&)> done) { done(CfURL::fromFilePath(set.string(), true)); });
  const Seen seen = cancelOnceShown([] { XAudioCDLayoutBurning::burnDDPImageCommand(nullptr); });
  XAudioCDLayoutBurning::setFolderChooser({});
  EXPECT_TRUE(seen.cancelled) << "no progress window while the set was checked";
  EXPECT_GT(seen.ticks, 1) << "the window's timers stood still";
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
  // Asked directly, the burn answers the cancel as such.
  Ref<XError> error;
  const Ref<CfURL> folder = CfURL::fromFilePath(set.string(), true);
  const Seen again =
      cancelOnceShown([&] { EXPECT_FALSE(XAudioCDLayoutBurning::burnDDPImage(folder.get(), nullptr, &error)); });
  EXPECT_TRUE(again.cancelled);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrUserCanceled);
}

}  // namespace

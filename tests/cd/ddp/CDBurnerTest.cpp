// The CD burner over a scripted disc recording service: writers, media,
// speeds and their texts; the burn entry with its start checks, the plan it
// hands the service, and its answer after done, failed and aborted burns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/ScriptedBurnDialog.h"
#include "cd/ddp/ScriptedDiscRecording.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XAudioCDBurnerDialog.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"
#include "support/TempDir.h"

using brevtest::RecordedAlerts;
using brevtest::ScriptedDialog;
using brevtest::ScriptedDiscRecording;
using brevtest::TempDir;

namespace {

// gtest builds a new fixture for each test, so the temporary folder, service and alerts start
// fresh. The dialog factory, the dialog script, the default manager and the CD-Text switch are set
// through static functions or members and outlive the fixture; TearDown resets the first three,
// and SetUp sets the switch again before each test.
struct Burning : ::testing::Test {
  void SetUp() override {
    // With this factory in place burn() runs the test's script where a user would work in a
    // window, so a whole run needs no one at the screen.
    XAudioCDBurnerDialog::setFactory([](const std::string&) { return std::make_unique<ScriptedDialog>(); });
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDWriteCDTexts(true);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XAudioCDBurner::setBurnCDTexts(true);
  }
  void TearDown() override {
    // The scripts capture locals of the test body by reference. Those are gone once the body
    // returns, so the script must not stay set for a later dialog.
    ScriptedDialog::script = nullptr;
    XAudioCDBurnerDialog::setFactory(nullptr);
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Makes a disc data file of the given length in frames. The path is the same at each call, so a
  // second call truncates the first file, and a URL from an earlier call then names the new
  // contents.
  Ref<CfURL> discFile(uint64_t frames) {
    const std::string path = dir.file("disc.raw");
    { std::ofstream create(path); }
    // A frame is two 16-bit samples, 4 bytes, so 1,000,000 frames give 4,000,000 bytes.
    // resize_file needs an existing file, hence the empty one made and closed just above; the
    // bytes it adds read as zero.
    std::filesystem::resize_file(path, frames * 4);
    return CfURL::fromFilePath(path);
  }
  // Start and pause are in frames, and the pause counts back from the start: track(88200, 88200)
  // has two seconds of pause beginning at frame 0 and its music at frame 88200.
  static Ref<XAudioCDTrack> track(uint64_t start, uint64_t pause, const char* isrc = "", const char* title = "") {
    auto r = makeRef<XAudioCDTextRecord>();
    r->setCdTextISRCCode(CfString::fromUTF8(isrc));
    r->setCdTextTitle(CfString::fromUTF8(title));
    return makeRef<XAudioCDTrack>(start, pause, r.get());
  }
  // The disc's catalogue number travels in the record's ISRC field, the same field that holds a
  // track's own ISRC in track().
  static Ref<XAudioCDTextRecord> disc(const char* upc, const char* title = "Album") {
    auto r = makeRef<XAudioCDTextRecord>();
    r->setCdTextISRCCode(CfString::fromUTF8(upc));
    r->setCdTextTitle(CfString::fromUTF8(title));
    r->setCdTextPerformer(CfString::fromUTF8("Band"));
    r->setCdTextGenreCode(0);
    return r;
  }
  TempDir dir;
  Ref<XFrameworkManager> manager;
  ScriptedDiscRecording service;
  RecordedAlerts alerts;
};

// What a burner tells its window, taken at one moment so that a table row can state it as a single
// value.
struct Seen {
  int64_t status;
  std::string mainText, progressText;
  std::vector<float> speeds;
  int64_t currentIndex;
};

// Filled by position, so the order here must follow the fields of Seen. Swapping the two texts
// would still compile and would compare the wrong ones.
Seen seen(XAudioCDBurner& b) {
  return {b.status(), b.mainStatusDescriptor(), b.progressStatusDescriptor(), b.burningSpeeds(),
          b.currentDeviceIndex()};
}

constexpr int64_t kNone = XAudioCDBurner::kNotFound;

}  // namespace

// The writer half's cases, each a short script from a new burner.
TEST_F(Burning, WritersMediaAndSpeeds) {
  // The alerts of a row are compared as a whole list, in order and number. The calls are a lower
  // bound: each named one must occur at least once, while further calls and their order go
  // unchecked.
  struct Row {
    const char* name;
    std::function<void(Burning&, Ref<XAudioCDBurner>&)> script;
    Seen expected;
    std::vector<std::string> alertsShown;
    std::vector<std::string> callsMade;
  };
  const std::string disconnected =
      "WARNING: the current CD-Burner device has been disconnected or it is not responding.";
  const Row rows[] = {
      {"no writer",
       [](Burning&, Ref<XAudioCDBurner>& b) { b->updateStatus(); },
       {0, "No CD-Writer devices found.", "", {}, kNone},
       {},
       {}},
      {"disc loading",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         // The service changes its state first and poll() then lets the burner learn of it. The
         // scripts below keep this order; a check placed before the poll would see the old state.
         t.service.loading(t.service.writers[0].device);
         ScriptedDiscRecording::poll();
         (void)b;
       },
       {2, "Please wait.", "Busy...", {}, 0},
       {},
       {"acquire A"}},
      {"blank disc",
       [](Burning& t, Ref<XAudioCDBurner>&) {
         // The expected calls are speeds in kB/s, where 1x is 44100 frames of 4 bytes, or 176.4.
         // The burner asks for its preferred 4x (705.6); this disc lists 8, 16 and 32, so 8x
         // (1411.2) must follow.
         t.service.insert(t.service.writers[0].device, true);
         ScriptedDiscRecording::poll();
       },
       {3, "Ready.", "", {8, 16, 32}, 0},
       {},
       {"speed A 705.6", "speed A 1411.2"}},
      {"written disc is ejected",
       [](Burning& t, Ref<XAudioCDBurner>&) {
         // A disc that is not blank is sent out again, so the row ends in status 1, the state of
         // an empty writer, and not in one of its own.
         t.service.insert(t.service.writers[0].device, false);
         ScriptedDiscRecording::poll();
       },
       {1, "Please insert a blank disc.", "", {}, 0},
       {},
       {"eject A"}},
      {"fractional speeds",
       [](Burning& t, Ref<XAudioCDBurner>&) {
         // Speeds are rounded to the nearest whole number and not cut: 8.2 gives 8, but 15.7 gives
         // 16.
         t.service.insert(t.service.writers[0].device, true, {8.2f, 15.7f, 32});
         ScriptedDiscRecording::poll();
       },
       {3, "Ready.", "", {8, 16, 32}, 0},
       {},
       {}},
      {"speed kept when listed",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         // This disc lists the preferred 4x, so the selection rests on index 0 without falling
         // back to another speed.
         t.service.insert(t.service.writers[0].device, true, {4, 8, 16});
         ScriptedDiscRecording::poll();
         EXPECT_EQ(b->currentBurningSpeedIndex(), 0);
         // Index 2 of {4, 8, 16} is 16x, which reaches the service as 16 x 176.4 = 2822.4.
         b->setCurrentBurningSpeedByIndex(2);
         EXPECT_EQ(b->currentBurningSpeedCDXValue(), 16);
         b->setCurrentBurningSpeedByIndex(7);  // out of range: nothing changes
         EXPECT_EQ(b->currentBurningSpeedIndex(), 2);
       },
       {3, "Ready.", "", {4, 8, 16}, 0},
       {},
       {"speed A 2822.4"}},
      {"writer change refused while burning",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         // The second writer makes index 1 a valid choice, so the refusal below can come from the
         // burning state alone and not from a bad index.
         t.service.attach("B");
         ScriptedDiscRecording::poll();
         // The panel callback by itself puts the burner into its burning state; this row needs
         // neither a disc nor a burn.
         b->progressPanelWillBegin();
         b->updateStatus();
         EXPECT_FALSE(b->setCurrentDeviceByIndex(1));
         EXPECT_EQ(b->currentDeviceIndex(), 0);
         // Ends the burning state before the snapshot is taken, which is why the row expects
         // status 1 again.
         b->progressPanelDidFinish();
         b->updateStatus();
       },
       {1, "Please insert a blank disc.", "", {}, 0},
       {"Sorry, it is not possible to change CD-Writer while it is burning."},
       {}},
      {"unplugging the current writer",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         // With a second writer present the burner moves to it by itself. B then stands at index
         // 0, since A has left the list.
         t.service.attach("B");
         ScriptedDiscRecording::poll();
         t.service.detach(t.service.writers[0].device);
         ScriptedDiscRecording::poll();
         EXPECT_EQ(b->currentDevice()->displayName(), "B");
       },
       {1, "Please insert a blank disc.", "", {}, 0},
       {disconnected},
       {"acquire B"}},
      {"unplugging the last writer",
       [](Burning& t, Ref<XAudioCDBurner>&) {
         t.service.detach(t.service.writers[0].device);
         ScriptedDiscRecording::poll();
       },
       {0, "No CD-Writer devices found.", "", {}, kNone},
       {disconnected},
       {}},
      {"unplugging while burning",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         // B is there to take over, but a burner that is burning refuses to change writer. It
         // therefore ends with no device at all, although B is still attached, and shows the
         // disconnection alert first and the refusal second.
         t.service.attach("B");
         ScriptedDiscRecording::poll();
         b->progressPanelWillBegin();
         b->updateStatus();
         t.service.detach(t.service.writers[0].device);
         ScriptedDiscRecording::poll();
         EXPECT_FALSE(b->currentDevice());
         EXPECT_FALSE(b->isBurning());
       },
       {0, "No CD-Writer devices found.", "", {}, kNone},
       {disconnected, "Sorry, it is not possible to change CD-Writer while it is burning."},
       {}},
      {"exclusive access refused",
       [](Burning& t, Ref<XAudioCDBurner>& b) {
         t.service.attach("B").get();
         // Set before the poll, so the refusal is already in force when the burner first hears of
         // B.
         t.service.writers[1].refusesAccess = true;
         ScriptedDiscRecording::poll();
         // A refused exclusive access is a warning and no failure: the call answers true and B
         // stays selected, at index 1.
         EXPECT_TRUE(b->setCurrentDeviceByIndex(1));
         b->updateStatus();
       },
       {1, "Please insert a blank disc.", "", {}, 1},
       {"WARNING, it was not possible to acquire the exclusive access to the CD-Writer. This may cause problems to "
        "burn the CD-ROM successfully."},
       {"release A", "acquire B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share the fixture's service and alerts. Without this, writers, calls and alerts of
    // an earlier row would count for the next one. The calls are emptied before the burner is
    // made, so those of its construction belong to the row.
    service.writers.clear();
    service.calls.clear();
    alerts.messages.clear();
    alerts.explanations.clear();
    // The row without a writer is picked by its name, so renaming it there means renaming it here.
    if (std::string(row.name) != "no writer") service.attach("A");
    DRNotificationCenter::currentRunLoopCenter().reset();
    auto burner = makeRef<XAudioCDBurner>();
    // Brings the burner up to date with writer A before the script starts, so that a script has to
    // describe just its own change.
    burner->updateStatus();
    ScriptedDiscRecording::poll();
    row.script(*this, burner);
    const Seen s = seen(*burner);
    EXPECT_EQ(s.status, row.expected.status);
    EXPECT_EQ(s.mainText, row.expected.mainText);
    EXPECT_EQ(s.progressText, row.expected.progressText);
    EXPECT_EQ(s.speeds, row.expected.speeds);
    EXPECT_EQ(s.currentIndex, row.expected.currentIndex);
    EXPECT_EQ(alerts.messages, row.alertsShown);
    for (const std::string& call : row.callsMade) EXPECT_GE(service.count(call), 1u) << call;
    for (const std::string& e : alerts.explanations) EXPECT_EQ(e.find("MacOS"), std::string::npos) << e;
  }
}

TEST_F(Burning, NewBurnerAsksFourTimesAndAnswersWithoutDisc) {
  service.attach("A");
  auto burner = makeRef<XAudioCDBurner>();
  // The preferred 4x goes to the service as 4 x 176.4 = 705.6 even with no disc in the writer. No
  // speed is listed yet, so the current index below stays at kNone.
  EXPECT_EQ(service.count("speed A 705.6"), 1u);
  EXPECT_FLOAT_EQ(burner->preferredBurningSpeed(), 4.0f);
  EXPECT_EQ(burner->currentBurningSpeedIndex(), kNone);
  EXPECT_FALSE(burner->canEject());
  EXPECT_FALSE(burner->canBurn());
}

// A whole run: blank disc, Burn, the service's states, Done; the plan holds
// the catalogue number, CD-Text and each track's ISRC, flags and lengths.
TEST_F(Burning, BurnRunHandsThePlanAndAnswersYes) {
  auto writer = service.attach("A");
  // 3,000,000 frames are 5102.04 blocks of 588 frames. The last block is padded, so the third
  // track ends at block 5103.
  auto url = discFile(3000000);
  std::vector<Ref<XAudioCDTrack>> tracks = {track(88200, 88200, "GBAYE0601498", "One"),
                                            track(1000000, 44100, "USRC17607839", "Two"),
                                            track(2000000, 0, "FRXXX1234567", "Three")};
  tracks[0]->setCopyProtection(true);
  tracks[1]->setCopyProtection(true);
  tracks[1]->setPreEmphasis(true);
  tracks[2]->setCopyProtection(false);
  auto record = disc("123456789012");
  std::vector<std::string> progress;
  // Registered before burn() so that the first state is caught, and removed right after it,
  // because the callback writes to a local of this test.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      this, kXAudioCDBurnerUpdateProgress, nullptr, [&](const Notification& n) {
        auto* b = static_cast<XAudioCDBurner*>(n.object.get());
        // Updates without a progress text are skipped; what remains is the exact sequence of texts
        // compared below.
        if (!b->progressStatusDescriptor().empty()) progress.push_back(b->progressStatusDescriptor());
      });
  // Runs inside burn(), which returns after the script has ended the dialog with cancel(). A
  // failed ASSERT in here leaves the lambda and not the test, so the checks after burn() still
  // run.
  ScriptedDialog::script = [&](XAudioCDBurner& b) {
    service.insert(writer, true);
    ScriptedDiscRecording::poll();
    ASSERT_TRUE(b.canBurn());
    b.startBurn();
    EXPECT_EQ(b.status(), 4);
    EXPECT_EQ(b.mainStatusDescriptor(), "Burning...");
    // From here the script plays the drive: each state set on the service must come out as one
    // progress text.
    service.setBurnStatus({DRStatusState::Preparing, 0, 0, 3, {}});
    // The state carries the fraction done, the current track and the track count: 1 and 3 become
    // "Writing Track 01 of 03", with two digits each.
    service.setBurnStatus({DRStatusState::TrackWrite, 0.25f, 1, 3, {}});
    EXPECT_FLOAT_EQ(b.progressPercentage(), 0.25f);
    service.setBurnStatus({DRStatusState::Finishing, 1, 3, 3, {}});
    service.setBurnStatus({DRStatusState::Done, 1, 3, 3, {}});
    EXPECT_FALSE(b.isBurning());
    // Closes the dialog once the burn is done. It does not turn the answer of burn() into a no.
    b.cancel();
  };
  auto burner = makeRef<XAudioCDBurner>();
  Ref<XError> error;
  EXPECT_TRUE(burner->burn(url.get(), record.get(), &tracks, nullptr, &error));
  NotificationCenter::defaultCenter().removeObserver(observer);
  EXPECT_FALSE(error);
  EXPECT_TRUE(alerts.saw("CD-ROM burning completed successfully."));
  EXPECT_EQ(progress, (std::vector<std::string>{"Preparing...", "Writing Track 01 of 03", "Closing...", "Done."}));
  // Exclusive access to the writer is given back as the very last call, after everything that
  // needs the device.
  EXPECT_EQ(service.calls.back(), "release A");

  ASSERT_EQ(service.plans.size(), 1u);
  const auto& plan = service.plans[0];
  // The 12-digit number gets a leading zero to fill the 13 digits of a media catalogue number:
  // 123456789012 becomes 0123456789012.
  EXPECT_EQ(plan.properties.mediaCatalogNumber, "0123456789012");
  ASSERT_EQ(plan.properties.cdText.size(), 1u);
  const DRCDTextBlock& text = plan.properties.cdText[0];
  EXPECT_EQ(text.language(), "en");
  // Index 0 of the block is the disc, and the tracks count from 1. The same key holds the
  // catalogue number at index 0 and a track's ISRC at the others.
  EXPECT_EQ(std::get<std::string>(*text.objectForKey(DRCDTextTitleKey, 0)), "Album");
  EXPECT_EQ(std::get<int64_t>(*text.objectForKey(DRCDTextGenreCodeKey, 0)), record->cdTextGenreCode());
  EXPECT_EQ(std::get<std::string>(*text.objectForKey(DRCDTextMCNISRCKey, 0)), "0123456789012");
  EXPECT_EQ(std::get<std::string>(*text.objectForKey(DRCDTextTitleKey, 2)), "Two");
  EXPECT_EQ(std::get<std::string>(*text.objectForKey(DRCDTextMCNISRCKey, 3)), "FRXXX1234567");
  // No record here sets a composer, so the key has to be absent and not present with an empty
  // text.
  EXPECT_EQ(text.objectForKey(DRCDTextComposerKey, 1), nullptr);
  // preGap and length are in blocks of 588 frames, each position rounded down before subtracting.
  // Track 2 starts at 1,000,000 / 588, block 1700, and its pause at block 1625, which leaves a
  // pregap of 75. Track 3 starts at block 3401 and has no pause.
  struct Expect {
    const char* isrc;
    // copyFree is the reverse of the track's copy protection: the copy management property is
    // present just where protection is off, as on track 3.
    bool preEmphasis, copyFree;
    uint32_t preGap, length;
  };
  // Lengths of 867,700, 1,000,000 and 1,000,000 frames, cut at blocks:
  // track 1 ends at block 1625 where track 2's pause begins (955,900).
  const Expect expect[] = {{"GBAYE0601498", false, false, 150, 1625 - 150},
                           {"USRC17607839", true, false, 1700 - 1625, 3401 - 1700},
                           {"FRXXX1234567", false, true, 0, 5103 - 3401}};
  ASSERT_EQ(plan.tracks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const DRTrackProperties& p = plan.tracks[i].properties;
    EXPECT_EQ(p.isrc, expect[i].isrc);
    EXPECT_EQ(p.audioPreEmphasis, expect[i].preEmphasis);
    EXPECT_EQ(p.serialCopyManagementState.has_value(), expect[i].copyFree);
    EXPECT_EQ(p.preGapLength.blocks, expect[i].preGap);
    EXPECT_EQ(p.trackLength.blocks, expect[i].length);
    EXPECT_TRUE(plan.tracks[i].served);
  }
}

TEST_F(Burning, CatalogueNumberAndCDTextSettings) {
  // An absent mcn means that no catalogue number may be set at all. The 11-digit row loses its
  // number but keeps its CD-Text; with the setting off, a valid 13-digit number is left out
  // together with the text.
  struct Row {
    const char* upc;
    bool settingOn;
    std::optional<std::string> mcn;
    bool cdText;
  };
  const Row rows[] = {{"123456789012", true, "0123456789012", true},
                      {"4006381333931", true, "4006381333931", true},
                      {"12345678901", true, std::nullopt, true},
                      {"4006381333931", false, std::nullopt, false}};
  auto writer = service.attach("A");
  auto url = discFile(1000000);
  // The second ISRC has 10 characters instead of 12. It must reach neither the CD-Text nor the
  // platform track, and must not stop the burn from being set up.
  std::vector<Ref<XAudioCDTrack>> tracks = {track(88200, 88200, "GBAYE0601498"), track(500000, 100, "GBAYE06014")};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.upc);
    manager->setAudioCDWriteCDTexts(r.settingOn);
    auto burner = makeRef<XAudioCDBurner>();
    auto burn = DRBurn::burnForDevice(writer);
    // Called directly, with no dialog and no disc, since just the properties matter here; 0 means
    // success.
    ASSERT_EQ(burner->setupDRBurnProperties(burn.get(), disc(r.upc).get(), &tracks), 0);
    EXPECT_EQ(burn->properties().mediaCatalogNumber, r.mcn);
    EXPECT_EQ(burn->properties().cdText.size(), r.cdText ? 1u : 0u);
    if (r.cdText) {
      EXPECT_EQ(burn->properties().cdText[0].objectForKey(DRCDTextMCNISRCKey, 2), nullptr);
    }
    // Each track's own ISRC goes with its platform track either way.
    auto list = burner->createTracks(url.get(), &tracks);
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0]->properties().isrc, "GBAYE0601498");
    EXPECT_FALSE((*list)[1]->properties().isrc);
  }
}

// What cannot be burned stops the start with an alert naming it, before
// "Burning..." and before anything reaches the service.
TEST_F(Burning, StartChecksNameWhatStopsTheBurn) {
  auto writer = service.attach("A");
  struct Row {
    const char* name;
    std::vector<Ref<XAudioCDTrack>> tracks;
    uint64_t fileFrames;
    std::string precheck;
    // Left empty, it skips the check of the alert for that row; the status and the missing write
    // call are still checked.
    std::string explanation;
  };
  std::vector<Ref<XAudioCDTrack>> many;
  // The tracks lie 200,000 frames apart, about 340 blocks and so above the minimum of 300. Their
  // number is then the one thing that can stop this row.
  for (int i = 0; i < 100; ++i) many.push_back(track(uint64_t(i) * 200000 + 88200, i == 0 ? 88200 : 0));
  // In the short row, track 2 runs from block 400 to block 699 after the first start, 299 blocks
  // and one too few. In the row with the short file, track 2 starts at frame 900,000 while the
  // file ends at 800,000.
  const Row rows[] = {
      {"100 tracks", many, 100 * 200000 + 88200, "", "An audio CD holds at most 99 tracks."},
      {"short track",
       {track(88200, 88200), track(88200 + 588 * 400, 0), track(88200 + 588 * 699, 0)},
       88200 + 588 * 2000,
       "",
       "Track 02 is shorter than 4 seconds (300 CD blocks)."},
      {"file shorter than tracks", {track(88200, 88200), track(900000, 0)}, 800000, "", ""},
      {"refused by the service", {track(88200, 88200)}, 800000, "audio tracks need SAO", "audio tracks need SAO"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    alerts.messages.clear();
    alerts.explanations.clear();
    service.calls.clear();
    // Assigned for each row, also when empty, so that the refusal of one row does not carry over
    // to the next.
    service.precheckReason = r.precheck;
    auto url = discFile(r.fileFrames);
    // A value that is not expected anywhere, so a script that never ran fails the status check
    // below.
    int64_t statusDuring = -1;
    ScriptedDialog::script = [&](XAudioCDBurner& b) {
      ScriptedDiscRecording::poll();
      service.insert(writer, true);
      ScriptedDiscRecording::poll();
      b.startBurn();
      statusDuring = b.status();
      b.cancel();
    };
    auto burner = makeRef<XAudioCDBurner>();
    burner->burn(url.get(), disc("").get(), &r.tracks, nullptr, nullptr);
    // Status 3 is "Ready.": a refused start leaves the burner as it was with the blank disc in,
    // and the user can try again.
    EXPECT_EQ(statusDuring, 3);
    // The service logs a write together with its track count, so the name is built from the row's
    // own number of tracks.
    EXPECT_EQ(service.count("write " + std::to_string(r.tracks.size())), 0u);
    if (!r.explanation.empty()) {
      ASSERT_FALSE(alerts.explanations.empty());
      EXPECT_EQ(alerts.messages.back(), "Sorry, this CD cannot be burned.");
      EXPECT_EQ(alerts.explanations.back(), r.explanation);
    }
  }
}

// YES only when no burn of the run failed or was aborted; the error object
// carries the service's text.
TEST_F(Burning, FailedAndAbortedBurnsAnswerNo) {
  auto writer = service.attach("A");
  auto url = discFile(1000000);
  std::vector<Ref<XAudioCDTrack>> tracks = {track(88200, 88200)};
  struct Row {
    const char* name;
    // How the burn ends. It is called while the burn is running, after the service has reported it
    // half written.
    std::function<void(XAudioCDBurner&)> end;
    bool answer;
    OSStatus code;
    std::string text;
  };
  const Row rows[] = {
      {"failed",
       [&](XAudioCDBurner&) {
         service.setBurnStatus({DRStatusState::Failed, 1, 1, 1, "Write error on the disc", 0x20113});
       },
       false, 0x20113, "Write error on the disc"},
      {"aborted",
       [&](XAudioCDBurner& b) {
         // The answers are used up in order: the first question is declined and the second
         // confirmed, so two calls of abortBurn() show both outcomes.
         alerts.answers = {kAlertSecondButtonReturn, kAlertFirstButtonReturn};
         b.abortBurn();  // Cancel in the question: the burn goes on
         EXPECT_TRUE(b.isBurning());
         b.abortBurn();
         EXPECT_FALSE(b.isBurning());
       },
       false, -128, "CD-ROM burning aborted."},
      {"failed, then a second disc done",
       [&](XAudioCDBurner& b) {
         // The service gives a text but the code 0. The burner then supplies its own code, 'iErr',
         // so that a failure never reports 0.
         service.setBurnStatus({DRStatusState::Failed, 1, 1, 1, "Lost the disc", 0});
         // The second disc succeeds, yet the failure sticks: burn() still answers no, with the
         // code and text of the first disc.
         service.insert(writer, true);
         ScriptedDiscRecording::poll();
         b.startBurn();
         service.setBurnStatus({DRStatusState::Done, 1, 1, 1, {}});
       },
       false, FourCharCode("iErr"), "Lost the disc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedDialog::script = [&](XAudioCDBurner& b) {
      ScriptedDiscRecording::poll();
      service.insert(writer, true);
      ScriptedDiscRecording::poll();
      b.startBurn();
      ASSERT_TRUE(b.isBurning());
      service.setBurnStatus({DRStatusState::TrackWrite, 0.5f, 1, 1, {}});
      r.end(b);
      ScriptedDiscRecording::poll();
      // The disc is put out after a failed, an aborted and a completed burn alike, so a further
      // burn needs a new blank disc.
      EXPECT_EQ(b.status(), 1);  // the disc is out again
      b.cancel();
    };
    auto burner = makeRef<XAudioCDBurner>();
    Ref<XError> error;
    EXPECT_EQ(burner->burn(url.get(), disc("").get(), &tracks, nullptr, &error), r.answer);
    EXPECT_EQ(burner->errorCode(), r.code);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), r.code);
    EXPECT_EQ(error->localizedDescription(), r.text);
  }
}

TEST_F(Burning, EntryRefusesMissingInputsWithoutDialog) {
  bool ran = false;
  ScriptedDialog::script = [&](XAudioCDBurner&) { ran = true; };
  auto burner = makeRef<XAudioCDBurner>();
  std::vector<Ref<XAudioCDTrack>> tracks = {track(0, 0)};
  auto missing = CfURL::fromFilePath(dir.file("none.raw"));
  Ref<XError> error;
  EXPECT_FALSE(burner->burn(missing.get(), disc("").get(), &tracks, nullptr, &error));
  // The file exists this time, so the missing record is the one reason to refuse.
  EXPECT_FALSE(burner->burn(discFile(1000).get(), nullptr, &tracks, nullptr, &error));
  EXPECT_FALSE(ran);
  // Both refusals leave the error object unset, so a caller cannot take it for granted after a no.
  EXPECT_FALSE(error);
}

// The questions of a writer without ISRC or CD-Text are shown whole, and
// Cancel stops the start silently.
TEST_F(Burning, CapabilityQuestions) {
  // The two flags switch off the writer's ISRC and CD-Text abilities, in the order in which the
  // questions are asked.
  auto writer = service.attach("A", {false, false});
  auto url = discFile(1000000);
  std::vector<Ref<XAudioCDTrack>> tracks = {track(88200, 88200)};
  // Continue for the ISRC question and Cancel for the CD-Text one. Cancelling the first would stop
  // the start before the second is shown.
  alerts.answers = {kAlertFirstButtonReturn, kAlertSecondButtonReturn};
  ScriptedDialog::script = [&](XAudioCDBurner& b) {
    service.insert(writer, true);
    ScriptedDiscRecording::poll();
    b.startBurn();
    EXPECT_FALSE(b.isBurning());
    b.cancel();
  };
  auto burner = makeRef<XAudioCDBurner>();
  burner->burn(url.get(), disc("").get(), &tracks, nullptr, nullptr);
  // The whole list is compared, so an extra alert after Cancel would fail here. The ISRC question
  // appears although the track has no ISRC.
  EXPECT_EQ(alerts.messages,
            (std::vector<std::string>{
                "This CDROM-Burner device is not able to write the ISRC codes. Do you wish to continue?",
                "This CDROM-Burner device is not able to write CDTEXTs. Do you wish to continue?"}));
  EXPECT_TRUE(service.plans.empty());
}

// A full code is 12 characters: two capital letters, three capitals or digits, then seven digits.
// GB123... passes because the third to fifth places take digits, while G1AYE... fails at the
// second.
TEST(CDBurnerISRC, Syntax) {
  struct Row {
    const char* text;
    // Accepts a beginning of a code, as while it is being typed: GB passes, but a wrong character
    // for its place would not. Empty text and 13 characters fail even so.
    bool incomplete, valid;
  };
  const Row rows[] = {{"GBAYE0601498", false, true},
                      {"GB1230601498", false, true},
                      {"GBAYE060149", false, false},
                      {"GBAYE060149", true, true},
                      {"GBAYE06014988", true, false},
                      {"gbAYE0601498", false, false},
                      {"G1AYE0601498", false, false},
                      {"GBAYE06014X8", false, false},
                      {"", true, false},
                      {"GB", true, true},
                      {"GB-YE0601498", false, false}};
  for (const Row& r : rows) EXPECT_EQ(XAudioCDBurner::isValidISRC(r.text, r.incomplete), r.valid) << r.text;
}

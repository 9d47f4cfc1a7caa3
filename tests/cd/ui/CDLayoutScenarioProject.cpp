// Not tests of their own: the scenarios of the real program run them to make
// their saved projects, three sox-made one-second files on the CD layout,
// and a mix CD of 99 tracks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../project/ProjectTestSupport.h"
#include "../layout/LayoutTestSupport.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

// GoogleTest passes over a DISABLED_ test unless disabled tests are asked for; when they are, a
// run without both variables skips here before touching any file.
TEST(CDLayoutScenarioProject, DISABLED_Make) {
  const char* package = std::getenv("BREV_CDLAYOUT_SCENARIO_PACKAGE");
  const char* sounds = std::getenv("BREV_CDLAYOUT_SCENARIO_SOUNDS");
  if (!package || !sounds) GTEST_SKIP() << "run by the CD layout scenario";
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"One", "Two", "Three"}, sounds, 1.0);
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  Ref<XAudioCDLayout> layout = list->audioCDLayout();
  // Unlike the GUI fixture, which passes 0 for the first file, every file gets 500 here.
  for (const auto& item : list->audioFileItemsList())
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(item->currentURL().get(), 500, nullptr, {}, true, nullptr, nullptr));
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  // The regions were appended after makeSavedProject returned, so this second save is what puts
  // them in the package.
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::save));
  // The project goes while its manager is still the default; clearing the default then keeps it
  // from later tests in the process.
  project->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

// The mix CD's project: four 25-second files laid gapless and split into 99
// tracks a second apart; the titles of tracks 1-24 hold 1,978 bytes, the
// others none.
TEST(CDLayoutScenarioNinetyNine, DISABLED_Make) {
  const char* package = std::getenv("BREV_CDLAYOUT_SCENARIO_PACKAGE");
  const char* sounds = std::getenv("BREV_CDLAYOUT_SCENARIO_SOUNDS");
  if (!package || !sounds) GTEST_SKIP() << "run by the 99-track scenario";
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  manager->setAudioCDEasyMode(false);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"A", "B", "C", "D"}, sounds, 25.0);
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  Ref<XAudioCDLayout> layout = list->audioCDLayout();
  for (const auto& item : list->audioFileItemsList())
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(item->currentURL().get(), 0, nullptr, {}, true, nullptr, nullptr));
  ASSERT_EQ(layout->numOfCDTracks(), 4);
  // Steps one second (44,100 frames) at a time from track 1's start. The files already open tracks
  // at 0, 25, 50 and 75 s, so 95 splits are needed: the last falls at 98 s, leaving track 99 two
  // seconds long.
  for (uint64_t f = layout->cdTrackStart(0) + 44100; layout->numOfCDTracks() < 99; f += 44100) {
    // At 25, 50 and 75 s a file's own track already starts.
    if (layout->isAFrameOnCDTrackStart(f)) continue;
    // A refused split ends the test; otherwise the count could stay below 99 and the loop run on.
    ASSERT_TRUE(layout->splitCDTrack(nullptr, f, 0, nullptr));
  }
  // Titles wait until the splitting is done, since each split renumbers the tracks after it. The
  // layout counts from 0, mixTrackTitle from 1.
  for (int64_t k = 0; k < 99; ++k) layout->setCdTrackTitle(k, layouttest::mixTrackTitle(k + 1));
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Gapless Mix"));
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::save));
  project->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

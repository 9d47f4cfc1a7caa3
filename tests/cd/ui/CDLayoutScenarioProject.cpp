// Not a test of its own: the scenario of the real program runs it to make
// its saved project, three sox-made one-second files on the CD layout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../project/ProjectTestSupport.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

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
  for (const auto& item : list->audioFileItemsList())
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(item->currentURL().get(), 500, nullptr, {}, true, nullptr, nullptr));
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::save));
  project->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

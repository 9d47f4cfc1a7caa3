// A source's documents list reaches its chain and the chain's slots, however
// the list and the chain come together.
#include <gtest/gtest.h>

#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioIOProcessor.h"
#include "project/XAudioDocsListController.h"

namespace {

// The size check keeps the loop from passing on a chain without slots. Pass null to expect no list
// at the chain and at its slots.
void expectListEverywhere(XAudioSendsManager& chain, const XAudioDocsListController* list) {
  EXPECT_EQ(chain.docsListController().get(), list);
  ASSERT_GT(chain.numOfEffects(), 0u);
  for (uint32_t i = 0; i < chain.numOfEffects(); ++i) EXPECT_EQ(chain.slot(i)->docsListController().get(), list);
}

}  // namespace

TEST(ChainFollowsList, SetOnTheSourceReachesTheChainAndItsSlotsAndLeavesWithIt) {
  auto source = makeRef<XAudioIOProcessor>(2);
  source->initAudioSendsManager(2);
  // Holding the chain by its own reference lets the checks reach it without going through the
  // source again.
  Ref<XAudioSendsManager> chain = source->audioSendsManager();
  ASSERT_TRUE(chain);
  auto list = makeRef<XAudioDocsListController>();
  source->setDocsListController(list);
  EXPECT_EQ(source->docsListController().get(), list.get());
  expectListEverywhere(*chain, list.get());
  // An empty reference clears the list, and the chain made earlier must drop it too.
  source->setDocsListController({});
  expectListEverywhere(*chain, nullptr);
}

TEST(ChainFollowsList, AChainMadeAfterTheListTakesItAndAListGoneIsNoneAnywhere) {
  auto list = makeRef<XAudioDocsListController>();
  auto source = makeRef<XAudioIOProcessor>(2);
  source->setDocsListController(list);
  source->initAudioSendsManager(1);
  Ref<XAudioSendsManager> chain = source->audioSendsManager();
  ASSERT_TRUE(chain);
  expectListEverywhere(*chain, list.get());
  // This drops the test's own reference. The checks below pass only if neither the source nor its
  // chain keeps the list alive, so a caller must hold the list as long as it is needed.
  list.reset();
  EXPECT_FALSE(source->docsListController());
  expectListEverywhere(*chain, nullptr);
}

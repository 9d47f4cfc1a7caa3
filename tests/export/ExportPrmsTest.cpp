// The export parameter record: its defaults, and a copy that carries the
// settings but neither the processor nor the base name.

#include <gtest/gtest.h>

#include "export/XAudioFileExportPrms.h"
#include "export/XExportAudioFileCustomViewController.h"

// Checks a new export parameter record's defaults, then changes every setting and compares a copy
// with the original. The same record then goes through the panel's settings object, which must
// return the processor and the name that the copy leaves out.
TEST(ExportPrms, ACopyCarriesTheSettingsButNeitherProcessorNorName) {
  Ref<XAudioFileExportPrms> p = makeRef<XAudioFileExportPrms>();
  EXPECT_EQ(p->srcQuality(), 3);
  EXPECT_EQ(p->monoStereoMixMode(), 0);
  EXPECT_FLOAT_EQ(p->monoStereoMixToMonoGain(), 0.5f);
  EXPECT_TRUE(p->saveExtendedAudioFilePrms());
  EXPECT_FALSE(p->processPluginsAddTail());
  EXPECT_TRUE(p->processPluginsFadeOutOnTail());
  EXPECT_EQ(p->processPluginsTailLength(), 0u);
  EXPECT_FALSE(p->ioProcessor());
  EXPECT_TRUE(p->destAudioFileName().empty());

  // Each value set from here on differs from its default, so a setting that the copy failed to
  // carry would show up as the default checked above.
  p->setSrcQuality(1);
  p->setMonoStereoMixMode(5);
  p->setMonoStereoMixToMonoGain(0.25f);
  p->setSaveExtendedAudioFilePrms(false);
  p->setProcessPluginsAddTail(true);
  p->setProcessPluginsFadeOutOnTail(false);
  p->setProcessPluginsTailLength(4410);
  // A second record stands in as the processor, since the test needs nothing from it but its
  // identity.
  p->setIoProcessor(makeRef<XAudioFileExportPrms>());
  p->setDestAudioFileName("take");
  Ref<XAudioFileExportPrms> c = p->copy();
  EXPECT_EQ(c->srcQuality(), 1);
  EXPECT_EQ(c->monoStereoMixMode(), 5);
  EXPECT_FLOAT_EQ(c->monoStereoMixToMonoGain(), 0.25f);
  EXPECT_FALSE(c->saveExtendedAudioFilePrms());
  EXPECT_TRUE(c->processPluginsAddTail());
  EXPECT_FALSE(c->processPluginsFadeOutOnTail());
  EXPECT_EQ(c->processPluginsTailLength(), 4410u);
  EXPECT_FALSE(c->ioProcessor());
  EXPECT_TRUE(c->destAudioFileName().empty());

  // The panel's settings hand out the whole record, processor and name too.
  Ref<XExportAudioFileCustomViewController> settings = makeRef<XExportAudioFileCustomViewController>();
  settings->setOutputPrms(p);
  Ref<XAudioFileExportPrms> out = settings->outputPrms();
  // Compares pointers: the very same processor object has to come back, not an equal one.
  EXPECT_EQ(out->ioProcessor().get(), p->ioProcessor().get());
  EXPECT_EQ(out->destAudioFileName(), "take");
  EXPECT_EQ(out->processPluginsTailLength(), 4410u);
}

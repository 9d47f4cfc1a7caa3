// The CD layout's export format view driven as a person would: choices
// confirmed in one view open in the next of the run and the factory values
// after a restart, the rate field's typed value clamped into both rate
// fields, dither turned off from 24 bits, a type without a view shown as
// CAF, the MP3 menus stored with stereo as MPEG mode 4.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "PanelDriving.h"
#include "export/XLame_mp3.h"
#include "export/gui/XExportAsAudioFileCustomGUI.h"
#include "export/gui/XFileFormatViewController.h"
#include "export/gui/XFileMP3FormatViewController.h"
#include "platform/foundation/StatusException.h"

namespace {

using brevtest::choose;
using View = XExportAsAudioFileCustomGUI;
constexpr uint32_t code(const char (&c)[5]) { return uint32_t(FourCharCode(c)); }

// Remembered values outlive a view, so they are dropped on both sides of each test. The LAME
// defaults are reset before a test but not after it, so what the last test saved stays in them.
// The application comes first because no widget may be built without it.
struct ExportSettingsViews : ::testing::Test {
  void SetUp() override {
    brevtest::app();
    View::forgetRememberedValues();
    XLame_mp3::resetToFactorySettings();
  }
  void TearDown() override { View::forgetRememberedValues(); }
};

}  // namespace

TEST_F(ExportSettingsViews, ValuesConfirmedInOneViewOpenInTheNextAndTheFactoryValuesAfterARestart) {
  {
    // The block destroys this view before the next one is built, so the values can pass between
    // them through the remembered store alone.
    View view(48000, code("WAVE"));
    view.show();
    EXPECT_EQ(view.bitDepth(), 16);
    EXPECT_EQ(view.sampleRate(), 48000) << "as the source";
    EXPECT_EQ(view.srcQuality(), 3);
    EXPECT_TRUE(view.mustApplyDither());
    ASSERT_TRUE(choose(view.pcmBitDepth(), 4));  // 32-bit float
    EXPECT_FALSE(view.mustApplyDither()) << "float needs no dither";
    brevtest::tick(view.pcmSRUsesFreeValue());
    view.pcmSRFreeValue()->setFocus();
    view.pcmSRFreeValue()->selectAll();
    // 250000 lies above the upper limit, and Return commits the field, which brings it down to
    // 192000.
    QTest::keyClicks(view.pcmSRFreeValue(), "250000");
    QTest::keyClick(view.pcmSRFreeValue(), Qt::Key_Return);
    EXPECT_EQ(view.pcmSRFreeValue()->text(), "192000");
    ASSERT_TRUE(choose(view.pcmSRQuality(), 1));
    // The sign marks float: item 4 is 32-bit float and reads as -32, where an integer depth such
    // as 16 reads as a positive number.
    EXPECT_EQ(view.bitDepth(), -32);
    EXPECT_EQ(view.sampleRate(), 192000);
    EXPECT_EQ(view.srcQuality(), 1);
    view.saveCurrentValues();
  }
  // The source rate differs from the saved rate, so 192000 below shows that a remembered free rate
  // wins over the source's 44100.
  View next(44100);
  EXPECT_EQ(next.bitDepth(), -32);
  EXPECT_TRUE(next.pcmSRUsesFreeValue()->isChecked());
  EXPECT_EQ(next.sampleRate(), 192000);
  EXPECT_EQ(next.srcQuality(), 1);
  EXPECT_FALSE(next.mustApplyDither());

  // Forgetting stands in for a restart. The new source rate, 22050, is neither earlier rate, so
  // reading it back shows that the rate follows the source again.
  View::forgetRememberedValues();
  View fresh(22050);
  EXPECT_EQ(fresh.bitDepth(), 16);
  EXPECT_EQ(fresh.sampleRate(), 22050);
  EXPECT_EQ(fresh.srcQuality(), 3);
  EXPECT_TRUE(fresh.mustApplyDither());
  EXPECT_EQ(fresh.destAudioFileTypeID(), code("AIFF"));
}

TEST_F(ExportSettingsViews, TheRateFieldClampsDitherFollowsTheDepthAndAnUnknownTypeIsCAF) {
  View view(44100, 0, 96000);
  EXPECT_TRUE(view.pcmSRUsesFreeValue()->isChecked()) << "a preferred rate opens as the free rate";
  EXPECT_EQ(view.sampleRate(), 96000);
  // The control's callback is called directly, without typing. 7000 is below the lower limit and
  // becomes 8000, which must appear in the field and in the text control alike.
  view.textControlDone(view.pcmSampleRateTextControl(), "7000");
  EXPECT_EQ(view.pcmSRFreeValue()->text(), "8000");
  EXPECT_EQ(view.pcmSampleRateTextControl()->stringValue(), "8000");
  EXPECT_EQ(view.textControlType(view.pcmSampleRateTextControl()), XTextControl::kIntegerType);

  view.show();
  ASSERT_TRUE(choose(view.pcmBitDepth(), 1));  // 16-bit
  EXPECT_TRUE(view.mustApplyDither()) << "16 bits leave the box";
  ASSERT_TRUE(choose(view.pcmBitDepth(), 2));  // 24-bit
  EXPECT_FALSE(view.mustApplyDither());

  view.grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-settings-view.png"));
  // No view handles this code, so both the type and the view fall back to CAF; the type read back
  // is therefore not the one set.
  view.setDestAudioFileTypeID(code("XXXX"));
  EXPECT_EQ(view.destAudioFileTypeID(), code("caff"));
  EXPECT_EQ(view.currentViewID(), View::kCAFView);
  EXPECT_EQ(view.audioFileFormatCntrlText()->text(), view.audioFileFormatCntrl()->currentText());
  view.setDestAudioFileTypeID(code("MPG3"));
  EXPECT_EQ(view.currentViewID(), View::kMP3View);
  EXPECT_TRUE(view.mp3FileFormatView()->isVisibleTo(&view));
  EXPECT_LT(view.audioFileFormatCntrl()->findData(View::kITunesPlusType), 0);

  View withAAC(44100, 0, 0, true);
  EXPECT_GE(withAAC.audioFileFormatCntrl()->findData(View::kITunesPlusType), 0);
  withAAC.setDestAudioFileTypeID(View::kITunesPlusType);
  EXPECT_EQ(withAAC.currentViewID(), View::kEmptyView);
}

TEST_F(ExportSettingsViews, FLACOffersItsDepthAndTheOtherEncodedTypesNothing) {
  View view(44100, code("flac"));
  // isVisible is true for a child once its parents are shown as well, so the check on the FLAC
  // view depends on this call.
  view.show();
  XFileFLACFormatViewController* flac = view.flacFileFormatView();
  ASSERT_TRUE(flac);
  EXPECT_TRUE(flac->isVisible());
  EXPECT_EQ(view.bitDepth(), 0) << "as the source";
  ASSERT_TRUE(choose(flac->flacBitDepth(), 3));
  EXPECT_EQ(view.bitDepth(), 24);
  ASSERT_TRUE(choose(flac->flacBitDepth(), 2));
  EXPECT_EQ(view.bitDepth(), 16);
  view.grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/export-as-flac-view.png"));
  // AAC shares the empty view; the PCM types their own depth again.
  view.setDestAudioFileTypeID(code("m4af"));
  EXPECT_FALSE(flac->isVisible());
  EXPECT_EQ(view.currentViewID(), View::kEmptyView);
  view.setDestAudioFileTypeID(code("WAVE"));
  EXPECT_EQ(view.currentViewID(), View::kPCMView);
  EXPECT_NE(view.bitDepth(), 0);
}

TEST_F(ExportSettingsViews, TheMP3SettingsAreSavedWithTheSourcesChannelsAsModeFour) {
  View view(44100, code("MPG3"));
  view.show();
  XFileMP3FormatViewController* mp3 = view.mp3FileFormatView();
  ASSERT_TRUE(choose(mp3->mp3TypeCntrl(), 1));
  ASSERT_TRUE(choose(mp3->mp3BitRate(), 12));  // 192 kbit/s
  EXPECT_EQ(view.findChild<QLabel*>("mp3BitRateText")->text(), mp3->mp3BitRate()->currentText());
  view.saveCurrentValues();
  // The channel menu has not been touched since the factory reset, and its setting is stored as 4.
  // Below, item 1 is stored as 0 and item 2 as 3, so the stored mode is not the menu index.
  EXPECT_EQ(XLame_mp3::lameDefaultMPEGMode(), 4);
  EXPECT_EQ(XLame_mp3::lameDefaultVBRType(), 4);
  EXPECT_EQ(XLame_mp3::lameDefaultBitRate(), 192);
  ASSERT_TRUE(choose(mp3->mp3MonoStereo(), 1));
  view.saveMP3PrmsToDefaults();
  EXPECT_EQ(XLame_mp3::lameDefaultMPEGMode(), 0);  // stereo, even from a mono source
  ASSERT_TRUE(choose(mp3->mp3MonoStereo(), 2));
  view.saveMP3PrmsToDefaults();
  EXPECT_EQ(XLame_mp3::lameDefaultMPEGMode(), 3);
  // A new view maps the stored numbers back to menu items: mode 3 to item 2 and 192 kbit/s to item
  // 12.
  View again(44100, code("MPG3"));
  EXPECT_EQ(again.mp3FileFormatView()->mp3MonoStereo()->currentIndex(), 2);
  EXPECT_EQ(again.mp3FileFormatView()->mp3BitRate()->currentIndex(), 12);
}

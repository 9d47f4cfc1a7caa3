// The file-format pop-up the batch settings take from the export settings.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/AppTestSupport.h"
#include "export/gui/XExportAudioFileFormatPopUp.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/foundation/StatusException.h"

namespace {

constexpr uint32_t kWave = 0x57415645;  // 'WAVE'
constexpr uint32_t kAiff = 0x41494646;  // 'AIFF'

// Reads the codes in the order shown. An item without data, such as a separator, converts to 0,
// which is why the expected lists contain zeros.
std::vector<uint32_t> types(const QComboBox& popup) {
  std::vector<uint32_t> out;
  for (int i = 0; i < popup.count(); ++i) out.push_back(popup.itemData(i).toUInt());
  return out;
}

// Builds the same pop-up twice, first with all formats and then with PCM types only, and compares
// codes and order exactly.
TEST(ExportFormatMenu, ThePopUpListsThePCMTypesThenMP3ThenTheOthersAndSelectsByCode) {
  brevtest::shellApp();
  QComboBox popup;
  // Left in on purpose: it must be gone after the build, which shows that the menu is replaced and
  // not added to.
  popup.addItem("stale", 1);
  XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(&popup, false);
  // Separators carry no code (0); AIFC, AC-3 and RF64 are not offered.
  std::vector<uint32_t> expected = {kAiff, kWave, uint32_t(FourCharCode("caff")), 0, uint32_t(FourCharCode("MPG3")), 0};
  static constexpr char kOthers[][5] = {"NeXT", "Sd2f", "adts", "flac", "m4af", "m4bf", "mp4f"};
  // The outer loop runs over the writable types, so the expected order is that table's order, and
  // a format it does not list is not expected either.
  for (uint32_t t : AudioFileTypeTable::writableTypes())
    for (const auto& c : kOthers)
      if (t == uint32_t(FourCharCode(c))) expected.push_back(t);
  EXPECT_EQ(types(popup), expected);
  // Six entries are fixed above, separators included, so more than seven means that at least two
  // other formats were found.
  EXPECT_GT(expected.size(), 7u) << "FLAC and the AAC containers at least";
  ASSERT_GE(popup.findData(kWave), 0);
  EXPECT_EQ(popup.itemText(popup.findData(kWave)).toStdString(), AudioFileTypeTable::typeName(kWave));

  XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(&popup, true);
  const std::vector<uint32_t> pcm = types(popup);
  EXPECT_NE(std::find(pcm.begin(), pcm.end(), kWave), pcm.end());
  EXPECT_NE(std::find(pcm.begin(), pcm.end(), kAiff), pcm.end());
  for (uint32_t code : {uint32_t(FourCharCode("flac")), uint32_t(FourCharCode("MPG3")), uint32_t(FourCharCode("m4af")),
                        uint32_t(FourCharCode("adts")), uint32_t(FourCharCode("ac-3"))})
    EXPECT_EQ(std::find(pcm.begin(), pcm.end(), code), pcm.end()) << code;
  // The exact comparison also rules out separators in the PCM-only menu.
  EXPECT_EQ(pcm, (std::vector<uint32_t>{kAiff, kWave, uint32_t(FourCharCode("caff"))}));

  XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(&popup, kAiff);
  EXPECT_EQ(popup.currentData().toUInt(), kAiff);
  XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(&popup, 0x3f3f3f3f);
  EXPECT_EQ(popup.currentData().toUInt(), kAiff) << "an unknown type keeps the selection";
}

}  // namespace

/*
 * Translates between the sheet's menu tags and signed format values, and holds the registered
 * factory that create calls. The rate and depth tables are indexed by tag; tagForBitDepth repeats
 * its table as a switch, so the two must change together.
 */
#include "players/XNewAudioFileSettingsDLG.h"

#include <iterator>
#include <utility>

namespace {
// Built on first use, so registering from another static initializer works whatever the start-up
// order.
XNewAudioFileSettingsDLG::Factory& factorySlot() {
  static XNewAudioFileSettingsDLG::Factory factory;
  return factory;
}
}  // namespace

void XNewAudioFileSettingsDLG::setFactory(Factory factory) { factorySlot() = std::move(factory); }

Ref<XNewAudioFileSettingsDLG> XNewAudioFileSettingsDLG::create(bool withAsSourceOption) {
  const Factory& f = factorySlot();
  Ref<XNewAudioFileSettingsDLG> dialog = f ? f() : Ref<XNewAudioFileSettingsDLG>();
  if (dialog) dialog->setWithAsSourceOption(withAsSourceOption);
  return dialog;
}

namespace {

constexpr int32_t kAsSource = -1;
constexpr int32_t kPresetRates[] = {kAsSource, kAsSource, 8000, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
// 24 sits at tags 1 and 4; tagForBitDepth answers 4, so tag 1 comes back as 4.
constexpr int32_t kBitDepths[] = {kAsSource, 24, 8, 16, 24, 32, -32, 64, -64};

}  // namespace

int32_t XNewAudioFileSettingsDLG::sampleRateForTag(int tag) noexcept {
  return tag >= 0 && tag < int(std::size(kPresetRates)) ? kPresetRates[tag] : kAsSource;
}

int XNewAudioFileSettingsDLG::tagForSampleRate(int32_t rate) noexcept {
  if (rate == kAsSource) return 0;
  // Starts at 2 because slots 0 and 1 hold -1. 48000 gives 7; 11025 has no slot and falls to 6.
  for (int tag = 2; tag < int(std::size(kPresetRates)); ++tag)
    if (kPresetRates[tag] == rate) return tag;
  return 6;
}

int32_t XNewAudioFileSettingsDLG::bitDepthForTag(int tag) noexcept {
  return tag >= 0 && tag < int(std::size(kBitDepths)) ? kBitDepths[tag] : 24;
}

int XNewAudioFileSettingsDLG::tagForBitDepth(int32_t bits) noexcept {
  switch (bits) {
    case 8: return 2;
    case 16: return 3;
    case 32: return 5;
    case 64: return 7;
    case -64: return 8;
    case -32: return 6;
    case kAsSource: return 0;
    default: return 4;
  }
}

int32_t XNewAudioFileSettingsDLG::numOfChannelsForTag(int tag) noexcept {
  return tag == 2 ? 1 : tag == 3 ? 2 : kAsSource;
}

int XNewAudioFileSettingsDLG::tagForNumOfChannels(int32_t channels) noexcept {
  // More than two channels, such as 6, also select tag 3.
  return channels == 1 ? 2 : channels == kAsSource ? 0 : 3;
}

int32_t XNewAudioFileSettingsDLG::clampedSampleRate(int64_t rate) noexcept {
  // Compared in 64 bits before narrowing, so 5000000000 becomes 192000 instead of wrapping.
  return int32_t(rate < 8000 ? 8000 : rate > 192000 ? 192000 : rate);
}

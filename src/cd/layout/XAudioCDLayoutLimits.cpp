// What a CD holds: the layout's refusal of a 100th track and of a disc that
// cannot be written, and its word on a disc longer than a CD.

#include <cmath>
#include <cstdio>

#include "cd/ddp/XDDP_CDTextRoom.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"

namespace {

constexpr const char kTooManyTracks[] = "Sorry, a CD holds at most 99 tracks.";

// Sectors as the disc's "mm:ss:ff".
std::string sectorsText(uint64_t sectors) {
  char b[32];
  // A second has 75 sectors and a minute 4500, so 359999 sectors give "79:59:74". Minutes are not
  // wrapped, and a very long disc shows three digits or more.
  std::snprintf(b, sizeof b, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(sectors / 4500),
                static_cast<unsigned long long>(sectors / 75 % 60), static_cast<unsigned long long>(sectors % 75));
  return b;
}

}  // namespace

// Asks whether one more track fits, so a layout already at the limit is refused. error may be null
// when only the answer matters.
bool XAudioCDLayout::roomForCDTrack(Ref<XError>* error) const {
  const int64_t n = numOfCDTracks();
  if (n < kMaxNumOfDiscTracks) return true;
  if (error)
    *error = XError::make(kXAudioCDLayoutErrLocw, kTooManyTracks,
                          "This AudioCD Layout holds " + std::to_string(n) + " CD-Tracks already.");
  return false;
}

Ref<XError> XAudioCDLayout::discRefusal(bool writeCDTexts) const {
  const int64_t n = numOfCDTracks();
  // Unlike roomForCDTrack, a layout exactly at the limit passes, since nothing is being added.
  if (n > kMaxNumOfDiscTracks)
    return XError::make(kXAudioCDLayoutErrLocw, kTooManyTracks,
                        "This AudioCD Layout holds " + std::to_string(n) + " CD-Tracks: remove " +
                            std::to_string(n - kMaxNumOfDiscTracks) + " of them, or join them, first.");
  // The room for CD texts matters only when they are written. A null result means no refusal.
  if (!writeCDTexts) return {};
  return XDDP_CDTextRoom(audioCDTextRecord_.get(), cdTracksList(), true).refusal();
}

uint64_t XAudioCDLayout::audioCDLengthInSectors() const {
  const double rate = audioCDSampleRate();
  // Written this way, the test also catches a rate that is not a number.
  if (!(rate > 0)) return 0;
  // Rounded up to whole frames at 44100 Hz, then to whole sectors of 588 frames. At 48000 Hz,
  // 48001 frames become 44101, which need 76 sectors.
  const double frames = std::ceil(double(audioCDLength()) * 44100.0 / rate);
  return uint64_t(std::ceil(frames / 588.0));
}

std::string XAudioCDLayout::longerThanACDText() const {
  return isLongerThanACD() ? "Longer than a CD holds (" + sectorsText(kCDCapacitySectors - 1) + ")" : std::string();
}

// Returns true without asking when the disc fits. what completes the sentence "The disc will be
// ... as it is".
bool XAudioCDLayout::askToWriteLongerThanACD(const char* what) {
  if (!isLongerThanACD()) return true;
  const std::string message = "This AudioCD is " + sectorsText(audioCDLengthInSectors()) +
                              " long, longer than a CD holds (" + sectorsText(kCDCapacitySectors - 1) +
                              "). Do you wish to continue?";
  const std::string explanation = std::string("The disc will be ") + what +
                                  " as it is, but a pressing plant may refuse it, and a CD writer or a player may "
                                  "not reach its end.";
  // The buttons have no handlers; the answer is the alert's return value, and only Continue gives
  // true.
  return showAlert(message, 0, explanation, nullptr, "Continue", "Cancel", {}, {}) == kAlertFirstButtonReturn;
}

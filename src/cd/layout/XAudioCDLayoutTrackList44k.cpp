/*
 * Hands out copies of the CD tracks with starts and pauses rescaled to 44.1 kHz, so 96000 frames
 * at 48 kHz become 88200 and the originals stay untouched.
 */
#include "cd/layout/XAudioCDLayout.h"

std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::cdTracksListAt44kHz() const {
  const double rate = audioCDSampleRate();
  auto scaled = [rate](uint64_t frames) {
    return rate == 44100.0 || rate <= 0.0 ? frames : uint64_t(double(frames) * 44100.0 / rate);
  };
  std::vector<Ref<XAudioCDTrack>> out;
  for (const Ref<XAudioCDTrack>& t : cdTracksList()) {
    Ref<XAudioCDTrack> copy = t->copy();
    copy->setCdTrackStart(scaled(t->cdTrackStart()), scaled(t->cdTrackPause()));
    out.push_back(copy);
  }
  return out;
}

#pragma once
// One audio session for libburn, planned from a burn's properties and its
// platform tracks: SAO audio tracks with their flags, ISRC and index 0, the
// catalogue number and CD-Text, and a data source per track whose reads
// call the track's producer. libburn writes the first 150 blocks of track 1
// as silence itself, so track 1's source skips up to 150 blocks of its pause
// (they are still read, and a warning says when they are not silent).

#include <atomic>
#include <mutex>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/discrecording/DRTrack.h"

namespace burn {
struct burn_disc;
struct burn_session;
struct burn_track;
struct burn_write_opts;
struct burn_source;
}  // namespace burn
class DRBurn;

class DRLibburnLayout {
public:
  static constexpr uint32_t kFirstTrackSilentBlocks = 150;

  DRLibburnLayout(DRBurn* burn, const DRBurnProperties& properties, const std::vector<Ref<DRTrack>>& tracks);
  ~DRLibburnLayout();
  DRLibburnLayout(const DRLibburnLayout&) = delete;
  DRLibburnLayout& operator=(const DRLibburnLayout&) = delete;

  burn::burn_disc* disc() const noexcept { return disc_; }
  burn::burn_session* session() const noexcept { return session_; }
  burn::burn_track* track(size_t i) const { return tracks_.at(i); }
  burn::burn_source* source(size_t i) const { return sources_.at(i); }
  size_t trackCount() const noexcept { return tracks_.size(); }
  // The CD-Text packs libburn makes of the session (none without CD-Text).
  std::vector<unsigned char> cdTextPacks() const;
  // Sets the write type, catalogue number and lead-in CD-Text on the
  // options; false with the reason when libburn refuses them.
  bool applyTo(burn::burn_write_opts* opts, std::string* reason) const;
  // What planning refused or noticed (a bad ISRC, a sounding skipped pause).
  std::vector<std::string> warnings() const;
  // A producer failed or fell short during reading.
  bool readFailed() const noexcept { return readFailed_->load(); }

private:
  struct SourceState;
  static int readSource(burn::burn_source* src, unsigned char* buffer, int size);
  static off_t sourceSize(burn::burn_source* src);
  static int setSourceSize(burn::burn_source* src, off_t size);
  static void freeSource(burn::burn_source* src);

  burn::burn_disc* disc_ = nullptr;
  burn::burn_session* session_ = nullptr;
  std::vector<burn::burn_track*> tracks_;
  std::vector<burn::burn_source*> sources_;
  std::string mediaCatalogNumber_;
  bool hasCDText_ = false;
  std::shared_ptr<std::atomic<bool>> readFailed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::vector<std::string>> warnings_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::mutex> warningsMutex_ = std::make_shared<std::mutex>();
};

/*
 * Turns burn properties and tracks into libburn's tree of disc, session, tracks and sources, and
 * feeds audio to it on demand. The constructor builds the whole tree without touching a producer;
 * applyTo then copies the disc-wide settings to the write options. During the write libburn pulls
 * bytes through readSource, which prepares the producer on the first read, asks it for consecutive
 * blocks and cleans it up after the last. Read failures and warnings collect in objects shared
 * between the layout and its sources.
 */
#include "platform/discrecording/DRLibburnLayout.h"

#include <libburn/libburn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/SystemLog.h"

using namespace burn;

// Reading position and fate of one track. All positions count bytes from the start of the
// producer's pause, including the part libburn never receives.
struct DRLibburnLayout::SourceState {
  Ref<DRTrack> track;
  DRBurn* burn = nullptr;
  bool firstTrack = false;
  uint64_t skipBytes = 0;    // pause read but not handed to libburn
  uint64_t preGapBytes = 0;  // pause blocks in the producer's order
  uint64_t totalBytes = 0;   // pause and data blocks
  uint64_t served = 0;       // bytes asked of the producer so far
  off_t fixedSize = 0;
  bool prepared = false, cleaned = false, failed = false;
  std::shared_ptr<std::atomic<bool>> readFailed;
  std::shared_ptr<std::vector<std::string>> warnings;
  std::shared_ptr<std::mutex> warningsMutex;

  void warn(std::string w) {
    SystemLog(w);
    std::lock_guard<std::mutex> lock(*warningsMutex);
    warnings->push_back(std::move(w));
  }
  // Stops this source for good and raises the flag shared by all tracks of the layout.
  void fail() {
    failed = true;
    readFailed->store(true);
  }
  // Asks the producer for `n` bytes of the next blocks into `out`.
  bool produce(char* out, uint32_t n) {
    uint32_t flags = 0;
    DRTrackProducer* p = track->producer().get();
    while (n > 0) {
      // A request is split where the pause ends, since pause and data come from different producer
      // calls. With a pause of 2 blocks and 1 served, a request for 3 becomes 1 pause block at
      // address 1, then 2 data blocks at address 2.
      const bool inPreGap = served < preGapBytes;
      const uint64_t limit = inPreGap ? preGapBytes : totalBytes;
      const uint32_t part = uint32_t(std::min<uint64_t>(n, limit - served));
      if (part == 0) return false;
      // The address is not reset where the data begins; it keeps counting from the start of the
      // pause.
      const uint64_t address = served / kDRAudioBlockSize;
      const uint32_t got = inPreGap
                               ? p->producePreGapForTrack(track.get(), out, part, address, kDRAudioBlockSize, &flags)
                               : p->produceDataForTrack(track.get(), out, part, address, kDRAudioBlockSize, &flags);
      // A short answer counts as failure, and `served` then stays at the last complete part.
      if (got != part) return false;
      served += part;
      out += part;
      n -= part;
    }
    return true;
  }
  // Tells the producer at most once, and not at all if no read ever prepared it.
  void cleanup() {
    if (prepared && !cleaned) track->producer()->cleanupTrackAfterBurn(track.get());
    cleaned = true;
  }
};

DRLibburnLayout::DRLibburnLayout(DRBurn* burn, const DRBurnProperties& properties,
                                 const std::vector<Ref<DRTrack>>& tracks) {
  disc_ = burn_disc_create();
  session_ = burn_session_create();
  burn_disc_add_session(disc_, session_, BURN_POS_END);

  // Only the first CD-Text block is used. The pointer leads into `properties`, so it must not
  // outlive the constructor.
  const DRCDTextBlock* text = properties.cdText.empty() ? nullptr : &properties.cdText.front();
  // A catalogue number of another length is left out, and applyTo then sets none.
  if (properties.mediaCatalogNumber && properties.mediaCatalogNumber->size() == 13)
    mediaCatalogNumber_ = *properties.mediaCatalogNumber;
  if (text) {
    hasCDText_ = true;
    int charCodes[8] = {0x00, 0, 0, 0, 0, 0, 0, 0};  // ISO-8859-1
    int copyrights[8] = {0};
    int languages[8] = {0x09, 0, 0, 0, 0, 0, 0, 0};  // English
    burn_session_set_cdtext_par(session_, charCodes, copyrights, languages, 0);
  }
  static const std::pair<const char*, int> textPacks[] = {
      {DRCDTextTitleKey, 0x80},    {DRCDTextPerformerKey, 0x81}, {DRCDTextSongwriterKey, 0x82},
      {DRCDTextComposerKey, 0x83}, {DRCDTextArrangerKey, 0x84},  {DRCDTextSpecialMessageKey, 0x85},
      {DRCDTextMCNISRCKey, 0x8e}};
  // Track 0 stands for the whole disc, tracks count from 1. Answers null when there is no block,
  // no such key or no string under it.
  auto textOf = [&](uint32_t track, const char* key) -> const std::string* {
    const DRCDTextBlock::Value* v = text ? text->objectForKey(key, track) : nullptr;
    return v ? std::get_if<std::string>(v) : nullptr;
  };
  if (text) {
    for (const auto& [key, pack] : textPacks)
      if (const std::string* s = textOf(0, key)) {
        // libburn takes a non-const pointer, hence the copy. The length includes the closing zero:
        // "ABC" is passed as 4 bytes.
        std::string payload = *s;
        burn_session_set_cdtext(session_, 0, pack, nullptr, reinterpret_cast<unsigned char*>(payload.data()),
                                int(payload.size() + 1), 0);
      }
    if (const DRCDTextBlock::Value* g = text->objectForKey(DRCDTextGenreCodeKey, 0))
      if (const int64_t* code = std::get_if<int64_t>(g)) {
        // The code goes in high byte first, then a zero: 266 (0x010A) becomes 1, 10, 0.
        unsigned char genre[3] = {uint8_t((*code >> 8) & 0xff), uint8_t(*code & 0xff), 0};
        burn_session_set_cdtext(session_, 0, 0x87, nullptr, genre, 3, 0);
      }
  }

  for (size_t i = 0; i < tracks.size(); ++i) {
    const DRTrackProperties& p = tracks[i]->properties();
    burn_track* t = burn_track_create();
    int mode = BURN_AUDIO;
    if (p.audioPreEmphasis) mode |= BURN_PREEMPHASIS;
    // Any other copy state, or none, leaves the copy-permitted flag off.
    if (p.serialCopyManagementState && *p.serialCopyManagementState == DRSCMSCopyrightFree) mode |= BURN_COPY;
    burn_track_define_data(t, 0, 0, 1, mode);
    if (p.isrc) {
      // At most 12 characters are copied, so the thirteenth byte stays the terminator. A refused
      // ISRC costs a warning, not the track.
      char isrc[13] = {0};
      std::memcpy(isrc, p.isrc->data(), std::min<size_t>(12, p.isrc->size()));
      if (burn_track_set_isrc_string(t, isrc, 0) <= 0)
        warnings_->push_back("track " + std::to_string(i + 1) + ": ISRC \"" + *p.isrc + "\" refused");
    }
    auto state = new SourceState;
    state->track = tracks[i];
    state->burn = burn;
    state->firstTrack = i == 0;
    const uint32_t preGap = p.preGapLength.blocks;
    // For a first track with a pause of 200 blocks, 150 are skipped: index 1 lands at block 50 and
    // the source announces 50 blocks plus the data. A second track with a pause of 150 skips
    // nothing and gets index 1 at block 150.
    const uint32_t skip = i == 0 ? std::min(kFirstTrackSilentBlocks, preGap) : 0;
    state->skipBytes = uint64_t(skip) * kDRAudioBlockSize;
    state->preGapBytes = uint64_t(preGap) * kDRAudioBlockSize;
    state->totalBytes = uint64_t(preGap + p.trackLength.blocks) * kDRAudioBlockSize;
    state->fixedSize = off_t(state->totalBytes - state->skipBytes);
    // Shared ownership lets the callbacks report without needing a pointer to the layout.
    state->readFailed = readFailed_;
    state->warnings = warnings_;
    state->warningsMutex = warningsMutex_;
    // If the skip takes up the whole pause, nothing is left for index 0 and libburn's default
    // indexes stand.
    if (preGap > skip) {
      burn_track_set_index(t, 0, 0, 0);
      burn_track_set_index(t, 1, preGap - skip, 0);
    }
    // libburn releases the structure with free(), so it must come from calloc, which also leaves
    // the unused callbacks null. The count of 1 is our own reference; the track adds another.
    auto src = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
    src->refcount = 1;
    src->read = &DRLibburnLayout::readSource;
    src->get_size = &DRLibburnLayout::sourceSize;
    src->set_size = &DRLibburnLayout::setSourceSize;
    src->free_data = &DRLibburnLayout::freeSource;
    src->data = state;
    burn_track_set_source(t, src);
    burn_track_set_size(t, state->fixedSize);
    if (text)
      for (const auto& [key, pack] : textPacks)
        if (const std::string* s = textOf(uint32_t(i + 1), key)) {
          std::string payload = *s;
          burn_track_set_cdtext(t, 0, pack, nullptr, reinterpret_cast<unsigned char*>(payload.data()),
                                int(payload.size() + 1), 0);
        }
    burn_session_add_track(session_, t, BURN_POS_END);
    tracks_.push_back(t);
    sources_.push_back(src);
  }
}

DRLibburnLayout::~DRLibburnLayout() {
  // Each call here drops just our own reference. Tracks are still held by the session and the
  // session by the disc, so the sources and their states normally end with the last call.
  for (burn_track* t : tracks_) burn_track_free(t);
  for (burn_source* s : sources_) burn_source_free(s);
  burn_session_free(session_);
  burn_disc_free(disc_);
}

// Answers the number of bytes delivered, 0 at the end of the track and -1 on failure. After a
// failure the producer is not asked for data again.
int DRLibburnLayout::readSource(burn_source* src, unsigned char* buffer, int size) {
  auto* s = static_cast<SourceState*>(src->data);
  if (s->failed || size < 0) return -1;
  if (!s->prepared) {
    // Set before the call, so that cleanup also reaches a producer whose preparation failed.
    s->prepared = true;
    if (!s->track->producer()->prepareTrack(s->track.get(), s->burn, nullptr)) {
      s->fail();
      return -1;
    }
    if (s->skipBytes > 0) {
      // The skipped blocks are still requested, so the producer is read from address 0 without a
      // gap and `served` already stands behind them when libburn's first bytes are fetched.
      std::vector<char> skipped(size_t(s->skipBytes));
      if (!s->produce(skipped.data(), uint32_t(skipped.size()))) {
        s->fail();
        return -1;
      }
      if (std::any_of(skipped.begin(), skipped.end(), [](char c) { return c != 0; }))
        s->warn("track 1: the first " + std::to_string(s->skipBytes / kDRAudioBlockSize) +
                " blocks of its pause are not silent; they are burned as silence");
    }
  }
  const uint64_t left = s->totalBytes - s->served;
  if (left == 0) {
    s->cleanup();
    return 0;
  }
  // The last read is cut to what remains: with 5 blocks left, a buffer for 8 receives 5.
  const uint32_t n = uint32_t(std::min<uint64_t>(uint64_t(size), left));
  if (!s->produce(reinterpret_cast<char*>(buffer), n)) {
    s->fail();
    return -1;
  }
  // Cleans up with the final bytes, without waiting for another read that would return 0.
  if (s->served == s->totalBytes) s->cleanup();
  return int(n);
}

off_t DRLibburnLayout::sourceSize(burn_source* src) { return static_cast<SourceState*>(src->data)->fixedSize; }

// Changes the announced size alone; reading still ends at `totalBytes`.
int DRLibburnLayout::setSourceSize(burn_source* src, off_t size) {
  static_cast<SourceState*>(src->data)->fixedSize = size;
  return 1;
}

void DRLibburnLayout::freeSource(burn_source* src) {
  auto* s = static_cast<SourceState*>(src->data);
  // Covers tracks that were cancelled or failed midway, whose reads never reached the end.
  s->cleanup();
  delete s;
}

std::vector<unsigned char> DRLibburnLayout::cdTextPacks() const {
  if (!hasCDText_) return {};
  unsigned char* packs = nullptr;
  int num = 0;
  if (burn_cdtext_from_session(session_, &packs, &num, 0) <= 0 || !packs) return {};
  // A pack is 18 bytes, so 4 packs give 72. They are copied because libburn's array must be
  // released with free().
  std::vector<unsigned char> out(packs, packs + size_t(num) * 18);
  std::free(packs);
  return out;
}

// On false the options are already partly set, so the caller should drop them rather than write
// with them.
bool DRLibburnLayout::applyTo(burn_write_opts* opts, std::string* reason) const {
  burn_write_opts_set_write_type(opts, BURN_WRITE_SAO, BURN_BLOCK_SAO);
  if (!mediaCatalogNumber_.empty()) {
    unsigned char mcn[14] = {0};
    std::memcpy(mcn, mediaCatalogNumber_.data(), 13);
    burn_write_opts_set_mediacatalog(opts, mcn);
    burn_write_opts_set_has_mediacatalog(opts, 1);
  }
  std::vector<unsigned char> packs = cdTextPacks();
  if (!packs.empty() && burn_write_opts_set_leadin_text(opts, packs.data(), int(packs.size() / 18), 0) <= 0) {
    if (reason) *reason = "libburn refused the CD-Text packs";
    return false;
  }
  return true;
}

std::vector<std::string> DRLibburnLayout::warnings() const {
  std::lock_guard<std::mutex> lock(*warningsMutex_);
  return *warnings_;
}

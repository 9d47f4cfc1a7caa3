/*
 * Drives CD writers through libburn: it lists them, holds them for exclusive use, describes their
 * media and runs burns. Most operations need the drive to be held first, and a Held record then
 * carries the grabbed drive, the current layout and options, and the last known states.
 * writeLayout starts libburn's own writing and returns; burnStatus polls it and is also where a
 * finished write is noticed. Until that poll the drive counts as busy, and eject, release and new
 * writes are turned away.
 */
#include "platform/discrecording/DRLibburnService.h"

#include <libburn/libburn.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "platform/discrecording/DRLibburnLayout.h"

using namespace burn;

// Everything tied to one grabbed drive; its presence in `held_` is what "held" means.
struct DRLibburnService::Held {
  burn_drive_info* info = nullptr;
  burn_drive* drive() const { return info ? info->drive : nullptr; }
  std::unique_ptr<DRLibburnLayout> layout;
  burn_write_opts* opts = nullptr;
  const DRBurn* burn = nullptr;
  // Set by writeLayout and cleared by burnStatus once the drive is idle, not by libburn.
  bool writing = false;
  DRBurnStatus last;
  std::optional<DRDeviceStatus> lastMedia;
  std::chrono::steady_clock::time_point lastLook{};
  // Must not run while libburn is writing, since the write still uses the options and reads from
  // the layout's sources.
  void endWrite() {
    if (opts) burn_write_opts_free(opts);
    opts = nullptr;
    layout.reset();
  }
};

DRLibburnService::DRLibburnService(std::vector<std::string> pseudoDrives) : pseudoDrives_(std::move(pseudoDrives)) {
  ok_ = burn_initialize() == 1;
  // Messages of severity SORRY or worse are queued for lastMessage; none are printed.
  if (ok_)
    burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"), const_cast<char*>("brevane"));
}

DRLibburnService::~DRLibburnService() {
  // A running write is cancelled and waited for first, because it reads from the layout freed
  // next. The drive is released before its info is freed, as the drive pointer is reached through
  // it, and libburn is shut down last.
  for (auto& [dev, h] : held_) {
    if (h->writing) {
      burn_drive_cancel(h->drive());
      while (burn_drive_get_status(h->drive(), nullptr) != BURN_DRIVE_IDLE) usleep(100000);
    }
    h->endWrite();
    burn_drive_release(h->drive(), 0);
    burn_drive_info_free(h->info);
  }
  held_.clear();
  if (ok_) burn_finish();
}

DRLibburnService::Held* DRLibburnService::held(const DRDevice& device) {
  auto it = held_.find(&device);
  return it == held_.end() ? nullptr : it->second.get();
}

void DRLibburnService::rescan() {
  std::vector<Ref<DRDevice>> found;
  // Reuses the object already listed under the same address, with its old name and capabilities.
  // Identity matters because `held_` is keyed by the object's pointer.
  auto keep = [&](const std::string& adr, const std::string& name, bool writesCD, bool sao) {
    auto old =
        std::find_if(devices_.begin(), devices_.end(), [&](const Ref<DRDevice>& d) { return d->address() == adr; });
    if (old != devices_.end())
      found.push_back(*old);
    else
      found.push_back(makeRef<DRDevice>(this, adr, name, writesCD, DRDeviceWriteCapabilities{sao, sao}));
  };
  burn_drive_info* infos = nullptr;
  unsigned int n = 0;
  // The scan runs on a thread of libburn's and is done when this answers non-zero.
  int scanned = 0;
  while ((scanned = burn_drive_scan(&infos, &n)) == 0) usleep(20000);
  if (scanned > 0 && infos) {
    for (unsigned int i = 0; i < n; ++i) {
      char adr[BURN_DRIVE_ADR_LEN] = {0};
      if (burn_drive_d_get_adr(infos[i].drive, adr) <= 0) continue;
      std::string name = std::string(infos[i].vendor) + " " + infos[i].product;
      keep(adr, name, infos[i].write_cdr || infos[i].write_cdrw, (infos[i].sao_block_types & BURN_BLOCK_SAO) != 0);
    }
    burn_drive_info_free(infos);
  }
  // These drives are grabbed briefly to learn their block types. One that cannot be grabbed is
  // still listed, without the SAO capability.
  for (const std::string& adr : pseudoDrives_) {
    burn_drive_info* info = nullptr;
    bool sao = false;
    if (burn_drive_scan_and_grab(&info, const_cast<char*>(adr.c_str()), 0) > 0 && info) {
      sao = (info->sao_block_types & BURN_BLOCK_SAO) != 0;
      burn_drive_release(info->drive, 0);
      burn_drive_info_free(info);
    }
    keep(adr, adr, true, sao);
  }
  devices_ = std::move(found);
}

std::vector<Ref<DRDevice>> DRLibburnService::devices() {
  if (!ok_) return {};
  const auto now = std::chrono::steady_clock::now();
  // No scan runs while any drive is held, so a held drive is not disturbed; callers then get the
  // previous list. Otherwise a list is reused for 3 seconds.
  if (held_.empty() && (!scanned_ || now - lastScan_ > std::chrono::seconds(3))) {
    rescan();
    scanned_ = true;
    lastScan_ = now;
  }
  return devices_;
}

// A drive that is not held is reported as having no media, without being touched.
std::optional<DRDeviceStatus> DRLibburnService::status(DRDevice& device) {
  Held* h = held(device);
  if (!h) return DRDeviceStatus{DRMediaState::None, std::nullopt};
  // During a write the drive is left alone and the last finished look is repeated.
  if (h->writing) return h->lastMedia;
  DRDeviceStatus st;
  burn_disc_status ds = burn_disc_get_status(h->drive());
  // libburn learns of a disc only when grabbing: without one, look again now and then.
  const auto now = std::chrono::steady_clock::now();
  if ((ds == BURN_DISC_EMPTY || ds == BURN_DISC_UNREADY) && now - h->lastLook > std::chrono::seconds(2)) {
    h->lastLook = now;
    burn_drive_release(h->drive(), 0);
    burn_drive_info_free(h->info);
    h->info = nullptr;
    if (burn_drive_scan_and_grab(&h->info, const_cast<char*>(device.address().c_str()), 0) <= 0 || !h->info) {
      // The drive could not be grabbed again, so the hold is lost and `h` is gone. Later calls
      // report no media until it is acquired anew.
      held_.erase(&device);
      return std::nullopt;
    }
    ds = burn_disc_get_status(h->drive());
  }
  switch (ds) {
    case BURN_DISC_UNREADY: st.mediaState = DRMediaState::InTransition; break;
    case BURN_DISC_EMPTY: st.mediaState = DRMediaState::None; break;
    case BURN_DISC_BLANK:
    case BURN_DISC_APPENDABLE:
    case BURN_DISC_FULL:
    case BURN_DISC_UNSUITABLE: st.mediaState = DRMediaState::MediaPresent; break;
    default: return std::nullopt;
  }
  if (st.mediaState == DRMediaState::MediaPresent) {
    DRMediaInfo mi;
    mi.isBlank = ds == BURN_DISC_BLANK;
    int profile = 0;
    char profileName[80] = {0};
    burn_disc_get_profile(h->drive(), &profile, profileName);
    mi.mediaType = profile == 0x09 ? DRDeviceMediaTypeCDR : profile == 0x0a ? DRDeviceMediaTypeCDRW : profileName;
    burn_speed_descriptor* list = nullptr;
    if (burn_drive_get_speedlist(h->drive(), &list) == 1 && list) {
      std::vector<float> speeds;
      // Equal speeds are listed once, in libburn's order. If none is left, `burnSpeeds` stays
      // unset.
      for (burn_speed_descriptor* d = list; d; d = d->next)
        if (d->write_speed > 0 && std::find(speeds.begin(), speeds.end(), float(d->write_speed)) == speeds.end())
          speeds.push_back(float(d->write_speed));
      burn_drive_free_speedlist(&list);
      if (!speeds.empty()) mi.burnSpeeds = speeds;
    }
    if (int max = burn_drive_get_write_speed(h->drive()); max > 0) mi.maximumWriteSpeed = float(max);
    st.mediaInfo = mi;
  }
  h->lastMedia = st;
  return st;
}

bool DRLibburnService::mediaIsPresent(DRDevice& device) {
  auto st = status(device);
  return st && st->mediaState == DRMediaState::MediaPresent;
}

void DRLibburnService::ejectMedia(DRDevice& device) {
  Held* h = held(device);
  if (!h || h->writing) return;
  h->endWrite();
  // Ejecting means giving the drive up, so it is grabbed again afterwards to keep the hold. If
  // that fails, the hold ends.
  burn_drive_release(h->drive(), 1);
  burn_drive_info_free(h->info);
  h->info = nullptr;
  if (burn_drive_scan_and_grab(&h->info, const_cast<char*>(device.address().c_str()), 0) <= 0) {
    h->info = nullptr;
    held_.erase(&device);
  }
}

bool DRLibburnService::acquireExclusiveAccess(DRDevice& device) {
  if (!ok_) return false;
  // Holds are not counted: acquiring twice still takes a single release.
  if (held(device)) return true;
  auto h = std::make_unique<Held>();
  // Grabbing leaves the tray as it is: a disc just ejected stays out.
  if (burn_drive_scan_and_grab(&h->info, const_cast<char*>(device.address().c_str()), 0) <= 0 || !h->info) return false;
  held_[&device] = std::move(h);
  return true;
}

void DRLibburnService::releaseExclusiveAccess(DRDevice& device) {
  Held* h = held(device);
  // A release during a write does nothing. After an abort it works once burnStatus has seen the
  // drive idle.
  if (!h || h->writing) return;
  h->endWrite();
  burn_drive_release(h->drive(), 0);
  burn_drive_info_free(h->info);
  held_.erase(&device);
}

float DRLibburnService::acceptedBurnSpeed(DRDevice& device, float requested) {
  // Rounds to whole kB/s, so 705.6 becomes 706. A drive that is busy or not held is skipped, and
  // writeLayout sets the speed later.
  if (Held* h = held(device); h && !h->writing) burn_drive_set_speed(h->drive(), 0, int(requested + 0.5f));
  return requested;
}

std::string DRLibburnService::precheckLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) {
  Held* h = held(*burn.device());
  if (!h) return "the CD-Writer is not held by this program";
  if (h->writing) return "the CD-Writer is busy";
  // A trial layout, gone when this returns; writeLayout plans its own from the same input.
  DRLibburnLayout layout(&burn, burn.properties(), tracks);
  burn_write_opts* opts = burn_write_opts_new(h->drive());
  std::string reason;
  if (layout.applyTo(opts, &reason)) {
    char reasons[BURN_REASONS_LEN] = {0};
    if (burn_precheck_write(opts, layout.disc(), reasons, 1) <= 0)
      reason = reasons[0] ? reasons : "libburn refused the layout";
  }
  burn_write_opts_free(opts);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  // Trailing line ends and blanks are cut, and an empty text means the layout is accepted.
  return reason;
}

void DRLibburnService::writeLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) {
  Held* h = held(*burn.device());
  if (!h || h->writing) return;
  // Layout and options of the previous burn are kept until here, or until an eject or release.
  h->endWrite();
  h->layout = std::make_unique<DRLibburnLayout>(&burn, burn.properties(), tracks);
  h->opts = burn_write_opts_new(h->drive());
  h->burn = &burn;
  h->last = DRBurnStatus{DRStatusState::Preparing, 0.0f, 0, int64_t(tracks.size()), {}};
  std::string reason;
  if (!h->layout->applyTo(h->opts, &reason)) {
    // `writing` is still false, so burnStatus will simply hand out this failure.
    h->last = DRBurnStatus{DRStatusState::Failed, 1.0f, 0, int64_t(tracks.size()), reason};
    return;
  }
  burn_write_opts_set_underrun_proof(h->opts, 1);
  burn_drive_set_speed(h->drive(), 0, int(burn.requestedBurnSpeed() + 0.5f));
  // Emptied so that a message found at the end of this burn cannot stem from an earlier call.
  while (!lastMessage().empty()) {  // what earlier calls left queued
  }
  h->writing = true;
  burn_disc_write(h->opts, h->layout->disc());
}

void DRLibburnService::abort(DRBurn& burn) {
  Held* h = held(*burn.device());
  if (!h || !h->writing) return;
  burn_drive_cancel(h->drive());
  // The writer is chosen again right after an abort: wait until it is idle.
  for (int i = 0; i < 600 && burn_drive_get_status(h->drive(), nullptr) != BURN_DRIVE_IDLE; ++i) usleep(50000);
  // Called for its side effect: on an idle drive it clears `writing`, which frees the writer for
  // the next operation.
  burnStatus(burn);
}

// Takes one message off libburn's queue; an empty answer means nothing was obtained, and
// `errorCode` is then left unchanged.
std::string DRLibburnService::lastMessage(int* errorCode) {
  char text[BURN_MSGS_MESSAGE_LEN] = {0}, severity[80] = {0};
  int code = 0, osErrno = 0;
  if (burn_msgs_obtain(const_cast<char*>("SORRY"), &code, text, &osErrno, severity) == 1) {
    if (errorCode) *errorCode = code;
    return text;
  }
  return {};
}

DRBurnStatus DRLibburnService::burnStatus(const DRBurn& burn) {
  Held* h = held(*burn.device());
  // The record remembers its latest burn; asking about another one gives a default status.
  if (!h || h->burn != &burn) return {};
  if (!h->writing) return h->last;
  burn_progress p{};
  const burn_drive_status ds = burn_drive_get_status(h->drive(), &p);
  // Starting from the last status keeps what a phase does not set, such as the track number while
  // finishing.
  DRBurnStatus st = h->last;
  switch (ds) {
    case BURN_DRIVE_SPAWNING:
    case BURN_DRIVE_GRABBING:
    case BURN_DRIVE_WRITING_LEADIN:
    case BURN_DRIVE_WRITING_PREGAP:
      st.state = DRStatusState::Preparing;
      st.percentComplete = 0.0f;
      break;
    case BURN_DRIVE_WRITING:
    case BURN_DRIVE_WRITING_SYNC:
      st.state = DRStatusState::TrackWrite;
      // libburn counts tracks from 0. The progress is a fraction despite its name: sector 150 of
      // 600 gives 0.25, and an unknown total gives 0.
      st.currentTrack = p.track + 1;
      st.totalTracks = p.tracks;
      st.percentComplete = p.sectors > 0 ? float(p.sector) / float(p.sectors) : 0.0f;
      break;
    case BURN_DRIVE_WRITING_LEADOUT:
    case BURN_DRIVE_CLOSING_TRACK:
    case BURN_DRIVE_CLOSING_SESSION:
      st.state = DRStatusState::Finishing;
      st.percentComplete = 1.0f;
      break;
    case BURN_DRIVE_IDLE: {
      h->writing = false;
      std::string message, m;
      int code = 0, c = 0;
      // Drains the queue and keeps the last message with its code, so of A followed by B, B is
      // reported.
      while (!(m = lastMessage(&c)).empty()) {
        message = m;
        code = c;
      }
      // Both must hold: libburn's verdict on the write, and no producer having failed or fallen
      // short.
      if (burn_drive_wrote_well(h->drive()) && !h->layout->readFailed()) {
        st = DRBurnStatus{DRStatusState::Done, 1.0f, st.currentTrack, st.totalTracks, {}};
      } else {
        // A read failure replaces libburn's text, as it is the cause behind it; the error code is
        // kept.
        if (h->layout->readFailed()) message = "The disc data file could not be read completely.";
        if (message.empty()) message = "libburn reported that the disc was not written well.";
        st = DRBurnStatus{DRStatusState::Failed, 1.0f, st.currentTrack, st.totalTracks, message, code};
      }
      break;
    }
    default: break;
  }
  h->last = st;
  return st;
}

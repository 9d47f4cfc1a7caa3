/*
 * Puts a fake disc recording service and a fake alert presenter in place while their objects live:
 * the constructors install them and the destructors put the earlier ones back, so nested ones must
 * end in reverse order. A test changes the state of writers and of the burn, and the code under
 * test reads it back through the overridden queries, usually after a poll. Starting a burn runs
 * the track producers to their end inside writeLayout, so its plan is complete when that call
 * returns.
 */
#pragma once
// A scripted disc recording service: writers come and go, media and burn
// states are set by the test, and every call is recorded with its
// arguments. A written layout is pulled through the real track producers
// at once and kept with the burn's properties as the plan.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "core/XAlertPresenter.h"
#include "platform/discrecording/DRNotificationCenter.h"
#include "platform/discrecording/DRService.h"

namespace brevtest {

class ScriptedDiscRecording : public DRService {
public:
  // A new writer has a status that says no media; an empty optional means there is no status at
  // all. Setting refusesAccess makes the next acquire fail, and held follows acquire and release.
  struct Writer {
    Ref<DRDevice> device;
    std::optional<DRDeviceStatus> status = DRDeviceStatus{DRMediaState::None, std::nullopt};
    bool refusesAccess = false;
    bool held = false;
  };
  struct TrackPlan {
    DRTrackProperties properties;
    std::string bytes;  // pregap, then data, as the producer served them
    // Stays false when preparing failed, and goes back to false at the first block that comes up
    // short.
    bool served = false;
  };
  struct Plan {
    DRBurnProperties properties;
    // In multiples of CD 1x, unlike the raw value the burn was asked for.
    float speed = 0;
    std::vector<TrackPlan> tracks;
  };

  ScriptedDiscRecording() { previous_ = DRService::install(this); }
  ~ScriptedDiscRecording() override { DRService::install(previous_); }

  // Adds the writer at the end, which is also its place in devices(). Names should differ, since
  // the identifier is built from the name and the recorded calls tell writers apart by it.
  Ref<DRDevice> attach(const std::string& name, DRDeviceWriteCapabilities caps = {true, true}, bool writesCD = true) {
    writers.push_back({makeRef<DRDevice>(this, "scripted:" + name, name, writesCD, caps)});
    return writers.back().device;
  }
  // A device the caller still holds stays alive, but the queries then treat it as unknown.
  // References to other writers may no longer be valid.
  void detach(const Ref<DRDevice>& d) {
    writers.erase(std::remove_if(writers.begin(), writers.end(), [&](const Writer& w) { return w.device == d; }),
                  writers.end());
  }
  // The device must be attached. The reference holds until the next attach or detach, which can
  // move the elements.
  Writer& writer(const Ref<DRDevice>& d) {
    return *std::find_if(writers.begin(), writers.end(), [&](const Writer& w) { return w.device == d; });
  }
  // Speeds in CD-speed units.
  void insert(const Ref<DRDevice>& d, bool blank, std::vector<float> speedsX = {8, 16, 32}) {
    DRMediaInfo mi;
    mi.isBlank = blank;
    mi.mediaType = DRDeviceMediaTypeCDR;
    std::vector<float> speeds;
    for (float x : speedsX) speeds.push_back(x * kDRDeviceBurnSpeedCD1x);
    // An empty list leaves the speeds unset, as for a disc that reports none, and the maximum then
    // falls back to 24x. Otherwise the last speed is taken as the maximum, so the list must
    // ascend: {8, 16, 32} gives 32x.
    if (!speeds.empty()) mi.burnSpeeds = speeds;
    mi.maximumWriteSpeed = speeds.empty() ? 24 * kDRDeviceBurnSpeedCD1x : speeds.back();
    writer(d).status = DRDeviceStatus{DRMediaState::MediaPresent, mi};
  }
  void loading(const Ref<DRDevice>& d) { writer(d).status = DRDeviceStatus{DRMediaState::InTransition, std::nullopt}; }
  void empty(const Ref<DRDevice>& d) { writer(d).status = DRDeviceStatus{DRMediaState::None, std::nullopt}; }
  // One poll of the service, as the main-thread timer does it.
  static void poll() { DRNotificationCenter::currentRunLoopCenter().poll(); }
  // Polls at once, so observers have reacted by the time this returns. Changes made through
  // insert, loading or empty need a poll of their own.
  void setBurnStatus(DRBurnStatus s) {
    burnStatus_ = s;
    poll();
  }
  size_t count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }

  std::vector<Ref<DRDevice>> devices() override {
    std::vector<Ref<DRDevice>> out;
    for (const Writer& w : writers) out.push_back(w.device);
    return out;
  }
  std::optional<DRDeviceStatus> status(DRDevice& d) override { return find(d) ? find(d)->status : std::nullopt; }
  bool mediaIsPresent(DRDevice& d) override {
    Writer* w = find(d);
    return w && w->status && w->status->mediaState == DRMediaState::MediaPresent;
  }
  void ejectMedia(DRDevice& d) override {
    calls.push_back("eject " + d.displayName());
    if (Writer* w = find(d)) w->status = DRDeviceStatus{DRMediaState::None, std::nullopt};
  }
  // The attempt is recorded before it is decided, so refused ones appear in calls too.
  bool acquireExclusiveAccess(DRDevice& d) override {
    calls.push_back("acquire " + d.displayName());
    Writer* w = find(d);
    if (!w || w->refusesAccess) return false;
    return w->held = true;
  }
  void releaseExclusiveAccess(DRDevice& d) override {
    calls.push_back("release " + d.displayName());
    if (Writer* w = find(d)) w->held = false;
  }
  // Grants whatever is asked, and records it in the service's own unit, not as a multiple of 1x.
  float acceptedBurnSpeed(DRDevice& d, float requested) override {
    char line[96];
    std::snprintf(line, sizeof line, "speed %s %.1f", d.displayName().c_str(), double(requested));
    calls.push_back(line);
    return requested;
  }
  std::string precheckLayout(DRBurn&, const std::vector<Ref<DRTrack>>&) override { return precheckReason; }
  void writeLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) override {
    calls.push_back("write " + std::to_string(tracks.size()));
    Plan plan{burn.properties(), burn.requestedBurnSpeed() / kDRDeviceBurnSpeedCD1x, {}};
    for (const Ref<DRTrack>& t : tracks) {
      TrackPlan tp{t->properties(), {}, false};
      DRTrackProducer* p = t->producer().get();
      uint32_t flags = 0;
      // A producer that fails to prepare is asked for no blocks and gets no cleanup; its plan
      // keeps empty bytes.
      if (p->prepareTrack(t.get(), &burn, nullptr)) {
        tp.served = true;
        std::string block(kDRAudioBlockSize, '\0');
        // Pregap blocks are numbered from 0, and the data blocks start from 0 again below. Two
        // pregap and three data blocks give five blocks of bytes. A short answer ends the loop
        // after its block is appended, and a failed pregap keeps the data loop from starting.
        for (uint32_t b = 0; b < tp.properties.preGapLength.blocks && tp.served; ++b) {
          tp.served = p->producePreGapForTrack(t.get(), block.data(), kDRAudioBlockSize, b, kDRAudioBlockSize,
                                               &flags) == kDRAudioBlockSize;
          tp.bytes += block;
        }
        for (uint32_t b = 0; b < tp.properties.trackLength.blocks && tp.served; ++b) {
          tp.served = p->produceDataForTrack(t.get(), block.data(), kDRAudioBlockSize, b, kDRAudioBlockSize, &flags) ==
                      kDRAudioBlockSize;
          tp.bytes += block;
        }
        // Runs after a short answer too, so a prepared producer is always told that its track is
        // over.
        p->cleanupTrackAfterBurn(t.get());
      }
      plan.tracks.push_back(std::move(tp));
    }
    plans.push_back(std::move(plan));
    // Clears the state the last burn ended in; otherwise a second burn would start out looking
    // finished.
    burnStatus_ = DRBurnStatus{};
    // The disc is written from now on.
    if (Writer* w = find(*burn.device()); w && w->status && w->status->mediaInfo) w->status->mediaInfo->isBlank = false;
  }
  // Records the request and leaves the burn state alone; the test decides what the burn reports
  // next.
  void abort(DRBurn&) override { calls.push_back("abort"); }
  DRBurnStatus burnStatus(const DRBurn&) override { return burnStatus_; }

  std::vector<Writer> writers;
  std::vector<std::string> calls;
  std::vector<Plan> plans;
  std::string precheckReason;

private:
  // Returns null for a device that is not attached. The pointer aims into writers, so it must not
  // be kept across attach or detach.
  Writer* find(const DRDevice& d) {
    auto it = std::find_if(writers.begin(), writers.end(), [&](const Writer& w) { return w.device.get() == &d; });
    return it == writers.end() ? nullptr : &*it;
  }
  DRService* previous_ = nullptr;
  DRBurnStatus burnStatus_;
};

// Records every alert; answers the queued buttons in turn (1000 = first),
// the first button when none is queued.
class RecordedAlerts : public XAlertPresenter {
public:
  RecordedAlerts() { previous_ = XAlertPresenter::Install(this); }
  ~RecordedAlerts() override { XAlertPresenter::Install(previous_); }
  // This form offers no choice of buttons, so it takes nothing from answers.
  void runAlert(std::string_view message, std::string_view explanation, OSStatus, std::string_view) override {
    messages.emplace_back(message);
    explanations.emplace_back(explanation);
  }
  int runAlert(std::string_view message, std::string_view info, const std::vector<std::string>&) override {
    messages.emplace_back(message);
    explanations.emplace_back(info);
    if (answers.empty()) return kAlertFirstButtonReturn;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  // Matches a whole message, not a part of it, and does not look at the explanations.
  bool saw(const std::string& text) const {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  // Filled in step: the same index in both belongs to the same alert.
  std::vector<std::string> messages, explanations;
  std::deque<int> answers;

private:
  XAlertPresenter* previous_ = nullptr;
};

}  // namespace brevtest

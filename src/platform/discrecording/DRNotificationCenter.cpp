/*
 * Turns the service's current answers into posts to observers by comparing each poll with the
 * state kept from the one before. The first observer triggers a silent device snapshot and, where
 * an event loop exists, starts the timer; removing the last observer stops it. Each poll handles
 * devices first, then media, then followed burns. New state is stored before the matching post, so
 * a callback that polls again doesn't see the same change twice.
 */
#include "platform/discrecording/DRNotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "platform/discrecording/DRService.h"

DRNotificationCenter& DRNotificationCenter::currentRunLoopCenter() {
  static DRNotificationCenter center;
  return center;
}

DRNotificationCenter::~DRNotificationCenter() = default;

uint64_t DRNotificationCenter::addObserver(const void* owner, std::string_view name, NotificationCenter::Callback cb) {
  const uint64_t id = center_.addObserver(owner, name, nullptr, std::move(cb));
  // What the first observer sees now is the state later changes are told against.
  if (!devicesKnown_) poll();
  startTimer();
  return id;
}

void DRNotificationCenter::removeObserversOf(const void* owner) {
  center_.removeObserversOf(owner);
  // The timer object stays, so a later observer only restarts it.
  if (center_.observerCount() == 0 && timer_) timer_->stop();
}

void DRNotificationCenter::startTimer() {
  // Without an event loop nobody polls but a caller of poll().
  if (!QCoreApplication::instance()) return;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(kPollMilliseconds);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
  }
  if (!timer_->isActive()) timer_->start();
}

void DRNotificationCenter::followBurn(const Ref<DRBurn>& burn) {
  for (auto& b : burns_)
    if (b.first.get() == burn.get()) {
      // Following a burn again forgets its last status, so the next poll posts unless the burn
      // still reports the default one.
      b.second = DRBurnStatus{};
      return;
    }
  burns_.emplace_back(burn, DRBurnStatus{});
}

void DRNotificationCenter::reset() {
  devices_.clear();
  devicesKnown_ = false;
  media_.clear();
  burns_.clear();
}

void DRNotificationCenter::poll() {
  DRService* service = DRService::current();
  std::vector<Ref<DRDevice>> now = service->devices();
  // The first poll after construction or reset only records the list; devices already attached are
  // not announced as appeared.
  if (!devicesKnown_) {
    devices_ = now;
    devicesKnown_ = true;
  } else {
    auto has = [](const std::vector<Ref<DRDevice>>& list, const DRDevice* d) {
      return std::any_of(list.begin(), list.end(), [d](const Ref<DRDevice>& x) { return x.get() == d; });
    };
    std::vector<Ref<DRDevice>> before = devices_;
    devices_ = now;
    for (const Ref<DRDevice>& d : before)
      if (!has(now, d.get())) {
        // The map is keyed by address, so a stale entry could be taken for a later device
        // allocated at the same place.
        media_.erase(d.get());
        center_.post(DRDeviceDisappearedNotification, d);
      }
    for (const Ref<DRDevice>& d : now)
      if (!has(before, d.get())) center_.post(DRDeviceAppearedNotification, d);
  }
  // Walks a copy, since an observer may poll or reset and so replace devices_ during the loop.
  for (const Ref<DRDevice>& d : std::vector<Ref<DRDevice>>(devices_)) {
    MediaSnapshot snap;
    if (auto st = d->status(); st && st->mediaState) {
      snap.known = true;
      snap.state = *st->mediaState;
      snap.blank = st->mediaInfo && st->mediaInfo->isBlank;
    }
    auto it = media_.find(d.get());
    if (it == media_.end()) {
      // A device seen for the first time gets a baseline without a post.
      media_[d.get()] = snap;
    } else if (!(it->second == snap)) {
      it->second = snap;
      center_.post(DRDeviceStatusChangedNotification, d);
    }
  }
  // A burn's notification may start or end others: walk a copy.
  auto burns = burns_;
  for (auto& [burn, last] : burns) {
    const DRBurnStatus st = burn->status();
    if (st == last) continue;
    // Looked up again because a callback may have changed burns_ since the copy was taken.
    for (auto& b : burns_)
      if (b.first.get() == burn.get()) b.second = st;
    center_.post(DRBurnStatusChangedNotification, burn);
  }
  // Finished burns are dropped only here, after their final status has been posted.
  burns_.erase(std::remove_if(burns_.begin(), burns_.end(),
                              [](const auto& b) {
                                return b.second.state == DRStatusState::Done || b.second.state == DRStatusState::Failed;
                              }),
               burns_.end());
}

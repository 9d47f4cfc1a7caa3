#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

uint64_t NotificationCenter::addObserver(const void* owner, std::string_view name, const CfObject* sender,
                                         Callback cb) {
  auto e = std::make_shared<Entry>();
  e->owner = owner;
  e->name = std::string(name);
  e->sender = sender;
  e->cb = std::move(cb);
  std::lock_guard<std::mutex> g(mutex_);
  e->id = nextId_++;
  entries_.push_back(e);
  return e->id;
}

void NotificationCenter::removeObserver(uint64_t id) {
  std::lock_guard<std::mutex> g(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
  if (it == entries_.end()) return;
  (*it)->removed.store(true, std::memory_order_release);
  entries_.erase(it);
}

void NotificationCenter::removeObserversOf(const void* owner) {
  std::lock_guard<std::mutex> g(mutex_);
  std::erase_if(entries_, [owner](const auto& e) {
    if (e->owner != owner) return false;
    e->removed.store(true, std::memory_order_release);
    return true;
  });
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard<std::mutex> g(mutex_);
  return entries_.size();
}

void NotificationCenter::post(std::string_view name, const CfRef& object, const Ref<CfDictionary>& userInfo) {
  // Deliver from a snapshot so that callbacks may add or remove observers;
  // the removed flag keeps a removed observer from being called later in
  // this walk.
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& e : entries_) {
      if (!e->name.empty() && e->name != name) continue;
      if (e->sender && e->sender != object.get()) continue;
      targets.push_back(e);
    }
  }
  if (targets.empty()) return;
  Notification n{std::string(name), object, userInfo};
  for (const auto& e : targets) {
    if (e->removed.load(std::memory_order_acquire)) continue;
    e->cb(n);
  }
}

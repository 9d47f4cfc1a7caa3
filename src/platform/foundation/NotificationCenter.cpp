/*
 * Registers observers under a name, a sender, both or neither, and calls the matching ones on the
 * thread that posts. An entry can be reached through an ordered list, by id and by owner, and
 * these indexes change together under one mutex. Posting copies the matching entries under that
 * mutex and calls them after releasing it, so a callback may itself register, remove or post.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

// Creates the list if it is missing, so only registration uses it. A sender given without a name
// still lands in anyName_; post() filters those by sender.
NotificationCenter::Ordered& NotificationCenter::listOf(const Entry& e) {
  if (e.name.empty()) return anyName_;
  Named& n = named_[e.name];
  return e.sender ? n.bySender[e.sender] : n.anySender;
}

// Needs mutex_ held and a pointer kept outside the maps, since byId_.erase() destroys the map's
// own. Emptied lists go too, so names and senders no longer observed leave nothing behind.
void NotificationCenter::erase(const EntryPtr& e) {
  e->removed.store(true, std::memory_order_release);
  byId_.erase(e->id);
  if (auto o = byOwner_.find(e->owner); o != byOwner_.end()) {
    o->second.erase(e->id);
    if (o->second.empty()) byOwner_.erase(o);
  }
  if (e->name.empty()) {
    anyName_.erase(e->id);
    return;
  }
  auto n = named_.find(e->name);
  if (n == named_.end()) return;
  if (e->sender) {
    auto s = n->second.bySender.find(e->sender);
    if (s != n->second.bySender.end()) {
      s->second.erase(e->id);
      if (s->second.empty()) n->second.bySender.erase(s);
    }
  } else {
    n->second.anySender.erase(e->id);
  }
  if (n->second.anySender.empty() && n->second.bySender.empty()) named_.erase(n);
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
  listOf(*e).emplace(e->id, e);
  byId_.emplace(e->id, e);
  byOwner_[owner].insert(e->id);
  return e->id;
}

void NotificationCenter::removeObserver(uint64_t id) {
  std::lock_guard<std::mutex> g(mutex_);
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  const EntryPtr e = it->second;
  erase(e);
}

void NotificationCenter::removeObserversOf(const void* owner) {
  std::lock_guard<std::mutex> g(mutex_);
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  std::vector<EntryPtr> gone;
  gone.reserve(o->second.size());
  // Gathered first because erase() removes ids from this very set, and the set itself with the
  // last one.
  for (uint64_t id : o->second) gone.push_back(byId_.at(id));
  for (const EntryPtr& e : gone) erase(e);
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard<std::mutex> g(mutex_);
  return byId_.size();
}

void NotificationCenter::post(std::string_view name, const CfRef& object, const Ref<CfDictionary>& userInfo) {
  // Deliver from a snapshot so that callbacks may add or remove observers;
  // the removed flag keeps a removed observer from being called later in
  // this walk.
  std::vector<EntryPtr> targets;
  Notification n{std::string(name), object, userInfo};
  {
    std::lock_guard<std::mutex> g(mutex_);
    auto add = [&](const Ordered& list) {
      for (const auto& [id, e] : list) targets.push_back(e);
    };
    if (auto it = named_.find(n.name); it != named_.end()) {
      add(it->second.anySender);
      if (object)
        if (auto s = it->second.bySender.find(object.get()); s != it->second.bySender.end()) add(s->second);
    }
    for (const auto& [id, e] : anyName_)
      if (!e->sender || e->sender == object.get()) targets.push_back(e);
  }
  if (targets.empty()) return;
  // In the order the observers were added, whichever list held them.
  std::sort(targets.begin(), targets.end(), [](const EntryPtr& a, const EntryPtr& b) { return a->id < b->id; });
  // Ids 1 and 4 for any sender, 2 for this sender and 3 for any name were gathered as 1, 4, 2, 3
  // and are now called as 1, 2, 3, 4.
  for (const auto& e : targets) {
    if (e->removed.load(std::memory_order_acquire)) continue;
    e->cb(n);
  }
}

#pragma once
// Change callbacks of a model object's named properties: owners register a
// function, the object calls every one with the property's key after a
// change, and an owner removes its own when it lets go. Main thread only.

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class XChangeCallbacks {
public:
  using Callback = std::function<void(std::string_view key)>;

  void add(const void* owner, Callback cb) { entries_.push_back({owner, std::move(cb)}); }
  void remove(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
  }
  bool empty() const noexcept { return entries_.empty(); }
  // A callback may remove itself or others while this runs.
  void notify(std::string_view key) const {
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now) e.cb(key);
  }

private:
  struct Entry {
    const void* owner;
    Callback cb;
  };
  std::vector<Entry> entries_;
};

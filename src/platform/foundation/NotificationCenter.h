#pragma once
// Named notifications with an object and user info, delivered synchronously
// on the posting thread. Registration is thread-safe; an observer removed
// while a notification is being delivered is not called afterwards, and one
// added during a delivery does not hear that notification.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

struct Notification {
  std::string name;
  CfRef object;
  Ref<CfDictionary> userInfo;
};

class NotificationCenter {
public:
  static NotificationCenter& defaultCenter();
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // An empty name hears every name; a null sender hears every sender.
  // Answers the id to remove the observer with (never 0).
  uint64_t addObserver(const void* owner, std::string_view name, const CfObject* sender, Callback cb);
  void removeObserver(uint64_t id);
  void removeObserversOf(const void* owner);
  void post(std::string_view name, const CfRef& object = {}, const Ref<CfDictionary>& userInfo = {});

  size_t observerCount() const;

private:
  struct Entry {
    uint64_t id;
    const void* owner;
    std::string name;
    const CfObject* sender;
    Callback cb;
    std::atomic<bool> removed{false};
  };

  using EntryPtr = std::shared_ptr<Entry>;
  // Observers in the order they were added (by id).
  using Ordered = std::map<uint64_t, EntryPtr>;
  // The observers of one name: of any sender, and by sender.
  struct Named {
    Ordered anySender;
    std::unordered_map<const CfObject*, Ordered> bySender;
  };
  Ordered& listOf(const Entry& e);
  void erase(const EntryPtr& e);

  // A post looks at the observers of its name and sender, and of every
  // name, never at all of them: a layout of thousands of players would
  // make each post cost as much as the observers of every other name.
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Named> named_;
  Ordered anyName_;
  std::unordered_map<uint64_t, EntryPtr> byId_;
  std::unordered_map<const void*, std::unordered_set<uint64_t>> byOwner_;
  uint64_t nextId_ = 1;
};

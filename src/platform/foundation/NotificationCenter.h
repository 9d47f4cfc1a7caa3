#pragma once
// Named notifications with an object and user info, delivered synchronously
// on the posting thread. Registration is thread-safe; an observer removed
// while a notification is being delivered is not called afterwards, and one
// added during a delivery does not hear that notification.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

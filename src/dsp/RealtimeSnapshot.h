#pragma once
// A value the main thread replaces while the audio thread reads it without
// waiting: readers count themselves in, the writer swaps the pointer and
// frees the old value once no reader can still see it. Writers are
// serialised by their owner and never hold a Reader while publishing.

#include <atomic>
#include <memory>
#include <thread>

template <class T>
class RealtimeSnapshot {
public:
  RealtimeSnapshot() = default;
  explicit RealtimeSnapshot(std::unique_ptr<T> initial) : current_(initial.release()) {}
  ~RealtimeSnapshot() { delete current_.load(); }
  RealtimeSnapshot(const RealtimeSnapshot&) = delete;
  RealtimeSnapshot& operator=(const RealtimeSnapshot&) = delete;

  class Reader {
  public:
    explicit Reader(const RealtimeSnapshot& s) noexcept : s_(s) {
      s_.readers_.fetch_add(1);
      p_ = s_.current_.load();
    }
    ~Reader() { s_.readers_.fetch_sub(1); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    const T* get() const noexcept { return p_; }
    const T* operator->() const noexcept { return p_; }

  private:
    const RealtimeSnapshot& s_;
    const T* p_;
  };

  // For the writer, which is the only thread that replaces the value.
  const T* current() const noexcept { return current_.load(); }

  void publish(std::unique_ptr<T> next) {
    T* old = current_.exchange(next.release());
    // Readers count themselves in before loading, so once the count has been
    // seen at zero after the swap, nobody holds the old value.
    while (readers_.load() != 0) std::this_thread::yield();
    delete old;
  }

private:
  std::atomic<T*> current_{nullptr};
  mutable std::atomic<int> readers_{0};
};

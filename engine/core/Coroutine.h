#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library (emscripten 3.1's) has the coroutine types only under their
// earlier, experimental names; the compiler takes its traits from there, and the game's code
// names the types as the standard does.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
struct LifeToken;

// A timed sequence: a C++20 coroutine started with Component::StartCoroutine. It may co_await
// WaitForSeconds, WaitForSecondsRealtime, NextFrame, WaitForEndOfFrame, WaitUntil and other Tasks.
// Pass values into a coroutine as parameters: a coroutine made from a capturing lambda dies with
// its closure.
class [[nodiscard]] Task {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  // Awaiting a Task runs it as part of the awaiting sequence and resumes when it has returned.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  void await_resume() noexcept {}

  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

enum class WaitKind { NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until };

// What the running sequence waits for. The awaiters below fill it in.
struct WaitCondition {
  WaitKind kind = WaitKind::NextFrame;
  std::int64_t untilNanos = 0;  // for the two kinds of seconds
  std::function<bool()> predicate;
};

namespace detail {
void SuspendCurrent(std::coroutine_handle<> handle, WaitCondition condition);
std::int64_t NowNanos(WaitKind kind);
}  // namespace detail

struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Checked once a frame after Update, from the next frame on.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Runs the engine's coroutines. One record per started sequence; the record keeps the outermost
// frame (which owns any awaited inner Tasks) and the innermost handle to resume.
class CoroutineScheduler {
 public:
  CoroutineScheduler() = default;
  CoroutineScheduler(const CoroutineScheduler&) = delete;
  CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;
  ~CoroutineScheduler();

  void Start(Component* owner, std::shared_ptr<LifeToken> ownerLife, Task task);
  void StopAllFor(const Component* owner);
  // After Update: everything but end-of-frame waits.
  void ResumeFrame(std::uint64_t frame);
  // After rendering.
  void ResumeEndOfFrame(std::uint64_t frame);
  std::size_t Count() const;

 private:
  struct Record {
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    std::coroutine_handle<> root;
    std::coroutine_handle<> resumeAt;
    WaitCondition wait;
    std::uint64_t waitSetFrame = 0;
    bool waitSetAtEndOfFrame = false;
    bool stopped = false;
    bool running = false;
  };
  friend void detail::SuspendCurrent(std::coroutine_handle<>, WaitCondition);

  void Resume(Record& record);
  void Collect();

  std::vector<std::unique_ptr<Record>> records_;
  Record* current_ = nullptr;
  bool inEndOfFramePass_ = false;
  int passDepth_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace engine

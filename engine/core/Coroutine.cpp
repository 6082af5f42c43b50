/*
 * Runs coroutines in step with the frame loop. Start resumes a task at once; when it reaches a
 * wait, SuspendCurrent finds the running record through runningScheduler and stores the condition
 * and the handle to continue from. ResumeFrame and ResumeEndOfFrame later test those conditions
 * and resume the ready records in the order they were started. Collect destroys sequences that
 * finished, were stopped or lost their owner.
 */
#include "engine/core/Coroutine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {
namespace {
// Set only while Resume is on the stack, which is how a wait finds its scheduler without being
// handed one.
CoroutineScheduler* runningScheduler = nullptr;

std::int64_t ToNanos(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * TimeState::NanosPerSecond));
}
constexpr std::int64_t EpsilonNanos = 1000;  // Time::Epsilon
}  // namespace

// Rethrows to learn the exception's type, then swallows it, so a failing sequence does not throw
// through resume() into the pass that runs the others.
void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("coroutine failed: ") + e.what());
  } catch (...) {
    Log::Error("coroutine failed");
  }
}

namespace detail {
std::int64_t NowNanos(WaitKind kind) {
  const TimeState& t = Engine::Current().timeState();
  return kind == WaitKind::RealSeconds ? t.realNanos : t.gameNanos;
}
}  // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(
      h, {WaitKind::GameSeconds, detail::NowNanos(WaitKind::GameSeconds) + ToNanos(seconds), {}});
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(
      h, {WaitKind::RealSeconds, detail::NowNanos(WaitKind::RealSeconds) + ToNanos(seconds), {}});
}
void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(h, {WaitKind::NextFrame, 0, {}});
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(h, {WaitKind::EndOfFrame, 0, {}});
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrent(h, {WaitKind::Until, 0, predicate});
}

void detail::SuspendCurrent(std::coroutine_handle<> handle, WaitCondition condition) {
  CoroutineScheduler* s = runningScheduler;
  if (!s || !s->current_) {
    Log::Error("a wait was awaited outside a coroutine started by StartCoroutine");
    return;
  }
  auto& r = *s->current_;
  // Execution continues at the handle that waited, while root stays the handle to destroy.
  r.resumeAt = handle;
  r.wait = std::move(condition);
  r.waitSetFrame = s->frame_;
  r.waitSetAtEndOfFrame = s->inEndOfFramePass_;
}

CoroutineScheduler::~CoroutineScheduler() {
  for (auto& r : records_)
    if (r->root) r->root.destroy();
}

void CoroutineScheduler::Start(Component* owner, std::shared_ptr<LifeToken> ownerLife, Task task) {
  auto handle = task.Release();
  if (!handle) return;
  auto record = std::make_unique<Record>();
  record->owner = owner;
  record->ownerLife = std::move(ownerLife);
  record->root = handle;
  record->resumeAt = handle;
  frame_ = Engine::Current().timeState().frameCount;
  // The reference stays valid if the coroutine starts others and the vector grows, because records
  // are held by pointer.
  Record& ref = *record;
  records_.push_back(std::move(record));
  Resume(ref);
  Collect();
}

// Calls can nest, since a running coroutine may start another, so the previous scheduler and
// record are restored afterwards. resumeAt is emptied first: if the coroutine returns without
// setting a new wait, it stays empty and Collect removes the record.
void CoroutineScheduler::Resume(Record& record) {
  CoroutineScheduler* previousScheduler = runningScheduler;
  Record* previous = current_;
  runningScheduler = this;
  current_ = &record;
  record.running = true;
  auto h = std::exchange(record.resumeAt, {});
  h.resume();
  record.running = false;
  current_ = previous;
  runningScheduler = previousScheduler;
}

void CoroutineScheduler::StopAllFor(const Component* owner) {
  for (auto& r : records_)
    if (r->owner == owner) r->stopped = true;
  Collect();
}

std::size_t CoroutineScheduler::Count() const {
  return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) {
    return !r->stopped && r->root && !r->root.done();
  }));
}

void CoroutineScheduler::Collect() {
  for (auto& r : records_) {
    if (r->running || !r->root) continue;
    const bool ownerGone = !r->ownerLife || !r->ownerLife->alive;
    if (r->stopped || ownerGone || r->root.done() || !r->resumeAt) {
      // The handle is cleared before destroy(), because destructors of the coroutine's locals may
      // call back into the scheduler and must not find it again.
      auto root = std::exchange(r->root, {});
      r->stopped = true;
      root.destroy();
    }
  }
  // Records of sequences that are still on the call stack stay until they return, and the list
  // keeps its order while a pass walks it.
  if (passDepth_ > 0) return;
  std::erase_if(records_, [](const auto& r) { return !r->root && !r->running; });
}

void CoroutineScheduler::ResumeFrame(std::uint64_t frame) {
  frame_ = frame;
  inEndOfFramePass_ = false;
  ++passDepth_;
  const TimeState& t = Engine::Current().timeState();
  // Sequences started during the pass are appended past this count; Start has already run them to
  // their first wait.
  const std::size_t count = records_.size();
  for (std::size_t i = 0; i < count && i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.stopped || !r.root || !r.resumeAt || r.running) continue;
    if (!r.ownerLife || !r.ownerLife->alive) continue;
    if (r.waitSetFrame >= frame) continue;  // a wait begun this frame ends at the earliest next frame
    bool ready = false;
    switch (r.wait.kind) {
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::GameSeconds:
        // The slack absorbs rounding: six frames of 16,666,666 ns make 99,999,996, which still
        // ends a 0.1 s wait on the sixth frame.
        ready = t.gameNanos + EpsilonNanos >= r.wait.untilNanos;
        break;
      case WaitKind::RealSeconds:
        ready = t.realNanos + EpsilonNanos >= r.wait.untilNanos;
        break;
      case WaitKind::EndOfFrame:
        break;
      case WaitKind::Until:
        // An empty predicate counts as true, so that wait ends at the next frame.
        ready = !r.wait.predicate || r.wait.predicate();
        break;
    }
    if (ready) Resume(r);
  }
  --passDepth_;
  Collect();
}

void CoroutineScheduler::ResumeEndOfFrame(std::uint64_t frame) {
  frame_ = frame;
  inEndOfFramePass_ = true;
  ++passDepth_;
  const std::size_t count = records_.size();
  for (std::size_t i = 0; i < count && i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.stopped || !r.root || !r.resumeAt || r.running || r.wait.kind != WaitKind::EndOfFrame) continue;
    if (!r.ownerLife || !r.ownerLife->alive) continue;
    // A wait begun earlier in frame 10 ends in frame 10's pass; one begun inside that pass is held
    // until frame 11, so a loop of such waits runs once per frame.
    if (r.waitSetAtEndOfFrame && r.waitSetFrame >= frame) continue;
    Resume(r);
  }
  --passDepth_;
  inEndOfFramePass_ = false;
  Collect();
}

}  // namespace engine

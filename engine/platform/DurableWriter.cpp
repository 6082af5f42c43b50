#include "engine/platform/DurableWriter.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/ThreadAffinity.h"
#include "engine/platform/Files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser build's data folder lives in the page's file system, mirrored into IndexedDB: a
// write that is done there is handed on to the page, which copies it over at once (one copy at a
// time, another after it when more came meanwhile).
EM_JS(void, brondel_storage_written, (), {
  if (Module.brondelPersist) Module.brondelPersist();
});
#endif

namespace engine {

DurableWriter::DurableWriter(Mode mode) {
#ifdef __EMSCRIPTEN__
  (void)mode;  // no threads in the browser: every write is made at once, then handed on
#else
  if (mode == Mode::Background) thread_ = std::thread([this] { Run(); });
#endif
}

DurableWriter::~DurableWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handedOver_.notify_one();
  thread_.join();  // the thread finishes everything handed over before it stops
}

void DurableWriter::WriteFile(std::string path, std::vector<std::uint8_t> bytes, unsigned mode, Done done) {
  Task task{std::move(path), std::move(bytes), mode, {}, {}};
  if (done) task.done.push_back(std::move(done));
  Enqueue(std::move(task));
}

void DurableWriter::Post(std::function<void()> job) {
  Task task;
  task.job = std::move(job);
  Enqueue(std::move(task));
}

void DurableWriter::Enqueue(Task task) {
  if (!inBackground()) {
    Execute(task);
#ifdef __EMSCRIPTEN__
    brondel_storage_written();
#endif
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The older content of the same file never reaches the disk: the newer one takes its place
    // in the queue. It must not go later than the older one would have, or a job handed over
    // after the older save (a play-log row) would reach the disk before the file it follows.
    auto older = task.path.empty() ? tasks_.end()
                                   : std::find_if(tasks_.begin(), tasks_.end(),
                                                  [&](const Task& t) { return t.path == task.path; });
    if (older != tasks_.end()) {
      older->bytes = std::move(task.bytes);
      older->mode = task.mode;
      older->done.insert(older->done.end(), std::make_move_iterator(task.done.begin()),
                         std::make_move_iterator(task.done.end()));
    } else {
      tasks_.push_back(std::move(task));
    }
  }
  handedOver_.notify_one();
}

void DurableWriter::Drain() {
  if (!inBackground()) return;
  // A job waiting for the queue it belongs to would wait for ever.
  CheckNotOn(thread_, "DurableWriter::Drain");
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [&] { return tasks_.empty() && !busy_; });
}

void DurableWriter::ApplicationPause(bool paused) {
  // A player who leaves the game may never come back to it: what was saved is on disk first.
  if (paused) Drain();
}

void DurableWriter::Execute(Task& task) {
  // A job that throws must not end the writer and the writes behind it.
  try {
    if (task.path.empty()) {
      task.job();
      return;
    }
    // Files logs a failure with the path and the reason.
    const bool ok = Files::WriteAtomic(task.path, task.bytes.data(), task.bytes.size(), task.mode);
    for (Done& done : task.done) done(ok);
  } catch (const std::exception& e) {
    Log::Error(std::string("write failed: ") + e.what());
  } catch (...) {
    Log::Error("write failed");
  }
}

void DurableWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handedOver_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and everything handed over is done
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    Execute(task);
    task = Task{};  // a job's captures go before the drain is told
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) drained_.notify_all();
  }
}

}  // namespace engine

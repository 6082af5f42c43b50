/*
 * Runs a queue of closures from the engine's frame loop and owns the settings, overlay, preference
 * store and SDK objects around it. Post stamps an event with a due time, a sequence number and the
 * current frame; BeginFrame takes out what is due, sorts it, runs it and only then ticks the
 * overlay. Fill steps and creative numbers are kept here between loads.
 */
#include "engine/sdk/SdkRuntime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/sdk/ConsentSdk.h"
#include "engine/sdk/FullFormatAds.h"
#include "engine/sdk/MediationAds.h"
#include "engine/sdk/VideoAds.h"

namespace engine::sdk {
namespace {
SdkRuntime* current = nullptr;
}

SdkRuntime::SdkRuntime(Engine& engine, std::string dataFolder, SdkSettings settings)
    : engine_(engine),
      settings_(std::move(settings)),
      overlay_(engine),
      prefs_(std::move(dataFolder)),
      networkA_(std::make_unique<FullFormatAds>(*this)),
      networkB_(std::make_unique<MediationAds>(*this)),
      networkC_(std::make_unique<VideoAds>(*this)),
      consent_(std::make_unique<ConsentSdk>(*this)) {
  // The first live runtime keeps the slot; a second one still works but is not reached through
  // Current().
  if (!current) current = this;
  engine_.AddSystem(*this);
}

SdkRuntime::~SdkRuntime() {
  engine_.RemoveSystem(*this);
  // Queued closures are dropped without running, before the SDK objects they may refer to are
  // destroyed.
  queue_.clear();
  if (current == this) current = nullptr;
}

SdkRuntime* SdkRuntime::Current() {
  return current;
}

void SdkRuntime::Configure(SdkSettings settings) {
  settings_ = std::move(settings);
  // Fill patterns start again at their first entry; queued events and creative numbers carry on.
  fillSteps_.clear();
}

double SdkRuntime::Now() const {
  return Time::Seconds(engine_.timeState().realNanos);
}

DateTime SdkRuntime::UtcNow() const {
  return engine_.clock().UtcNow();
}

void SdkRuntime::Post(double delaySeconds, std::function<void()> event) {
  const auto delay =
      static_cast<std::int64_t>(std::llround(std::max(0.0, delaySeconds) * TimeState::NanosPerSecond));
  queue_.push_back({engine_.timeState().realNanos + delay, nextSequence_++, engine_.timeState().frameCount,
                    std::move(event)});
}

void SdkRuntime::PostShowEvent(const FormatBehaviour& behaviour, double delaySeconds,
                               std::function<void()> event) {
  // Both copies get the same due time and neighbouring sequence numbers, so they run back to back.
  if (behaviour.duplicateCallbacks) Post(delaySeconds, event);
  Post(delaySeconds, std::move(event));
}

void SdkRuntime::BeginFrame() {
  const std::int64_t now = engine_.timeState().realNanos;
  const std::uint64_t frame = engine_.timeState().frameCount;
  // Due events in due order; those an event posts wait for the next frame.
  std::vector<Pending> due;
  // Due events leave the queue before any of them runs, because a handler may call Post and grow
  // the vector under these iterators.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->dueNanos <= now && it->postedFrame < frame) {
      due.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.dueNanos != b.dueNanos ? a.dueNanos < b.dueNanos : a.sequence < b.sequence;
  });
  for (Pending& p : due)
    if (p.event) p.event();
  overlay_.Tick(Now());
}

void SdkRuntime::ApplicationPause(bool paused) {
  overlay_.SetInBackground(paused, Now());
  Post(0.0, [this, foreground = !paused] { appState_.Invoke(foreground); });
}

bool SdkRuntime::NextFill(std::string_view network, AdFormat format) {
  const FormatBehaviour& b = settings_.Network(network).Format(format);
  if (b.fill.empty()) return false;
  // A new key starts at step 0, so with "yes,no" the steps 0, 1, 2 give true, false, true.
  std::size_t& step = fillSteps_[{std::string(network), format}];
  const bool fills = b.fill[step % b.fill.size()];
  ++step;
  return fills;
}

double SdkRuntime::LoadLatency(std::string_view network, AdFormat format) const {
  return settings_.Network(network).Format(format).latencySec;
}

int SdkRuntime::NextCreativeNumber(std::string_view network) {
  auto it = creativeNumbers_.find(network);
  if (it == creativeNumbers_.end()) it = creativeNumbers_.emplace(std::string(network), 0).first;
  return it->second++;
}

}  // namespace engine::sdk

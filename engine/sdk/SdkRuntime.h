#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/EngineSystem.h"
#include "engine/sdk/AdOverlay.h"
#include "engine/sdk/SdkEvent.h"
#include "engine/sdk/SdkSettings.h"
#include "engine/sdk/SharedPreferences.h"

namespace engine {
class Engine;
}

namespace engine::sdk {

class FullFormatAds;
class MediationAds;
class VideoAds;
class ConsentSdk;

// Where the SDK stand-ins live while the game runs: their behaviour settings, the queue that
// hands their events to the game, the overlay they draw on, the preference store they write, and
// the four SDKs themselves. The host makes one; Current() reaches it.
//
// Events: every SDK answer, however soon it is due, is queued and delivered on the main thread
// at the start of a frame (before any component runs), in the order of its due time on the real
// clock — so a test on the manual clock sees the same events in the same frames every run.
class SdkRuntime final : public EngineSystem {
 public:
  // `dataFolder` holds the preference store; empty keeps it in memory.
  SdkRuntime(Engine& engine, std::string dataFolder, SdkSettings settings = {});
  ~SdkRuntime() override;
  SdkRuntime(const SdkRuntime&) = delete;
  SdkRuntime& operator=(const SdkRuntime&) = delete;

  // Null while none runs (unit tests of pure rules).
  static SdkRuntime* Current();

  const SdkSettings& settings() const { return settings_; }
  void Configure(SdkSettings settings);
  void SetRegion(ConsentRegion region) { settings_.region = region; }

  // Queues an event `delaySeconds` of real time from now; it runs at the first frame boundary
  // at or after that moment (never within the frame that posted it).
  void Post(double delaySeconds, std::function<void()> event);
  // A show's callback, as the format's behaviour delivers it: twice when its SDK calls back twice.
  void PostShowEvent(const FormatBehaviour& behaviour, double delaySeconds, std::function<void()> event);
  std::size_t pendingEvents() const { return queue_.size(); }
  // Seconds of real time the engine has run.
  double Now() const;
  // The device's wall clock.
  DateTime UtcNow() const;

  // Whether the next load of a network's format fills, stepping its pattern, and how long it takes.
  bool NextFill(std::string_view network, AdFormat format);
  double LoadLatency(std::string_view network, AdFormat format) const;
  // A running number per network, so successive ads show different house creatives.
  int NextCreativeNumber(std::string_view network);

  // The app went to the background (false) or came to the foreground (true); delivered as events.
  SdkEvent<bool>& appStateChanged() { return appState_; }

  AdOverlay& overlay() { return overlay_; }
  SharedPreferences& prefs() { return prefs_; }
  FullFormatAds& networkA() { return *networkA_; }
  MediationAds& networkB() { return *networkB_; }
  VideoAds& networkC() { return *networkC_; }
  ConsentSdk& consent() { return *consent_; }

  void BeginFrame() override;
  void ApplicationPause(bool paused) override;

 private:
  struct Pending {
    std::int64_t dueNanos;
    std::uint64_t sequence;
    std::uint64_t postedFrame;
    std::function<void()> event;
  };

  Engine& engine_;
  SdkSettings settings_;
  std::vector<Pending> queue_;
  std::uint64_t nextSequence_ = 0;
  std::map<std::pair<std::string, AdFormat>, std::size_t, std::less<>> fillSteps_;
  std::map<std::string, int, std::less<>> creativeNumbers_;
  SdkEvent<bool> appState_;
  AdOverlay overlay_;
  SharedPreferences prefs_;
  std::unique_ptr<FullFormatAds> networkA_;
  std::unique_ptr<MediationAds> networkB_;
  std::unique_ptr<VideoAds> networkC_;
  std::unique_ptr<ConsentSdk> consent_;
};

}  // namespace engine::sdk

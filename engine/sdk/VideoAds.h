#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine::sdk {

class SdkRuntime;

// Network C: a video-ad SDK with placements (an interstitial and a rewarded one) and listeners.
// Placements whose id begins with "Rewarded" are rewarded videos; others are skippable
// interstitials. Every listener call is delivered on the main thread at a frame boundary, and
// never to a listener that has been destroyed meanwhile.

enum class ShowCompletionState { Skipped, Completed, Unknown };

// The lifetime a listener lends the SDK: calls for a listener that is gone are dropped.
class ListenerLife {
 public:
  std::weak_ptr<void> life() const { return life_; }

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class VideoAdsInitializationListener : public virtual ListenerLife {
 public:
  virtual ~VideoAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(const std::string& message) = 0;
};

class VideoAdsLoadListener : public virtual ListenerLife {
 public:
  virtual ~VideoAdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, const std::string& message) = 0;
};

class VideoAdsShowListener : public virtual ListenerLife {
 public:
  virtual ~VideoAdsShowListener() = default;
  virtual void OnShowFailure(const std::string& placementId, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placementId) = 0;
  virtual void OnShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

class VideoAds {
 public:
  explicit VideoAds(SdkRuntime& runtime) : runtime_(runtime) {}

  static VideoAds* Current();
  static bool IsRewardedPlacement(const std::string& placementId);

  void SetMetaData(const std::string& category, const std::string& key, const std::string& value) {
    metaData_[category + "." + key] = value;
  }
  std::string MetaData(const std::string& category, const std::string& key) const;

  void Initialize(const std::string& gameId, bool testMode, VideoAdsInitializationListener* listener);
  void Load(const std::string& placementId, VideoAdsLoadListener* listener);
  void Show(const std::string& placementId, VideoAdsShowListener* listener);

  bool initialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  bool IsLoaded(const std::string& placementId) const;

 private:
  SdkRuntime& runtime_;
  std::map<std::string, std::string> metaData_;
  std::string gameId_;
  bool testMode_ = false;
  bool initialized_ = false;
  struct Placement {
    bool loading = false;
    bool loaded = false;
    int creative = 0;
  };
  std::map<std::string, Placement> placements_;
};

}  // namespace engine::sdk

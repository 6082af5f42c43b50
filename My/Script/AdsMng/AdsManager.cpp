/*
 * Picks the ad network that shows each banner, rectangle, interstitial or reward video.
 * InitializeAdSDKs starts the networks found on the same object and sets IsConsent, without which
 * none of the show calls goes ahead. Each show then passes through ShowSlot, which walks the
 * configured list of networks from a stored counter until one accepts, and moves the counter on so
 * that the networks take turns. Interstitials are spaced by an end time that the caller checks
 * first, and a reward video is followed in one shared record so that its caller is answered once
 * at most.
 */
#include "My/Script/AdsMng/AdsManager.h"

#include <cstdint>

#include "My/Script/AdsMng/AdsNetworkA.h"
#include "My/Script/AdsMng/AdsNetworkB.h"
#include "My/Script/AdsMng/AdsNetworkC.h"
#include "My/Script/AdsMng/LaunchAdManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/FullFormatAds.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/RectTransform.h"

namespace {
AdsManager* instance = nullptr;

engine::DateTime Now() {
  return engine::Engine::Current().clock().LocalNow();
}

// Null while there is no AppManager, so each user needs a fallback: no interval, or an empty
// network list.
const WebConfig* Config() {
  AppManager* app = AppManager::Instance();
  return app ? app->WebConfig() : nullptr;
}

int IntervalSecInste() {
  const WebConfig* config = Config();
  return config ? config->GetIntervalSecInste() : 0;
}

// Rewards count as on while there is no DataManager; only a stored setting turns them off.
bool RewardsOn() {
  const DataManager* data = DataManager::Instance();
  return !data || data->AdsRewardOn;
}

// Counters only grow; past the largest value they wrap instead of overflowing.
int Next(int counter) {
  // The sum is done unsigned because signed overflow is undefined: 2147483647 becomes -2147483648,
  // which StartIndex can handle.
  return static_cast<int>(static_cast<std::uint32_t>(counter) + 1u);
}
}  // namespace

AdsManager* AdsManager::Instance() {
  return instance;
}

void AdsManager::Awake() {
  // The first manager stays. A second one removes its own object and must not touch the shared
  // state, which is why Start and OnDestroy test the instance again.
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  // The first interstitial of a run is due as soon as a second has passed.
  DtInsteEndTime = Now().AddSeconds(1.0);
  adsNetworkA = GetComponent<AdsNetworkA>();
  adsNetworkB = GetComponent<AdsNetworkB>();
  adsNetworkC = GetComponent<AdsNetworkC>();
}

void AdsManager::Start() {
  if (instance != this) return;
  if (AppManager* app = AppManager::Instance()) {
    engine::Ref<AdsManager> self(*this);
    app->adsLink.InitializeAdSDKs = [self] {
      if (self) self->InitializeAdSDKs();
    };
    app->adsLink.HideBanner = [self] {
      if (self) self->HideBanner();
    };
  }
  // Looked up again so that a network added to the object after Awake is found as well.
  adsNetworkA = GetComponent<AdsNetworkA>();
  adsNetworkB = GetComponent<AdsNetworkB>();
  adsNetworkC = GetComponent<AdsNetworkC>();
}

void AdsManager::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  LaunchAdManager::Release();
}

void AdsManager::InitializeAdSDKs() {
  ++initializeCalls_;
  AppManager* app = AppManager::Instance();
  ConsentManager* consent = app ? app->ConsentMng() : nullptr;
  // Without a consent manager, or outside GDPR, ads may start at once; under GDPR CanShowAds
  // decides.
  const bool canShowAds = !consent || !consent->IsGDPR() || consent->CanShowAds();
  if (!canShowAds) return;
  for (AdsNetwork* n : LoadOrder()) n->InitializeAds();
  IsConsent = true;
}

// The order for loading and for setting callbacks, without the networks that are absent. The order
// for showing comes from the configuration instead.
std::vector<AdsNetwork*> AdsManager::LoadOrder() const {
  std::vector<AdsNetwork*> order;
  for (AdsNetwork* n : {static_cast<AdsNetwork*>(adsNetworkC), static_cast<AdsNetwork*>(adsNetworkA),
                        static_cast<AdsNetwork*>(adsNetworkB)})
    if (n) order.push_back(n);
  return order;
}

void AdsManager::LoadBanner() {
  if (adsNetworkA) adsNetworkA->LoadBanner();
}

void AdsManager::LoadRect() {
  if (adsNetworkA) adsNetworkA->LoadRect();
}

bool AdsManager::ShowBanner() {
  ++showBannerCalls_;
  if (!IsConsent) return false;
  HideBanner();
  return ShowSlot(Slot::Banner);
}

void AdsManager::ShowRect() {
  ++showRectCalls_;
  if (!IsConsent) return;
  HideBanner();
  ShowSlot(Slot::Rect);
}

void AdsManager::HideBanner() {
  if (adsNetworkA) adsNetworkA->HideAds();
}

// An interval of 0 switches interstitials off rather than making them due at any time. ShowInste
// does not test this itself, so the caller has to ask here first.
bool AdsManager::IsHitInterstitialDisplay() const {
  return IsConsent && IntervalSecInste() != 0 && Now() >= DtInsteEndTime;
}

void AdsManager::LoadInste() {
  if (!IsConsent) return;
  for (AdsNetwork* n : LoadOrder()) n->LoadInste();
}

bool AdsManager::ShowInste(std::function<void()> callback) {
  if (!IsConsent) return false;
  // Which network will show is not known yet, so each gets the callback beforehand.
  for (AdsNetwork* n : LoadOrder()) n->callbackInsteEnd = callback;
  const bool shown = ShowSlot(Slot::Inste);
  // Only an interstitial that was shown restarts the interval; after a failure the next one is
  // still due.
  if (shown) SetInsteEndTime();
  return shown;
}

void AdsManager::SetInsteEndTime() {
  DtInsteEndTime = Now().AddSeconds(IntervalSecInste());
}

void AdsManager::LoadReward() {
  if (!RewardsOn() || !IsConsent) return;
  for (AdsNetwork* n : LoadOrder()) n->LoadReward();
}

bool AdsManager::IsRewardAdsReady() const {
  if (adsNetworkC && adsNetworkC->IsRewardAdsReady()) return true;
  if (adsNetworkB && adsNetworkB->IsRewardAdsReady()) return true;
  return adsNetworkA && adsNetworkA->IsRewardAdsReady();
}

// When rewards are off or consent is missing, the callback is answered with false at once. When
// another video is pending or no network can show one, only the return value tells the caller.
bool AdsManager::ShowReward(std::function<void(bool)> callbackRewardAdEnd) {
  if (!RewardsOn() || !IsConsent) {
    if (callbackRewardAdEnd) callbackRewardAdEnd(false);
    return false;
  }
  if (rewardShow_) return false;  // one video at a time: the last one has not answered yet
  auto show = std::make_shared<RewardShow>();
  show->done = std::move(callbackRewardAdEnd);
  // Set before ShowSlot, so that the record is in place if a network reports while it is being
  // started.
  rewardShow_ = show;
  // Every network holds the same show, so whichever reports (and however often) it answers once.
  for (AdsNetwork* n : LoadOrder()) {
    n->callbackRewardEnd = [this, show](bool earned) { OnRewardEnd(show, earned); };
    n->callbackRewardLate = [this, show] { OnRewardEnd(show, true); };
  }
  if (ShowSlot(Slot::Reward)) return true;
  // Without this reset the failed attempt would block each later ShowReward as still pending.
  rewardShow_.reset();
  for (AdsNetwork* n : LoadOrder()) {
    n->callbackRewardEnd = nullptr;
    n->callbackRewardLate = nullptr;
  }
  return false;
}

// An earned reward is answered at once, even during the wait that follows a close. The first close
// without a reward starts that wait, and further closes are ignored.
void AdsManager::OnRewardEnd(const std::shared_ptr<RewardShow>& show, bool earned) {
  if (show->answered) return;
  if (earned) return AnswerReward(show, true);
  if (show->endedUnrewarded) return;
  show->endedUnrewarded = true;
  // Some SDKs tell the reward only after the close: a little while for it before "not earned".
  std::weak_ptr<RewardShow> weak = show;
  // The manager and the record are passed as parameters because a coroutine keeps its parameters
  // across a suspension, while captures would end with the lambda. The weak pointer lets an
  // abandoned show disappear instead of being answered.
  StartCoroutine([](AdsManager* self, std::weak_ptr<RewardShow> pending) -> engine::Task {
    co_await engine::WaitForSecondsRealtime(RewardGraceSeconds);
    if (auto s = pending.lock(); s && !s->answered) self->AnswerReward(s, false);
  }(this, weak));
}

// The pending record is emptied before the caller's callback runs, so a callback that asks for
// another video is not turned away. The comparison keeps an answer for an older show from clearing
// the callbacks of a newer one.
void AdsManager::AnswerReward(const std::shared_ptr<RewardShow>& show, bool earned) {
  show->answered = true;
  if (rewardShow_ == show) {
    rewardShow_.reset();
    for (AdsNetwork* n : LoadOrder()) {
      n->callbackRewardEnd = nullptr;
      n->callbackRewardLate = nullptr;
    }
  }
  if (auto done = std::move(show->done)) done(earned);
}

void AdsManager::ShowNotReadyVideoMessage() {
  AppManager* app = AppManager::Instance();
  if (!app) return;
  app->ShowCommonMessageDialog(AppManager::IsJP()
                                   ? "動画が在庫切れです。 しばらく待ってから もう一度お試しください。"
                                   : "Videos are out of stock. Please wait for a while and try again.");
}

void AdsManager::LoadLaunchAd() {
  if (!IsConsent) return;
  if (adsNetworkA) adsNetworkA->LoadLaunchAd();
}

// With 3 entries, counter 7 gives 1, and -1 leaves the remainder -1, which becomes 2. An empty
// list gives 0, which is no valid index into it.
int AdsManager::StartIndex(int counter, int n) {
  if (n <= 0) return 0;
  // A stored counter can be negative (a hand-edited store, or one that wrapped); its remainder
  // would then point before the list, so it is moved back inside.
  const int r = counter % n;
  return r < 0 ? r + n : r;
}

// Tries each list entry once at most. With two entries and counter 5 it starts at index 1, then
// goes on to index 0 with counter 6. On success the counter stays on the entry that showed. An id
// without a function counts as a failed try, and an id listed twice gets more turns.
bool AdsManager::CallSelectedAdNetworkFunction(int& counter, const std::vector<int>& listAdNetworks,
                                               const std::map<int, ShowOperation>& dicFunctions, int& reCnt) {
  const int n = static_cast<int>(listAdNetworks.size());
  while (reCnt < n) {
    const int id = listAdNetworks[static_cast<std::size_t>(StartIndex(counter, n))];
    if (auto it = dicFunctions.find(id); it != dicFunctions.end() && it->second && it->second()) return true;
    ++reCnt;
    counter = Next(counter);
  }
  return false;
}

bool AdsManager::ShowSlot(Slot slot) {
  DataManager* data = DataManager::Instance();
  const WebConfig* config = Config();
  static const std::vector<int> none;
  std::map<int, ShowOperation> table;
  auto add = [&](int id, AdsNetwork* network, bool (AdsNetwork::*show)()) {
    // An absent network gets no entry, so its id in the configured list is passed over.
    if (network) table[id] = [network, show] { return (network->*show)(); };
  };
  // Without a configuration the list stays empty, and the slot shows nothing.
  const std::vector<int>* list = &none;
  int counter = 0;
  switch (slot) {
    case Slot::Banner:
      if (config) list = &config->AdBannerNetworkIDs;
      if (data) counter = data->BannerCount;
      add(NetworkA, adsNetworkA, &AdsNetwork::ShowBanner);
      add(NetworkB, adsNetworkB, &AdsNetwork::ShowBanner);
      break;
    case Slot::Rect:
      if (config) list = &config->AdRectNetworkIDs;
      if (data) counter = data->RectCount;
      add(NetworkA, adsNetworkA, &AdsNetwork::ShowRect);
      add(NetworkB, adsNetworkB, &AdsNetwork::ShowRect);
      break;
    case Slot::Inste:
      if (config) list = &config->AdInsteNetworkIDs;
      if (data) counter = data->InsteCount;
      add(NetworkA, adsNetworkA, &AdsNetwork::ShowInste);
      add(NetworkB, adsNetworkB, &AdsNetwork::ShowInste);
      add(NetworkC, adsNetworkC, &AdsNetwork::ShowInste);
      break;
    case Slot::Reward:
      if (config) list = &config->AdRewardNetworkIDs;
      if (data) counter = data->CountAdReward;
      add(NetworkA, adsNetworkA, &AdsNetwork::ShowReward);
      add(NetworkB, adsNetworkB, &AdsNetwork::ShowReward);
      add(NetworkC, adsNetworkC, &AdsNetwork::ShowReward);
      break;
  }
  int reCnt = 0;
  const bool shown = CallSelectedAdNetworkFunction(counter, *list, table, reCnt);
  if (data) {
    // One past the entry that showed, so the next call starts with its neighbour: with two
    // entries, a show at counter 4 stores 5, which starts at index 1. If both fail, the counter
    // reaches 6 and 7 is stored, so the start still moves on by one.
    const int stored = Next(counter);
    switch (slot) {
      case Slot::Banner:
        data->SetBannerCount(stored);
        break;
      case Slot::Rect:
        data->SetRectCount(stored);
        break;
      case Slot::Inste:
        data->SetInsteCount(stored);
        break;
      case Slot::Reward:
        data->SetRewardCount(stored);
        break;
    }
  }
  return shown;
}

// Returns x, y, width and height, with y measured down from the top of the screen: on a screen
// 1920 high, a top edge at 1800 gives 120.
glm::vec4 AdsManager::GetRectAdsSizeAndPos(const engine::RectTransform& rt, bool dp) const {
  const auto corners = rt.GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
  const glm::vec2 bl = corners[0], tl = corners[1], tr = corners[2];
  glm::vec4 r{tl.x, static_cast<float>(engine::Screen::height()) - tl.y, tr.x - tl.x, tl.y - bl.y};
  if (!dp) return r;
  // 160 dpi is the Android baseline of one pixel per dp, so 480 dpi gives 3 and a width of 1080
  // pixels becomes 360 dp.
  float density = engine::Screen::dpi() / 160.0f;
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (platform && platform->device.platform() == engine::RuntimePlatform::IPhonePlayer) {
    AppManager* app = AppManager::Instance();
    if (app && app->NativeScale > 0.0f) density = app->NativeScale;
  }
  // A screen that reports no density is taken as the baseline one rather than dividing by zero.
  if (density <= 0.0f) density = 1.0f;
  return r / density;
}

std::optional<AdsManager::Showing> AdsManager::ShowingNow() const {
  if (engine::sdk::SdkRuntime* sdks = engine::sdk::SdkRuntime::Current()) {
    const std::string up = sdks->overlay().fullScreenDescription();
    // The description is split at its first space into the network before it and the kind of ad
    // after it. Without a space, the banner and rectangle views are checked instead.
    if (const auto space = up.find(' '); space != std::string::npos)
      return Showing{up.substr(space + 1), up.substr(0, space)};
  }
  if (adsNetworkA) {
    if (adsNetworkA->bannerView && adsNetworkA->bannerView->visible()) return Showing{"banner", "A"};
    if (adsNetworkA->rectView && adsNetworkA->rectView->visible()) return Showing{"rect", "A"};
  }
  return std::nullopt;
}

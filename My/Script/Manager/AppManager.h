#pragma once

#include <functional>
#include <string>

#include "My/Script/DataClass/WebRequestData.h"
#include "My/Script/Manager/AdsLink.h"
#include "My/Script/Manager/GamePhase.h"
#include "My/Script/Manager/ScreenController.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace engine {
class CanvasGroup;
}
class WebConfig;
class WebRequestManager;
class ConsentManager;
class CommonMessageDialog;
// ==== Rank texts: forward declarations ====
namespace engine {
class Text;
}
// ==== end ====

// The one application object: the phase, the start-up sequence, the shared message dialog, and
// every change of the content scene with its fades.
class AppManager : public engine::Component {
 public:
  static constexpr float FadeOutCanvasTime = 0.4f;
  static constexpr float FadeInCanvasTime = 0.4f;

  static AppManager* Instance();
  // The phase lives on the running app manager (Launch from its creation); this name reads and
  // writes it from anywhere. Without an app manager it reads Launch and a write is dropped.
  struct CurrentGamePhase {
    operator GamePhase() const;
    CurrentGamePhase& operator=(GamePhase phase);
  };
  static inline CurrentGamePhase currentGamePhase;
  static bool IsJP();

  float NativeScale = 0.0f;
  engine::Ref<engine::CanvasGroup> canvGpFade;
  engine::Ref<CommonMessageDialog> commonMsgDlg;
  bool isLoginLogSent = false;
  float retryWebConfigDelaySec = 3.0f;
  std::string oldSceneName;
  bool isEndFadeOutScene = false;
  std::function<void()> callbackEndFadeOut;
  engine::Ref<ScreenController> baseController;
  // Filled by the ad manager when it starts.
  AdsLink adsLink;

  ::WebConfig* WebConfig() const { return webConfig_; }
  WebRequestManager* WebRequest() const { return webRequest_; }
  ConsentManager* ConsentMng() const { return consentMng_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void LoadWebConfig();
  void CallbackWebConfigLoaded();
  void CallbackConsentFormEnd();
  void CreateUserIDorSendLoginLog();
  void CallbackCreateUserID(const WebRequestData* data);
  void SendLoginLog();
  // The server said this player is held by another device: says so in the message dialog, once
  // a run (every later request would say the same), with the id an operator gives back.
  void ShowPlayerHeldElsewhere();
  // The dialog's texts for the language in use; {0} in the message is the player id.
  static std::string PlayerHeldElsewhereTitle();
  static std::string PlayerHeldElsewhereMessage(const std::string& userId);
  void SetTargetFrameRate(bool isEco);
  void CallbackNativeSystemCheck(const std::string& text);
  void ShowCommonMessageDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                               std::function<void()> callback1, const std::string& title,
                               const std::string& button2, bool isStrong2, std::function<void()> callback2);
  void ShowCommonMessageDialog(const std::string& msg);
  void OpenURLTovrinHPWork();

  // Scene flow.
  void DoLoadScene();
  void LoadTitleScene();
  void MoveScene(const std::string& newSceneName, const std::string& oldSceneName, bool useFadeOut,
                 std::function<void()> callbackEndFadeOut, float timeBlackScreenWaiting);
  void OffAllObjectsBeforeUnloadScene(const std::string& sceneName);
  void OffAllObjectsBeforeUnloadScene(engine::Scene& scene);

  // ==== Rank texts (AppManagerRanks.cpp) ====
  // Timed sequences run as jobs of `owner` (they end with it): a spinner in `text` until the
  // player's overall or HOOP-9 leaderboard position has arrived, then the position.
  void SetTotalRankText(engine::Component& owner, engine::Ref<engine::Text> text);
  void SetHoopsRankText(engine::Component& owner, engine::Ref<engine::Text> text);
  // "1,234 位" on a Japanese device, "1,234" otherwise; "---" for no position.
  static std::string RankPositionText(int position);
  // ==== end of rank texts ====

  // ==== Own promotion media (AppManagerMyAd.cpp) ====
  // Fetches a promotion video into the cache (the slot polls for the file); `done`, when given,
  // hears whether it came. The cache folder is kept under its cap afterwards.
  void DownloadAndSaveCacheMyAdVideo(const std::string& url, const std::string& savePath,
                                     std::function<void(bool)> done = nullptr);
  // Fetches a sign-board image into the cache, then reports the stored path, or "" on failure.
  void DownloadAndSaveCacheMySignBoardImage(const std::string& url, const std::string& savePath,
                                            std::function<void(const std::string&)> callback);
  // ==== end of own promotion media ====

  // Clean-ups that ran to their end after scene unloads (tests).
  int cleanupsDone() const { return cleanupsDone_; }
  int webConfigFetches() const { return webConfigFetches_; }

 private:
  engine::Task FirstSceneAfterOthersLeft();
  void OnNewSceneLoaded(engine::Scene& scene);
  engine::Task WaitFadeOutThenFadeIn();
  void FadeIn();
  engine::Task CleanUpAfterUnload();
  void AllowNewScene();
  // The same a frame later: a load started earlier appears when a fresh load would have.
  engine::Task AllowNewSceneNextFrame();

  GamePhase gamePhase_ = GamePhase::Launch;
  ::WebConfig* webConfig_ = nullptr;
  WebRequestManager* webRequest_ = nullptr;
  ConsentManager* consentMng_ = nullptr;
  std::shared_ptr<engine::AsyncOperation> newSceneLoad_;
  std::string newSceneName_;
  // The title's load, started held while the launch waits to show it (see LoadTitleScene).
  std::shared_ptr<engine::AsyncOperation> titleLoad_;
  engine::HandlerId sceneLoadedHandler_ = 0;
  engine::HandlerId sceneUnloadedHandler_ = 0;
  int cleanupsDone_ = 0;
  int webConfigFetches_ = 0;
  // A retry of the configuration is waiting: it is the only one, and it does the next fetch.
  bool isWebConfigRetryWaiting_ = false;
  bool isPlayerHeldElsewhereShown_ = false;
};

/*
 * Runs the application's start-up and holds what the rest of the game reaches through one
 * registered instance. Awake registers that instance and finds the components beside it. Start
 * then asks for the configuration, asks for a player id or sends the login log, and opens the
 * first scene without waiting for either answer. The end of a configuration fetch and the end of
 * the consent form lead to the same callback, which plans a retry after an error or starts the ad
 * networks when the consent state permits. The message dialog and small device helpers are shared
 * from here too.
 */
#include "My/Script/Manager/AppManager.h"

#include <utility>

#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/CanvasGroup.h"

namespace {
AppManager* instance = nullptr;
}  // namespace

AppManager* AppManager::Instance() {
  return instance;
}

AppManager::CurrentGamePhase::operator GamePhase() const {
  return instance ? instance->gamePhase_ : GamePhase::Launch;
}

AppManager::CurrentGamePhase& AppManager::CurrentGamePhase::operator=(GamePhase phase) {
  if (instance) instance->gamePhase_ = phase;
  return *this;
}

// Without platform services this is false, so the English texts and pages are used.
bool AppManager::IsJP() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  return platform && platform->device.IsJapanese();
}

void AppManager::Awake() {
  // A second app manager leaves before it registers or hooks up anything. Its OnDestroy then sees
  // that it is not the instance and leaves the registered one alone.
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  engine::Log::SetEnabled(false);
  gamePhase_ = GamePhase::Launch;
  // The leading :: is needed because inside this class WebConfig names the accessor method, which
  // hides the type.
  webConfig_ = GetComponent<::WebConfig>();
  webRequest_ = GetComponent<WebRequestManager>();
  if (webRequest_)
    webRequest_->onPlayerHeldElsewhere = engine::BindToLife<>(*this, [this] { ShowPlayerHeldElsewhere(); });
  consentMng_ = GetComponent<ConsentManager>();
}

void AppManager::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  auto& scenes = engine::Engine::Current().scenes();
  // Both handlers capture this, so they must not outlive the manager. An id of 0 means that none
  // is registered.
  if (sceneLoadedHandler_) scenes.RemoveSceneLoaded(sceneLoadedHandler_);
  if (sceneUnloadedHandler_) scenes.RemoveSceneUnloaded(sceneUnloadedHandler_);
}

void AppManager::Start() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (platform && platform->device.platform() == engine::RuntimePlatform::IPhonePlayer) {
    // The native checker answers with two letters and the screen's native scale.
    const float scale = platform->device.dpi() / 163.0f;
    // At 326 dpi the scale is 2, the text is "S:2.000000", and the callback skips the first two
    // characters and stores 2.
    CallbackNativeSystemCheck("S:" + std::to_string(scale));
  }
  if (commonMsgDlg) commonMsgDlg->gameObject().SetActive(false);
  if (canvGpFade) canvGpFade->gameObject().SetActive(true);
  // The consent form can end after the configuration has arrived, so its end leads back into the
  // configuration callback.
  if (consentMng_) consentMng_->callbackConsentFormEnd = [this] { CallbackConsentFormEnd(); };
  LoadWebConfig();
  CreateUserIDorSendLoginLog();
  DoLoadScene();
  SetTargetFrameRate(true);
  engine::Engine::Current().input().multiTouchEnabled = false;
}

void AppManager::LoadWebConfig() {
  if (!webConfig_) return;
  if (webConfig_->Loaded && !webConfig_->Error) {
    CallbackWebConfigLoaded();
    return;
  }
  // While the server is down every caller would start a retry series of its own; the one
  // waiting retry fetches for all of them.
  if (isWebConfigRetryWaiting_) return;
  // Counts fetches started here; a call made while one is running adds its callback without
  // counting again.
  if (!webConfig_->Loading) ++webConfigFetches_;
  webConfig_->ConnectConfigFile([this] { CallbackWebConfigLoaded(); });
}

// Reached from a finished fetch, from LoadWebConfig when the data is already there, and from the
// end of the consent form. If consent does not yet permit the ad networks it does nothing, and the
// form's end brings control back here.
void AppManager::CallbackWebConfigLoaded() {
  if (webConfig_ && webConfig_->Error) {
    // Several callers can report the same failed fetch; the first one plans the retry, so the
    // delay doubles once for them all.
    if (isWebConfigRetryWaiting_) return;
    isWebConfigRetryWaiting_ = true;
    // Game time: a paused game does not count down to the next try.
    engine::Engine::Current()
        .tweens()
        .DelayedCall(retryWebConfigDelaySec,
                     [this] {
                       // Must be cleared first: LoadWebConfig returns at once while a retry counts
                       // as waiting.
                       isWebConfigRetryWaiting_ = false;
                       LoadWebConfig();
                     })
        .SetLink(*this);
    // Sets the wait for the next failure, as the call above has used the current one. From 3 the
    // waits run 3, 6, 12, 24, 48, 96, 192 and then stay at 300.
    retryWebConfigDelaySec = std::min(retryWebConfigDelaySec * 2.0f, 300.0f);
    return;
  }
  if (!adsLink.InitializeAdSDKs || !consentMng_) return;
  if (consentMng_->IsConsentFormLoaded && !consentMng_->IsConsentStatusRequired()) adsLink.InitializeAdSDKs();
  if (consentMng_->IsSkipConsent) adsLink.InitializeAdSDKs();
}

void AppManager::CallbackConsentFormEnd() {
  engine::Engine::Current().tweens().DelayedCall(0.3, [this] { CallbackWebConfigLoaded(); }).SetLink(*this);
}

void AppManager::CreateUserIDorSendLoginLog() {
  DataManager* data = DataManager::Instance();
  if (!data || !webRequest_) return;
  if (!data->UserID.empty()) {
    // A player from before secrets: make one now; the login log hands it to the server, which
    // from then on takes requests for this id only with it. Stored first, so a lost answer
    // cannot leave the game without the secret the server keeps.
    if (data->UserSecret.empty()) {
      const std::string secret = engine::RandomHex(32);
      // An empty result is not stored, so the secret stays missing and the next start tries again;
      // the login log goes out either way.
      if (!secret.empty()) data->SetAndSaveUserSecret(secret);
    }
    SendLoginLog();
    return;
  }
  webRequest_->GetNewUserID(engine::BindToLife<const WebRequestData*>(
      *this, [this](const WebRequestData* d) { CallbackCreateUserID(d); }));
}

// Without a usable answer the stored id stays empty, which is what makes the next start ask again.
// A new player gets no login log from here.
void AppManager::CallbackCreateUserID(const WebRequestData* data) {
  if (!data || data->errcd != 0) return;  // asked again at the next start
  DataManager* dm = DataManager::Instance();
  if (!dm) return;
  dm->SetUserID(data->userid);
  // Id and secret reach the disk together (an older server answers none: then the next start
  // makes one, as for any player from before secrets).
  if (!data->secret.empty()) dm->SetAndSaveUserSecret(data->secret);
}

void AppManager::SendLoginLog() {
  if (isLoginLogSent) return;
  // Set before the request goes out, not on its answer, so a lost login log is not repeated from
  // here.
  isLoginLogSent = true;
  DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty() || !webRequest_) return;
  webRequest_->SendLoginLog(data->UserID, data->PlayCnt, data->numOfTicketFree);
}

void AppManager::ShowPlayerHeldElsewhere() {
  if (std::exchange(isPlayerHeldElsewhereShown_, true)) return;
  const DataManager* data = DataManager::Instance();
  ShowCommonMessageDialog(PlayerHeldElsewhereMessage(data ? data->UserID : ""), "OK", false, nullptr,
                          PlayerHeldElsewhereTitle(), "", false, nullptr);
}

std::string AppManager::PlayerHeldElsewhereTitle() {
  return IsJP() ? "別の端末で使用中です" : "Held by Another Device";
}

std::string AppManager::PlayerHeldElsewhereMessage(const std::string& userId) {
  std::string text = IsJP() ? "このプレイヤー（ID {0}）は別の端末で使われているため、"
                              "この端末からはランキングに参加できません。\n"
                              "取り戻すには、このIDを添えてお問い合わせください。"
                            : "This player (ID {0}) is held by another device, so this device "
                              "cannot take part in the leaderboards.\n"
                              "To get it back, contact us with this ID.";
  // Both texts must keep the {0} mark: without it find returns npos and replace throws
  // std::out_of_range.
  text.replace(text.find("{0}"), 3, userId);
  return text;
}

void AppManager::SetTargetFrameRate(bool isEco) {
  engine::Time::SetTargetFrameRate(isEco ? 30 : 60);
}

void AppManager::CallbackNativeSystemCheck(const std::string& text) {
  // A text with nothing after its two-character prefix leaves NativeScale as it was, while one
  // whose rest is not a number, such as "S:abc", sets it to 0 below.
  if (text.size() <= 2) return;
  try {
    NativeScale = std::stof(text.substr(2));
  } catch (const std::exception&) {
    NativeScale = 0.0f;
  }
}

void AppManager::ShowCommonMessageDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                                         std::function<void()> callback1, const std::string& title,
                                         const std::string& button2, bool isStrong2,
                                         std::function<void()> callback2) {
  // Without a dialog the message is dropped and neither callback runs, so a caller must not count
  // on one of them to carry on.
  if (!commonMsgDlg) return;
  // Start leaves the dialog's object inactive, so it is switched on before it is filled.
  commonMsgDlg->gameObject().SetActive(true);
  commonMsgDlg->ShowDialog(msg, button1, isStrong1, std::move(callback1), title, button2, isStrong2,
                           std::move(callback2));
}

void AppManager::ShowCommonMessageDialog(const std::string& msg) {
  ShowCommonMessageDialog(msg, "OK", false, nullptr, "", "", false, nullptr);
}

void AppManager::OpenURLTovrinHPWork() {
  const BuildSettings& s = BuildSettings::Current();
  if (engine::PlatformServices* platform = engine::PlatformServices::Current())
    platform->browser.Open(IsJP() ? s.URLTovrinHPWorkJP : s.URLTovrinHPWorkEN);
}

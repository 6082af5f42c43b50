// The game's part of the state dump: phase, open dialog, run state, stored fields and keys.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "My/Brondel.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/AdsNetworkA.h"
#include "My/Script/AdsMng/AdsNetworkB.h"
#include "My/Script/AdsMng/AdsNetworkC.h"
#include "My/Script/AdsMng/LaunchAdManager.h"
#include "My/Script/Controller/ControllerBase.h"
#include "My/Script/Controller/GameController.h"
#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/SettingDialogController.h"
#include "My/Script/Controller/TutorialController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/MyAdVideoManager.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Objects/NumberPanel.h"
#include "My/Script/Objects/SignBoardMyAd.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/FullFormatAds.h"
#include "engine/ui/Text.h"

namespace {
// Copies the run's values under the names of their DataManager fields, so a reader of the dump can
// match a key to the code directly. The game state is the exception in form: it goes out as a name
// instead of a number.
nlohmann::json RunState(const DataManager& d) {
  return {
      {"currentCourse", d.currentCourse},
      {"stage1Type", d.stage1Type},
      {"stage2Type", d.stage2Type},
      {"stage3Type", d.stage3Type},
      {"stage", d.stage},
      {"stageType", d.stageType},
      {"isTraining", d.isTraining},
      {"isCustomCourse", d.isCustomCourse},
      {"limitTimeSec", d.limitTimeSec},
      {"baseScore", d.baseScore},
      {"score1", d.score1},
      {"score2", d.score2},
      {"score3", d.score3},
      {"totalScore", d.totalScore},
      {"rankNow", d.rankNow},
      {"isBestScore", d.isBestScore},
      {"numOfShot", d.numOfShot},
      {"numOfGoal", d.numOfGoal},
      {"numOfSwish", d.numOfSwish},
      {"numOfMaxCombo", d.numOfMaxCombo},
      {"isStageCompleted", d.isStageCompleted},
      {"numOfRetry", d.numOfRetry},
      {"isEndCourse", d.isEndCourse},
      {"stageSceneName", d.stageSceneName},
      {"currentHoopsType", d.currentHoopsType},
      {"hoopsStartBalls", d.hoopsStartBalls},
      {"hoopsBaseScore", d.hoopsBaseScore},
      {"hoopsTmpRound", d.hoopsTmpRound},
      {"hoopsTmpScore", d.hoopsTmpScore},
      {"hoopsTmpBallLeft", d.hoopsTmpBallLeft},
      {"hoopsTmpShots", d.hoopsTmpShots},
      {"hoopsTmpGoals", d.hoopsTmpGoals},
      {"hoopsTmpSwishes", d.hoopsTmpSwishes},
      {"gmstate", DataManager::GameStateName(d.gmstate)},
  };
}

// The two dates are written as raw tick counts, not as text, so an unset date shows up as its
// plain number. The launch ad times further down are treated differently and become ISO strings or
// null.
nlohmann::json StoredFields(const DataManager& d) {
  return {
      {"AppSVURL", d.AppSVURL},
      {"UserID", d.UserID},
      {"PlayCnt", d.PlayCnt},
      {"BannerCount", d.BannerCount},
      {"RectCount", d.RectCount},
      {"InsteCount", d.InsteCount},
      {"CountAdReward", d.CountAdReward},
      {"appearedStageType", d.appearedStageType},
      {"WallMaterialFlag", d.WallMaterialFlag},
      {"SEVolume", d.SEVolume},
      {"BGMVolume", d.BGMVolume},
      {"AdsRewardOn", d.AdsRewardOn},
      {"LastSelectedRankingTabIndex", d.LastSelectedRankingTabIndex},
      {"LastSelectedRanking100orMe", d.LastSelectedRanking100orMe},
      {"LastSelectedTrainingTabIndex", d.LastSelectedTrainingTabIndex},
      {"LastSelectedTimeLimitIndex", d.LastSelectedTimeLimitIndex},
      {"LastSelectedBaseScoreIndex", d.LastSelectedBaseScoreIndex},
      {"LastSelectedStageTypeIndex", d.LastSelectedStageTypeIndex},
      {"LastCustomStage1Index", d.LastCustomStage1Index},
      {"LastCustomStage2Index", d.LastCustomStage2Index},
      {"LastCustomStage3Index", d.LastCustomStage3Index},
      {"SwitchOnOffHelp", d.SwitchOnOffHelp},
      {"TutoSwitchOnOff", d.TutoSwitchOnOff},
      {"IsFirstTuto", d.IsFirstTuto},
      {"ShownReviewCourseNumber", d.ShownReviewCourseNumber},
      {"ShownReviewHoop9Rank", d.ShownReviewHoop9Rank},
      {"IsNewMarkEndMultiHoopsMenu", d.IsNewMarkEndMultiHoopsMenu},
      {"numOfTicketFree", d.numOfTicketFree},
      {"dtGiftTime", d.dtGiftTime.ticks},
      {"dtStoreReview", d.dtStoreReview.ticks},
      {"dicCourseBestScore", d.dicCourseBestScore},
      {"dicCourseBestRank", d.dicCourseBestRank},
      {"dicStageBestScore", d.dicStageBestScore},
  };
}
// Both game controllers count their states alike.
template <class GameState>
const char* StageStateName(GameState s) {
  // The enum type is deduced from the argument, so each controller can keep its own enumeration as
  // long as it has these five enumerators; dropping or renaming one there breaks the build here.
  // There is no default case, which lets a compiler warn about a new enumerator that isn't
  // handled. Until it is, such a value falls through to "?".
  switch (s) {
    case GameState::READY:
      return "READY";
    case GameState::PLAYING:
      return "PLAYING";
    case GameState::GAMEEND:
      return "GAMEEND";
    case GameState::RESULT:
      return "RESULT";
    case GameState::NEXTSTAGE:
      return "NEXTSTAGE";
  }
  return "?";
}

// The stage being played, while a stage scene is up.
nlohmann::json StageState(const GameController& c) {
  // A start time of zero or less counts as a clock that has not started, and the full play time is
  // reported. Once it runs, the value is held at zero from below: if TimeLeftAt gives 12 the dump
  // says 12, and if it gives -2 the dump says 0.
  const int timeLeft = c.startTime > 0.0f ? std::max(0, c.TimeLeftAt(engine::Time::time())) : c.playTime;
  // Stays null when the controller has no goal object, so a reader can tell a missing hoop from
  // one at the origin, which would be [0, 0, 0].
  nlohmann::json hoop = nullptr;
  if (c.objGoal) {
    const glm::vec3 p = c.objGoal->transform().position();
    hoop = {p.x, p.y, p.z};
  }
  return {{"state", StageStateName(c.state)},
          {"score", c.score},
          {"combo", c.combo},
          {"numShot", c.numShot},
          {"numGoal", c.numGoal},
          {"numSwish", c.numSwish},
          {"numMaxCombo", c.numMaxCombo},
          {"timeLeft", timeLeft},
          {"hoop", hoop}};
}
// The HOOP-9 game being played, while its scene is up.
nlohmann::json HoopsState(const GameHoopsController& c) {
  // Starts as an explicit array so that a missing number panel yields [] and not null. Flags are
  // appended in the panel's own order, so a position in the JSON is the position in `flags`.
  nlohmann::json panel = nlohmann::json::array();
  if (c.numberPanel)
    for (int flag : c.numberPanel->flags) panel.push_back(flag);
  return {{"state", StageStateName(c.state)},
          {"round", c.round},
          {"ballLeft", c.ballLeft},
          {"score", c.score},
          {"numShot", c.numShot},
          {"numGoal", c.numGoal},
          {"numSwish", c.numSwish},
          {"panel", panel},
          {"isRoundCompleted", c.isRoundCompleted},
          {"basePoint", c.basePoint()}};
}

// The settings dialog as the player sees it, while it is up.
nlohmann::json SettingsState(const SettingDialogController& c) {
  // Both helpers accept an unset reference: a missing slider reads as 0 and a missing object as
  // hidden. A missing switch therefore comes out as off, the same as one that is turned off.
  auto value = [](const engine::Ref<SettingSlider>& s) { return s ? s->GetValue() : 0.0f; };
  // Asks for activity in the whole hierarchy, so an object whose own flag is on but whose parent
  // is hidden counts as not shown.
  auto shown = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
  // The two switches are sliders read against a threshold of 0.5: a value of 1 gives true, while
  // 0.5 exactly gives false. For the wall, -1 stands for a missing segment control, since 0 is a
  // valid selection.
  return {{"seVolume", value(c.settingSliderSE)},
          {"bgmVolume", value(c.settingSliderBGM)},
          {"rewardOn", value(c.settingRewardedAds) > 0.5f},
          {"tutoOn", value(c.switchTuto) > 0.5f},
          {"wall", c.segWallMat ? c.segWallMat->GetSelectedIndex() : -1},
          {"playerName", c.textPlayerName ? c.textPlayerName->text : std::string()},
          {"editingName", c.isEditingName()},
          {"giftOffered", shown(c.objCodeEntryArea)},
          {"helpShown", shown(c.objHelpContents)},
          {"consentButton", shown(c.objAdsConsent)}};
}

nlohmann::json ConsentState(const ConsentManager& c) {
  return {{"isGDPR", c.IsGDPR()},
          {"canShowAds", c.CanShowAds()},
          {"canShowPersonalizedAds", c.CanShowPersonalizedAds()},
          {"formLoaded", c.IsConsentFormLoaded},
          {"skipConsent", c.IsSkipConsent},
          {"formShown", c.formShown}};
}

// `d` may be null; the four counters then read 0 while the rest of the ad state is still reported.
nlohmann::json AdsState(const AdsManager& ads, const DataManager* d) {
  nlohmann::json showing = nullptr;
  // Null while no ad is on screen; otherwise the slot and the network that fills it.
  if (auto now = ads.ShowingNow()) showing = {{"slot", now->slot}, {"network", now->network}};
  // A network gets a key here only when the manager holds a pointer to it, so a reader must check
  // that "A", "B" or "C" exists before looking inside. Starting from object() keeps the value {}
  // and not null when none is there.
  nlohmann::json networks = nlohmann::json::object();
  // This network has no loaded flag for its interstitial and reward ads here: holding the ad
  // object is what counts as loaded, whereas the banner and the rectangle have flags of their own.
  if (const AdsNetworkA* a = ads.adsNetworkA)
    networks["A"] = {{"initialized", a->isInitialized},  {"bannerLoaded", a->isLoadedBanner},
                     {"rectLoaded", a->isLoadedRect},    {"insteLoaded", a->insteAd != nullptr},
                     {"insteOpened", a->isInsteOpened},  {"rewardLoaded", a->rewardAd != nullptr},
                     {"rewardOpened", a->isRewardOpened}};
  if (const AdsNetworkB* b = ads.adsNetworkB)
    networks["B"] = {{"initCalled", b->isInitCalled},
                     {"initComplete", b->isInitComplete},
                     {"insteReady", b->IsInsteReady()},
                     {"rewardReady", b->IsRewardAdsReady()}};
  if (const AdsNetworkC* c = ads.adsNetworkC)
    networks["C"] = {{"initComplete", c->isInitComplete},
                     {"insteLoaded", c->isLoadedInste},
                     {"rewardLoaded", c->isLoadedReward}};
  // Zero ticks in either time below means it was never set, and null is written in that case so
  // that the default date is not mistaken for a real one.
  const LaunchAdManager& launch = LaunchAdManager::Instance();
  return {{"isConsent", ads.IsConsent},
          {"showing", showing},
          {"BannerCount", d ? d->BannerCount : 0},
          {"RectCount", d ? d->RectCount : 0},
          {"InsteCount", d ? d->InsteCount : 0},
          {"CountAdReward", d ? d->CountAdReward : 0},
          {"networks", networks},
          {"launchAd",
           {{"held", launch.IsAdAvailable()},  // an ad past its 4 h is held no more
            {"showing", launch.isShowingAd},
            {"loadTime", launch.loadTime.ticks ? nlohmann::json(launch.loadTime.ToIsoString()) : nullptr},
            {"lastShownTime",
             launch.lastShownTime.ticks ? nlohmann::json(launch.lastShownTime.ToIsoString()) : nullptr}}}};
}
}  // namespace

// Fills `game` in place. "phase", "dialog", "promo" and "prefs" are written on each call, while
// the other sections written here, such as "run", "stage" or "consent", appear only when the
// object they describe is found. A reader must therefore treat a missing key as "not up" and not
// as an error. The lookups don't depend on one another, so one absent manager leaves the remaining
// sections intact.
void DumpGameState(nlohmann::json& game) {
  game["phase"] = GamePhaseName(AppManager::currentGamePhase);
  // Written first so the key exists whatever follows. It remains null when there is no app
  // manager, when the current controller is not a ControllerBase, when that screen names no
  // dialog, or when the named scene is not found.
  game["dialog"] = nullptr;
  const AppManager* app = AppManager::Instance();
  if (const auto* screen = app ? dynamic_cast<const ControllerBase*>(app->baseController.Get()) : nullptr;
      screen && !screen->sceneDialog.empty()) {
    // The controller holds just a scene name, which alone does not prove that the dialog is up, so
    // the name is checked against the scene manager before it is reported.
    if (engine::Engine::Current().scenes().GetSceneByName(screen->sceneDialog))
      game["dialog"] = screen->sceneDialog;
  }
  // The user ID is written twice, inside "fields" and at the top level as "userId", so a change to
  // one spelling leaves readers of the other unaffected.
  if (const DataManager* d = DataManager::Instance()) {
    game["run"] = RunState(*d);
    game["fields"] = StoredFields(*d);
    game["userId"] = d->UserID;
  }
  if (const GameController* stage = engine::FindObjectOfType<GameController>())
    game["stage"] = StageState(*stage);
  if (const GameHoopsController* hoops = engine::FindObjectOfType<GameHoopsController>())
    game["hoops"] = HoopsState(*hoops);
  // The result panel as the player reads it, while it is up.
  if (const Result* result = engine::FindObjectOfType<Result>()) {
    // A label that is missing or hidden by itself or a parent gives null, while a visible label
    // with no text gives "". That keeps figures which the panel holds but does not show out of the
    // dump.
    auto text = [](const engine::Ref<engine::Text>& t) {
      return t && t->gameObject().activeInHierarchy() ? nlohmann::json(t->text) : nlohmann::json(nullptr);
    };
    game["result"] = {{"score", text(result->textScore)},
                      {"rank", text(result->textRank)},
                      {"position", text(result->textRankingRank)},
                      {"goalRate", text(result->textGoalRate)},
                      {"swishRate", text(result->textSwishRate)}};
  }
  // The first stage's lesson, while a course stage is up.
  if (const TutorialController* tuto = engine::FindObjectOfType<TutorialController>(true)) {
    // A missing help switch reads as off. The cut at 0.5 is the one used for the switches in
    // SettingsState.
    const bool helpOn = tuto->switchHelp && tuto->switchHelp->GetValue() > 0.5f;
    game["tutorial"] = {
        {"on", tuto->IsTutorialOn}, {"helpOn", helpOn}, {"fingerShown", tuto->isFingerShown()}};
  }
  if (const SettingDialogController* settings = engine::FindObjectOfType<SettingDialogController>())
    game["settings"] = SettingsState(*settings);
  // Adds "title", "courseSelect", "training" and "ranking" to this same object. Those names must
  // stay distinct from the ones used here, because a later assignment to the same key replaces the
  // earlier value.
  DumpMenuState(game);
  if (AppManager* app = AppManager::Instance(); app && app->ConsentMng())
    game["consent"] = ConsentState(*app->ConsentMng());
  // Passes the DataManager on unchecked, since AdsState copes with a null one.
  if (const AdsManager* ads = AdsManager::Instance()) game["ads"] = AdsState(*ads, DataManager::Instance());
  // The maker's own promotion on screen: every video slot, and the court's sign board.
  nlohmann::json slots = nlohmann::json::array();
  // One entry per video slot found, so several can be listed at once; with none the list is [].
  for (const MyAdVideoManager* slot : engine::FindObjectsOfType<MyAdVideoManager>())
    slots.push_back({{"state", slot->state()}, {"file", slot->file()}});
  // Null tells that no sign board was found, which differs from a board that exists with "shown"
  // false.
  nlohmann::json board = nullptr;
  if (const SignBoardMyAd* sign = engine::FindObjectOfType<SignBoardMyAd>(true))
    board = {{"shown", sign->shown()}, {"file", sign->file()}, {"jump", sign->jumpURL}};
  game["promo"] = {{"videoSlots", slots}, {"signBoard", board}};
  nlohmann::json prefs = nlohmann::json::object();
  if (const engine::PlatformServices* platform = engine::PlatformServices::Current()) {
    // Each stored value is a variant, and visiting it assigns the held type directly, so a number
    // stays a JSON number and a string a JSON string. The copy takes in the user secret as well,
    // which is why the replacement below has to run after this loop.
    for (const auto& e : platform->prefs.Entries())
      std::visit([&](const auto& v) { prefs[e.key] = v; }, e.value);
    // The secret never leaves the store; a dump only tells whether there is one.
    if (prefs.contains(StoredKeys::UserSecret)) prefs[StoredKeys::UserSecret] = "(set)";
  }
  // Handed over only now, after the secret has been replaced: assigning copies the object, so a
  // change to the local `prefs` after this line would not reach the dump. Without platform
  // services the value is {}.
  game["prefs"] = prefs;
}

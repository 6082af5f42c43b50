/*
 * Switches the phase, clock, launcher, pause button and game state together, so that they agree on
 * whether play is paused. A null launcher or button is skipped.
 */
#include "My/Script/Controller/PlayPause.h"

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/Launcher.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace play_pause {

void Pause(Launcher* launcher, engine::GameObject* pauseButton) {
  AppManager::currentGamePhase = GamePhase::GamePause;
  engine::Time::SetTimeScale(0.0);
  if (launcher) launcher->isPaused = true;
  if (pauseButton) pauseButton->SetActive(false);
  if (DataManager* data = DataManager::Instance()) data->gmstate = DataManager::GameState::PAUSE;
}

void Resume(Launcher* launcher, engine::GameObject* pauseButton) {
  AppManager::currentGamePhase = GamePhase::Game;
  // Shared with scene changes, which need the clock and launcher freed but not the phase, game
  // state or button changed.
  ReleaseClock(launcher);
  if (pauseButton) pauseButton->SetActive(true);
  if (DataManager* data = DataManager::Instance()) data->gmstate = DataManager::GameState::PLAYING;
  if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

void ReleaseClock(Launcher* launcher) {
  // The scale outlives the panel, so a scene change made without this would start with a stopped
  // clock.
  engine::Time::SetTimeScale(1.0);
  if (launcher) launcher->isPaused = false;
}

}  // namespace play_pause

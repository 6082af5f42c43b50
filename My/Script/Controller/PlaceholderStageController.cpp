/*
 * Marks the game as playing when the scene wakes, and on exit resets the run's data and moves to
 * the title.
 */
#include "My/Script/Controller/PlaceholderStageController.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"

void PlaceholderStageController::AwakeController() {
  AppManager::currentGamePhase = GamePhase::Game;
  if (DataManager* data = DataManager::Instance()) data->gmstate = DataManager::GameState::PLAYING;
}

void PlaceholderStageController::OnClickExit() {
  if (isExiting_) return;  // repeated taps change the scene once
  isExiting_ = true;
  DataManager* data = DataManager::Instance();
  AppManager* app = AppManager::Instance();
  if (!data || !app) return;
  // Copied before ResetData, so MoveScene gets the name of the scene being left whatever the reset
  // does to the field.
  const std::string current = data->stageSceneName;
  data->ResetData();
  app->MoveScene("Title", current, true, nullptr, 0.0f);
}

/*
 * Hands DataManager's stage-scene callback to a static handler that asks AppManager for the scene
 * change; when either manager is missing, nothing happens.
 */
#include "My/Script/Controller/StageFlow.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "engine/core/GameObject.h"

void StageFlow::Awake() {
  if (DataManager* data = GetComponent<DataManager>())
    data->onStageSceneChosen = &StageFlow::MoveToStageScene;
}

void StageFlow::MoveToStageScene(const std::string& newScene, const std::string& oldScene) {
  if (AppManager* app = AppManager::Instance()) app->MoveScene(newScene, oldScene, true, nullptr, 0.0f);
}

#include "My/Script/Objects/WallMatChanger.h"

#include "My/Script/Manager/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

void WallMatChanger::Start() {
  ChangeMaterial();
}

void WallMatChanger::ChangeMaterial() {
  const DataManager* data = DataManager::Instance();
  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!data || !renderer || matWalls.empty()) return;
  const int flag = data->WallMaterialFlag;
  // A flag from an older store or a later version may point past the looks this build has.
  if (flag < 0 || flag >= static_cast<int>(matWalls.size())) return;
  renderer->material = matWalls[static_cast<std::size_t>(flag)];
}

#include "My/Scenes/HoopWall.h"

#include <vector>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"

WallMatChanger& BuildHoopWall(engine::Scene& scene, const std::string& name, const glm::vec3& position,
                              const glm::vec3& size, engine::Transform* parent) {
  engine::GameObject& wall = scene.CreateObject(name, parent);
  wall.transform().SetLocalPosition(position);
  // The stored look goes on at once, so the first frame shows it and no other look is painted.
  const DataManager* data = DataManager::Instance();
  const int stored = data ? data->WallMaterialFlag : 0;
  const int shown = stored >= 0 && stored < WallLookCount ? stored : 0;
  std::vector<engine::Material> looks = WallLookMaterials(shown);
  // A new look is noticed by the renderer and drawn into the still picture anew.
  wall.AddComponent<engine::MeshRenderer>(engine::MakeBox(size), looks[static_cast<std::size_t>(shown)]).isStatic =
      true;
  auto& changer = wall.AddComponent<WallMatChanger>();
  changer.matWalls = std::move(looks);
  return changer;
}

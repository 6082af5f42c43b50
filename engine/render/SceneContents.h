#pragma once

#include <vector>

#include "engine/render/Light.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleBurst;
class Scene;

// What the running scenes want drawn this frame: enabled cameras in draw order (depth, then
// scene order), the enabled mesh renderers and bursts, and the lighting. Renderers kept only for
// preparation are left out of what is drawn and counted in what is prepared.
struct SceneContents {
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> meshes;
  std::vector<ParticleBurst*> bursts;
  LightingSettings lighting;

  // Empty when no engine runs.
  static SceneContents Collect();
  // What to get ready of the given scenes, running or not (a scene held before its activation).
  static SceneContents CollectToPrepare(const std::vector<Scene*>& scenes);

 private:
  static SceneContents CollectFrom(const std::vector<Scene*>& scenes, bool preparing);
};

}  // namespace engine

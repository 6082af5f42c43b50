#pragma once

// The pieces every play scene's court is made of: surfaces and paint, boxes and trigger zones,
// signs, the balls, a hoop, the court itself with camera, light and launcher tray, and the HUD's
// big announcements and pop-ups. The course stages and HOOP-9 build their scenes from these.
#include <glm/glm.hpp>
#include <string>

#include "My/Scenes/StageScene.h"
#include "My/Scenes/StageSceneArt.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {
class AnimatedText;
class Camera;
class MeshRenderer;
class ParticleBurst;
class Scene;
class Transform;
}  // namespace engine
class EffectText;
class Launcher;

namespace court {

engine::PhysicMaterial Surface(float bounciness, float friction = 0.6f,
                               engine::PhysicMaterialCombine bounce = engine::PhysicMaterialCombine::Average);
engine::Material Paint(glm::vec3 color, float specular = 0.25f, float shininess = 24.0f);

engine::GameObject& Object(engine::Scene& scene, const std::string& name, glm::vec3 position,
                           engine::Transform* parent = nullptr);
// A box that is seen and felt alike.
engine::GameObject& SolidBox(engine::Scene& scene, const std::string& name, glm::vec3 position,
                             glm::vec3 size, const engine::Material& look, const engine::PhysicMaterial& feel,
                             engine::Transform* parent = nullptr);
// A trigger box that taps are cast through.
engine::GameObject& Zone(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size,
                         engine::Transform* parent = nullptr);
// A thin sign facing the player, a little in front of the wall.
engine::GameObject& Sign(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec2 size,
                         const engine::TexturePtr& picture, engine::Transform* parent = nullptr);

// How one hoop is shaped: the course's hoop by default.
struct HoopShape {
  float ringHeight = stage_layout::RingHeight;
  glm::vec2 boardSize{5.0f, 3.3f};
  engine::TexturePtr boardPicture;  // the court's plain board when empty
  std::string upperZoneName = "GoalUpperSquare";
  std::string underZoneName = "GoalUnderSquare";
  engine::Transform* parent = nullptr;  // the hoop's root hangs under this, or at the scene's top
  float yawDegrees = 0.0f;              // turned about its foot; positive turns +z towards +x
  float poleBehind = 2.0f;              // how far behind the board the pole stands
};
// What a hoop is made of, for the scene to put its goal components on.
struct HoopParts {
  engine::GameObject* root = nullptr;
  engine::GameObject* upperZone = nullptr;
  engine::GameObject* underZone = nullptr;
  engine::ParticleBurst* burst = nullptr;
  engine::MeshRenderer* boardFace = nullptr;
  engine::MeshRenderer* ring = nullptr;
};
// Board, pole, ring (its colliders come from GoalRIng), net and the two empty goal zones, with
// the root at `position` on the floor.
HoopParts BuildHoop(engine::Scene& scene, const std::string& name, glm::vec3 position,
                    const stage_art::CourtColors& colors, const HoopShape& shape);

// The court around the hoops: camera and light, floor, wall, stands, signs ("SignBoardGroup",
// "SignBoardGroupJP", "Tovrin", the promotion board), out-of-bounds zones and the launch tray.
struct Court {
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  engine::GameObject* shotPoint = nullptr;
  engine::GameObject* balls = nullptr;
};
Court BuildCourt(engine::Scene& scene, const stage_art::CourtColors& colors);
// The launcher on the court's camera: the ball templates, shot point, ball parent and the court's
// tuning; disabled until play starts.
void SetUpLauncher(Launcher& launcher, const Court& court, bool withColorBalls,
                   const stage_layout::ShotTuning& tuning = stage_layout::Shot);

template <class G>
G& Quiet(G& graphic) {
  graphic.raycastTarget = false;  // HUD pieces must never stop a grab of the ball
  return graphic;
}
// "READY?", "START!" and the like: a big outlined text that pops and holds for `hold` seconds.
engine::AnimatedText& BigAnnouncement(engine::GameObject& canvas, const std::string& name,
                                      const std::string& text, glm::vec4 color, double hold);
// A goal pop-up ("+300", "SWISH!") at `at` from the canvas centre.
EffectText& Popup(engine::GameObject& canvas, const std::string& name, const std::string& text, int size,
                  glm::vec2 at, glm::vec4 color);

}  // namespace court

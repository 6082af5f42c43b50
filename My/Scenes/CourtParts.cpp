// The court pieces every play scene is built from (see CourtParts.h).
#include "My/Scenes/CourtParts.h"

#include <cmath>
#include <memory>
#include <string>

#include "My/Scenes/HoopWall.h"
#include "My/Scenes/StageSceneArt.h"
#include "My/Script/CanvasCameraLayout/CameraFit.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Objects/Area.h"
#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/GoalRIng.h"
#include "My/Script/Objects/Launcher.h"
#include "My/Script/Objects/SignBoardMyAd.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Text.h"

using ui::Layout;
namespace L = stage_layout;

namespace court {

namespace {
constexpr int IgnoreRaycastLayer = 2;
}  // namespace

// Surfaces, as the ball feels them.
engine::PhysicMaterial Surface(float bounciness, float friction, engine::PhysicMaterialCombine bounce) {
  engine::PhysicMaterial m;
  m.bounciness = bounciness;
  m.dynamicFriction = friction;
  m.staticFriction = friction;
  m.bounceCombine = bounce;
  return m;
}

engine::Material Paint(glm::vec3 color, float specular, float shininess) {
  engine::Material m;
  m.color = glm::vec4(color, 1.0f);
  m.specular = specular;
  m.shininess = shininess;
  return m;
}

engine::GameObject& Object(engine::Scene& scene, const std::string& name, glm::vec3 position,
                           engine::Transform* parent) {
  engine::GameObject& o = scene.CreateObject(name, parent);
  o.transform().SetLocalPosition(position);
  return o;
}

// A box that is seen and felt alike.
engine::GameObject& SolidBox(engine::Scene& scene, const std::string& name, glm::vec3 position,
                             glm::vec3 size, const engine::Material& look, const engine::PhysicMaterial& feel,
                             engine::Transform* parent) {
  engine::GameObject& o = Object(scene, name, position, parent);
  o.AddComponent<engine::MeshRenderer>(engine::MakeBox(size), look);
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.size = size;
  box.material = feel;
  return o;
}

namespace {
void MarkStatic(engine::GameObject& o) {
  o.GetComponent<engine::MeshRenderer>()->isStatic = true;
}
}  // namespace

engine::GameObject& Zone(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size,
                         engine::Transform* parent) {
  engine::GameObject& o = Object(scene, name, position, parent);
  // Taps are cast through zones to the ball and the signs behind them.
  o.SetLayer(IgnoreRaycastLayer);
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.size = size;
  box.isTrigger = true;
  return o;
}

void OutOfBounds(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size) {
  Zone(scene, name, position, size).AddComponent<Area>();
}

// A thin sign facing the player, a little in front of the wall.
engine::GameObject& Sign(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec2 size,
                         const engine::TexturePtr& picture, engine::Transform* parent) {
  engine::GameObject& o = Object(scene, name, position, parent);
  o.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
  engine::Material m;
  m.texture = picture;
  m.unlit = true;
  o.AddComponent<engine::MeshRenderer>(engine::MakePlane(size.x, size.y), m).isStatic = true;
  // Taps find signs by ray; the plane's collider is a thin slab in its own (rotated) frame.
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.size = {size.x, 0.05f, size.y};
  box.material = Surface(0.6f);
  return o;
}

// How a ball looks: a leather sphere with a soft shadow below it.
engine::MeshRenderer& AddBallLook(engine::GameObject& o, const engine::MeshPtr& mesh, bool colorBall) {
  engine::Material look;
  look.texture = stage_art::BallTexture(colorBall);
  look.specular = 0.18f;
  look.shininess = 16.0f;
  look.rim = 0.2f;
  auto& renderer = o.AddComponent<engine::MeshRenderer>(mesh, look);
  renderer.castShadow = true;
  return renderer;
}

engine::Prefab BallPrefab(const engine::MeshPtr& mesh, bool colorBall) {
  return [mesh, colorBall](engine::GameObject& o) {
    o.SetLayer(engine::LayerOf("NewBall"));
    AddBallLook(o, mesh, colorBall);
    auto& sphere = o.AddComponent<engine::SphereCollider>();
    sphere.radius = L::BallRadius;
    sphere.material = Surface(0.8f);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.mass = 0.6f;
    // Air slows the ball over its flight, so it comes down into the ring steeper than it left.
    body.drag = L::BallDrag;
    body.angularDrag = 0.3f;
    // The launcher's backspin is well above the default clamp.
    body.maxAngularVelocity = 25.0f;
    o.AddComponent<Ball>();
  };
}

HoopParts BuildHoop(engine::Scene& scene, const std::string& name, glm::vec3 position,
                    const stage_art::CourtColors& colors, const HoopShape& shape) {
  engine::GameObject& root = Object(scene, name, position, shape.parent);
  root.transform().SetLocalEulerAngles({0.0f, shape.yawDegrees, 0.0f});
  engine::Transform* t = &root.transform();
  // Rim and board keep the lesser bounce of the two, so a ball that clips them drops in as
  // often as it flies off.
  const engine::PhysicMaterial rim = Surface(0.6f, 0.6f, engine::PhysicMaterialCombine::Minimum);
  const float ringHeight = shape.ringHeight;
  const glm::vec3 ringCenter{0.0f, ringHeight, L::RingCenterLocal.z};
  // The board's centre stands 0.9 above the ring, the pole reaches up to it.
  const float boardY = ringHeight + 0.9f;

  // The pole stands behind the board; its foot is the base the swinging hoop watches.
  engine::GameObject& base = Object(scene, "GoalBase", {0.0f, 0.0f, shape.poleBehind}, t);
  base.AddComponent<engine::MeshRenderer>(engine::MakeBox({1.6f, 0.3f, 1.6f}), Paint(colors.accent * 0.5f));
  engine::GameObject& pole = Object(scene, "Pole", {0.0f, boardY / 2.0f, 0.0f}, &base.transform());
  pole.AddComponent<engine::MeshRenderer>(engine::MakeCylinder(0.22f, boardY),
                                          Paint({0.25f, 0.27f, 0.30f}, 0.5f, 48.0f));
  pole.AddComponent<engine::BoxCollider>().size = {0.44f, boardY, 0.44f};
  // The arm behind the board is only seen: a ball that flew over the board falls past it.
  Object(scene, "Arm", {0.0f, ringHeight + 0.5f, 1.05f}, t)
      .AddComponent<engine::MeshRenderer>(engine::MakeBox({0.3f, 0.3f, 1.9f}),
                                          Paint({0.25f, 0.27f, 0.30f}, 0.5f));

  const glm::vec2 boardSize = shape.boardSize;
  engine::GameObject& board = SolidBox(scene, "BackBoard", {0.0f, boardY, 0.075f},
                                       {boardSize.x, boardSize.y, 0.15f}, engine::Material{}, rim, t);
  engine::Material glass;
  glass.texture = shape.boardPicture ? shape.boardPicture : stage_art::BackboardTexture(colors);
  glass.specular = 0.6f;
  glass.shininess = 64.0f;
  board.GetComponent<engine::MeshRenderer>()->material = glass;
  // The picture goes on a plane just in front of the board so it reads the right way round.
  engine::GameObject& face = Object(scene, "BoardFace", {0.0f, boardY, -0.005f}, t);
  face.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
  auto& faceRenderer =
      face.AddComponent<engine::MeshRenderer>(engine::MakePlane(boardSize.x, boardSize.y), glass);

  // The ring's colliders sit on a circle of the ring object's space; turned to face the player,
  // that circle is centred right in front of the board.
  engine::GameObject& ring =
      Object(scene, "Ring", {GoalRIng::CenterX, ringHeight - GoalRIng::CenterY, 0.0f}, t);
  ring.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  ring.AddComponent<GoalRIng>().material = rim;
  engine::GameObject& hoop = Object(scene, "RingMesh", ringCenter, t);
  auto& ringRenderer = hoop.AddComponent<engine::MeshRenderer>(
      engine::MakeTorus(GoalRIng::RingRadius, 0.06f, 64, 12), Paint({0.95f, 0.30f, 0.08f}, 0.7f, 64.0f));
  SolidBox(scene, "RingBracket", {0.0f, ringHeight - 0.05f, -0.06f}, {0.5f, 0.14f, 0.12f},
           Paint({0.95f, 0.30f, 0.08f}, 0.6f), rim, t);

  // The net funnels an off-centre ball without bouncing it; a clean one passes untouched.
  engine::GameObject& net = Object(scene, "GoalNet", ringCenter, t);
  engine::NetShape netShape;
  netShape.topRadius = GoalRIng::RingRadius;
  netShape.bottomRadius = 0.72f;
  netShape.height = 1.4f;
  netShape.strands = 16;
  netShape.rings = 6;
  netShape.thickness = 0.028f;
  engine::Material string = Paint({0.98f, 0.98f, 0.98f}, 0.1f);
  string.doubleSided = true;
  net.AddComponent<engine::MeshRenderer>(engine::MakeNet(netShape), string);
  const engine::PhysicMaterial slack = Surface(0.0f, 0.3f, engine::PhysicMaterialCombine::Minimum);
  for (int i = 0; i < 12; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
    auto& knot = net.AddComponent<engine::SphereCollider>();
    knot.radius = 0.08f;
    knot.center = {0.86f * std::sin(a), -0.8f, 0.86f * std::cos(a)};
    knot.material = slack;
  }

  engine::GameObject& upper =
      Zone(scene, shape.upperZoneName, ringCenter + glm::vec3(0.0f, 0.55f, 0.0f), {1.5f, 0.4f, 1.5f}, t);
  engine::GameObject& under =
      Zone(scene, shape.underZoneName, ringCenter + glm::vec3(0.0f, -0.75f, 0.0f), {0.9f, 0.3f, 0.9f}, t);

  engine::GameObject& sparks = Object(scene, "GoalEffect", ringCenter + glm::vec3(0.0f, -0.3f, 0.0f), t);
  auto& burst = sparks.AddComponent<engine::ParticleBurst>();
  burst.count = 48;
  burst.lifetime = 0.9f;
  burst.speedMin = 2.5f;
  burst.speedMax = 6.0f;
  burst.spread = 0.8f;
  burst.startSize = 0.45f;
  burst.endSize = 0.08f;
  burst.startColor = {1.0f, 0.92f, 0.45f, 1.0f};
  burst.endColor = {glm::vec3(colors.accent), 0.0f};
  HoopParts parts;
  parts.root = &root;
  parts.upperZone = &upper;
  parts.underZone = &under;
  parts.burst = &burst;
  parts.boardFace = &faceRenderer;
  parts.ring = &ringRenderer;
  return parts;
}

void BuildSigns(engine::Scene& scene, const stage_art::CourtColors& colors) {
  const glm::vec3 ink{1.0f, 1.0f, 1.0f};
  struct Caption {
    const char* en;
    const char* jp;
    float x;
  };
  const Caption captions[] = {
      {"BRONDEL", "\xE3\x83\x96\xE3\x83\xAD\xE3\x83\xB3\xE3\x83\x87\xE3\x83\xAB", -5.2f},  // ブロンデル
      {"SWISH x3", "\xE3\x82\xB9\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA5 x3",
       5.2f},  // スウィッシュ
  };
  for (int jp = 0; jp < 2; ++jp) {
    engine::GameObject& group = Object(scene, jp ? "SignBoardGroupJP" : "SignBoardGroup", {0.0f, 0.0f, 0.0f});
    for (const Caption& c : captions) {
      const std::string text = jp ? c.jp : c.en;
      Sign(scene, std::string("Sign_") + c.en, {c.x, 3.1f, 27.9f}, {3.6f, 1.2f},
           stage_art::SignTexture(text, colors.accent * 0.85f, ink, 400, 128), &group.transform());
    }
  }
  Sign(scene, "Tovrin", {-5.2f, 1.4f, 27.9f}, {3.6f, 1.0f},
       stage_art::SignTexture("TOVRIN", {0.12f, 0.14f, 0.2f}, {1.0f, 0.85f, 0.3f}, 400, 104));
  // The promotion board stands on its own, so that it can step aside when there is no promotion.
  engine::GameObject& stand = Object(scene, "MyAdSignBoardStand", {0.0f, 0.0f, 0.0f});
  engine::GameObject& board = Sign(
      scene, "MyAdSignBoard", {5.2f, 1.4f, 27.9f}, {3.6f, 1.0f},
      stage_art::SignTexture(AppManager::IsJP() ? "\xE3\x81\x8A\xE7\x9F\xA5\xE3\x82\x89\xE3\x81\x9B" : "NEWS",
                             {0.95f, 0.95f, 0.95f}, colors.accent * 0.7f, 400, 104),
      &stand.transform());
  board.SetTag("SignBoardMyAd");
  board.AddComponent<SignBoardMyAd>();
}

engine::AnimatedText& BigAnnouncement(engine::GameObject& canvas, const std::string& name,
                                      const std::string& text, glm::vec4 color, double hold) {
  engine::Text& label =
      Quiet(ui::Label(canvas, name, text, 190, Layout::At({0.5f, 0.5f}, {0, 120}, {1040, 260}), color));
  label.bold = true;
  label.outline = true;
  label.outlineWidth = 8.0f;
  label.effectAlpha = 0.0f;
  auto& anim = label.gameObject().AddComponent<engine::AnimatedText>();
  anim.duration = 0.3;
  anim.popFrom = 0.2f;
  anim.holdTime = hold;
  anim.fadeOutDuration = 0.2;
  label.gameObject().SetActive(false);
  return anim;
}

EffectText& Popup(engine::GameObject& canvas, const std::string& name, const std::string& text, int size,
                  glm::vec2 at, glm::vec4 color) {
  EffectText& fx =
      ui::PopupText(canvas, name, text, size, Layout::At({0.5f, 0.5f}, at, {720, size * 1.4f}), color);
  if (auto* label = fx.GetComponent<engine::Text>()) {
    Quiet(*label);
    label->outlineWidth = 5.0f;
  }
  return fx;
}

Court BuildCourt(engine::Scene& scene, const stage_art::CourtColors& colors) {
  engine::Physics::SetGravity(L::Gravity);
  const int ballLayer = engine::LayerOf("Ball"), newBallLayer = engine::LayerOf("NewBall");
  // The ball waiting in the launcher is out of play: flying balls pass it by.
  if (ballLayer >= 0 && newBallLayer >= 0) engine::Physics::IgnoreLayerCollision(ballLayer, newBallLayer);

  // Camera and light.
  engine::GameObject& cameraObject = Object(scene, "Main Camera", L::CameraPosition);
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetLocalEulerAngles({L::CameraPitch, 0.0f, 0.0f});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = L::CameraFov;
  camera.backgroundColor = glm::vec4(colors.sky, 1.0f);
  camera.farClipPlane = 200.0f;
  // Taller phones see the court's whole width.
  cameraObject.AddComponent<CameraScreenAutoFix>();
  engine::GameObject& sun = Object(scene, "Directional Light", {0.0f, 20.0f, 0.0f});
  sun.transform().SetLocalEulerAngles({55.0f, -25.0f, 0.0f});
  auto& light = sun.AddComponent<engine::Light>();
  light.color = colors.light;
  light.intensity = colors.lightIntensity;
  light.ambientColor = colors.ambient;
  light.shadowStrength = 0.6f;
  light.shadowFadeHeight = 8.0f;

  // The court.
  engine::GameObject& floor = Object(scene, "Floor", {0.0f, 0.0f, 25.0f});
  engine::Material wood;
  wood.texture = stage_art::CourtTexture(colors);
  wood.specular = 0.3f;
  wood.shininess = 40.0f;
  // The court itself never moves: floor, wall, stands and launcher stay in the camera's still picture.
  floor.AddComponent<engine::MeshRenderer>(engine::MakePlane(30.0f, 60.0f, 8), wood).isStatic = true;
  auto& floorBox = floor.AddComponent<engine::BoxCollider>();
  floorBox.size = {30.0f, 1.0f, 60.0f};
  floorBox.center = {0.0f, -0.5f, 0.0f};
  floorBox.material = Surface(0.8f);

  WallMatChanger& wall = BuildHoopWall(scene, "Wall", {0.0f, 6.0f, 28.5f}, {34.0f, 12.0f, 1.0f});
  auto& wallBox = wall.gameObject().AddComponent<engine::BoxCollider>();
  wallBox.size = {34.0f, 12.0f, 1.0f};
  wallBox.material = Surface(0.6f);
  // Low stands frame the court on both sides.
  for (float side : {-1.0f, 1.0f}) {
    MarkStatic(SolidBox(scene, side < 0 ? "StandLeft" : "StandRight", {side * 12.5f, 1.2f, 16.0f},
                        {1.2f, 2.4f, 26.0f}, Paint(colors.accent * 0.75f, 0.2f), Surface(0.5f)));
    MarkStatic(SolidBox(scene, side < 0 ? "StandLeftTop" : "StandRightTop", {side * 13.5f, 3.0f, 16.0f},
                        {1.2f, 6.0f, 26.0f}, Paint(colors.paint * 0.6f, 0.1f), Surface(0.5f)));
  }
  BuildSigns(scene, colors);

  // Balls leaving the court end here.
  OutOfBounds(scene, "AreaLeft", {-9.8f, 8.0f, 20.0f}, {1.0f, 30.0f, 60.0f});
  OutOfBounds(scene, "AreaRight", {9.8f, 8.0f, 20.0f}, {1.0f, 30.0f, 60.0f});
  OutOfBounds(scene, "AreaFront", {0.0f, 8.0f, 1.2f}, {40.0f, 30.0f, 1.0f});
  OutOfBounds(scene, "AreaBack", {0.0f, 8.0f, 33.0f}, {40.0f, 30.0f, 1.0f});
  OutOfBounds(scene, "AreaBottom", {0.0f, -6.0f, 25.0f}, {80.0f, 1.0f, 90.0f});

  // The launcher: a tray the new ball rolls along to the shot point.
  MarkStatic(SolidBox(scene, "LaunchPad", {0.0f, 1.9f, 4.4f}, {1.3f, 0.3f, 4.2f},
                      Paint(colors.accent, 0.4f, 32.0f), Surface(0.0f, 0.6f)));
  for (float side : {-1.0f, 1.0f})
    Object(scene, side < 0 ? "PadRailLeft" : "PadRailRight", {side * 0.72f, 2.15f, 4.4f})
        .AddComponent<engine::MeshRenderer>(engine::MakeBox({0.14f, 0.22f, 4.2f}), Paint(colors.accent * 0.6f, 0.5f))
        .isStatic = true;
  Object(scene, "PadStand", {0.0f, 0.9f, 4.4f})
      .AddComponent<engine::MeshRenderer>(engine::MakeBox({0.5f, 1.7f, 0.5f}), Paint({0.2f, 0.21f, 0.24f}, 0.4f))
      .isStatic = true;
  Court court;
  court.cameraObject = &cameraObject;
  court.camera = &camera;
  court.shotPoint = &Object(scene, "ShotPoint", L::ShotPoint);
  court.balls = &scene.CreateObject("Balls");
  return court;
}

void SetUpLauncher(Launcher& launcher, const Court& court, bool withColorBalls, const stage_layout::ShotTuning& tuning) {
  // A ball far off or small on a small screen is drawn with fewer triangles.
  const auto mesh = engine::MakeSphereWithDetailLevels(L::BallRadius, 32, 16);
  launcher.ballTemplate = BallPrefab(mesh, false);
  if (withColorBalls) launcher.ballCLTemplate = BallPrefab(mesh, true);
  // The balls come once the stage runs; their look is got ready with the rest of the court, so
  // that the first ball (its picture, its shadow's first draw) costs no more than any frame.
  for (bool colorBall : {false, true}) {
    if (colorBall && !withColorBalls) continue;
    engine::GameObject& look =
        court.shotPoint->scene().CreateObject(colorBall ? "ColorBallLook" : "BallLook");
    look.transform().SetPosition(court.shotPoint->transform().position());
    AddBallLook(look, mesh, colorBall).preparationOnly = true;
  }
  launcher.shotPoint = court.shotPoint;
  launcher.tfBalls = court.balls;
  launcher.thisCamera = court.camera;
  launcher.targetZ = tuning.targetZ;
  launcher.shotPowerMin = tuning.shotPowerMin;
  launcher.shotPowerMax = tuning.shotPowerMax;
  launcher.offsetDirectionY = tuning.offsetDirectionY;
  launcher.shotTimeMin = tuning.shotTimeMin;
  launcher.shotTimeMax = tuning.shotTimeMax;
  launcher.SetEnabled(false);
}

}  // namespace court

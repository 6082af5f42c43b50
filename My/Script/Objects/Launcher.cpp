#include "My/Script/Objects/Launcher.h"

#include <cmath>
#include <string>

#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/Ball.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace {
// Accepts null, so callers can pass objBall without checking it first.
engine::Rigidbody* BodyOf(Ball* ball) {
  return ball ? ball->GetComponent<engine::Rigidbody>() : nullptr;
}

constexpr glm::vec3 RollForce{0.0f, 0.0f, 6.0f};
constexpr glm::vec3 BackspinTorque{-40.0f, 0.0f, 0.0f};
constexpr glm::vec3 DropForce{0.0f, 0.0f, 100.0f};
// The tray the new ball rolls along, around the shot point: from where the ball is made to a
// little past where it waits.
constexpr float TrayHalfWidth = 1.0f, TrayBehind = 3.0f, TrayAhead = 1.5f, TrayHalfHeight = 1.0f;
}  // namespace

void Launcher::Start() {
  if (!thisCamera) thisCamera = GetComponent<engine::Camera>();
}

void Launcher::Update() {
  if (isPaused) return;
  // A press while a flick is still being timed means its release was never seen (it came while
  // the game was paused, say): that flick is over, and this press may grab the ball anew.
  if (state == LauncherState::DirectionAndPower && engine::Engine::Current().input().GetMouseButtonDown()) {
    state = BallArrived() ? LauncherState::Ready : LauncherState::Charging;
    if (objBall) objBall->gameObject().SetTag("readyball");
  }
  switch (state) {
    case LauncherState::Charging:  // a ball still rolling in may already be grabbed
    case LauncherState::Ready:
      GrabTest();
      break;
    case LauncherState::DirectionAndPower:
      ReleaseTest();
      break;
  }
}

// The new ball is made and rolled in by the physics step, so it comes as quickly at every frame
// rate: pushed once a frame, it rolled in twice as fast at 60 fps as at 30.
void Launcher::FixedUpdate() {
  ClearDeadBallsInTray();
  if (state == LauncherState::Charging && !isPaused) Charge();
  if (state != LauncherState::Ready && state != LauncherState::DirectionAndPower) return;
  if (engine::Rigidbody* body = BodyOf(objBall.Get())) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
}

// A shot ball that fell back and lies still in the tray would stand in front of the new one and
// catch every press meant for it.
void Launcher::ClearDeadBallsInTray() {
  if (!tfBalls || !shotPoint) return;
  const glm::vec3 s = shotPoint->transform().position();
  for (const auto& child : tfBalls->children()) {
    if (child->IsDestroyQueued() || (objBall && child.get() == &objBall->gameObject())) continue;
    const Ball* ball = child->GetComponent<Ball>();
    if (!ball || !ball->IsResting()) continue;
    const glm::vec3 d = child->transform().position() - s;
    if (std::abs(d.x) <= TrayHalfWidth && std::abs(d.y) <= TrayHalfHeight && d.z >= -TrayBehind && d.z <= TrayAhead)
      engine::Destroy(*child);
  }
}

void Launcher::Charge() {
  engine::GameObject* point = shotPoint.Get();
  if (!point) return;
  if (!objBall) {
    if (!MayProduceBall()) return;  // no ball, no roll: nothing happens this frame
    const bool color = NextIsColorBall();
    const engine::Prefab& prefab = color ? ballCLTemplate : ballTemplate;
    if (!prefab) return;
    engine::GameObject& object = engine::Instantiate(prefab, "ball_" + std::to_string(cntShot),
                                                     tfBalls ? &tfBalls->transform() : nullptr);
    ++cntShot;
    Ball* ball = object.GetComponent<Ball>();
    if (!ball) ball = &object.AddComponent<Ball>();
    if (color) ball->isColorBall = true;
    object.SetTag("readyball");
    object.transform().SetPosition(point->transform().position() - glm::vec3(0.0f, 0.0f, 2.0f));
    if (engine::Rigidbody* body = object.GetComponent<engine::Rigidbody>())
      body->SetVelocity(glm::vec3(0.0f));
    ball->iSiriNo = cntShot;
    objBall = ball;
  }
  Ball* ball = objBall.Get();
  if (engine::Rigidbody* body = BodyOf(ball)) body->AddForce(RollForce);
  // Arrived: it waits right on the shot point, where every shot starts from.
  if (BallArrived()) {
    ball->transform().SetPosition(point->transform().position());
    state = LauncherState::Ready;
  }
}

bool Launcher::BallArrived() const {
  return objBall && shotPoint && objBall->transform().position().z >= shotPoint->transform().position().z;
}

void Launcher::GrabTest() {
  engine::Input& input = engine::Engine::Current().input();
  if (v2TouchPos.x < 0.0f) {
    if (!input.GetMouseButtonDown() || IsPointerOverUI() || !thisCamera || !objBall) return;
    const glm::vec2 pointer = input.mousePosition();
    const engine::Ray ray = thisCamera->ScreenPointToRay(glm::vec3(pointer, 0.0f));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, GrabRayLength)) return;
    if (!hit.gameObject || !hit.gameObject->CompareTag("readyball")) return;
    v2TouchPos = pointer;
    objBall->gameObject().SetTag("activeball");
    shotPower = shotPowerMin;
    return;
  }
  // Only movement with the button or finger down is a flick: a click that let go of the ball
  // unmoved leaves it grabbed, the pointer passing over the court afterwards starts nothing, and
  // the next press starts the still time anew.
  if (input.GetMouseButtonDown()) v2TouchPos = input.mousePosition();
  if (!input.GetMouseButton() && !input.GetMouseButtonUp()) return;
  // The flick is timed from the finger's first movement, not from the touch.
  if (input.mousePosition() == v2TouchPos) return;
  v2TouchPos.x = -1.0f;
  readyTime = static_cast<float>(engine::Time::time());
  state = LauncherState::DirectionAndPower;
  // A flick so quick that it lets go in the frame of its first movement still shoots.
  ReleaseTest();
}

void Launcher::ReleaseTest() {
  engine::Input& input = engine::Engine::Current().input();
  const float elapsed = static_cast<float>(engine::Time::time()) - readyTime;
  if (input.GetMouseButtonUp()) {
    if (objBall) Shoot(elapsed);
    state = LauncherState::Charging;
    // Letting go of the reference also protects a late shot: with a release after 5.2 seconds the
    // timeout block below still runs, but finds no ball to destroy.
    objBall = nullptr;
  }
  if (elapsed > DiscardAfterSeconds) {
    if (objBall) engine::Destroy(objBall->gameObject());
    state = LauncherState::Charging;
    objBall = nullptr;
  }
}

// Quick flicks are strong: the power falls linearly from maximum to minimum between the two times.
// With the default tuning 0.325 s gives (3250 - 1000) / (5500 - 1000) = 0.5, so 34 - 0.5 * 26 =
// 21. Outside the range the result is clamped.
float Launcher::ShotPowerFor(float t) const {
  if (t < shotTimeMin) return shotPowerMax;
  if (t > shotTimeMax) return shotPowerMin;
  // On the times scaled by 10000, as the tuning sheet gives them.
  return shotPowerMax - (t * 10000.0f - shotTimeMin * 10000.0f) /
                            (shotTimeMax * 10000.0f - shotTimeMin * 10000.0f) * (shotPowerMax - shotPowerMin);
}

// For example, 0.4567 becomes 0.457.
float Launcher::RoundViewport(float v) {
  return static_cast<float>(std::round(static_cast<double>(v) * 1000.0) / 1000.0);
}

glm::vec3 Launcher::ShotDirection(const engine::Camera& camera, glm::vec2 screen, float power,
                                  const glm::vec3& shotPointPos) const {
  glm::vec3 viewport = camera.ScreenToViewportPoint(glm::vec3(screen, targetZ));
  viewport.x = RoundViewport(viewport.x);
  viewport.y = RoundViewport(viewport.y);
  glm::vec3 aim = camera.ViewportToWorldPoint(viewport);
  // Weaker shots are aimed higher to make up for their shorter reach: the lift is 310 / 8 = 38.75
  // at minimum power and about 9.1 at 34. Power must not be zero.
  aim.y += offsetDirectionY / power;
  const glm::vec3 d = aim - shotPointPos;
  const float length = glm::length(d);
  return length > 0.00001f ? d / length : glm::vec3(0.0f);
}

void Launcher::Shoot(float elapsed) {
  Ball* ball = objBall.Get();
  if (!ball || !thisCamera || !shotPoint) return;
  shotPower = ShotPowerFor(elapsed);
  const glm::vec2 release = engine::Engine::Current().input().mousePosition();
  const glm::vec3 direction =
      ShotDirection(*thisCamera, release, shotPower, shotPoint->transform().position());
  ball->gameObject().SetLayer(engine::LayerOf("Ball"));
  ball->LetGo();
  if (engine::Rigidbody* body = BodyOf(ball)) {
    body->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    body->SetVelocity(direction * shotPower);
    body->AddTorque(BackspinTorque);
  }
  ReportShot();
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::Shot);
}

void Launcher::ReportShot() {
  if (gameCtrl.CountUpShot) gameCtrl.CountUpShot();
}

void Launcher::DropBall() {
  Ball* ball = objBall.Get();
  if (!ball) return;
  ball->gameObject().SetTag("activeball");
  ball->gameObject().SetLayer(engine::LayerOf("Ball"));
  ball->LetGo();
  if (engine::Rigidbody* body = BodyOf(ball)) {
    body->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    body->AddForce(DropForce);
  }
}

// Checks the pointer first and then each touch by finger id, so a finger resting on the UI also
// blocks a grab. With no event system nothing is blocked.
bool Launcher::IsPointerOverUI() {
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return false;
  if (events->IsPointerOverGameObject()) return true;
  for (const engine::Touch& touch : engine::Engine::Current().input().touches())
    if (events->IsPointerOverGameObject(touch.fingerId)) return true;
  return false;
}

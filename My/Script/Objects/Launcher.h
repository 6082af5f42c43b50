#pragma once

#include <glm/glm.hpp>

#include "My/Script/Objects/ShotLink.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}
class Ball;

enum class LauncherState { Charging, Ready, DirectionAndPower };

// Turns one flick into one shot: rolls a ball to the shot point, lets the player grab it, times
// the flick from the first movement and fires the ball towards the point under the finger.
class Launcher : public engine::Component {
 public:
  engine::Prefab ballTemplate;
  engine::Prefab ballCLTemplate;
  engine::Ref<engine::GameObject> shotPoint;
  engine::Ref<engine::GameObject> tfBalls;
  CourseShotLink gameCtrl;

  // Tuning.
  float targetZ = 22.0f;
  float shotPowerMin = 8.0f;
  float shotPowerMax = 34.0f;
  float offsetDirectionY = 310.0f;
  float shotTimeMin = 0.1f;
  float shotTimeMax = 0.55f;

  bool isPaused = false;
  float shotPower = 0.0f;
  engine::Ref<Ball> objBall;
  float readyTime = 0.0f;
  int cntShot = 0;
  glm::vec2 v2TouchPos{-1.0f, 0.0f};
  LauncherState state = LauncherState::Charging;
  engine::Ref<engine::Camera> thisCamera;

  // A grab held this long without a release throws the ball away.
  static constexpr float DiscardAfterSeconds = 5.0f;
  static constexpr float GrabRayLength = 100.0f;

  void Start() override;
  void Update() override;
  // Rolls the new ball in and holds the ready one.
  void FixedUpdate() override;

  void DropBall();
  static bool IsPointerOverUI();

  // The shot speed for a flick of `seconds`, with this launcher's tuning.
  float ShotPowerFor(float seconds) const;
  // Viewport coordinates are rounded to 3 decimals, halves away from zero, so one release point
  // always gives one direction whatever the float noise of the conversion.
  static float RoundViewport(float v);
  // Where the shot from `shotPointPos` at `power` goes when released at screen point `screen`;
  // the unit direction, or zero when the aim point sits on the shot point.
  glm::vec3 ShotDirection(const engine::Camera& camera, glm::vec2 screen, float power,
                          const glm::vec3& shotPointPos) const;

 protected:
  // Where a game mode's launcher differs: whether a new ball may roll in, whether the next ball
  // is a colour ball, and whom a shot is reported to.
  virtual bool MayProduceBall() const { return true; }
  virtual bool NextIsColorBall() const { return cntShot % 5 == 4; }
  virtual void ReportShot();

 private:
  void Charge();
  void ClearDeadBallsInTray();
  bool BallArrived() const;
  void GrabTest();
  void ReleaseTest();
  void Shoot(float elapsed);
};

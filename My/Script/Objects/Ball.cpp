#include "My/Script/Objects/Ball.h"

#include "My/Script/Manager/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"

namespace {
// Bounces close to the player would sound on every shot; the rim and the board are far beyond.
constexpr float QuietNearLauncherZ = 7.0f;
constexpr int MaxBounceSounds = 5;
}  // namespace

void Ball::Start() {
  isNoTouch = true;
  countSE = 0;
}

// Counted in physics steps, so a ball rests after the same second at every frame rate.
void Ball::FixedUpdate() {
  const glm::vec3 p = transform().position();
  const glm::vec3 d = glm::abs(p - restBoxCenter_);
  if (stepsInRestBox_ >= 0 && d.x <= RestBoxHalfSize && d.y <= RestBoxHalfSize && d.z <= RestBoxHalfSize) {
    ++stepsInRestBox_;
    return;
  }
  restBoxCenter_ = p;
  stepsInRestBox_ = 0;
}

bool Ball::IsResting() const {
  return stepsInRestBox_ >= 0 && stepsInRestBox_ * engine::Time::fixedDeltaTime() >= RestSeconds - 1e-9;
}

void Ball::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject) return;
  // Rolling out of the launcher and brushing the net keep a swish a swish.
  const std::string& other = collision.gameObject->name();
  if (other == "LaunchPad" || other == "GoalNet") return;
  isNoTouch = false;
  if (transform().position().z > QuietNearLauncherZ && countSE < MaxBounceSounds) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::BallDon);
    ++countSE;
  }
}

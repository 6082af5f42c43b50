#include "My/Script/Objects/Ball.h"

#include "My/Script/Manager/SoundManager.h"
#include "engine/core/GameObject.h"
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

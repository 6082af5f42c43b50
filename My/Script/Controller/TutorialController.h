#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace engine
class GameController;
class Launcher;
class SettingSlider;

// The first stage's lesson in flicking: a finger presses on the ball, swipes up to the release
// point and lifts off, over and over, beside two notes on height and power. A switch on the
// overlay turns the lesson on and off; the pause screen makes room for the score list meanwhile.
class TutorialController : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::RectTransform> rectTutorialArea;
  engine::Ref<engine::RectTransform> rectFingerPosition;
  float offsetYFromShotPosition = 0.0f;
  float offsetYReleasePosition = 1.6f;
  float angleZforFingerDown = 18.0f;
  float scaleUpSize = 1.35f;
  float timeFingerDown = 0.25f;
  float timeSwipingWait = 0.15f;
  float timeSwiping = 0.3f;
  float timeFinerUp = 0.3f;
  float timeLoopWaiting = 1.0f;
  engine::Ref<engine::GameObject> objSwitchHelpArea;
  engine::Ref<SettingSlider> switchHelp;
  engine::Ref<engine::GameObject> objHelpHeight, objHelpPower;
  engine::Ref<engine::RectTransform> rectPauseButtons;
  glm::vec2 anchPauseButtonsInTuto{0.0f};
  engine::Ref<engine::GameObject> objScoreList;

  // Run time.
  bool IsTutorialOn = false;
  engine::Ref<Launcher> launcher;
  engine::Ref<GameController> gameCtrl;
  engine::Ref<engine::Camera> cameraForShot;
  glm::vec3 shotPosition{0.0f}, releasePositon{0.0f};
  glm::vec2 shotPos{0.0f}, releasePos{0.0f};
  float angelZNormal = 0.0f;
  engine::Ref<engine::CanvasGroup> canvGpFinger;
  engine::TweenHandle idTween = 0, idTween2 = 0, idTween3 = 0, idTween4 = 0;
  bool isStarted = false;

  void Awake() override;
  void OnDestroy() override;

  void SetLauncherAndGameController(Launcher& launcher, GameController& gameCtrl);
  void StartTutorial();
  void StopTutorial(bool isResult);
  void ChangePausePartsForTuto();
  void EndPause();
  void CallbackSwitchHelpValueChanged(float value);

  // The finger is on screen (the state dump and tests).
  bool isFingerShown() const;

 private:
  void ShowHelp();
  void StartFingerAnimation();
  void ProjectPoints();
  void KillTweens();
  void SetFingerAngle(float degrees);
};

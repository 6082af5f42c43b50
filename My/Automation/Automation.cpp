#include "My/Automation/Automation.h"

#include <algorithm>
#include <cmath>

#include "My/Scenes/CourseTable.h"
#include "My/Script/Controller/GameController.h"
#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/Objects/Launcher.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace {
int IndexOf(const auto& table, int value) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == value) return static_cast<int>(i);
  return -1;
}

// The point-mass guess carries a little further than a real ball, which leaves the tray with
// backspin against the tray's grip; only flicks that clearly carry past the hoop are trusted.
constexpr float ReachMargin = 1.2f;

}  // namespace

bool Automation::TitleIsUp() {
  AppManager* app = AppManager::Instance();
  const DataManager* data = DataManager::Instance();
  if (!app || !data || !data->IsTitleAlreadyShown) return false;
  if (!dynamic_cast<TitleController*>(app->baseController.Get())) return false;
  return !(app->canvGpFade && app->canvGpFade->gameObject().activeSelf());
}

namespace {

// The ball's point-mass path as the physics step moves it: drag first, then gravity.
struct Flight {
  bool reached = false;
  float z = 0.0f;  // where it came down through the target's height
  float seconds = 0.0f;
};
Flight Fly(glm::vec3 p, glm::vec3 v, float drag, float targetY, float targetZ) {
  constexpr float dt = 0.02f;
  const glm::vec3 g = engine::Physics::gravity();
  Flight f;
  for (int i = 1; i <= 400; ++i) {
    v *= 1.0f / (1.0f + drag * dt);
    v += g * dt;
    const glm::vec3 next = p + v * dt;
    if (p.y >= targetY && next.y < targetY && v.y < 0.0f) {
      const float k = (p.y - targetY) / (p.y - next.y);
      f.reached = true;
      f.z = p.z + k * (next.z - p.z);
      f.seconds = (static_cast<float>(i) - 1.0f + k) * dt;
      return f;
    }
    p = next;
    if (p.z > targetZ + 30.0f || p.y < -10.0f) break;
  }
  return f;
}
}  // namespace

namespace {
// How far a flick of one strength carries, by where on the screen it is let go.
struct ThrowModel {
  const Launcher& launcher;
  const engine::Camera& camera;
  glm::vec3 shotPoint, target;
  float power, drag;

  ThrowModel(const Launcher& l, const engine::Camera& c, const glm::vec3& from, const glm::vec3& to,
             float seconds)
      : launcher(l), camera(c), shotPoint(from), target(to), power(l.ShotPowerFor(seconds)), drag(0.0f) {
    if (l.objBall)
      if (const auto* body = l.objBall->GetComponent<engine::Rigidbody>()) drag = body->drag;
  }
  glm::vec3 Velocity(glm::vec2 release) const {
    return launcher.ShotDirection(camera, release, power, shotPoint) * power;
  }
  Flight FlightOf(glm::vec2 release) const {
    return Fly(shotPoint, Velocity(release), drag, target.y, target.z);
  }
  // z where the ball comes down to the target's height; far short when it never gets there.
  float Reach(glm::vec2 release) const {
    const Flight f = FlightOf(release);
    return f.reached ? f.z : -1000.0f;
  }
  // Releasing higher lifts the shot: it carries further up to the farthest throw, then shorter.
  // The screen height of that farthest throw, in the column `x`.
  float FarthestReleaseY(float x, float aroundY) const {
    float lo = aroundY - 700.0f, hi = aroundY + 700.0f;
    for (int i = 0; i < 40; ++i) {
      const float a = lo + (hi - lo) / 3.0f, b = hi - (hi - lo) / 3.0f;
      if (Reach({x, a}) < Reach({x, b})) {
        lo = a;
      } else {
        hi = b;
      }
    }
    return 0.5f * (lo + hi);
  }
};
}  // namespace

ShotBot::ShotBot(std::uint32_t seed) : rng_(seed) {}

glm::vec2 ShotBot::AimFor(const Launcher& launcher, const engine::Camera& camera, const glm::vec3& shotPoint,
                          const glm::vec3& target, float seconds, float* flightSeconds) {
  const ThrowModel model(launcher, camera, shotPoint, target, seconds);
  const glm::vec2 onTarget = glm::vec2(camera.WorldToScreenPoint(target));
  float x = onTarget.x;
  const float farthest = model.FarthestReleaseY(x, onTarget.y);
  float y = farthest;
  for (int pass = 0; pass < 2; ++pass) {
    // The flatter of the two throws that land on the target.
    float low = farthest - 900.0f, high = farthest;
    for (int i = 0; i < 40; ++i) {
      const float mid = 0.5f * (low + high);
      if (model.Reach({x, mid}) < target.z) {
        low = mid;
      } else {
        high = mid;
      }
    }
    y = 0.5f * (low + high);
    // Sideways the ball keeps the column of its release point's aim; correct for the target's x.
    const glm::vec3 v = model.Velocity({x, y});
    if (std::abs(v.z) < 1e-3f) break;
    const float xAt = shotPoint.x + v.x / v.z * (target.z - shotPoint.z);
    const float pxPerUnit = std::abs(camera.WorldToScreenPoint(target + glm::vec3(1, 0, 0)).x - onTarget.x);
    x += (target.x - xAt) * pxPerUnit;
  }
  if (flightSeconds) *flightSeconds = model.FlightOf({x, y}).seconds;
  return {x, y};
}

float ShotBot::FarthestReach(const Launcher& launcher, const engine::Camera& camera,
                             const glm::vec3& shotPoint, const glm::vec3& target, float seconds) {
  const ThrowModel model(launcher, camera, shotPoint, target, seconds);
  const glm::vec2 onTarget = glm::vec2(camera.WorldToScreenPoint(target));
  return model.Reach({onTarget.x, model.FarthestReleaseY(onTarget.x, onTarget.y)});
}

void ShotBot::SampleHoop(double now, const glm::vec3& ring) {
  if (lastSample_ >= 0.0 && now - lastSample_ < 0.25) return;
  lastSample_ = now;
  hoop_[0] = hoop_[1];
  hoop_[1] = hoop_[2];
  hoop_[2] = ring;
  hoopTime_[0] = hoopTime_[1];
  hoopTime_[1] = hoopTime_[2];
  hoopTime_[2] = now;
  ++hoopSamples_;
}

glm::vec3 ShotBot::PredictHoop(double ahead) const {
  if (hoopSamples_ < 3) return hoop_[2];
  // A parabola through the last three samples leads swings and circles well enough.
  const double t0 = hoopTime_[0] - hoopTime_[2], t1 = hoopTime_[1] - hoopTime_[2];
  const glm::vec3 p0 = hoop_[0], p1 = hoop_[1], p2 = hoop_[2];
  const glm::vec3 v01 = (p1 - p0) / static_cast<float>(t1 - t0);
  const glm::vec3 v12 = (p2 - p1) / static_cast<float>(-t1);
  const glm::vec3 a = (v12 - v01) / static_cast<float>(0.5 * (0.0 - t0));
  const glm::vec3 v = v12 + a * static_cast<float>(0.5 * (-t1));
  const float h = static_cast<float>(ahead);
  return p2 + v * h + 0.5f * a * h * h;
}

void ShotBot::Step(engine::Engine& engine) {
  Launcher* launcher = launcher_.Get();
  if (!launcher) {
    launcher = engine::FindObjectOfType<Launcher>();
    launcher_ = launcher;
    hoopSamples_ = 0;
    lastSample_ = -1.0;
    phase_ = Phase::Idle;
  }
  if (!launcher || !launcher->thisCamera) return;
  const engine::Camera& camera = *launcher->thisCamera;
  int id = targetId_;
  const std::optional<glm::vec3> ring = TargetRing(id);
  if (!ring) {
    hasTarget_ = false;
  } else {
    // A new target starts a new track: the last one's samples would bend the prediction.
    if (!hasTarget_ || id != targetId_) {
      hoopSamples_ = 0;
      lastSample_ = -1.0;
    }
    hasTarget_ = true;
    targetId_ = id;
    SampleHoop(engine::Time::time(), *ring);
  }
  engine::Input& input = engine.input();
  switch (phase_) {
    case Phase::Idle:
      Idle(engine, *launcher, camera);
      break;
    case Phase::Pressed:
      // The press reaches the launcher a frame after it was pushed; look after that.
      if (framesLeft_-- > 0) break;
      // The flick is timed from the first movement; it starts next frame.
      if (launcher->v2TouchPos.x < 0.0f) {
        input.Push({engine::PointerAction::Up, press_});
        phase_ = Phase::Released;
        break;
      }
      input.Push({engine::PointerAction::Move, press_ + glm::vec2(0.0f, 12.0f)});
      framesLeft_ = flickFrames_;
      phase_ = Phase::Flicking;
      break;
    case Phase::Flicking:
      if (--framesLeft_ > 0) {
        const float k = 1.0f - static_cast<float>(framesLeft_) / static_cast<float>(flickFrames_);
        input.Push({engine::PointerAction::Move, glm::mix(press_, release_, k)});
        break;
      }
      input.Push({engine::PointerAction::Move, release_});
      input.Push({engine::PointerAction::Up, release_});
      ++shotsTaken;
      ++shotsAtTarget_;
      pendingHoop_ = targetId_;
      pendingUntil_ = engine::Time::time() + BallFlightSeconds;
      phase_ = Phase::Released;
      break;
    case Phase::Released:
      if (launcher->state != LauncherState::DirectionAndPower) phase_ = Phase::Idle;
      break;
  }
}

std::optional<glm::vec3> ShotBot::TargetRing(int& id) {
  auto ringOf = [](const engine::GameObject* hoop) -> std::optional<glm::vec3> {
    if (!hoop) return std::nullopt;
    if (const engine::Transform* ring = hoop->transform().Find("RingMesh")) return ring->position();
    return std::nullopt;
  };
  if (const GameController* course = engine::FindObjectOfType<GameController>()) {
    id = 0;
    return course->objGoal ? ringOf(course->objGoal.Get()) : std::nullopt;
  }
  const GameHoopsController* hoops = engine::FindObjectOfType<GameHoopsController>();
  if (!hoops || !hoops->objGoal) return std::nullopt;
  // The hoops still lit this round in number order, or the one asked for.
  std::vector<const GoalHoops*> lit;
  for (const GoalHoops* hoop : hoops->objGoal->GetComponentsInChildren<GoalHoops>()) {
    if (forcedHoop > 0 ? hoop->goalID != forcedHoop : hoops->IsAlreadyOn(hoop->goalID)) continue;
    lit.push_back(hoop);
  }
  if (lit.empty()) return std::nullopt;
  std::sort(lit.begin(), lit.end(),
            [](const GoalHoops* a, const GoalHoops* b) { return a->goalID < b->goalID; });
  // While the last ball is still on its way, the next one goes to another lit hoop.
  if (lit.size() > 1 && engine::Time::time() < pendingUntil_)
    std::erase_if(lit, [this](const GoalHoops* hoop) { return hoop->goalID == pendingHoop_; });
  // Like a player, the bot leaves a hoop it keeps missing for the next lit one and comes back
  // to it later.
  if (shotsAtTarget_ >= MissesBeforeMovingOn) {
    ++skipHoops_;
    shotsAtTarget_ = 0;
  }
  const GoalHoops* pick = lit[static_cast<std::size_t>(skipHoops_) % lit.size()];
  if (pick->goalID != id) shotsAtTarget_ = 0;
  id = pick->goalID;
  return ringOf(&pick->gameObject());
}

glm::vec3 ShotBot::LeadTheHoop(int fps, const Launcher& launcher, const engine::Camera& camera,
                                const glm::vec3& shotPoint) {
  const int slowest = static_cast<int>(std::lround(0.42 * fps)),
            quickest = std::max(1, static_cast<int>(std::lround(0.2 * fps)));
  // Let go on the hoop (where it will be when the ball comes down) with the calmest flick that
  // clearly carries that far; a far hoop needs a quicker flick.
  const double leave = static_cast<double>(slowest + 2) / fps;
  glm::vec3 target = PredictHoop(leave + 2.0);
  for (int pass = 0; pass < 3; ++pass) {
    flickFrames_ = quickest;
    for (int frames = slowest; frames > quickest; --frames) {
      const float s = static_cast<float>(frames) / static_cast<float>(fps);
      if (FarthestReach(launcher, camera, shotPoint, target, s) > target.z + ReachMargin) {
        flickFrames_ = frames;
        break;
      }
    }
    const float seconds = static_cast<float>(flickFrames_) / static_cast<float>(fps);
    const glm::vec2 onHoop = glm::vec2(camera.WorldToScreenPoint(target));
    const glm::vec3 d = launcher.ShotDirection(camera, onHoop, launcher.ShotPowerFor(seconds), shotPoint);
    float drag = 0.0f;
    if (const auto* body = launcher.objBall->GetComponent<engine::Rigidbody>()) drag = body->drag;
    const Flight f = Fly(shotPoint, d * launcher.ShotPowerFor(seconds), drag, target.y, target.z);
    target = PredictHoop(static_cast<double>(flickFrames_ + 2) / fps + (f.reached ? f.seconds : 2.0f));
  }
  return target;
}

void ShotBot::Idle(engine::Engine& engine, Launcher& launcher, const engine::Camera& camera) {
  if (!hasTarget_) return;
  if (!launcher.IsActiveAndEnabled() || launcher.isPaused || launcher.state != LauncherState::Ready) return;
  if (!launcher.objBall || !launcher.shotPoint || hoopSamples_ < 1) return;
  const int fps = engine.frameRate();
  const glm::vec3 shotPoint = launcher.shotPoint->transform().position();
  glm::vec3 target;
  float above = aimAbovePx;
  if (targetId_ > 0) {
    // HOOP-9's hoops stand still, and each stands where a natural flick let go right on it
    // drops in: the bot flicks as a person does there.
    target = PredictHoop(0.0);
    flickFrames_ = std::max(1, static_cast<int>(std::lround(StillHoopFlickSeconds * fps)));
    above = 0.0f;
  } else {
    target = LeadTheHoop(fps, launcher, camera, shotPoint);
  }
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  if (chance(rng_) < flickSlipChance) flickFrames_ += chance(rng_) < 0.5f ? -1 : 1;
  // On the course's hoop a touch above it drops the ball in clean more often than dead on it,
  // which tends to clip the back of the rim first.
  release_ = glm::vec2(camera.WorldToScreenPoint(target)) + glm::vec2(0.0f, above);
  // The ball holds the column of its release point's aim; nudge it onto the hoop's x.
  const float seconds = static_cast<float>(flickFrames_) / static_cast<float>(fps);
  const glm::vec3 v = launcher.ShotDirection(camera, release_, launcher.ShotPowerFor(seconds), shotPoint);
  if (std::abs(v.z) > 1e-3f) {
    const float xAt = shotPoint.x + v.x / v.z * (target.z - shotPoint.z);
    const float pxPerUnit = std::abs(camera.WorldToScreenPoint(target + glm::vec3(1, 0, 0)).x - release_.x);
    release_.x += (target.x - xAt) * pxPerUnit;
  }
  if (releaseJitterPx > 0.0f) {
    std::normal_distribution<float> jitter(0.0f, releaseJitterPx);
    // Players are sloppier up and down than sideways.
    release_ += glm::vec2(jitter(rng_), 6.0f * jitter(rng_));
  }
  press_ = glm::vec2(camera.WorldToScreenPoint(launcher.objBall->transform().position()));
  engine.input().Push({engine::PointerAction::Down, press_});
  framesLeft_ = 1;
  phase_ = Phase::Pressed;
}

Automation::Automation(engine::Engine& engine, AutomationStart start, bool bot)
    : engine_(engine), start_(start), bot_(bot ? std::make_unique<ShotBot>() : nullptr) {
  engine_.AddSystem(*this);
}

Automation::~Automation() {
  engine_.RemoveSystem(*this);
}

bool Automation::StartRequested(const AutomationStart& s) {
  DataManager* data = DataManager::Instance();
  if (!data || s.kind == AutomationStart::Kind::None) return false;
  data->SelectedMenuIndex = s.kind == AutomationStart::Kind::Hoops ? 1 : 0;
  switch (s.kind) {
    case AutomationStart::Kind::Course: {
      const CourseData* course = nullptr;
      for (const CourseData& c : Courses)
        if (c.course == s.course) course = &c;
      if (!course) return false;
      data->stage1Type = course->stageTypes[0];
      data->stage2Type = course->stageTypes[1];
      data->stage3Type = course->stageTypes[2];
      data->currentCourse = course->course;
      data->SetStageAndMoveScene(1);
      return true;
    }
    case AutomationStart::Kind::Training: {
      const int limit = IndexOf(DataManager::TimeLimitValues, s.limitTimeSec);
      const int base = IndexOf(DataManager::BaseScoreValues, s.baseScore);
      if (limit < 0 || base < 0 || s.stageType < 1 || s.stageType > 6) return false;
      // The training dialog remembers the player's choices before it starts the stage.
      data->SetAndSaveLastSelectedTrainingTabIndex(0);
      data->SetAndSaveLastSelectedTimeLimitIndex(limit);
      data->SetAndSaveLastSelectedBaseScoreIndex(base);
      data->SetAndSaveLastSelectedStageTypeIndex(s.stageType - 1);
      data->ResetData();
      data->currentCourse = 0;
      data->SaveDataToDisk();
      data->SetStageInfoAndMoveScene(true, s.limitTimeSec, s.baseScore, s.stageType);
      return true;
    }
    case AutomationStart::Kind::Custom: {
      for (int t : s.types)
        if (t < 1 || t > 6) return false;
      data->SetAndSaveLastSelectedTrainingTabIndex(1);
      data->SetAndSaveLastCustomStage1Index(s.types[0] - 1);
      data->SetAndSaveLastCustomStage2Index(s.types[1] - 1);
      data->SetAndSaveLastCustomStage3Index(s.types[2] - 1);
      data->ResetData();
      data->isCustomCourse = true;
      data->stage1Type = s.types[0];
      data->stage2Type = s.types[1];
      data->stage3Type = s.types[2];
      data->currentCourse = 0;
      data->SaveDataToDisk();
      data->SetStageInfoAndMoveScene(false, 0, 0, data->stage1Type);
      return true;
    }
    case AutomationStart::Kind::Hoops:
      data->SetAndSaveIsNewMarkEndMultiHoopsMenu(true);
      data->ResetHoopsInfoRoundSaveData();
      data->SetHoopsInfoAndMoveScene(1);
      return true;
    case AutomationStart::Kind::None:
      break;
  }
  return false;
}

void Automation::BeginFrame() {
  if (!started_ && start_.kind != AutomationStart::Kind::None && TitleIsUp()) {
    started_ = true;
    if (StartRequested(start_))
      if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMTitle();
  }
  if (bot_) {
    bot_->Step(engine_);
    LeadOnFromResult();
  }
}

void Automation::LeadOnFromResult() {
  if (releaseAt_) {
    engine_.input().Push({engine::PointerAction::Up, *releaseAt_, -1});
    releaseAt_.reset();
    return;
  }
  engine::EventSystem* ui = engine::EventSystem::current();
  const auto next = ui ? ui->LocateActiveUi("PushedNextButton") : std::nullopt;
  const auto names = ui ? ui->ActiveButtonNames() : std::vector<std::string>{};
  if (!next || std::find(names.begin(), names.end(), "PushedNextButton") == names.end()) {
    nextSeenAt_ = -1.0;
    return;
  }
  const double now = engine::Time::realtimeSinceStartup();
  if (nextSeenAt_ < 0.0) nextSeenAt_ = now;
  if (now - nextSeenAt_ < 1.5) return;
  engine_.input().Push({engine::PointerAction::Down, *next, -1});
  releaseAt_ = *next;
  nextSeenAt_ = -1.0;
}

#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "My/Automation/AutomationStart.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class Camera;
class GameObject;
}  // namespace engine
class Launcher;
class GameController;

// Plays like a player does, through the pointer: grabs the ready ball, flicks it for a chosen
// number of frames and lets go where its own ballistic guess says the hoop will be. It reads the
// launcher's tuning and the camera and hoop poses, never the scoring.
class ShotBot {
 public:
  explicit ShotBot(std::uint32_t seed = 7);
  // Spread of the release point in pixels and how often the flick is a frame off; 0 and 0 make
  // a bot that hardly ever misses a still hoop.
  float releaseJitterPx = 14.0f;
  float flickSlipChance = 0.12f;
  float aimAbovePx = 110.0f;
  // HOOP-9: the bot goes for the lowest-numbered hoop still lit in the round, the next lit one
  // while its last ball is still flying, and moves on after three misses at one hoop; or it
  // always aims at this one when it is 1 … 9.
  int forcedHoop = 0;
  int shotsTaken = 0;

  // Once per frame, before the components run; pushes pointer events for the next frame.
  void Step(engine::Engine& engine);
  // Screen point to release at so that a flick of `seconds` from the launcher reaches `target`
  // (world) on its way down, at `camera`. Public for the tests and the benchmark.
  static glm::vec2 AimFor(const Launcher& launcher, const engine::Camera& camera, const glm::vec3& shotPoint,
                          const glm::vec3& target, float seconds, float* flightSeconds = nullptr);
  // How far (z) the farthest throw of a flick of `seconds` carries at the target's height.
  static float FarthestReach(const Launcher& launcher, const engine::Camera& camera,
                             const glm::vec3& shotPoint, const glm::vec3& target, float seconds);

 private:
  enum class Phase { Idle, Pressed, Flicking, Released };
  void Idle(engine::Engine& engine, Launcher& launcher, const engine::Camera& camera);
  // The course's hoop, which may move: where it will be when the ball comes down, and the flick
  // (in flickFrames_) that carries there.
  glm::vec3 LeadTheHoop(int fps, const Launcher& launcher, const engine::Camera& camera, const glm::vec3& shotPoint);
  // The ring to aim at and its id (the course's one hoop is 0); none when nothing is left to hit.
  std::optional<glm::vec3> TargetRing(int& id);
  void SampleHoop(double now, const glm::vec3& ring);
  glm::vec3 PredictHoop(double ahead) const;

  Phase phase_ = Phase::Idle;
  int framesLeft_ = 0;
  int flickFrames_ = 0;
  glm::vec2 press_{0.0f}, release_{0.0f};
  std::mt19937 rng_;
  // Recent ring centres, for leading a moving hoop.
  std::array<glm::vec3, 3> hoop_{};
  std::array<double, 3> hoopTime_{};
  int hoopSamples_ = 0;
  double lastSample_ = -1.0;
  bool hasTarget_ = false;
  int targetId_ = 0;
  // The flick a person uses on a hoop that stands still.
  static constexpr double StillHoopFlickSeconds = 0.13;
  // HOOP-9: shots at the current hoop, and how many lit hoops to pass over.
  static constexpr int MissesBeforeMovingOn = 3;
  int shotsAtTarget_ = 0;
  int skipHoops_ = 0;
  // The hoop the last ball flies to, until it must have come down.
  static constexpr double BallFlightSeconds = 2.0;
  int pendingHoop_ = 0;
  double pendingUntil_ = -1.0;
  engine::Ref<Launcher> launcher_;
};

// Starts the requested game once the title has faded in, and runs the bot if asked.
class Automation final : public engine::EngineSystem {
 public:
  Automation(engine::Engine& engine, AutomationStart start, bool bot);
  ~Automation() override;
  void BeginFrame() override;
  bool started() const { return started_; }
  const ShotBot* bot() const { return bot_.get(); }

  // The run-state preparation the menus make, then the scene change. False when the title is
  // not up yet or the request is empty.
  static bool StartRequested(const AutomationStart& start);
  // The title screen is up and faded in: a game may start.
  static bool TitleIsUp();

 private:
  // After a completed stage the bot reads the result a moment, then taps "next" as a player
  // would; after a final or failed result it stays on the panel.
  void LeadOnFromResult();

  engine::Engine& engine_;
  AutomationStart start_;
  std::unique_ptr<ShotBot> bot_;
  bool started_ = false;
  double nextSeenAt_ = -1.0;
  std::optional<glm::vec2> releaseAt_;
};

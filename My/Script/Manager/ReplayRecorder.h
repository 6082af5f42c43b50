#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "My/Script/DataClass/ReplayRecord.h"
#include "My/Script/Manager/RunInProgress.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

namespace engine {
class Engine;
}

// Records every scored play as it is played: from the frame a play scene comes up, each frame's
// real step as the loop fed it, the pointer events and keys the frame took, the app going to the
// background and back and the screen changing size, until the controller reports the outcome.
// A HOOP-9 game resumed from a paid round keeps its earlier segments. The verifier runs the same
// recorder, so the outcome it compares is what the same code reported.
//
// When a play scene comes up the physics world is restarted (PhysicsWorld::Restart): a play
// then depends on nothing that was played before it, here or in the verifier.
class ReplayRecorder final : public engine::EngineSystem {
 public:
  explicit ReplayRecorder(engine::Engine& engine);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  static ReplayRecorder* Current();
  // The build's identity as records carry it: the version and the source revision it was built from.
  static const std::string& BuildId();
  static bool IsPlayScene(const std::string& scene);

  void BeginFrame() override;
  void ApplicationPause(bool paused) override;

  // From the controllers, the moment a play's score is final.
  void CourseStageOver(int score, int shots, int goals, int swishes, int maxCombo);
  void HoopsGameOver(int score, int shots, int goals, int swishes, int round);

  // The record of the last play that reached its outcome; null before the first.
  const ReplayRecord* finished() const { return finished_ ? &*finished_ : nullptr; }
  // How many plays reached their outcome so far (each finished record gets the next number).
  std::uint64_t finishedCount() const { return finishedCount_; }
  // The segment being recorded and how many frames it holds so far (the verifier follows it).
  bool recording() const { return recording_; }
  std::size_t framesInSegment() const {
    return record_.segments.empty() ? 0 : record_.segments.back().frameNanos.size();
  }
  const ReplayRecord& current() const { return record_; }
  // Told after each new segment has started (the scene is up, its first frame not yet run).
  std::function<void(const std::string& scene)> onSegmentStarted;
  // Told with each record that reached its outcome.
  std::function<void(const ReplayRecord&)> onFinished;

 private:
  void SceneUp(engine::Scene& scene);
  void Finish(const ReplayOutcome& outcome);

  engine::Engine& engine_;
  ReplayRecord record_;
  bool recording_ = false;
  std::optional<ReplayRecord> finished_;
  std::uint64_t finishedCount_ = 0;
  std::uint64_t runId_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  std::vector<ReplayEvent> betweenFrames_;  // background and foreground before the next frame
};

// A record's key numbers, in the engine's order of keys.
inline constexpr engine::Key ReplayKeys[engine::KeyCount] = {engine::Key::Escape, engine::Key::Return,
                                                             engine::Key::Space, engine::Key::F3, engine::Key::F11};

// The run state as a record carries it, and back.
ReplayRun ReplayRunOf(const RunInProgress& run);
void ApplyReplayRun(const ReplayRun& from, RunInProgress& run);

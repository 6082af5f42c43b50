/*
 * Builds a ReplayRecord for a scored play and hands a copy to the listener once a controller
 * reports the outcome. A loaded play scene opens a segment with a snapshot of the run and the
 * clocks, BeginFrame appends each frame's step and events to it, and CourseStageOver or
 * HoopsGameOver closes the play through Finish. recording_ gates all of this: SceneUp alone sets
 * it, after a segment has been pushed, so while it is true record_.segments.back() exists. Pauses
 * reported between frames wait in betweenFrames_ until the next BeginFrame gives them a frame
 * number.
 */
#include "My/Script/Manager/ReplayRecorder.h"

#include <random>

#include "My/Script/Manager/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlatformServices.h"

#ifndef BRONDEL_BUILD_ID
#define BRONDEL_BUILD_ID "unknown"
#endif

namespace {
// Not owned: the constructor sets it, so the recorder built last is the current one.
ReplayRecorder* currentRecorder = nullptr;

ReplayEvent::Kind KindOf(engine::PointerAction action) {
  switch (action) {
    case engine::PointerAction::Down:
      return ReplayEvent::Kind::Down;
    case engine::PointerAction::Up:
      return ReplayEvent::Kind::Up;
    case engine::PointerAction::Move:
      break;
  }
  // Move is also the answer for a value outside the enum, so the function returns a kind whatever
  // it is given.
  return ReplayEvent::Kind::Move;
}

// Zero is reserved: SceneUp reads runId_ == 0 as "no run yet", so a zero draw is thrown away and
// drawn again.
std::uint64_t NewRunId() {
  std::uint64_t id = 0;
  while (id == 0) {
    std::uint8_t bytes[8];
    // The | 1 keeps the fallback away from zero as well: a draw of 0 becomes 1, a draw of 6
    // becomes 7.
    if (!engine::RandomBytes(bytes, sizeof bytes)) return std::random_device{}() | 1;
    // The first byte ends up highest: 01 02 ... 08 gives 0x0102030405060708.
    for (std::uint8_t b : bytes) id = id << 8 | b;
  }
  return id;
}
}  // namespace

// Copies field by field and leaves out stageSceneName, gmstate, totalScore, rankNow, isBestScore,
// isStageCompleted and isEndCourse. A new field of the run that affects play has to be added to
// ReplayRun, here and in ApplyReplayRun, or a replay starts without it.
ReplayRun ReplayRunOf(const RunInProgress& run) {
  const RunInProgress::Choice& c = run.choice;
  const RunInProgress::Play& p = run.play;
  ReplayRun r;
  r.currentCourse = c.currentCourse;
  r.stage1Type = c.stage1Type;
  r.stage2Type = c.stage2Type;
  r.stage3Type = c.stage3Type;
  r.currentHoopsType = c.currentHoopsType;
  r.hoopsTmpRound = c.hoopsTmpRound;
  r.hoopsTmpScore = c.hoopsTmpScore;
  r.hoopsTmpBallLeft = c.hoopsTmpBallLeft;
  r.hoopsTmpShots = c.hoopsTmpShots;
  r.hoopsTmpGoals = c.hoopsTmpGoals;
  r.hoopsTmpSwishes = c.hoopsTmpSwishes;
  r.stage = p.stage;
  r.stageType = p.stageType;
  r.isTraining = p.isTraining;
  r.isCustomCourse = p.isCustomCourse;
  r.limitTimeSec = p.limitTimeSec;
  r.baseScore = p.baseScore;
  r.score1 = p.score1;
  r.score2 = p.score2;
  r.score3 = p.score3;
  r.numOfShot = p.numOfShot;
  r.numOfGoal = p.numOfGoal;
  r.numOfSwish = p.numOfSwish;
  r.numOfMaxCombo = p.numOfMaxCombo;
  r.numOfRetry = p.numOfRetry;
  r.hoopsStartBalls = p.hoopsStartBalls;
  r.hoopsBaseScore = p.hoopsBaseScore;
  return r;
}

// Writes over run in place. The fields ReplayRunOf leaves out keep what run already held, so the
// caller decides their values.
void ApplyReplayRun(const ReplayRun& r, RunInProgress& run) {
  RunInProgress::Choice& c = run.choice;
  RunInProgress::Play& p = run.play;
  c.currentCourse = r.currentCourse;
  c.stage1Type = r.stage1Type;
  c.stage2Type = r.stage2Type;
  c.stage3Type = r.stage3Type;
  c.currentHoopsType = r.currentHoopsType;
  c.hoopsTmpRound = r.hoopsTmpRound;
  c.hoopsTmpScore = r.hoopsTmpScore;
  c.hoopsTmpBallLeft = r.hoopsTmpBallLeft;
  c.hoopsTmpShots = r.hoopsTmpShots;
  c.hoopsTmpGoals = r.hoopsTmpGoals;
  c.hoopsTmpSwishes = r.hoopsTmpSwishes;
  p.stage = r.stage;
  p.stageType = r.stageType;
  p.isTraining = r.isTraining;
  p.isCustomCourse = r.isCustomCourse;
  p.limitTimeSec = r.limitTimeSec;
  p.baseScore = r.baseScore;
  p.score1 = r.score1;
  p.score2 = r.score2;
  p.score3 = r.score3;
  p.numOfShot = r.numOfShot;
  p.numOfGoal = r.numOfGoal;
  p.numOfSwish = r.numOfSwish;
  p.numOfMaxCombo = r.numOfMaxCombo;
  p.numOfRetry = r.numOfRetry;
  p.hoopsStartBalls = r.hoopsStartBalls;
  p.hoopsBaseScore = r.hoopsBaseScore;
}

ReplayRecorder::ReplayRecorder(engine::Engine& engine) : engine_(engine) {
  currentRecorder = this;
  engine.scenes().AddSceneLoaded([this](engine::Scene& scene) { SceneUp(scene); });
  // Compared with the last segment's scene, so unloading some other scene does not stop a play.
  engine.scenes().AddSceneUnloaded([this](const std::string& name) {
    // Nothing after its scene has gone belongs to the play.
    if (recording_ && !record_.segments.empty() && record_.segments.back().scene == name) recording_ = false;
  });
}

// The engine ends its scenes, and their manager, before the services it adopted: the handlers
// go with the manager.
ReplayRecorder::~ReplayRecorder() {
  // An older recorder that goes after a newer one was built must not clear the newer one's
  // pointer.
  if (currentRecorder == this) currentRecorder = nullptr;
}

ReplayRecorder* ReplayRecorder::Current() {
  return currentRecorder;
}

const std::string& ReplayRecorder::BuildId() {
  static const std::string id = BRONDEL_BUILD_ID;
  return id;
}

bool ReplayRecorder::IsPlayScene(const std::string& scene) {
  if (scene == "Hoops9-1") return true;
  // The size test comes first and makes scene[5] a valid index. "Stage3" passes; "Stage7" and
  // "Stage12" do not.
  return scene.size() == 6 && scene.compare(0, 5, "Stage") == 0 && scene[5] >= '1' && scene[5] <= '6';
}

void ReplayRecorder::SceneUp(engine::Scene& scene) {
  if (!IsPlayScene(scene.name())) return;
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  // Bullet's world starts afresh with every play scene: no state of earlier plays reaches this one.
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Current()) physics->Restart();

  const bool hoops = scene.name() == "Hoops9-1";
  // A resumed game adds a segment to the record it began. With hoopsTmpRound at 3 and a HOOP-9
  // record at hand, this scene becomes its next segment; at round 1, after a course stage, or once
  // the segment limit is reached, a new record starts instead.
  const bool resumed = hoops && data->hoopsTmpRound > 1 && !record_.segments.empty() &&
                       record_.kind == ReplayRecord::Kind::Hoops &&
                       record_.segments.size() < ReplayLimits::MaxSegments;
  if (!resumed) {
    // Drops the previous play's segments and outcome; finished_ is a copy of its own and stays
    // readable.
    record_ = ReplayRecord{};
    record_.build = BuildId();
    record_.kind = hoops ? ReplayRecord::Kind::Hoops : ReplayRecord::Kind::CourseStage;
    record_.userId = data->UserID;
    // A course run is one id over its stages and their paid retries; a new run starts at stage 1
    // before any retry, and every training stage and HOOP-9 game is a run of its own.
    if (hoops || data->isTraining || (data->stage == 1 && data->numOfRetry == 0) || runId_ == 0) runId_ = NewRunId();
    // For example, stage 1 with no retry draws an id, and stage 2 or a retry with numOfRetry at 1
    // keeps it. The zero test covers a recorder whose first play is already in the middle of a
    // course.
    record_.runId = runId_;
    const engine::PlatformServices* platform = engine::PlatformServices::Current();
    record_.japanese = platform && platform->device.IsJapanese();
    record_.screenWidth = engine::Screen::width();
    record_.screenHeight = engine::Screen::height();
    // No safe area set is the whole screen, whatever size it takes: all zeros.
    if (platform && platform->device.hasSafeArea()) {
      const engine::ScreenRect safe = platform->device.safeArea();
      record_.safeX = safe.x;
      record_.safeY = safe.y;
      record_.safeWidth = safe.width;
      record_.safeHeight = safe.height;
    }
    record_.tutorialOn = data->TutoSwitchOnOff;
    record_.firstTutorial = data->IsFirstTuto;
    record_.totalCourseBest = data->GetTotalCourseBestScore();
    record_.wallMaterial = data->WallMaterialFlag;
    // Any index other than 0 is recorded as 1.
    record_.trainingTab = data->LastSelectedTrainingTabIndex == 0 ? 0 : 1;
  }
  ReplaySegment segment;
  segment.scene = scene.name();
  segment.run = ReplayRunOf(data->run);
  const engine::TimeState& t = engine_.timeState();
  // Frames store only their real step, so the segment keeps the absolute clocks and the time scale
  // it started from.
  segment.clock = {t.gameNanos, t.realNanos, t.fixedNanos, t.timeScale};
  record_.segments.push_back(std::move(segment));
  recording_ = true;
  // The size at load is the baseline: the first frame records a Resize only if the screen has
  // changed since then.
  lastWidth_ = engine::Screen::width();
  lastHeight_ = engine::Screen::height();
  // Pauses left over from an earlier scene belong to no frame of this one.
  betweenFrames_.clear();
  if (onSegmentStarted) onSegmentStarted(scene.name());
}

void ReplayRecorder::ApplicationPause(bool paused) {
  if (!recording_) return;
  ReplayEvent e;
  e.kind = paused ? ReplayEvent::Kind::Background : ReplayEvent::Kind::Foreground;
  betweenFrames_.push_back(e);
}

// Runs at the start of a frame and adds one entry to frameNanos, so an entry's index is its frame
// number. Events carry that same number.
void ReplayRecorder::BeginFrame() {
  if (!recording_) return;
  ReplaySegment& segment = record_.segments.back();
  if (segment.frameNanos.size() >= ReplayLimits::MaxFramesPerSegment) {
    recording_ = false;  // a play this long is no scored play; its record stays unfinished
    return;
  }
  const auto frame = static_cast<std::uint32_t>(segment.frameNanos.size());
  segment.frameNanos.push_back(engine_.timeState().deltaRealNanos);
  // Once a segment's event limit is reached, further events are dropped while its frames go on
  // being recorded.
  auto add = [&](ReplayEvent e) {
    if (segment.events.size() >= ReplayLimits::MaxEventsPerSegment) return;
    e.frame = frame;
    segment.events.push_back(e);
  };
  // In the order the loop applied them: the app's pause before the frame, then its new size,
  // then the pointer events and keys the frame took.
  for (const ReplayEvent& e : betweenFrames_) add(e);
  betweenFrames_.clear();
  // Compared once a frame, so several size changes between two frames give one Resize with the
  // final size.
  if (engine::Screen::width() != lastWidth_ || engine::Screen::height() != lastHeight_) {
    lastWidth_ = engine::Screen::width();
    lastHeight_ = engine::Screen::height();
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Resize;
    e.x = static_cast<float>(lastWidth_);
    e.y = static_cast<float>(lastHeight_);
    add(e);
  }
  const engine::Input& input = engine_.input();
  for (const engine::PointerEvent& p : input.frameEvents()) {
    ReplayEvent e;
    e.kind = KindOf(p.action);
    // Clamped to -1..15 so that it fits the int8: finger 20 is stored as 15, and any negative id
    // as -1.
    e.finger = static_cast<std::int8_t>(p.fingerId < 0 ? -1 : std::min(p.fingerId, 15));
    e.x = p.position.x;
    e.y = p.position.y;
    add(e);
  }
  // The stored key is the index into ReplayKeys, F3 being 3, so reordering that table changes the
  // meaning of existing records.
  for (int k = 0; k < engine::KeyCount; ++k)
    if (input.GetKeyDown(ReplayKeys[k])) {
      ReplayEvent e;
      e.kind = ReplayEvent::Kind::Key;
      e.key = static_cast<std::uint8_t>(k);
      add(e);
    }
}

void ReplayRecorder::CourseStageOver(int score, int shots, int goals, int swishes, int maxCombo) {
  if (!recording_ || record_.kind != ReplayRecord::Kind::CourseStage) return;
  ReplayOutcome o;
  o.score = score;
  o.shots = shots;
  o.goals = goals;
  o.swishes = swishes;
  o.maxCombo = maxCombo;
  Finish(o);
  recording_ = false;  // a stage's record ends with its score
}

void ReplayRecorder::HoopsGameOver(int score, int shots, int goals, int swishes, int round) {
  if (!recording_ || record_.kind != ReplayRecord::Kind::Hoops) return;
  ReplayOutcome o;
  o.score = score;
  o.shots = shots;
  o.goals = goals;
  o.swishes = swishes;
  o.round = round;
  // Recording stays on here, unlike after a course stage: a paid round may resume the game, and
  // its later game over finishes the longer record under a new finishedCount_.
  Finish(o);
}

void ReplayRecorder::Finish(const ReplayOutcome& outcome) {
  // With no frame recorded there is no frame to name as the outcome's, and size() - 1 below would
  // wrap around.
  if (record_.segments.empty() || record_.segments.back().frameNanos.empty()) return;
  record_.outcome = outcome;
  // The frame that reported it is the one recorded last (BeginFrame ran at its start).
  record_.outcome.frame = static_cast<std::uint32_t>(record_.segments.back().frameNanos.size() - 1);
  // A copy, because record_ may still grow or be replaced while a reader holds finished(). Copy
  // and count are both updated before onFinished, so the listener sees them current.
  finished_ = record_;
  ++finishedCount_;
  if (onFinished) onFinished(*finished_);
}

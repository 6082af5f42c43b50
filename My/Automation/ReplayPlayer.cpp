/*
 * Plays a recorded game again on the running engine and accepts it only if the play ends in the
 * outcome the record claims. Run checks the record, lets the engine reach its title, sets the
 * player data and moves to the first play scene. From then on it feeds each segment's events and
 * frame times, with free frames while a scene is still to come. StartSegment is called back by the
 * recorder from inside those frames, so the two talk through segment_, inSegment_, nextEvent_ and
 * failure_.
 */
#include "My/Automation/ReplayPlayer.h"

#include <algorithm>

#include "My/Automation/Automation.h"
#include "My/Scenes/CourseTable.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/ReplayRecorder.h"
#include "engine/core/Engine.h"
#include "engine/platform/ScreenSize.h"

namespace {
bool In(const auto& table, int value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

std::string Describe(const ReplayOutcome& o) {
  return "score " + std::to_string(o.score) + ", shots " + std::to_string(o.shots) + ", goals " +
         std::to_string(o.goals) + ", swishes " + std::to_string(o.swishes) + ", combo " +
         std::to_string(o.maxCombo) + ", round " + std::to_string(o.round) + " at frame " + std::to_string(o.frame);
}
}  // namespace

ReplayPlayer::ReplayPlayer(engine::Engine& engine, ReplayRecord record)
    : engine_(engine), record_(std::move(record)) {}

// Looks at the first segment only, which must exist; later segments are checked against the
// replayed run in StartSegment. An empty string means the record may be played.
std::string ReplayPlayer::ScoredPlayProblem() const {
  const ReplaySegment& first = record_.segments.front();
  const ReplayRun& run = first.run;
  if (record_.kind == ReplayRecord::Kind::Hoops) {
    if (run.hoopsTmpRound > 1) return "a HOOP-9 record must start with a new game";
    if (run.isTraining) return "a HOOP-9 game is no training";
    return "";
  }
  if (run.stage < 1 || run.stage > 3) return "the stage is not 1, 2 or 3";
  // Stage type 3 has to come with the scene "Stage3".
  if (first.scene != "Stage" + std::to_string(run.stageType)) return "the scene is not the stage type's";
  if (run.isTraining) {
    if (!In(DataManager::TimeLimitValues, run.limitTimeSec) || !In(DataManager::BaseScoreValues, run.baseScore))
      return "a training stage with a time limit or base score the game does not offer";
    return "";
  }
  const int types[3] = {run.stage1Type, run.stage2Type, run.stage3Type};
  // The range check above keeps this index within the three types: stage 2 compares with
  // stage2Type.
  if (run.stageType != types[run.stage - 1]) return "the stage type is not the run's";
  // Custom runs are settled here, before the course table is searched.
  if (run.isCustomCourse) return run.currentCourse == 0 ? "" : "a custom course is course 0";
  for (const CourseData& c : Courses)
    if (c.course == run.currentCourse)
      return std::equal(c.stageTypes.begin(), c.stageTypes.end(), types) ? "" : "the stages are not the course's";
  return "no such course";
}

// The engine steps by itself here, with no recorded events or frame time; ReplayFrame sets both.
void ReplayPlayer::FreeFrame() {
  engine_.StepFrame();
  ++frames_;
}

void ReplayPlayer::ReplayFrame(const ReplaySegment& segment, std::size_t frame) {
  engine::Input& input = engine_.input();
  // Events must be in frame order, counted from 0 in each segment. The cursor stops at the first
  // event of another frame and resumes there on the next call, so an event with an earlier frame
  // would hold up all after it.
  for (; nextEvent_ < segment.events.size() && segment.events[nextEvent_].frame == frame; ++nextEvent_) {
    const ReplayEvent& e = segment.events[nextEvent_];
    switch (e.kind) {
      case ReplayEvent::Kind::Down:
      case ReplayEvent::Kind::Move:
      case ReplayEvent::Kind::Up: {
        const engine::PointerAction action = e.kind == ReplayEvent::Kind::Down ? engine::PointerAction::Down
                                             : e.kind == ReplayEvent::Kind::Up ? engine::PointerAction::Up
                                                                               : engine::PointerAction::Move;
        input.Push({action, {e.x, e.y}, e.finger});
        break;
      }
      case ReplayEvent::Kind::Key:
        input.PushKey(ReplayKeys[e.key]);
        break;
      case ReplayEvent::Kind::Background:
      case ReplayEvent::Kind::Foreground:
        engine_.NotifyApplicationPause(e.kind == ReplayEvent::Kind::Background);
        break;
      case ReplayEvent::Kind::Resize:
        // For a resize, x and y carry the new screen size instead of a pointer position.
        engine::ApplyScreenSize(static_cast<int>(e.x), static_cast<int>(e.y));
        break;
    }
  }
  engine::ManualClock& clock = *engine_.manualClock();
  // The clock moves before the frame runs, so that the frame sees its recorded length: from
  // 1,000,000,000 ns, a frame of 16,666,667 ns runs at 1,016,666,667.
  clock.SetNanos(clock.NowNanos() + segment.frameNanos[frame]);
  engine_.RunFrame();
  ++frames_;
}

// The scene of the next segment came up (inside the frame that brought it): the run and the
// clock become the record's, or the record is refused.
std::string ReplayPlayer::StartSegment(const std::string& scene) {
  // If a segment is still playing, its successor is due. Otherwise segment_ already names the one
  // to start: 0 at first, or the one Run moved on to when the frames ran out.
  const std::size_t next = inSegment_ ? segment_ + 1 : segment_;
  if (next >= record_.segments.size()) return "the game came to more play scenes than the record holds";
  segment_ = next;
  const ReplaySegment& segment = record_.segments[segment_];
  if (scene != segment.scene) return "the game came to " + scene + " where the record has " + segment.scene;
  DataManager* data = DataManager::Instance();
  if (!data) return "the game has no player data";
  if (segment_ == 0) {
    // Run applied this once before leaving the title; applying it again makes the play start from
    // the record's state, whatever the scene change did in between.
    ApplyReplayRun(segment.run, data->run);
  } else if (!(ReplayRunOf(data->run) == segment.run)) {
    // A resumed round starts from where the replay's own play left it, not from a claim.
    return "segment " + std::to_string(segment_ + 1) + " starts from a run the play before it did not reach";
  }
  data->stageSceneName = segment.scene;
  // Free frames may have passed since the last segment, so time is set afresh for each one rather
  // than carried on.
  engine_.RestoreTime(segment.clock.gameNanos, segment.clock.realNanos, segment.clock.fixedNanos,
                      segment.clock.timeScale);
  inSegment_ = true;
  nextEvent_ = 0;
  return "";
}

ReplayVerdict ReplayPlayer::Run() {
  ReplayVerdict verdict;
  // Leaves verdict.replayed alone, so a refusal over a differing outcome still shows what the
  // replay reached.
  const auto refuse = [&](std::string why) {
    verdict.verified = false;
    verdict.reason = std::move(why);
    verdict.frames = frames_;
    return verdict;
  };
  // ReplayFrame dereferences the manual clock without a check and relies on this one.
  if (!engine_.manualClock()) return refuse("the verifier needs the manual clock");
  if (record_.build != ReplayRecorder::BuildId())
    return refuse("a record of build " + record_.build + ", not of this build (" + ReplayRecorder::BuildId() + ")");
  if (std::string problem = ScoredPlayProblem(); !problem.empty()) return refuse(problem);
  ReplayRecorder* recorder = ReplayRecorder::Current();
  if (!recorder) return refuse("the game has no recorder");

  for (int i = 0; i < MaxBootFrames && !Automation::TitleIsUp(); ++i) FreeFrame();
  if (!Automation::TitleIsUp()) return refuse("the game did not reach its title");

  // Not null here: TitleIsUp is true only when the DataManager exists.
  DataManager* data = DataManager::Instance();
  data->TutoSwitchOnOff = record_.tutorialOn;
  data->IsFirstTuto = record_.firstTutorial;
  data->WallMaterialFlag = record_.wallMaterial;
  data->LastSelectedTrainingTabIndex = record_.trainingTab;
  // The course bests count only as their sum (a player past 4999 skips the first lesson).
  for (auto& [course, best] : data->dicCourseBestScore) best = course == "1" ? std::max(0, record_.totalCourseBest) : 0;
  // Paid rounds of the record are paid from a purse that never runs dry.
  data->numOfTicketFree = 999;

  recorder->onSegmentStarted = [this](const std::string& scene) {
    // The first failure is kept; a later scene can't overwrite the reason.
    if (failure_.empty()) failure_ = StartSegment(scene);
  };
  // The recorder may already hold a finished record. Remembering it keeps an old result from being
  // taken for this replay's outcome.
  const ReplayRecord* seenFinished = recorder->finished();
  ReplayOutcome seenOutcome = seenFinished ? seenFinished->outcome : ReplayOutcome{};

  ApplyReplayRun(record_.segments.front().run, data->run);
  // From the title to the play scene, as the menus move there.
  data->stageSceneName = record_.segments.front().scene;
  if (!data->onStageSceneChosen) return refuse("the game has no stage flow");
  data->onStageSceneChosen(data->stageSceneName, "Title");

  const std::size_t last = record_.segments.size() - 1;
  while (failure_.empty()) {
    if (!inSegment_) {
      // Frames of a scene change belong to no segment, so they run free, up to a limit, until
      // StartSegment sets inSegment_ or failure_.
      int gap = 0;
      while (!inSegment_ && failure_.empty() && gap++ < MaxGapFrames) FreeFrame();
      if (!failure_.empty()) break;
      if (!inSegment_) return refuse("the game never came to the record's next play scene");
    }
    const ReplaySegment& segment = record_.segments[segment_];
    // ReplayFrame can bring up the next scene and so change segment_; this copy tells the loop
    // which segment it was playing.
    const std::size_t index = segment_;
    std::size_t frame = 0;
    bool outcome = false;
    while (failure_.empty() && segment_ == index && frame < segment.frameNanos.size()) {
      ReplayFrame(segment, frame++);
      const ReplayRecord* f = recorder->finished();
      // Either another record or another outcome in the same record counts as a new finish.
      if (f && (f != seenFinished || !(f->outcome == seenOutcome))) {
        seenFinished = f;
        seenOutcome = f->outcome;
        if (segment_ != last) return refuse("the play ended before the record's last segment");
        outcome = true;
        break;
      }
    }
    if (!failure_.empty()) break;
    if (outcome) {
      // Stored before the comparison, so that both verdicts carry it.
      verdict.replayed = seenOutcome;
      verdict.frames = frames_;
      if (!(seenOutcome == record_.outcome))
        return refuse("the replay reached " + Describe(seenOutcome) + "; the record claims " +
                      Describe(record_.outcome));
      verdict.verified = true;
      return verdict;
    }
    if (segment_ != index) continue;  // the next scene came up before this segment's frames ran out
    if (segment_ == last) return refuse("the record ends before its play's outcome");
    // Moving on here and clearing inSegment_ go together. After segment 0, segment_ becomes 1 and
    // StartSegment takes it as it is; with inSegment_ still set it would go to 2 and skip one.
    ++segment_;
    inSegment_ = false;
  }
  // The loop is left this way only with failure_ set.
  return refuse(failure_);
}

#pragma once

#include <cstdint>
#include <string>

#include "My/Script/DataClass/ReplayRecord.h"

namespace engine {
class Engine;
}

struct ReplayVerdict {
  bool verified = false;
  std::string reason;      // why not, when not
  ReplayOutcome replayed;  // what the game reached playing the record again
  std::uint64_t frames = 0;
};

// Plays a record again in this process's game, a headless one on the manual clock that has just
// been started (StartBrondel): boots to the title, sets up the player's settings and the run as
// the record had them, moves to its scene, and from the moment the scene comes up feeds the
// recorded frame steps and input, frame by frame, segment by segment. The game's own recorder
// reports the outcome, and the verdict compares it with the record's. Nothing in the record is
// trusted beyond what the game needs to start the play: a later segment's run state must be the
// one the replay itself reached, a HOOP-9 game must start fresh, a course stage must be one of
// its course.
class ReplayPlayer {
 public:
  ReplayPlayer(engine::Engine& engine, ReplayRecord record);
  ReplayVerdict Run();

  // Frames the boot may take to reach the title, and a gap between segments (a scene change).
  static constexpr int MaxBootFrames = 3000;
  static constexpr int MaxGapFrames = 3000;

 private:
  void FreeFrame();
  void ReplayFrame(const ReplaySegment& segment, std::size_t frame);
  std::string StartSegment(const std::string& scene);
  std::string ScoredPlayProblem() const;

  engine::Engine& engine_;
  ReplayRecord record_;
  std::size_t segment_ = 0;
  bool inSegment_ = false;
  std::size_t nextEvent_ = 0;
  std::string failure_;
  std::uint64_t frames_ = 0;
};

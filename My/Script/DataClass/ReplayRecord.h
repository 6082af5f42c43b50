#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a scored play was made of, so that another copy of the same game can play it again and
// reach the same score: the build, the screen, the player's settings that shape play, and per
// stage scene (a segment) the run state and the clock at its start, every frame's step and
// every input event with the frame that saw it. A HOOP-9 game resumed from a paid round carries
// the segments of the rounds before it. The outcome is what the game reported at the end.
//
// On the wire it is a compact versioned binary (EncodeReplay) that DecodeReplay reads back and
// checks; anything malformed, oversized or out of range is refused whole, never half read.
struct ReplayEvent {
  enum class Kind : std::uint8_t { Down = 0, Move = 1, Up = 2, Key = 3, Background = 4, Foreground = 5, Resize = 6 };
  std::uint32_t frame = 0;  // index of the segment's frame that saw it
  Kind kind = Kind::Move;
  std::int8_t finger = -1;  // pointer events: -1 the mouse, else the touch's finger
  std::uint8_t key = 0;     // Key: the engine's key number
  float x = 0.0f, y = 0.0f;  // pointer events: pixels from the bottom left; Resize: width and height

  bool operator==(const ReplayEvent&) const = default;
};

// The run state a stage scene started from (the fields of the run in progress).
struct ReplayRun {
  std::int32_t currentCourse = 0, stage1Type = 0, stage2Type = 0, stage3Type = 0;
  std::int32_t currentHoopsType = 0;
  std::int32_t hoopsTmpRound = 0, hoopsTmpScore = 0, hoopsTmpBallLeft = 0, hoopsTmpShots = 0, hoopsTmpGoals = 0,
               hoopsTmpSwishes = 0;
  std::int32_t stage = 0, stageType = 0;
  bool isTraining = false, isCustomCourse = false;
  std::int32_t limitTimeSec = 0, baseScore = 0;
  std::int32_t score1 = 0, score2 = 0, score3 = 0;
  std::int32_t numOfShot = 0, numOfGoal = 0, numOfSwish = 0, numOfMaxCombo = 0;
  std::int32_t numOfRetry = 0;
  std::int32_t hoopsStartBalls = 0, hoopsBaseScore = 0;

  bool operator==(const ReplayRun&) const = default;
};

// The engine's clock when the segment's scene came up.
struct ReplayClock {
  std::int64_t gameNanos = 0, realNanos = 0, fixedNanos = 0;
  double timeScale = 1.0;

  bool operator==(const ReplayClock&) const = default;
};

struct ReplaySegment {
  std::string scene;  // "Stage1" … "Stage6" or "Hoops9-1"
  ReplayRun run;
  ReplayClock clock;
  std::vector<std::int64_t> frameNanos;  // each frame's real step, as the loop fed it
  std::vector<ReplayEvent> events;       // in frame order

  bool operator==(const ReplaySegment&) const = default;
};

struct ReplayOutcome {
  std::int32_t score = 0, shots = 0, goals = 0, swishes = 0;
  std::int32_t maxCombo = 0;  // courses
  std::int32_t round = 0;     // HOOP-9: the round the game ended in
  std::uint32_t frame = 0;    // the last segment's frame that reported it

  bool operator==(const ReplayOutcome&) const = default;
};

struct ReplayRecord {
  enum class Kind : std::uint8_t { CourseStage = 1, Hoops = 2 };
  static constexpr std::uint8_t FormatVersion = 1;

  std::string build;   // the game build that played it; another build does not replay it
  Kind kind = Kind::CourseStage;
  std::string userId;  // "" when the player had none yet
  std::uint64_t runId = 0;  // the same for the stages of one course run
  bool japanese = false;
  std::int32_t screenWidth = 0, screenHeight = 0;
  float safeX = 0.0f, safeY = 0.0f, safeWidth = 0.0f, safeHeight = 0.0f;
  // The player's stored settings that change play.
  bool tutorialOn = false, firstTutorial = false;
  std::int32_t totalCourseBest = 0;
  std::int32_t wallMaterial = 0;
  std::int32_t trainingTab = 0;  // 0 a single training stage, 1 a custom course
  std::vector<ReplaySegment> segments;
  ReplayOutcome outcome;

  bool operator==(const ReplayRecord&) const = default;
};

// Bounds of what a record may hold: far beyond a real play (a 9999 s training stage at 60 fps
// is 600,000 frames), small enough that a hostile record cannot make a reader or verifier
// spend much memory.
struct ReplayLimits {
  static constexpr std::size_t MaxBytes = 1u << 20;           // the raw record
  static constexpr std::size_t MaxSegments = 8;               // a HOOP-9 game and its paid rounds
  static constexpr std::size_t MaxFramesPerSegment = 1u << 20;
  static constexpr std::size_t MaxEventsPerSegment = 1u << 18;
  static constexpr std::size_t MaxText = 64;
  static constexpr std::int64_t MaxFrameNanos = 10'000'000'000;  // a frame step of at most 10 s
};

std::string EncodeReplay(const ReplayRecord& record);
// Nullopt, with the reason in `why`, for anything that is not a whole, well-formed record.
std::optional<ReplayRecord> DecodeReplay(std::string_view bytes, std::string* why = nullptr);

// The replay record's reader: what the writer wrote comes back whole, and anything else (cut
// short, out of range, of another format) is refused with a reason, never half read.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "My/Script/DataClass/ReplayRecord.h"

namespace {
// Builds a record the reader accepts. The refusal tests each spoil one thing in it, so it has to
// stay valid in all other respects, or they would be refused for the wrong reason.
ReplayRecord Sample() {
  ReplayRecord r;
  r.build = "1.0.0+abc";
  r.kind = ReplayRecord::Kind::CourseStage;
  r.userId = "1234";
  // The top bit is set, so a run id squeezed through a signed or narrower number would not compare
  // equal.
  r.runId = 0xfedcba9876543210ull;
  r.japanese = true;
  r.screenWidth = 1080;
  r.screenHeight = 2340;
  r.safeX = 0;
  r.safeY = 100;
  r.safeWidth = 1080;
  r.safeHeight = 2150;
  r.tutorialOn = true;
  r.totalCourseBest = 45000;
  r.wallMaterial = 2;
  r.trainingTab = 1;
  ReplaySegment s;
  s.scene = "Stage3";
  s.run.currentCourse = 2;
  s.run.stage1Type = 2;
  s.run.stage2Type = 3;
  s.run.stage3Type = 4;
  // Stage 2 has type 3, so stage2Type, stageType and the scene name Stage3 agree with each other.
  s.run.stage = 2;
  s.run.stageType = 3;
  s.run.score1 = 1500;
  s.run.numOfRetry = 1;
  // The physics clock may not be ahead of the game clock, as the clock case further down shows, so
  // keep that order when changing these figures.
  s.clock = {123'456'789'012, 130'000'000'000, 123'440'000'000, 1.0};
  // A steady frame loop with a few uneven steps and one long frame among them.
  for (int i = 0; i < 300; ++i) s.frameNanos.push_back(i % 50 == 7 ? 33'333'333 + i * 1000 : 33'333'333);
  // Frame 150 is not one of the uneven ones (7, 57 and so on up to 257). A quarter of a second is
  // an acceptable step, while a minute is refused below.
  s.frameNanos[150] = 250'000'000;
  // Events go by frame, from 3 to 43, and two share frame 5, so the comparison also covers the
  // order within one frame.
  s.events.push_back({3, ReplayEvent::Kind::Down, -1, 0, 270.0f, 140.5f});
  s.events.push_back({4, ReplayEvent::Kind::Move, -1, 0, 271.25f, 300.0f});
  s.events.push_back({5, ReplayEvent::Kind::Up, -1, 0, 280.0f, 700.0f});
  s.events.push_back({5, ReplayEvent::Kind::Down, 2, 0, 10.0f, 20.0f});
  s.events.push_back({40, ReplayEvent::Kind::Key, -1, 0, 0.0f, 0.0f});
  s.events.push_back({41, ReplayEvent::Kind::Background, -1, 0, 0.0f, 0.0f});
  s.events.push_back({42, ReplayEvent::Kind::Foreground, -1, 0, 0.0f, 0.0f});
  s.events.push_back({43, ReplayEvent::Kind::Resize, -1, 0, 720.0f, 1280.0f});
  r.segments.push_back(s);
  // The 300 steps count from 0, which makes 299 the last frame an outcome can name; 300 is refused
  // below.
  r.outcome = {4200, 20, 12, 3, 5, 0, 299};
  return r;
}

// The writer encodes a bad record without complaint, so the refusal has to come from the reader.
// EXPECT rather than ASSERT lets the caller's loop go on to its other cases.
std::string Refusal(const ReplayRecord& record) {
  std::string why;
  EXPECT_FALSE(DecodeReplay(EncodeReplay(record), &why).has_value());
  return why;
}
}  // namespace

// The size bound works out as 300 + 8 * 12 + 200 = 596 bytes: one for each frame, twelve for each
// of the eight events and 200 for the rest.
TEST(ReplayRecord, ComesBackWholeAndCompact) {
  const ReplayRecord sample = Sample();
  const std::string bytes = EncodeReplay(sample);
  std::string why;
  const auto back = DecodeReplay(bytes, &why);
  ASSERT_TRUE(back.has_value()) << why;
  EXPECT_EQ(*back, sample);
  // A steady step costs a byte a frame before compression.
  EXPECT_LT(bytes.size(), 300u + 8 * 12u + 200u);

  // A hoops record may hold several segments, which a course stage may not. Kind and scene have to
  // change together, and renaming segment 0 before copying it gives both segments the hoops scene.
  ReplayRecord hoops = sample;
  hoops.kind = ReplayRecord::Kind::Hoops;
  hoops.segments[0].scene = "Hoops9-1";
  hoops.segments.push_back(hoops.segments[0]);
  hoops.segments[1].run.hoopsTmpRound = 3;
  hoops.outcome.round = 4;
  const auto hoopsBack = DecodeReplay(EncodeReplay(hoops), &why);
  ASSERT_TRUE(hoopsBack.has_value()) << why;
  EXPECT_EQ(*hoopsBack, hoops);
}

// Tries each length from 0 to one byte short of the whole, then one byte too many: the reader must
// use up its input exactly.
TEST(ReplayRecord, EveryRecordCutShortIsRefused) {
  const std::string bytes = EncodeReplay(Sample());
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(DecodeReplay(bytes.substr(0, n)).has_value()) << "cut at " << n << " of " << bytes.size();
  EXPECT_FALSE(DecodeReplay(bytes + '\0').has_value()) << "a byte after the end";
}

TEST(ReplayRecord, BytesOfAnotherFormatAreRefused) {
  const std::string bytes = EncodeReplay(Sample());
  struct Case {
    std::string name, bytes, reason;
  };
  std::string otherVersion = bytes;
  // The version byte comes right after the four magic bytes.
  otherVersion[4] = 2;
  // The overlong case passes its length, 4 + 1 + 2 = 7, because the zero byte would otherwise end
  // the literal early. The too large case has a zero where the version belongs, yet must be
  // refused for its size, so the size is checked before the version.
  const std::vector<Case> cases = {
      {"no magic", "XRRP" + bytes.substr(4), "not a replay record"},
      {"empty", "", "not a replay record"},
      {"another version", otherVersion, "format 2"},
      // The build's length as two bytes that mean 0: one spelling per number.
      {"overlong number", std::string("BRRP\x01\x80\x00", 7), "malformed"},
      {"too large", std::string("BRRP") + std::string(ReplayLimits::MaxBytes, '\0'), "too large"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(DecodeReplay(c.bytes, &why).has_value()) << c.name;
    // Looks for a fragment of the reason, so the rest of the message can be reworded freely.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

TEST(ReplayRecord, ValuesOutOfRangeAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    std::function<void(ReplayRecord&)> edit;
    std::string reason;
  };
  // Each edit breaks one rule, and the reason shows that this rule caught it. The NaN cases matter
  // because every ordered comparison with NaN is false, so a check that only asks for too small or
  // too large would let it through.
  const std::vector<Case> cases = {
      {"user id not a number", [](ReplayRecord& r) { r.userId = "12a"; }, "user id"},
      {"a build name with a control character", [](ReplayRecord& r) { r.build = "1.0\n"; }, "printable"},
      {"a text too long", [](ReplayRecord& r) { r.build = std::string(65, 'x'); }, "too many"},
      {"no screen", [](ReplayRecord& r) { r.screenWidth = 0; }, "screen"},
      {"no segment", [](ReplayRecord& r) { r.segments.clear(); }, "no segment"},
      {"not a play scene", [](ReplayRecord& r) { r.segments[0].scene = "Title"; }, "no play scene"},
      {"a course stage of two segments",
       [](ReplayRecord& r) { r.segments.push_back(r.segments[0]); }, "one segment"},
      {"a HOOP-9 record of a stage", [](ReplayRecord& r) { r.kind = ReplayRecord::Kind::Hoops; }, "kind"},
      {"an unknown kind", [](ReplayRecord& r) { r.kind = static_cast<ReplayRecord::Kind>(7); }, "kind"},
      {"an event past the frames",
       [](ReplayRecord& r) { r.segments[0].events.back().frame = 300; }, "past the segment"},
      {"an event of no kind",
       [](ReplayRecord& r) { r.segments[0].events[0].kind = static_cast<ReplayEvent::Kind>(9); }, "no known kind"},
      {"a position that is no number", [nan](ReplayRecord& r) { r.segments[0].events[1].x = nan; }, "position"},
      {"a finger out of range", [](ReplayRecord& r) { r.segments[0].events[3].finger = 40; }, "finger"},
      {"a step back in time", [](ReplayRecord& r) { r.segments[0].frameNanos[10] = -1; }, "frame step"},
      {"a frame of a minute", [](ReplayRecord& r) { r.segments[0].frameNanos[10] = 60'000'000'000; }, "frame step"},
      {"a time scale that is no number",
       [](ReplayRecord& r) { r.segments[0].clock.timeScale = std::nan(""); }, "time scale"},
      {"physics ahead of the game clock",
       [](ReplayRecord& r) { r.segments[0].clock.fixedNanos = r.segments[0].clock.gameNanos + 1; }, "clock"},
      {"a course 5", [](ReplayRecord& r) { r.segments[0].run.currentCourse = 5; }, "course"},
      {"a negative score", [](ReplayRecord& r) { r.outcome.score = -1; }, "score"},
      {"an outcome after the last frame", [](ReplayRecord& r) { r.outcome.frame = 300; }, "past the last frame"},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case keeps one edit from hiding the next.
    ReplayRecord record = Sample();
    c.edit(record);
    const std::string why = Refusal(record);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

// The game records every scored play; brondel-verify, the same game headless, plays the record
// again and reaches the same outcome: the bot's courses and HOOP-9 games and flicks by hand, at
// 30, 60 and 120 frames a second. Records edited to claim more, or of another build, stage or
// start, or cut short, are rejected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "My/Script/DataClass/ReplayRecord.h"
#include "engine/platform/Deflate.h"
#include "tests/common/GameRun.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Opened in binary so a record's bytes come back unchanged. A file that cannot be opened gives an
// empty string rather than a failure, so the trouble shows up later, when the text is parsed or
// decoded.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit code stays -1 when the verifier did not end by itself, which keeps a crash apart from a
// rejection. Output that is not JSON leaves a discarded value here; calling value() on it throws,
// and that fails the test too.
struct Verified {
  int exitCode = -1;
  nlohmann::json verdict;
};

// Runs the verifier through the shell and reads its standard output back from a file beside the
// record. A second call on the same record overwrites that file, which is harmless because the
// verdict has been parsed into memory by then.
Verified Verify(const fs::path& record, const std::string& env = "") {
  const fs::path out = record.string() + ".verdict";
  const std::string command = env + " " BRONDEL_VERIFIER " " + record.string() + " > " + out.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  Verified v;
  // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256.
  // The macros take the code out, and only when the shell exited normally.
  v.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  v.verdict = nlohmann::json::parse(ReadFile(out), nullptr, false);
  return v;
}

// A hand's flicks: press on the ball, a quick stroke up the screen, let go; ten of them.
std::string HandFlicks() {
  std::ostringstream script;
  // Ten flicks 2.2 s apart: the last one presses at 4.0 + 9 * 2.2 = 23.8 s and lets go at 24.0 s,
  // well inside the 40 seconds of the play that uses them.
  double t = 4.0;
  for (int i = 0; i < 10; ++i, t += 2.2) {
    script << t << " down 270 880\n";
    // The moves go to y 735, 590 and 445, and the release below is at 300: equal steps of 145
    // every 0.05 s, so the stroke keeps one speed until the finger lifts.
    for (int k = 1; k < 4; ++k) script << t + 0.05 * k << " move 270 " << 880 - 145 * k << "\n";
    script << t + 0.2 << " up 270 300\n";
  }
  return script.str();
}

// The name is also the play's folder and its key in the results, so it must be unique and fit for
// a path.
struct Play {
  std::string name;
  std::string args;
  std::size_t records;  // at least
};

// The plays run once for the whole suite: each leaves its records and its state dump.
class ReplayVerify : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test::TempDir("brondel-replay");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before hand60 reads it.
    std::ofstream(*dir / "flicks.txt") << HandFlicks();
    // Filled here and not at its definition, because hand60's arguments hold the path of the
    // temporary folder.
    plays = {
        {"course1", "--start course:1 --bot --seconds 200", 3},
        {"hoops", "--start hoops --bot --seconds 120", 1},
        {"hand60", "--fps 60 --start training:A,30,100 --script " + (*dir / "flicks.txt") + " --seconds 40", 1},
        {"custom120", "--fps 120 --start custom:E,F,D --bot --seconds 45", 1},
    };
    for (const Play& p : plays) {
      // Each play has its own folder: the record names are only numbered, so two plays sharing one
      // would both have a replay-1.brrp.
      const fs::path at = *dir / p.name;
      fs::create_directories(at / "records");
      const OfflineSettings settings(at);
      // A failed run is not reported here. Its exit code and output are kept, and the first test
      // asserts on them.
      results[p.name] = RunGameBinary("--headless --data-dir " + (at / "data").string() + " --replay-dir " +
                                          (at / "records").string() + " --dump-state " + (at / "dump.json").string() +
                                          " " + p.args + settings.option(),
                                      at / "output.txt");
    }
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Builds the path only; n counts from 1, and the file need not exist.
  static fs::path Record(const std::string& play, int n) {
    return fs::path(dir->path()) / play / "records" / ("replay-" + std::to_string(n) + ".brrp");
  }
  static nlohmann::json Dump(const std::string& play) {
    return nlohmann::json::parse(ReadFile(fs::path(dir->path()) / play / "dump.json"), nullptr, false);
  }
  // Uses EXPECT because ASSERT cannot return from a function that gives a value. On a bad record
  // the failure is noted and the caller goes on with a default one.
  static ReplayRecord Decoded(const std::string& play, int n) {
    std::string why;
    auto r = DecodeReplay(ReadFile(Record(play, n)), &why);
    EXPECT_TRUE(r.has_value()) << why;
    return r.value_or(ReplayRecord{});
  }
  static fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path file = fs::path(dir->path()) / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  // Static because GoogleTest makes a new fixture object for each test, while the folder, plays
  // and results must last from the suite's set-up to its tear-down.
  static inline test::TempDir* dir = nullptr;
  static inline std::vector<Play> plays;
  static inline std::map<std::string, GameRun> results;
};
}  // namespace

TEST_F(ReplayVerify, EveryScoredPlayReplaysToTheScoreThePlayerGot) {
  for (const Play& p : plays) {
    ASSERT_EQ(results[p.name].exitCode, 0) << p.name << ": " << results[p.name].output;
    // Only the guaranteed number of records is checked; a play may leave more.
    for (std::size_t n = 1; n <= p.records; ++n) {
      SCOPED_TRACE(p.name + " record " + std::to_string(n));
      ASSERT_TRUE(fs::exists(Record(p.name, static_cast<int>(n))));
      const ReplayRecord record = Decoded(p.name, static_cast<int>(n));
      const Verified v = Verify(Record(p.name, static_cast<int>(n)));
      EXPECT_EQ(v.exitCode, 0) << v.verdict.dump();
      EXPECT_EQ(v.verdict.value("verdict", ""), "verified") << v.verdict.dump();
      // A field missing from the verdict reads as -1, so it cannot pass for a score of zero.
      EXPECT_EQ(v.verdict.value("score", -1), record.outcome.score);
      EXPECT_EQ(v.verdict.value("shots", -1), record.outcome.shots);
      EXPECT_GT(record.outcome.shots, 0);
    }
  }
  // The claims are the scores the game showed and kept.
  const nlohmann::json course = Dump("course1")["game"]["run"];
  // A course leaves one record for each stage in order, so record 2 is held against score2 of the
  // dump.
  for (int stage = 1; stage <= 3; ++stage)
    EXPECT_EQ(Decoded("course1", stage).outcome.score, course.value("score" + std::to_string(stage), -1)) << stage;
  // Without a score above zero the comparisons above could pass on zeros alone.
  EXPECT_GT(Decoded("course1", 2).outcome.score, 0);
  EXPECT_GT(Decoded("hand60", 1).outcome.score, 0) << "the hand's flicks score";
  EXPECT_EQ(Decoded("hoops", 1).outcome.score, Dump("hoops")["game"]["hoops"].value("score", -1));
  // The three stages of one course run share a run id.
  EXPECT_EQ(Decoded("course1", 1).runId, Decoded("course1", 3).runId);
  EXPECT_NE(Decoded("course1", 1).runId, Decoded("hoops", 1).runId);
}

TEST_F(ReplayVerify, TheSameRecordGivesTheSameVerdictOnEveryRunAndAsItTravels) {
  const fs::path record = Record("course1", 2);
  const Verified first = Verify(record);
  ASSERT_EQ(first.verdict.value("verdict", ""), "verified") << first.verdict.dump();
  // Another run, and the compressed form the game sends.
  const Verified again = Verify(record);
  // The whole verdict is compared, so it must hold nothing that changes between runs, such as a
  // time, or, for the compressed copy below, the file's name.
  EXPECT_EQ(again.verdict, first.verdict);
  const Verified travelled = Verify(Write("compressed.brrp", engine::Deflate(ReadFile(record))));
  EXPECT_EQ(travelled.verdict, first.verdict);
}

TEST_F(ReplayVerify, APlayInAWindowOnTheGpuRasterisersThreadsReplaysHeadless) {
  // The desktop game draws with GL (llvmpipe here, on two threads), gets its scenes ready beside
  // the drawing, and is recorded as it plays; the verifier plays it with no GL at all.
  const fs::path at = fs::path(dir->path()) / "window";
  fs::create_directories(at / "records");
  const OfflineSettings settings(at);
  const GameRun run = RunGameBinary(
      "--virtual-clock --screen 90x160 --start training:A,30,100 --bot --seconds 37 --data-dir " + (at / "data").string() + " --replay-dir " + (at / "records").string() +
          settings.option(),
      at / "output.txt", "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const fs::path record = at / "records" / "replay-1.brrp";
  ASSERT_TRUE(fs::exists(record)) << run.output;
  const Verified v = Verify(record);
  EXPECT_EQ(v.verdict.value("verdict", ""), "verified") << v.verdict.dump();
  // The two defaults differ on purpose: if both fields were missing, -1 against -2 would still
  // fail.
  EXPECT_EQ(v.verdict.value("score", -1), v.verdict.value("claimed", -2));
  EXPECT_GT(v.verdict.value("goals", 0), 0) << v.verdict.dump();
}

TEST_F(ReplayVerify, EditedForeignOrBrokenRecordsAreRejected) {
  const ReplayRecord stage1 = Decoded("course1", 1);
  const ReplayRecord hoops = Decoded("hoops", 1);
  const std::string raw = EncodeReplay(stage1);
  // The reason is a piece of text to find in the verdict's reason. An empty one is found in every
  // string, so that case asks only for a rejection.
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  // Takes the record by value, so each case starts from the honest one and carries no earlier
  // edit.
  auto edited = [](ReplayRecord r, auto&& edit) {
    edit(r);
    return EncodeReplay(r);
  };
  // The edited records are encoded again and stay readable, so the verifier has to judge their
  // content; the last three are broken as bytes and fail before that.
  const std::vector<Case> cases = {
      {"claims more", edited(stage1, [](ReplayRecord& r) { r.outcome.score += 100; }), "claims"},
      {"claims an earlier end", edited(stage1, [](ReplayRecord& r) { r.outcome.frame -= 1; }), "claims"},
      {"of another build", edited(stage1, [](ReplayRecord& r) { r.build = "0.9.0+old"; }), "build"},
      {"stage 1's play as stage 2", edited(stage1,
                                           [](ReplayRecord& r) {
                                             // Stage, type and scene name change together, so the
                                             // false start agrees with itself.
                                             r.segments[0].run.stage = 2;
                                             r.segments[0].run.stageType = r.segments[0].run.stage2Type;
                                             r.segments[0].scene = "Stage" + std::to_string(r.segments[0].run.stageType);
                                           }),
       ""},
      {"a stage not of its course", edited(stage1, [](ReplayRecord& r) { r.segments[0].run.stage1Type = 6; }),
       "not"},
      {"a HOOP-9 game from a claimed round",
       edited(hoops,
              [](ReplayRecord& r) {
                r.segments[0].run.hoopsTmpRound = 5;
                r.segments[0].run.hoopsTmpScore = 900000;
              }),
       "new game"},
      {"cut short", raw.substr(0, raw.size() / 2), "malformed"},
      {"cut short after compression", engine::Deflate(raw).substr(0, 100), "malformed"},
      {"no record at all", std::string(500, 'x'), "malformed"},
  };
  for (const Case& c : cases) {
    const Verified v = Verify(Write("forged.brrp", c.bytes));
    // Exactly 1 is a rejection; a verifier that crashed on broken bytes would give another code
    // and fail here.
    EXPECT_EQ(v.exitCode, 1) << c.name << ": " << v.verdict.dump();
    EXPECT_EQ(v.verdict.value("verdict", ""), "rejected") << c.name;
    EXPECT_NE(v.verdict.value("reason", "").find(c.reason), std::string::npos) << c.name << ": " << v.verdict.dump();
  }
}

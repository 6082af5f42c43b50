// How the game plays by hand: people of three steadiness (tests/game/HumanFlick.h) flick at the
// hoop through the real pointer path, each release point spread around the hoop's place on the
// screen (a moving hoop led by a set time: where it will be that long after the release), and
// each outcome is read from the state dump. Tables:
//   per stage type: goal rate of the careful hand aimed at the hoop and led by 1.2 s, and of the
//     casual hand led by 1.2 s;
//   HOOP-9 per hoop: the careful hand aiming along the natural line from the ball to each hoop;
//   HOOP-9 games: rounds cleared by the careful hand going for the lit hoops in number order;
//   course 4 (type E first): first stages passed by the careful hand leading by 1.2 s.
//
//   build/bench/human_flick_bench
//   build/bench/human_flick_bench --benchmark_filter=PerType/30
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "My/Brondel.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/Objects/NumberPanel.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/HumanFlick.h"
#include "tests/game/StageHarness.h"

namespace {
using starts::Course;
using starts::Hoops;
using starts::Training;

constexpr double Lead = 1.2;
constexpr const char* TypeNames = "ABCDEF";

nlohmann::json Dump() {
  nlohmann::json game;
  DumpGameState(game);
  return game;
}

double Percent(int made, int shots) { return shots ? 100.0 * made / shots : 0.0; }

// Goal rate of `hand` on a training stage of `type`, aimed `lead` seconds ahead of the hoop.
double StageRate(int type, int fps, const human::Hand& hand, double lead, int shots, const human::HoopTrack& track) {
  StageHarness h;
  h.engine().FixFrameRate(fps);
  if (!h.Play(Training(type))) return -1.0;
  human::Player p(h, hand, 1000u + static_cast<std::uint32_t>(type));
  int made = 0;
  for (int i = 0; i < shots; ++i) {
    const int goals = Dump()["stage"]["numGoal"].get<int>();
    engine::Ref<Ball> ball = p.Shoot([&](double t) { return track.At(t + lead); });
    p.Follow(ball, h.ringCenter().y, [&] { return h.controller()->numGoal > goals; });
    made += Dump()["stage"]["numGoal"].get<int>() > goals;
  }
  return Percent(made, shots);
}

void BM_PerType(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const int shots = static_cast<int>(state.range(1));
  for (auto _ : state) {
    std::printf("\n%d fps, %d flicks a cell: goal rate %%\n", fps, shots);
    std::printf("  type   careful aimed   careful led %.1f s   casual led %.1f s\n", Lead, Lead);
    for (int type = 1; type <= 6; ++type) {
      // Long enough for the slowest shots: past its end the track would hold the hoop still.
      const human::HoopTrack track(Training(type), fps, shots * human::Player::LongestShotSeconds + 20.0);
      const double aimed = StageRate(type, fps, human::Careful, 0.0, shots, track);
      const double led = type <= 2 ? aimed : StageRate(type, fps, human::Careful, Lead, shots, track);
      const double casual = StageRate(type, fps, human::Casual, type <= 2 ? 0.0 : Lead, shots, track);
      std::printf("  %c      %6.1f          %6.1f               %6.1f\n", TypeNames[type - 1], aimed, led, casual);
      std::fflush(stdout);
      state.counters[std::string(1, TypeNames[type - 1]) + "_careful"] = type <= 2 ? aimed : led;
    }
  }
}
BENCHMARK(BM_PerType)->Args({30, 120})->Args({60, 120})->Iterations(1)->Unit(benchmark::kSecond);

bool PanelOn(const nlohmann::json& game, int number) {
  return game["hoops"]["panel"][static_cast<std::size_t>(number - 1)].get<int>() == 1;
}

// A HOOP-9 game at a fixed frame rate, whose hoops a player flicks at by number.
class HoopsCourt {
 public:
  explicit HoopsCourt(int fps) {
    h.engine().FixFrameRate(fps);
    if (!h.Play(Hoops())) return;
    for (const GoalHoops* hoop : game().objGoal->GetComponentsInChildren<GoalHoops>(true))
      if (hoop->goalID >= 1 && hoop->goalID <= 9) rings_[static_cast<std::size_t>(hoop->goalID)] = hoop;
    started_ = true;
  }
  bool started() const { return started_; }
  GameHoopsController& game() { return *h.hoops(); }

  // Lets go on hoop `n`'s ring and follows the ball until it went in or plainly will not; false
  // when no ball got ready.
  bool ShootAt(human::Player& player, int n) {
    const glm::vec3 ring = rings_[static_cast<std::size_t>(n)]->transform().Find("RingMesh")->position();
    engine::Ref<Ball> ball = player.Shoot([&](double) { return ring; });
    if (!ball) return false;
    player.Follow(ball, ring.y, [&] { return game().numberPanel->flags[static_cast<std::size_t>(n - 1)] == 1; });
    return true;
  }

  StageHarness h;

 private:
  std::array<const GoalHoops*, 10> rings_{};
  bool started_ = false;
};

void BM_PerHoop(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const int shots = static_cast<int>(state.range(1));
  for (auto _ : state) {
    HoopsCourt court(fps);
    if (!court.started()) {
      state.SkipWithError("HOOP-9 did not start");
      return;
    }
    GameHoopsController& game = court.game();
    human::Player p(court.h, human::Careful, 99u);
    std::printf("\n%d fps, HOOP-9, careful hand, %d flicks a hoop: goal rate %% (and %% into a neighbour)\n",
                fps, shots);
    for (int n = 1; n <= 9; ++n) {
      int made = 0, other = 0;
      for (int i = 0; i < shots; ++i) {
        // Every hoop lit and the budget full: only where each ball goes is measured.
        game.ballLeft = 99;
        game.numberPanel->ResetAll();
        court.ShootAt(p, n);
        const nlohmann::json dump = Dump();
        if (PanelOn(dump, n)) {
          ++made;
        } else {
          for (int m = 1; m <= 9; ++m) other += PanelOn(dump, m);
        }
      }
      std::printf("  hoop %d   %6.1f   (%4.1f)\n", n, Percent(made, shots), Percent(other, shots));
      std::fflush(stdout);
      state.counters["hit" + std::to_string(n)] = Percent(made, shots);
    }
  }
}
BENCHMARK(BM_PerHoop)->Args({30, 60})->Args({60, 60})->Iterations(1)->Unit(benchmark::kSecond);

void BM_HoopsGames(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const int games = static_cast<int>(state.range(1));
  int cleared = 0, ended = 0;
  for (auto _ : state) {
    for (int g = 0; g < games; ++g) {
      HoopsCourt court(fps);
      if (!court.started()) {
        state.SkipWithError("HOOP-9 did not start");
        return;
      }
      human::Player p(court.h, human::Careful, 500u + static_cast<std::uint32_t>(g));
      // Round 1: the lit hoops in number order, one ball after the other.
      while (true) {
        const nlohmann::json dump = Dump();
        if (dump["hoops"]["round"].get<int>() > 1 || dump["hoops"]["ballLeft"].get<int>() <= 0) break;
        int n = 1;
        while (n <= 9 && PanelOn(dump, n)) ++n;
        if (n > 9 || !court.ShootAt(p, n)) break;
      }
      court.h.Frames(fps * 6);
      const nlohmann::json dump = Dump();
      const bool clear = dump["hoops"]["round"].get<int>() > 1 || dump["hoops"]["isRoundCompleted"].get<bool>();
      cleared += clear;
      // A game out of balls reaches its result.
      if (!clear) ended += dump["hoops"]["state"].get<std::string>() == "RESULT";
    }
    std::printf("\n%d fps, HOOP-9, careful hand: round 1 cleared in %d of %d games; %d of the other %d ended\n",
                fps, cleared, games, ended, games - cleared);
  }
  state.counters["cleared"] = cleared;
}
BENCHMARK(BM_HoopsGames)->Args({30, 12})->Args({60, 12})->Iterations(1)->Unit(benchmark::kSecond);

void BM_Course4(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const int runs = static_cast<int>(state.range(1));
  int passed = 0;
  for (auto _ : state) {
    const human::HoopTrack track(Course(4), fps, 40.0);
    std::printf("\n%d fps, course 4 stage 1 (type E), careful hand led by %.1f s:", fps, Lead);
    for (int r = 0; r < runs; ++r) {
      StageHarness h;
      h.engine().FixFrameRate(fps);
      if (!h.Play(Course(4))) {
        state.SkipWithError("course 4 did not start");
        return;
      }
      human::Player p(h, human::Careful, 700u + static_cast<std::uint32_t>(r));
      // A player keeps shooting while the clock runs, without waiting for each ball to land.
      while (h.controller() && h.controller()->state == GameController::GameState::PLAYING)
        p.Shoot([&](double t) { return track.At(t + Lead); });
      h.Until([&] { return !h.controller() || h.controller()->state == GameController::GameState::RESULT; },
              fps * 10);
      const nlohmann::json dump = Dump();
      const int score = dump["stage"]["score"].get<int>();
      passed += score >= 1000;
      std::printf(" %d/%d", score, dump["stage"]["numShot"].get<int>());
    }
    std::printf("  -> %d of %d passed\n", passed, runs);
  }
  state.counters["passed"] = passed;
}
BENCHMARK(BM_Course4)->Args({30, 6})->Args({60, 6})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

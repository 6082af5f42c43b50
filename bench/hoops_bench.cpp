// HOOP-9: how often the bot, aiming as a player does, drops the ball through each of the nine
// hoops (counters hit1 … hit9: share of the shots at that hoop that went in).
#include <benchmark/benchmark.h>

#include <array>
#include <map>

#include "My/Scenes/HoopsScene.h"
#include "My/Script/Objects/Ball.h"
#include "tests/game/StageHarness.h"

namespace {
using starts::Hoops;

// Which hoop each ball came through: the mark a ball carries just before it is counted.
class GoalWatch {
 public:
  // Counts a goal for the hoop a ball went through.
  void Step(const Launcher& launcher, std::array<int, 10>& goals) {
    if (!launcher.tfBalls) return;
    for (const auto& child : launcher.tfBalls->children()) {
      const Ball* ball = child->GetComponent<Ball>();
      if (!ball) continue;
      int& seen = marks_[ball->iSiriNo];
      if (ball->checkGoalUpper == Ball::CountedGoal) {
        if (seen > 0 && seen <= 9) ++goals[static_cast<std::size_t>(seen)];
        seen = -1;
      } else if (seen >= 0) {
        seen = ball->checkGoalUpper;
      }
    }
  }

 private:
  std::map<int, int> marks_;
};

void BM_HoopsBotHitRatePerHoop(benchmark::State& state) {
  const int shotsPerHoop = static_cast<int>(state.range(0));
  std::array<int, 10> shots{}, hits{};
  for (auto _ : state) {
    StageHarness h;
    if (!h.Play(Hoops())) {
      state.SkipWithError("HOOP-9 did not start");
      return;
    }
    GameHoopsController& game = *h.hoops();
    Launcher& launcher = *h.launcher();
    ShotBot bot;
    GoalWatch watch;
    for (int hoop = 1; hoop <= 9; ++hoop) {
      bot.forcedHoop = hoop;
      // Only a ball through the hoop aimed at is a hit; one that drops into a neighbour is not.
      std::array<int, 10> goals{};
      const int target = game.numShot + shotsPerHoop;
      while (game.numShot < target) {
        game.ballLeft = 99;  // the budget is not what is measured here
        bot.Step(h.engine());
        h.engine().StepFrame();
        watch.Step(launcher, goals);
      }
      // The last ball at this hoop comes down before the bot turns to the next.
      for (int i = 0; i < 90; ++i) {
        h.engine().StepFrame();
        watch.Step(launcher, goals);
      }
      shots[static_cast<std::size_t>(hoop)] += shotsPerHoop;
      hits[static_cast<std::size_t>(hoop)] += goals[static_cast<std::size_t>(hoop)];
    }
  }
  for (int hoop = 1; hoop <= 9; ++hoop) {
    const auto i = static_cast<std::size_t>(hoop);
    state.counters["hit" + std::to_string(hoop)] = shots[i] ? static_cast<double>(hits[i]) / shots[i] : 0.0;
  }
}
// 9 × 22 = 198 shots, about two hundred.
BENCHMARK(BM_HoopsBotHitRatePerHoop)->Arg(22)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

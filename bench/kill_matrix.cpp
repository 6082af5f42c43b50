// Stress run of the player's progress against crashes and a second copy, on the real game binary:
//   1. kill -9 at random moments over courses and HOOP-9 games on one data folder, the store and
//      the play log audited after every kill (counted plays, tickets and bests in the log but not
//      in the store, bests that went down, stores that no longer open, a damaged log);
//   2. the two-copies sequence: an idle copy up (with a choice not yet flushed), a second copy
//      plays course 1, the idle copy exits; a best the second copy made and the folder no longer
//      holds is a lost best.
// usage: kill_matrix BRONDEL_BINARY [KILLS=200] [TRIES=20] [SEED]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "tests/common/OfflineSettings.h"
#include "tests/common/RunningGame.h"
#include "tests/common/StoreLogAudit.h"

namespace fs = std::filesystem;

namespace {
struct Scenario {
  const char* name;
  std::string args;
  bool window;  // a window on the off-screen driver: saves and rows go through the writer's thread
};

struct Tally {
  int kills = 0, unclean = 0, missingPlays = 0, missingTickets = 0, lostBests = 0, bestsDown = 0,
      unreadableStores = 0, damagedLogs = 0;
  std::map<std::string, int> byScenario;
};

int WaitExit(RunningGame& game, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (game.Running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return game.Stop(SIGKILL);
}

void KillMatrix(const std::string& binary, const fs::path& dir, int kills, std::mt19937& random) {
  const fs::path data = dir / "kills";
  fs::remove_all(data);
  const OfflineSettings settings(dir);
  const fs::path pause = dir / "pause.txt";
  std::ofstream(pause) << "8.0 tap PushedPauseButton\n9.0 tap PushedExitButton\n";
  const Scenario scenarios[] = {
      {"course 1, bot", "--start course:1 --bot", false},
      {"course 2, bot", "--start course:2 --bot", false},
      {"course 3, bot", "--start course:3 --bot", false},
      {"course 4, bot", "--start course:4 --bot", false},
      {"HOOP-9, bot", "--start hoops --bot", false},
      {"course 1, no shot", "--start course:1", false},
      {"course 1, left from the pause", "--start course:1 --script " + pause.string(), false},
      {"course 1, bot, window", "--start course:1 --bot", true},
      {"HOOP-9, bot, window", "--start hoops --bot", true},
  };
  Tally tally;
  std::map<std::string, int> bests;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(scenarios) - 1);
  for (int k = 0; k < kills; ++k) {
    const Scenario& s = scenarios[pick(random)];
    // A headless course reaches its last result and rank bonus within some 4 s (the ad stand-ins
    // answer in real time), a window's run takes a few times that.
    std::uniform_real_distribution<double> moment(0.0, s.window ? 10.0 : 5.0);
    const std::string mode = s.window ? "--virtual-clock" : "--headless";
    const std::string env = s.window ? "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " : "";
    RunningGame game("env " + env + binary,
                     mode + " --seconds 100000 --data-dir " + data.string() + settings.option() + " " + s.args);
    const int end = WaitExit(game, moment(random));
    if (end != -SIGKILL) std::fprintf(stderr, "kill %d (%s): the game ended by itself (%d)\n", k, s.name, end);
    ++tally.kills;
    ++tally.byScenario[s.name];
    const StoreLogAudit audit = AuditStoreAgainstLog(data);
    const auto down = BestsThatWentDown(bests, audit.bests);
    tally.missingPlays += audit.missingPlays > 0;
    tally.missingTickets += audit.missingTickets > 0;
    tally.lostBests += audit.lostBests > 0;
    tally.bestsDown += !down.empty();
    tally.unreadableStores += !audit.storeOpens;
    tally.damagedLogs += !audit.logIntact;
    if (!audit.Clean() || !down.empty()) {
      ++tally.unclean;
      std::fprintf(stderr, "kill %d (%s):\n%s", k, s.name, audit.Describe().c_str());
      for (const auto& d : down) std::fprintf(stderr, "  best went down: %s\n", d.c_str());
    }
    for (const auto& [key, value] : audit.bests) bests[key] = std::max(bests[key], value);
  }
  const StoreLogAudit last = AuditStoreAgainstLog(data);
  std::printf("kill matrix: %d kills -9 on one data folder (%d stage rows, PlayCnt %d, %d tickets at the end)\n",
              tally.kills, last.stageRows, last.playCount, last.tickets);
  for (const auto& [name, n] : tally.byScenario) std::printf("  %3d x %s\n", n, name.c_str());
  std::printf("  kills after which the store lacked: a counted play %d, tickets %d, a best %d\n", tally.missingPlays,
              tally.missingTickets, tally.lostBests);
  std::printf("  kills after which a best went down %d, the store did not open %d, the log was damaged %d\n",
              tally.bestsDown, tally.unreadableStores, tally.damagedLogs);
  std::printf("  kills with any of these: %d of %d\n", tally.unclean, tally.kills);
}

void TwoCopies(const std::string& binary, const fs::path& dir, int tries) {
  const OfflineSettings settings(dir);
  int refused = 0, played = 0, lost = 0;
  for (int t = 0; t < tries; ++t) {
    const fs::path data = dir / ("copies-" + std::to_string(t));
    fs::remove_all(data);
    const std::string common = " --headless --data-dir " + data.string() + settings.option();
    const fs::path up = dir / "up.json", played_dump = dir / "played.json";
    fs::remove(up);
    fs::remove(played_dump);
    const fs::path script = dir / "idle.txt";
    // The idle copy holds a change not yet flushed, as a player's copy left open does (a choice
    // in the training dialog): at its exit it saves the store it has in memory.
    std::ofstream(script) << "2.0 tap OnClickTraining\n3.0 tap segTimeLimit_1\n3.5 dump " << up.string() << "\n";
    RunningGame idle(binary, common + " --seconds 100000 --script " + script.string());
    for (int i = 0; i < 4000 && !fs::exists(up) && idle.Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RunningGame second(binary, common + " --start course:1 --bot --seconds 45 --dump-state " + played_dump.string());
    const int secondEnd = WaitExit(second, 30.0);
    int best = -1;
    if (secondEnd == 0) {
      ++played;
      std::ifstream in(played_dump);
      const auto dump = nlohmann::json::parse(in, nullptr, false);
      if (dump.is_object()) best = dump["game"]["prefs"].value("StageBest_1_1", -1);
    } else if (secondEnd == 3) {
      ++refused;
    }
    idle.Stop(SIGTERM);
    const int kept = AuditStoreAgainstLog(data).bests["StageBest_1_1"];
    if (best > kept) ++lost;
  }
  std::printf("two copies: %d tries; the second copy refused %d, played %d; bests lost %d\n", tries, refused, played,
              lost);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kill_matrix BRONDEL_BINARY [KILLS=200] [TRIES=20] [SEED]\n");
    return 2;
  }
  const std::string binary = argv[1];
  engine::Log::SetLevel(engine::LogLevel::Warning);  // the audit's store removes the killed saves' temporaries
  const int kills = argc > 2 ? std::atoi(argv[2]) : 200;
  const int tries = argc > 3 ? std::atoi(argv[3]) : 20;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  const fs::path dir = fs::temp_directory_path() / ("brondel_kill_matrix_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  KillMatrix(binary, dir, kills, random);
  TwoCopies(binary, dir, tries);
  fs::remove_all(dir);
  return 0;
}

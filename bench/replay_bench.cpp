// What verifying every score costs. Part one: the bot plays course 1 (three stages, 150 s of play)
// and a HOOP-9 game with the real game binary; each record is played again by brondel-verify,
// on the core this bench runs on (run it under taskset -c N for one core), and the figures are
// the play's seconds against the verifier's CPU seconds and its peak memory. Part two: the real
// server with verifier workers over a board of 1M players (PostgreSQL when a throwaway cluster
// starts, else SQLite) takes 50 score posts a second, each with its replay, and the lag of the
// queue (how long the oldest waiting record has waited) is sampled twice a second.
//
//   build/bench/replay_bench [--seconds S] [--rate N] [--players N] [--verifiers N] [--sqlite]
//
// Aims: a 150 s course verified in under 1.5 s of CPU (100 times faster than play), a verifier
// under 64 MB, and at 1M players and 50 posts a second the queue never more than 10 s behind.
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "My/Script/DataClass/ReplayRecord.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Deflate.h"
#include "engine/platform/FormEncoding.h"
#include "server/ApiService.h"
#include "server/Board.h"
#include "server/CheckValue.h"
#include "server/Clock.h"
#include "server/GameServer.h"
#include "server/ReplayVerifiers.h"
#include "server/Settings.h"
#include "server/StorageFactory.h"
#include "tests/server/PgCluster.h"

namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ChildCost {
  int exitCode = -1;
  double cpuSeconds = 0, wallSeconds = 0;
  long maxRssKb = 0;
};

// Runs a command line through the shell and measures the whole of it (the process it starts).
ChildCost Measure(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ChildCost c;
  c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  c.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  c.maxRssKb = usage.ru_maxrss;
  return c;
}

double PlaySeconds(const ReplayRecord& r) {
  double s = 0;
  for (const ReplaySegment& seg : r.segments)
    for (std::int64_t n : seg.frameNanos) s += static_cast<double>(n) / 1e9;
  return s;
}

std::string OfflineSettings(const fs::path& dir) {
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  std::ifstream in(std::string(assets ? assets : BRONDEL_ASSETS) + "/settings.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const fs::path file = dir / "settings.json";
  std::ofstream(file) << s;
  return file.string();
}

struct Options {
  int seconds = 60, rate = 50, players = 1'000'000, verifiers = 10;
  bool sqlite = false;
};
}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--seconds") o.seconds = next();
    else if (a == "--rate") o.rate = next();
    else if (a == "--players") o.players = next();
    else if (a == "--verifiers") o.verifiers = next();
    else if (a == "--sqlite") o.sqlite = true;
    else {
      std::cerr << "usage: replay_bench [--seconds S] [--rate N] [--players N] [--verifiers N] [--sqlite]\n";
      return 2;
    }
  }
  std::string dirName = (fs::temp_directory_path() / "brondel-replay-bench-XXXXXX").string();
  if (!mkdtemp(dirName.data())) return 1;
  const fs::path dir = dirName;
  // Part one: plays and their verification, one record at a time.
  std::vector<std::string> records;
  std::printf("%-24s %9s %9s %9s %8s %8s\n", "record", "play s", "verify s", "faster", "RSS MB", "bytes");
  double coursePlay = 0, courseVerify = 0;
  long peakKb = 0;
  for (const auto& [name, start, seconds] : std::vector<std::tuple<std::string, std::string, int>>{
           {"course", "course:1", 200}, {"hoops", "hoops", 120}}) {
    const fs::path at = dir / name;
    fs::create_directories(at / "records");
    const ChildCost play = Measure(std::string(BRONDEL_BINARY) + " --headless --bot --start " + start +
                                   " --seconds " + std::to_string(seconds) + " --data-dir " + (at / "data").string() +
                                   " --replay-dir " + (at / "records").string() +
                                   " > /dev/null 2>&1");
    if (play.exitCode != 0) {
      std::cerr << "the game did not play " << name << "\n";
      return 1;
    }
    for (int n = 1; fs::exists(at / "records" / ("replay-" + std::to_string(n) + ".brrp")); ++n) {
      const fs::path file = at / "records" / ("replay-" + std::to_string(n) + ".brrp");
      const std::string raw = ReadFile(file);
      const auto record = DecodeReplay(raw);
      if (!record) return 1;
      const ChildCost v = Measure(std::string(BRONDEL_VERIFIER) + " " + file.string() + " > /dev/null");
      if (v.exitCode != 0) {
        std::cerr << file << " did not verify\n";
        return 1;
      }
      const double playS = PlaySeconds(*record);
      if (name == "course") {
        coursePlay += playS;
        courseVerify += v.cpuSeconds;
      }
      peakKb = std::max(peakKb, v.maxRssKb);
      std::printf("%-24s %9.1f %9.3f %8.0fx %8.1f %8zu\n", (name + " " + std::to_string(n)).c_str(), playS,
                  v.cpuSeconds, playS / std::max(v.cpuSeconds, 1e-3), v.maxRssKb / 1024.0,
                  engine::Deflate(raw).size());
      records.push_back(raw);
    }
  }
  std::printf("course 1 whole: %.1f s of play verified in %.2f s of CPU (%.0fx; aim 100x, under 1.5 s)\n",
              coursePlay, courseVerify, coursePlay / std::max(courseVerify, 1e-3));
  std::printf("verifier peak memory: %.1f MB (aim under 64 MB)\n", peakKb / 1024.0);

  // Part two: the queue under load.
  std::string why, target = (dir / "server.db").string();
  if (!o.sqlite) {
    if (auto* shared = server::test::PgCluster::Shared(why)) target = shared->conninfo();
    else std::cerr << "PostgreSQL unavailable (" << why << "): SQLite instead\n";
  }
  auto storage = server::OpenStorage(target);
  {
    std::vector<server::ImportRow> rows;
    rows.reserve(static_cast<std::size_t>(o.players));
    std::mt19937 rng(7);
    for (int u = 1; u <= o.players; ++u)
      rows.push_back({server::kHoop9Board, u, static_cast<std::int32_t>(rng() % 200000), 0});
    storage->Import(rows, 0);
  }
  const server::GameSettings settings = server::LoadGameSettings(OfflineSettings(dir));
  server::SystemClock clock;
  server::ApiLimits limits;
  limits.perAddress = {1e6, 1e6};
  limits.perUser = {1e6, 1e6};
  server::ApiService api(settings, *storage, clock, limits);
  server::HttpOptions http;
  http.port = 0;
  server::GameServer game(api, http);
  const int port = game.Bind();
  std::thread serving([&] { game.Serve(); });
  server::ReplayVerifiers verifiers(*storage, clock, o.verifiers, BRONDEL_VERIFIER, OfflineSettings(dir));

  std::atomic<bool> stop{false};
  std::vector<double> lags;
  std::thread sampler([&] {
    while (!stop) {
      const std::int64_t oldest = storage->OldestWaitingReplayMs();
      lags.push_back(oldest == 0 ? 0.0 : static_cast<double>(clock.NowMs() - oldest) / 1000.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  std::mt19937 rng(11);
  const std::string path = server::ApiService::ReplayPath(settings.apiPath);
  auto post = [&](const std::string& where, std::vector<engine::FormField> fields) {
    fields.push_back({"rand", engine::RandomUuid()});
    std::vector<std::string> values;
    for (const auto& f : fields) values.push_back(f.value);
    fields.push_back({"ck", server::CheckValue(settings.hashHead, values, settings.hashTail)});
    auto res = client.Post(where.c_str(), engine::EncodeForm(fields), "application/x-www-form-urlencoded");
    return res && res->status == 200 && res->body.find("\"errcd\":0") != std::string::npos;
  };
  int sent = 0, refused = 0;
  std::vector<int> senders;
  const auto begin = std::chrono::steady_clock::now();
  const int total = o.seconds * o.rate;
  for (int i = 0; i < total; ++i) {
    std::this_thread::sleep_until(begin + std::chrono::microseconds(1'000'000LL * i / o.rate));
    // A player of the million posts a HOOP-9 score and its replay, re-made for that player.
    const int uid = 1 + static_cast<int>(rng() % static_cast<unsigned>(o.players));
    senders.push_back(uid);
    auto record = DecodeReplay(records[static_cast<std::size_t>(i) % records.size()]);
    record->userId = std::to_string(uid);
    const std::string replay = engine::Base64UrlEncode(engine::Deflate(EncodeReplay(*record)));
    post(settings.apiPath + "entryrankhoop9.php", {{"diu", std::to_string(uid)}, {"score", "1000"}});
    if (post(path, {{"diu", std::to_string(uid)}, {"replay", replay}})) ++sent;
    else ++refused;
  }
  const auto posted = std::chrono::steady_clock::now();
  while (storage->WaitingReplays() > 0 &&
         std::chrono::steady_clock::now() - posted < std::chrono::seconds(120))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double drain = std::chrono::duration<double>(std::chrono::steady_clock::now() - posted).count();
  stop = true;
  sampler.join();
  game.Stop();
  serving.join();
  // Why any record failed: a replay that does not reproduce is a fault to look into.
  std::map<std::string, int> reasons;
  std::sort(senders.begin(), senders.end());
  senders.erase(std::unique(senders.begin(), senders.end()), senders.end());
  for (int uid : senders)
    for (const server::ReplayRow& r : storage->ReplaysOf(uid))
      if (r.state == server::ReplayState::Rejected) ++reasons[r.result.reason];
  for (const auto& [reason, count] : reasons) std::printf("rejected %d: %s\n", count, reason.c_str());
  std::sort(lags.begin(), lags.end());
  const double p50 = lags.empty() ? 0 : lags[lags.size() / 2];
  const double worst = lags.empty() ? 0 : lags.back();
  std::printf("queue at %d players, %d posts/s for %d s, %d verifiers (%s): %d queued, %d refused; "
              "lag p50 %.1f s, max %.1f s (aim at most 10 s); drained %.1f s after the last post; "
              "%lld verified, %lld rejected\n",
              o.players, o.rate, o.seconds, o.verifiers, target.find('=') != std::string::npos ? "PostgreSQL" : "SQLite",
              sent, refused, p50, worst, drain, static_cast<long long>(verifiers.verified()),
              static_cast<long long>(verifiers.rejected()));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}

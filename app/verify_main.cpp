// brondel-verify: plays a replay record again in the game itself, headless and offline, and says
// whether the game reaches the outcome the record claims. The server runs it for every record a
// player sends (one process a record); an operator may run it by hand.
//
//   brondel-verify [--settings FILE] RECORD|-      (a raw record or the zlib stream the game sends)
//
// Prints one JSON line: "verdict" ("verified" or "rejected"), "reason" when rejected, and what
// the record is of and what the replay reached. Exit 0 verified, 1 rejected, 2 unusable call.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "My/Automation/ReplayPlayer.h"
#include "My/Brondel.h"
#include "My/Script/DataClass/ReplayRecord.h"
#include "My/Script/Manager/ReplayRecorder.h"
#include "app/Host.h"
#include "engine/core/Log.h"
#include "engine/platform/Deflate.h"
#include "engine/platform/PlatformServices.h"

namespace {
constexpr int kRejected = 1;
constexpr int kUnusable = 2;
// What the server accepts from a player, compressed, and a little more.
constexpr std::size_t kMaxInputBytes = ReplayLimits::MaxBytes + 1;

int Unusable(const std::string& why) {
  std::fprintf(stderr, "brondel-verify: %s\n", why.c_str());
  return kUnusable;
}

nlohmann::json Describe(const ReplayRecord& r) {
  const ReplayRun& run = r.segments.front().run;
  char id[17];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(r.runId));
  return {{"kind", r.kind == ReplayRecord::Kind::Hoops ? "hoops" : "course"},
          {"user", r.userId},
          {"run", id},
          {"build", r.build},
          {"course", run.currentCourse},
          {"stage", run.stage},
          {"training", run.isTraining},
          {"custom", run.isCustomCourse},
          {"segments", r.segments.size()},
          {"claimed", r.outcome.score}};
}

int Print(const nlohmann::json& out, bool verified) {
  std::cout << out.dump() << std::endl;
  return verified ? 0 : kRejected;
}

int Malformed(nlohmann::json out, const std::string& why) {
  out["reason"] = "malformed: " + why;
  return Print(out, false);
}

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brondel-verify-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string settings, input;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settings = args[++i];
    } else if (args[i] == "--help") {
      std::puts("usage: brondel-verify [--settings FILE] RECORD|-");
      return 0;
    } else if (input.empty() && (args[i] == "-" || args[i].rfind("--", 0) != 0)) {
      input = args[i];
    } else {
      return Unusable("unknown argument '" + args[i] + "' (brondel-verify --help)");
    }
  }
  if (input.empty()) return Unusable("name a record file, or - for standard input");

  std::string bytes;
  {
    std::FILE* f = input == "-" ? stdin : std::fopen(input.c_str(), "rb");
    if (!f) return Unusable("cannot read " + input);
    char chunk[65536];
    std::size_t n = 0;
    while (bytes.size() < kMaxInputBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    if (f != stdin) std::fclose(f);
  }
  nlohmann::json out = {{"verdict", "rejected"}};
  if (bytes.size() >= kMaxInputBytes) return Malformed(out, "the record is too large");
  // The game sends records compressed; a raw one starts with its magic.
  if (bytes.rfind("BRRP", 0) != 0) {
    auto raw = engine::Inflate(bytes, ReplayLimits::MaxBytes);
    if (!raw) return Malformed(out, "neither a record nor a whole zlib stream");
    bytes = std::move(*raw);
  }
  std::string why;
  std::optional<ReplayRecord> record = DecodeReplay(bytes, &why);
  if (!record) return Malformed(out, why);
  out.update(Describe(*record));

  // The game logs to stderr only for errors; the verdict is the one line on stdout.
  engine::Log::SetLevel(engine::LogLevel::Error);
  TempFolder data;
  if (data.path.empty()) return Unusable("cannot make a data folder in the temp folder");
  app::AppOptions options;
  options.headless = true;
  options.dataDir = data.path;
  options.settingsFile = settings;
  options.lang = record->japanese ? "ja" : "en";
  options.screenWidth = record->screenWidth;
  options.screenHeight = record->screenHeight;
  if (record->safeWidth > 0 && record->safeHeight > 0)
    options.safeArea = app::SafeArea{static_cast<int>(record->safeX), static_cast<int>(record->safeY),
                                     static_cast<int>(record->safeWidth), static_cast<int>(record->safeHeight)};
  app::Host host(std::move(options));
  // Offline and out of the desktop: no request leaves, no page opens.
  host.platform().http.GoOffline();
  host.platform().browser = engine::Browser([](const std::vector<std::string>&) { return true; });
  std::string error;
  if (!host.Prepare(error)) return Unusable(error);
  StartBrondel(host.engine(), settings);

  ReplayPlayer player(host.engine(), *record);
  const ReplayVerdict verdict = player.Run();
  const ReplayOutcome& o = verdict.replayed;
  out.update({{"verdict", verdict.verified ? "verified" : "rejected"},
              {"score", o.score},
              {"shots", o.shots},
              {"goals", o.goals},
              {"swishes", o.swishes},
              {"maxCombo", o.maxCombo},
              {"round", o.round},
              {"frames", verdict.frames}});
  if (!verdict.verified) out["reason"] = verdict.reason;
  return Print(out, verdict.verified);
}

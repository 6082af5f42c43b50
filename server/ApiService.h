#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/Answer.h"
#include "server/Clock.h"
#include "server/Leaderboard.h"
#include "server/RateLimiter.h"
#include "server/ReplayStore.h"
#include "server/Settings.h"
#include "server/Storage.h"

namespace server {

// The rate limits, sized so that 5,000 players behind one carrier address play normally. A
// player in a game sends about one request per 10 s (a login at start; per stage result a
// score post and two to four rank and page reads, every 60-90 s), so 5,000 of them send some
// 500 per second, and a tenth of them reaching a result screen at once send 2,500 within a
// second or two. Each player's own bucket (10/s, 30 at once) is the real limit on what one
// game, or one stolen player, can send; the address's bucket only stops a flood from one host.
// New ids cost a row each and are rare (an install), so they have a bucket of their own per
// address: 200 at once (a class or a stand at an event installing together), then one per
// second (3,600 an hour).
struct ApiLimits {
  RateLimit perAddress{500, 2500};
  // Configuration and media downloads: every phone fetches them at start, and whole carriers
  // share one address, so they have a bucket of their own.
  RateLimit perAddressDownloads{200, 1000};
  RateLimit perUser{10, 30};
  RateLimit perAddressNewIds{1, 200};
  // Players from before secrets adopt the secret their game sends with its login log. Nothing
  // the old game sent is secret and their ids are on every board, so adoptions are few per
  // address (5 at once, then one a minute) and, past `legacyAdoptionUntilMs` (0: never), refused.
  RateLimit perAddressAdoptions{1.0 / 60, 5};
  std::int64_t legacyAdoptionUntilMs = 0;
  std::int64_t randWindowMs = 24LL * 3600 * 1000;  // a "rand" is refused again within a day
  std::size_t maxTextBytes = 256;                  // device texts and names before cutting
  int maxPageRows = 100;
  int pruneEverySeconds = 60;  // real time between background prunes of expired rands
  // Ceilings far above what a flawless player reaches: a stage is at most ~200 balls in 50 s at
  // 300 points with every combo, colour and swish (~18M); HOOP-9 is 2,700 × round per full round
  // of swishes, so 100M is ~270 flawless rounds. Scores above them are refused.
  std::int64_t maxStageScore = 25'000'000;
  std::int64_t maxHoop9Score = 100'000'000;
  // Replay records: at most this many wait for the verifiers (a full queue asks the game to
  // send again later), and the rank and page scripts read the verified twins of the boards
  // when `verifiedBoards` is set (--boards verified).
  std::int64_t maxWaitingReplays = 100'000;
  bool verifiedBoards = false;
};

struct ApiReply {
  int status = 200;
  std::string body;  // JSON
  // For the operator's log and metrics: the answer's errcd, the bucket that refused it (with
  // kTooManyRequests), and the player whose secret (or lack of one) the request passed.
  int errcd = kOk;
  enum class Limit { None, Player, NewIds, Adoptions } limit = Limit::None;
  std::int32_t userId = 0;
};

// The twelve scripts of the game's API, without HTTP: a script name and a form body in, a
// status and a JSON answer out. Every request is checked in this order, and nothing is stored
// unless all of it passes: the fields are exactly the script's fields then "rand" then "ck";
// "ck" matches; every value is well-formed and in range; the user exists; the user is within
// its rate; "rand" was not seen within the window. A user who has a secret must send it in the
// "Authorization" header ("Bearer <secret>"); without it the request is refused like a bad check
// value, before it counts against the user's rate.
class ApiService {
 public:
  // Rands go to `replay` when given (it must outlive the service), else to a table of `storage`.
  ApiService(GameSettings settings, Storage& storage, const Clock& clock, ApiLimits limits = {},
             ReplayStore* replay = nullptr);
  ~ApiService();
  ApiService(const ApiService&) = delete;
  ApiService& operator=(const ApiService&) = delete;

  static std::vector<std::string> ScriptNames();
  const GameSettings& settings() const { return settings_; }
  // Where the rands go: the replay store given, or the database's table.
  const ReplayStore& replayStore() const { return replay_; }

  // status 404 for an unknown script. `authorization` is the request's "Authorization" header
  // ("" when it has none).
  // `address` is the client's, for the bucket of new ids.
  ApiReply Handle(std::string_view script, std::string_view body, std::string_view authorization = {},
                  std::string_view address = {});
  // The replay upload of our own path beside the API (ReplayPath): "diu", "replay" (the record,
  // zlib-compressed, in base64 of the URL alphabet), "rand" and "ck", checked as the scripts are.
  ApiReply HandleReplayUpload(std::string_view body, std::string_view authorization = {},
                              std::string_view address = {});
  // "/ap/brondel/api/" → "/ap/brondel/v2/replay": our paths sit beside the scripts' folder.
  static std::string ReplayPath(const std::string& apiPath);
  // The most a replay upload's body may hold.
  static constexpr std::size_t kMaxReplayBody = 64 * 1024;
  // The per-address buckets, asked by the HTTP layer for every request it receives: one for
  // the API, one for downloads (configuration files and media).
  bool AllowAddress(const std::string& address, bool download = false) {
    return (download ? perAddressDownloads_ : perAddress_).Allow(address);
  }

  class Call;

 private:
  Answer NewUid(Call& c);
  Answer LoginLog(Call& c);
  Answer EntryRank(Call& c);
  Answer GetRank(Call& c);
  Answer GetRankList(Call& c);
  Answer UpdateLbName(Call& c);
  Answer DelRank(Call& c);
  Answer EntryRankHoop9(Call& c);
  Answer GetRankHoop9(Call& c);
  Answer GetRankListHoop9(Call& c);
  Answer GetGiftCode(Call& c);
  Answer UpdateGiftFin(Call& c);
  Answer ReplayUpload(Call& c);
  Answer PageOf(Call& c, int board, std::int64_t userId, std::int64_t limit);
  // The board a rank or page read counts: the verified twin with --boards verified.
  int Shown(int board) const;

  struct Script;
  ApiReply Run(const Script& script, std::string_view body, std::string_view authorization,
               std::string_view address);
  static const std::vector<Script>& Scripts();

  GameSettings settings_;
  Storage& storage_;
  DatabaseReplayStore tableReplay_;
  ReplayStore& replay_;
  const Clock& clock_;
  ApiLimits limits_;
  Leaderboard leaderboard_;
  RateLimiter perAddress_;
  RateLimiter perAddressDownloads_;
  RateLimiter perUser_;
  RateLimiter perAddressNewIds_;
  RateLimiter perAddressAdoptions_;
  // Expired rands go in the background, not on the request path.
  std::mutex pruneMutex_;
  std::condition_variable pruneWake_;
  bool stopPruning_ = false;
  std::thread pruner_;
};

}  // namespace server

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class MetricsText;

// A database that failed or refused; the API answers it as a server failure.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write that carried its request's rand found the rand seen already: nothing of it is stored,
// and the API answers the request as a replay.
class ReplayedRand : public StorageError {
 public:
  using StorageError::StorageError;
};

// Where a row sits in a board's ordering: higher score first, then who reached it first, then
// the lower user id (so the order is total even for scores entered in the same millisecond).
struct RankKey {
  std::int32_t score = 0;
  std::int64_t reachedAtMs = 0;
  std::int32_t userId = 0;

  bool operator==(const RankKey&) const = default;
};

// A player's row together with how many players on the board scored strictly higher.
struct Standing {
  RankKey key;
  std::int64_t higher = 0;
};

struct RankRow {
  RankKey key;
  std::string name;  // "" when the player never set one
};

struct NewUser {
  std::string os;
  std::string device;
  bool langJp = false;
  std::string secretHash;  // hash of the player's secret (PlayerSecret.h)
};

struct ScoreEntry {
  int board = 0;
  std::int32_t score = 0;
};

struct Gift {
  std::int64_t id = 0;
  std::int32_t userId = 0;
  std::string code;
  std::int32_t tickets = 0;
  std::int64_t createdAtMs = 0;
};

// One pre-made leaderboard row for bulk loading (benchmarks, imports): the user is created
// when missing.
struct ImportRow {
  int board = 0;
  std::int32_t userId = 0;
  std::int32_t score = 0;
  std::int64_t reachedAtMs = 0;
};

// A replay record waiting for its verifier, as a worker took it.
struct ReplayJob {
  std::int64_t id = 0;
  std::int32_t userId = 0;
  std::string record;  // as the game sent it: base64 (URL alphabet) of the zlib stream
  int attempts = 0;    // workers that took it, this one included
};

enum class ReplayState { Queued = 0, Taken = 1, Verified = 2, Rejected = 3 };

// What the verifier made of a record.
struct ReplayResult {
  bool verified = false;
  std::string kind;  // "course" or "hoops"; "" when the record could not be read
  int course = 0, stage = 0;
  std::int32_t claimed = 0;  // the score the record claims
  std::int32_t score = 0;    // the score its replay reached
  std::string runId;         // the course run the stage belongs to
  bool boardable = false;    // a course stage of courses 1-4 or a HOOP-9 game, not training
  std::string reason;        // why it was rejected
};

struct ReplayRow {
  std::int64_t id = 0;
  std::int32_t userId = 0;
  ReplayState state = ReplayState::Queued;
  std::int64_t uploadedAtMs = 0, doneAtMs = 0;
  int attempts = 0;
  ReplayResult result;
};

// Everything the server keeps. Every operation is atomic on its own; failures throw
// StorageError. Implementations are safe to call from many request threads at once.
class Storage {
 public:
  virtual ~Storage() = default;

  virtual std::int32_t CreateUser(const NewUser& user, std::int64_t nowMs) = 0;
  virtual bool UserExists(std::int32_t userId) = 0;
  // nullopt for an unknown user; "" for a user made before players had secrets.
  virtual std::optional<std::string> SecretHashOf(std::int32_t userId) = 0;
  // Gives a user without a secret this one; false (and nothing changed) when it has one.
  virtual bool AdoptSecret(std::int32_t userId, const std::string& secretHash) = 0;
  // An operator gives a player back to its owner: the secret is dropped for the given-back
  // mark (kGivenBackSecretHash), which the player's next login log replaces. False for no user.
  virtual bool ResetSecret(std::int32_t userId) = 0;
  virtual void RecordLogin(std::int32_t userId, std::int64_t playCount, std::int64_t tickets,
                           std::int64_t nowMs) = 0;
  // The display name as stored; "" removes it.
  virtual void SetName(std::int32_t userId, const std::string& name) = 0;

  // Scores are bests: an entry lower than or equal to the stored one changes nothing (an equal
  // one keeps its original time, so the earlier player stays ahead). Returns how many boards
  // improved.
  virtual int EnterScores(std::int32_t userId, const std::vector<ScoreEntry>& scores, std::int64_t nowMs) = 0;
  // Removes the player's rows on every board; the user stays.
  virtual void DeleteEntries(std::int32_t userId) = 0;

  virtual std::optional<RankKey> KeyOf(int board, std::int32_t userId) = 0;
  // Players on the board with a score strictly above `score`.
  virtual std::int64_t CountHigher(int board, std::int32_t score) = 0;
  // KeyOf and CountHigher of its score read in one step, so they agree without a snapshot;
  // nullopt when the player has no row on the board.
  virtual std::optional<Standing> StandingOf(int board, std::int32_t userId) = 0;
  // Rows strictly after `from` in board order (from the top when absent), in order. Their
  // names are left empty: FillNames reads them for the rows that are shown.
  virtual std::vector<RankRow> RowsAfter(int board, const std::optional<RankKey>& from, int limit) = 0;
  // Rows strictly before `from` in board order, nearest first; names left empty.
  virtual std::vector<RankRow> RowsBefore(int board, const RankKey& from, int limit) = 0;
  // Sets every row's name from its player, in one step.
  virtual void FillNames(std::vector<RankRow>& rows) = 0;
  // Runs body with every read on this thread seeing one consistent state, so a page and its
  // rank agree even while others enter scores.
  virtual void InSnapshot(const std::function<void()>& body) = 0;

  virtual void AddGift(std::int32_t userId, const std::string& code, std::int32_t tickets,
                       std::int64_t nowMs) = 0;
  // The oldest gift the player has not taken yet.
  virtual std::optional<Gift> WaitingGift(std::int32_t userId) = 0;
  // Marks the oldest waiting gift taken; nullopt when none was waiting. A gift is taken once
  // even when two requests race.
  virtual std::optional<Gift> TakeGift(std::int32_t userId, std::int64_t nowMs) = 0;
  virtual std::vector<Gift> ListWaitingGifts(std::optional<std::int32_t> userId) = 0;

  // True when `rand` was not seen since `notBeforeMs` (and remembers it as seen at nowMs);
  // false for a replay. An entry older than `notBeforeMs` counts as unseen.
  virtual bool RememberRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) = 0;
  // Hands the rand of the request this thread answers to the next write of this thread: that
  // write remembers it in its own transaction, and when the rand was seen since `notBeforeMs`
  // it stores nothing and throws ReplayedRand. One trip through the database per request
  // instead of two, and a request that fails leaves its rand unused.
  virtual void HoldRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) = 0;
  // Remembers the rand this thread still holds (its request had nothing else to store) and lets
  // it go; false for a replay. True when it holds none.
  virtual bool SettleRand() = 0;
  // Lets go of a held rand without remembering it (its request failed before it wrote).
  virtual void DropRand() = 0;
  // Forgets rands seen before `notBeforeMs`; how many went. Called in the background.
  virtual std::int64_t PruneRands(std::int64_t notBeforeMs) = 0;

  // Replays of scored plays, queued for the verifiers. Nullopt (and nothing stored) when
  // `maxWaiting` records already wait: the game sends it again later.
  virtual std::optional<std::int64_t> EnqueueReplay(std::int32_t userId, const std::string& record,
                                                    std::int64_t nowMs, std::int64_t maxWaiting) = 0;
  // Takes the oldest waiting record for one worker, of all the servers sharing the database
  // (each record goes to one of them); a record taken before `staleBeforeMs` whose worker never
  // answered waits again first. Nullopt when none waits.
  virtual std::optional<ReplayJob> TakeReplay(std::int64_t nowMs, std::int64_t staleBeforeMs) = 0;
  // The verdict on a taken record. A verified boardable one enters the verified twin of its
  // board, and of its course and the total once all three stages of its run are verified.
  virtual void FinishReplay(std::int64_t id, const ReplayResult& result, std::int64_t nowMs) = 0;
  // Puts the record back in the queue (its worker could not run the verifier).
  virtual void ReleaseReplay(std::int64_t id) = 0;
  // A player's records, oldest first, and one record's bytes.
  virtual std::vector<ReplayRow> ReplaysOf(std::int32_t userId) = 0;
  virtual std::optional<ReplayJob> ReplayById(std::int64_t id) = 0;
  // Records waiting or taken, and when the oldest of them came (0 for none).
  virtual std::int64_t WaitingReplays() = 0;
  virtual std::int64_t OldestWaitingReplayMs() = 0;

  // What an import may bring. Known: the players of this server only (ids it handed out) or,
  // into an empty database, those of the server before, with a billion ids left for new
  // players; the id sequence stays where it was. Any: whatever ids the rows name (seeding
  // boards in tests and benchmarks), new ids then go on after the highest.
  enum class ImportIds { Known, Any };
  // Bulk load in one transaction; replaces existing rows of the same board and user. Throws
  // StorageError naming the first id out of bounds, and imports nothing then.
  virtual void Import(const std::vector<ImportRow>& rows, std::int64_t nowMs, ImportIds ids = ImportIds::Any) = 0;

  // The gauges and counters of its own work for the operator's scrape (none by default).
  virtual void WriteMetrics(MetricsText&) {}
};

}  // namespace server

#include "server/ApiService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "server/Board.h"
#include "server/CheckValue.h"
#include "server/ErrorLog.h"
#include "server/Fields.h"
#include "server/FormBody.h"
#include "server/PlayerSecret.h"
#include "engine/platform/Deflate.h"

namespace server {
namespace {

constexpr std::int64_t kMaxUserId = INT32_MAX;
constexpr std::int64_t kNoScore = -1;  // what the game sends for a best it does not have yet
constexpr std::size_t kMaxReplayBytes = 1u << 20;  // a record as the game's format bounds it

Answer Refused(int errcd, std::string msg) {
  Answer a;
  a.errcd = errcd;
  a.msg = std::move(msg);
  return a;
}

}  // namespace

// One row of the script table. Handle refuses a form whose keys differ from the row's fields in
// name, number or order.
struct ApiService::Script {
  std::string name;
  std::vector<std::string> fields;  // in the order the game adds them, before "rand" and "ck"
  // A member of ApiService, so Handle calls it on itself with the Call as the only argument.
  Answer (ApiService::*handler)(Call&);
  // Scripts that change something remember their "rand", so a replay is refused. Reads answer
  // the same to a replay as to the original and store nothing, not even the rand.
  bool writes = true;
};

// One request being answered: its checked values and the admission steps.
class ApiService::Call {
 public:
  Call(ApiService& service, std::vector<FormPair> fields, std::string_view authorization, std::string_view address,
       bool writes)
      : service_(service),
        fields_(std::move(fields)),
        authorization_(authorization),
        address_(address),
        writes_(writes) {}

  // Gives a reference in either case: to the first field with this key, or to a static empty
  // string when there is none, so a missing field is judged like an empty one.
  const std::string& Text(std::string_view key) const {
    for (const auto& f : fields_) {
      if (f.key == key) return f.value;
    }
    static const std::string empty;
    return empty;
  }

  // A bad value is noted and read as 0, so the handler can go on reading. That 0 means nothing
  // until Admit has passed: with a minimum of 0, "-5" gives 0 here and a refusal there.
  std::int64_t Int(std::string_view key, std::int64_t min, std::int64_t max) {
    auto v = ParseDecimal(Text(key), min, max);
    if (!v) Bad(key);
    return v.value_or(0);
  }

  // Returns the text even when it is bad; as with Int, Admit does the refusing.
  std::string Plain(std::string_view key) {
    const std::string& v = Text(key);
    if (!IsPlainText(v, service_.limits_.maxTextBytes)) Bad(key);
    return v;
  }

  // Keeps the first complaint only, so a request with both diu and score bad is answered with "bad
  // field diu" when diu is read first.
  void Bad(std::string_view key) {
    if (!badField_) badField_ = std::string(key);
  }

  // After the values are read: refuses the request, or lets it act once (the rand is used up).
  // `adopting`: a login log bringing a secret, which a player without one may adopt.
  std::optional<Answer> Admit(std::optional<std::int64_t> userId, bool adopting = false) {
    if (badField_) return Refused(kBadField, "bad field " + *badField_);
    if (userId) {
      auto secretHash = service_.storage_.SecretHashOf(static_cast<std::int32_t>(*userId));
      if (!secretHash) return Refused(kUnknownUser, "unknown user");
      const bool givenBack = *secretHash == kGivenBackSecretHash;
      if (secretHash->empty() || givenBack) {
        // A player from before secrets plays until its game adopts one (LoginLog), unless the
        // operator closed that; one an operator gave back adopts at its next login only.
        const std::int64_t until = service_.limits_.legacyAdoptionUntilMs;
        if (!givenBack && until > 0 && service_.clock_.NowMs() >= until)
          return Refused(kLegacyPlayerClosed, "players without a secret are no longer served");
        if (givenBack && !adopting) return Refused(kPlayerHeldElsewhere, "log in to take this player back");
        if (adopting) {
          if (!service_.perAddressAdoptions_.Allow(std::string(address_))) {
            limit_ = ApiReply::Limit::Adoptions;
            return Refused(kTooManyRequests, "too many players taken over from this address");
          }
          mayAdopt_ = true;
        }
      } else if (!Authorizes(authorization_, *secretHash)) {
        return Refused(kPlayerHeldElsewhere, "this player is held by another device");
      }
      checkedUser_ = static_cast<std::int32_t>(*userId);
      if (!service_.perUser_.Allow(std::to_string(*userId))) {
        limit_ = ApiReply::Limit::Player;
        return Refused(kTooManyRequests, "too many requests");
      }
    }
    if (!writes_) return std::nullopt;
    std::int64_t now = service_.clock_.NowMs();
    std::string rand = Text("rand");
    for (char& ch : rand) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (&service_.replay_ == &service_.tableReplay_) {
      // Kept in the database: the rand goes in with the request's first write, in the same
      // transaction, and a replay fails that write (Handle answers it).
      service_.storage_.HoldRand(rand, now, now - service_.limits_.randWindowMs);
    } else if (!service_.replay_.Remember(rand, now, service_.limits_.randWindowMs)) {
      return Refused(kReplayedRand, "request already received");
    }
    return std::nullopt;
  }

  // A new id from this address is within its bucket (else the answer is 429).
  bool AllowNewId() {
    if (service_.perAddressNewIds_.Allow(std::string(address_))) return true;
    limit_ = ApiReply::Limit::NewIds;
    return false;
  }

  ApiReply::Limit limit() const { return limit_; }
  std::int32_t checkedUser() const { return checkedUser_; }
  bool mayAdopt() const { return mayAdopt_; }
  std::string_view address() const { return address_; }
  std::string_view authorization() const { return authorization_; }
  std::int64_t now() const { return service_.clock_.NowMs(); }

 private:
  ApiService& service_;
  std::vector<FormPair> fields_;
  std::string_view authorization_;
  std::string_view address_;
  bool writes_;
  std::optional<std::string> badField_;
  ApiReply::Limit limit_ = ApiReply::Limit::None;
  std::int32_t checkedUser_ = 0;
  bool mayAdopt_ = false;
};

ApiService::ApiService(GameSettings settings, Storage& storage, const Clock& clock, ApiLimits limits,
                       ReplayStore* replay)
    : settings_(std::move(settings)),
      storage_(storage),
      tableReplay_(storage),
      replay_(replay ? *replay : tableReplay_),
      clock_(clock),
      limits_(limits),
      leaderboard_(storage),
      perAddress_(clock, limits.perAddress),
      perAddressDownloads_(clock, limits.perAddressDownloads),
      perUser_(clock, limits.perUser),
      perAddressNewIds_(clock, limits.perAddressNewIds),
      perAddressAdoptions_(clock, limits.perAddressAdoptions) {
  pruner_ = std::thread([this] {
    std::unique_lock lock(pruneMutex_);
    while (!pruneWake_.wait_for(lock, std::chrono::seconds(std::max(1, limits_.pruneEverySeconds)),
                                [this] { return stopPruning_; })) {
      lock.unlock();
      try {
        replay_.Prune(clock_.NowMs(), limits_.randWindowMs);
      } catch (const std::exception& e) {
        ServerErrorLog().Report("pruning seen rands failed", e.what());
      }
      lock.lock();
    }
  });
}

// The flag is set under the mutex so the pruner cannot miss it between testing it and falling
// asleep. The join has to finish before the members the thread uses go away, and may wait for a
// pass in progress.
ApiService::~ApiService() {
  {
    std::lock_guard lock(pruneMutex_);
    stopPruning_ = true;
  }
  pruneWake_.notify_all();
  pruner_.join();
}

// Built once and never changed, so Handle can keep a pointer to a row. The trailing false marks a
// read; a row without it counts as a write.
const std::vector<ApiService::Script>& ApiService::Scripts() {
  static const std::vector<Script> scripts = {
      {"newuid.php", {"os", "dvname", "lang_jp"}, &ApiService::NewUid},
      {"loginlog.php", {"diu", "play_cnt", "tickets"}, &ApiService::LoginLog},
      {"entryrank.php",
       {"diu", "scores1", "scores2", "scores3", "scorec", "scoret", "course"},
       &ApiService::EntryRank},
      {"getrank.php", {"diu", "course", "stage"}, &ApiService::GetRank, false},
      {"getranklist.php", {"diu", "limit", "course", "stage"}, &ApiService::GetRankList, false},
      {"updatelbname.php", {"diu", "lbname"}, &ApiService::UpdateLbName},
      {"delrank.php", {"diu"}, &ApiService::DelRank},
      {"entryrankhoop9.php", {"diu", "score"}, &ApiService::EntryRankHoop9},
      {"getrankhoop9.php", {"diu"}, &ApiService::GetRankHoop9, false},
      {"getranklisthoop9.php", {"diu", "limit"}, &ApiService::GetRankListHoop9, false},
      {"getgiftcode.php", {"diu"}, &ApiService::GetGiftCode, false},
      {"updategiftfin.php", {"diu"}, &ApiService::UpdateGiftFin},
  };
  return scripts;
}

std::vector<std::string> ApiService::ScriptNames() {
  std::vector<std::string> names;
  for (const auto& s : Scripts()) names.push_back(s.name);
  return names;
}

ApiReply ApiService::Handle(std::string_view scriptName, std::string_view body,
                            std::string_view authorization, std::string_view address) {
  for (const auto& s : Scripts()) {
    if (s.name == scriptName) return Run(s, body, authorization, address);
  }
  return {404, AnswerJson(Refused(kBadField, "no such script"))};
}

ApiReply ApiService::HandleReplayUpload(std::string_view body, std::string_view authorization,
                                        std::string_view address) {
  static const Script upload{"replay", {"diu", "replay"}, &ApiService::ReplayUpload};
  return Run(upload, body, authorization, address);
}

std::string ApiService::ReplayPath(const std::string& apiPath) {
  std::string base = apiPath;
  if (!base.empty() && base.back() == '/') base.pop_back();
  const auto slash = base.rfind('/');
  return (slash == std::string::npos ? std::string() : base.substr(0, slash)) + "/v2/replay";
}

int ApiService::Shown(int board) const {
  return limits_.verifiedBoards ? VerifiedBoard(board) : board;
}

ApiReply ApiService::Run(const Script& scriptRef, std::string_view body, std::string_view authorization,
                         std::string_view address) {
  auto started = std::chrono::steady_clock::now();
  const Script* script = &scriptRef;
  ApiReply reply;
  Answer answer;
  auto form = ParseFormBody(body);
  std::size_t expected = script->fields.size() + 2;
  bool shaped = form && form->size() == expected && (*form)[expected - 2].key == "rand" &&
                (*form)[expected - 1].key == "ck";
  for (std::size_t i = 0; shaped && i < script->fields.size(); ++i)
    shaped = (*form)[i].key == script->fields[i];
  if (!shaped) {
    answer = Refused(kBadField, "fields must be the script's fields, then rand, then ck");
  } else {
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < expected; ++i) values.push_back((*form)[i].value);
    std::string ck = CheckValue(settings_.hashHead, values, settings_.hashTail);
    if (!SameCheckValue(ck, form->back().value)) {
      answer = Refused(kBadCheckValue, "check value mismatch");
    } else if (!IsUuidText((*form)[expected - 2].value)) {
      answer = Refused(kBadField, "bad field rand");
    } else {
      Call call(*this, std::move(*form), authorization, address, script->writes);
      // A rand held for a write that never came is not carried into this thread's next request.
      struct Release {
        Storage& storage;
        ~Release() { storage.DropRand(); }
      } release{storage_};
      try {
        answer = (this->*script->handler)(call);
        // The request had nothing to store: its rand goes in alone.
        if (!storage_.SettleRand()) answer = Refused(kReplayedRand, "request already received");
        if (call.limit() != ApiReply::Limit::None) reply.status = 429;
        reply.limit = call.limit();
      } catch (const ReplayedRand&) {
        answer = Refused(kReplayedRand, "request already received");
      } catch (const std::exception& e) {
        // A replay store outage is logged by the store, once per outage rather than per request.
        if (!dynamic_cast<const ReplayStoreDown*>(&e))
          ServerErrorLog().Report(script->name + " failed", e.what());
        answer = Refused(kServerFailure, "server failure");
        reply.status = 500;
      }
      reply.userId = call.checkedUser();
    }
  }
  char runtime[32];
  std::snprintf(runtime, sizeof runtime, "%.4f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  answer.runtime = runtime;
  reply.errcd = answer.errcd;
  reply.body = AnswerJson(answer);
  return reply;
}

Answer ApiService::NewUid(Call& c) {
  NewUser user;
  user.os = c.Plain("os");
  user.device = c.Plain("dvname");
  user.langJp = c.Int("lang_jp", 0, 1) == 1;
  // Before the rand is taken: a refused sign-up may be sent again as it was.
  if (!c.AllowNewId()) return Refused(kTooManyRequests, "too many new players from this address");
  if (auto refused = c.Admit(std::nullopt)) return *refused;
  std::string secret = NewPlayerSecret();
  user.secretHash = SecretHash(secret);
  Answer a;
  a.userid = std::to_string(storage_.CreateUser(user, c.now()));
  a.secret = secret;
  return a;
}

Answer ApiService::LoginLog(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  auto playCount = c.Int("play_cnt", 0, INT32_MAX);
  auto tickets = c.Int("tickets", 0, INT32_MAX);
  const auto secret = BearerSecret(c.authorization());
  if (auto refused = c.Admit(uid, secret.has_value())) return *refused;
  // A player from before secrets: its game made one, stored it and sends it with this first
  // request of a start; from now on only requests carrying it act for the player. Said in the
  // log with the address, so that an operator sees who took which players.
  if (secret && c.mayAdopt() && storage_.AdoptSecret(static_cast<std::int32_t>(uid), SecretHash(*secret))) {
    ServerErrorLog().Say("player " + std::to_string(uid) + " adopted a secret from " +
                         std::string(c.address().empty() ? "an unknown address" : c.address()));
  }
  storage_.RecordLogin(static_cast<std::int32_t>(uid), playCount, tickets, c.now());
  return {};
}

Answer ApiService::EntryRank(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  std::int64_t stages[kStagesPerCourse];
  const std::int64_t stageMax = limits_.maxStageScore;
  const std::int64_t courseMax = stageMax * kStagesPerCourse;
  for (int s = 0; s < kStagesPerCourse; ++s)
    stages[s] = c.Int("scores" + std::to_string(s + 1), kNoScore, stageMax);
  auto courseBest = c.Int("scorec", kNoScore, courseMax);
  auto total = c.Int("scoret", kNoScore, std::min<std::int64_t>(courseMax * kCourseCount, INT32_MAX));
  // Course 0 is a custom course: it has no boards of its own, only the total counts.
  auto course = c.Int("course", 0, kCourseCount);
  // A course's best is one run of its three stages, none above its best; the total sums the
  // bests of all courses. (A best from before stage bests were kept comes with stages missing.)
  if (course > 0 && courseBest != kNoScore) {
    std::int64_t stageSum = 0;
    bool allStages = true;
    for (std::int64_t stage : stages) {
      allStages = allStages && stage != kNoScore;
      stageSum += stage;
    }
    if (allStages && courseBest > stageSum) c.Bad("scorec");
    if (total != kNoScore && total < courseBest) c.Bad("scoret");
  }
  if (auto refused = c.Admit(uid)) return *refused;

  std::vector<ScoreEntry> entries;
  auto add = [&](int board, std::int64_t score) {
    if (score != kNoScore) entries.push_back({board, static_cast<std::int32_t>(score)});
  };
  add(kTotalBoard, total);
  if (course > 0) {
    add(CourseBoard(static_cast<int>(course)), courseBest);
    for (int s = 0; s < kStagesPerCourse; ++s) add(StageBoard(static_cast<int>(course), s + 1), stages[s]);
  }
  int improved = storage_.EnterScores(static_cast<std::int32_t>(uid), entries, c.now());
  Answer a;
  a.score = courseBest;
  a.retcode = improved > 0 ? 1 : 0;
  return a;
}

Answer ApiService::GetRank(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  auto board = BoardFor(static_cast<int>(c.Int("course", 0, kCourseCount)),
                        static_cast<int>(c.Int("stage", 0, kStagesPerCourse)));
  if (!board) c.Bad("stage");
  if (auto refused = c.Admit(uid)) return *refused;
  Answer a;
  a.userrank = leaderboard_.RankOf(Shown(*board), static_cast<std::int32_t>(uid));
  return a;
}

// Shared by both list scripts. Admit must come before uid is interpreted: an unreadable diu is
// also 0 and would otherwise pass for a request for the top page.
Answer ApiService::PageOf(Call& c, int board, std::int64_t uid, std::int64_t limit) {
  // A top-100 page is asked for with user id 0 and belongs to no one.
  if (auto refused = c.Admit(uid == 0 ? std::nullopt : std::optional(uid))) return *refused;
  LeaderboardPage page =
      uid == 0 ? leaderboard_.Top(board, static_cast<int>(limit))
               : leaderboard_.AroundMe(board, static_cast<std::int32_t>(uid), static_cast<int>(limit));
  Answer a;
  a.userrank = page.playerRank;
  // Set for a page without rows too.
  a.hasLists = true;
  // The three lists run in parallel: the same index in each belongs to the same row.
  for (const auto& row : page.rows) {
    a.listUserId.push_back(row.key.userId);
    a.listScore.push_back(row.key.score);
    a.listUserName.push_back(row.name);
  }
  return a;
}

Answer ApiService::GetRankList(Call& c) {
  auto uid = c.Int("diu", 0, kMaxUserId);
  auto limit = c.Int("limit", 1, limits_.maxPageRows);
  auto board = BoardFor(static_cast<int>(c.Int("course", 0, kCourseCount)),
                        static_cast<int>(c.Int("stage", 0, kStagesPerCourse)));
  if (!board) c.Bad("stage");
  return PageOf(c, Shown(board.value_or(kTotalBoard)), uid, limit);
}

// The name is stored and sent back as CleanName returned it, so the game learns what was kept.
Answer ApiService::UpdateLbName(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  auto name = CleanName(c.Text("lbname"), limits_.maxTextBytes);
  if (!name) c.Bad("lbname");
  if (auto refused = c.Admit(uid)) return *refused;
  storage_.SetName(static_cast<std::int32_t>(uid), *name);
  Answer a;
  a.lbname = *name;
  return a;
}

// The answer is the same bare success whether or not there was anything to delete.
Answer ApiService::DelRank(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  if (auto refused = c.Admit(uid)) return *refused;
  storage_.DeleteEntries(static_cast<std::int32_t>(uid));
  return {};
}

Answer ApiService::EntryRankHoop9(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  auto score = c.Int("score", kNoScore, std::min<std::int64_t>(limits_.maxHoop9Score, INT32_MAX));
  if (auto refused = c.Admit(uid)) return *refused;
  int improved = 0;
  // A score of -1 writes nothing and is answered with score -1 and retcode 0; the rand is then
  // stored by Handle's SettleRand.
  if (score != kNoScore) {
    improved = storage_.EnterScores(static_cast<std::int32_t>(uid),
                                    {{kHoop9Board, static_cast<std::int32_t>(score)}}, c.now());
  }
  Answer a;
  a.score = score;
  a.retcode = improved > 0 ? 1 : 0;
  return a;
}

Answer ApiService::GetRankHoop9(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  if (auto refused = c.Admit(uid)) return *refused;
  Answer a;
  a.userrank = leaderboard_.RankOf(Shown(kHoop9Board), static_cast<std::int32_t>(uid));
  return a;
}

Answer ApiService::GetRankListHoop9(Call& c) {
  auto uid = c.Int("diu", 0, kMaxUserId);
  auto limit = c.Int("limit", 1, limits_.maxPageRows);
  return PageOf(c, Shown(kHoop9Board), uid, limit);
}

Answer ApiService::ReplayUpload(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  // Only what can be a record goes into the queue: base64 of a whole zlib stream of at most a
  // record's size that holds a record's mark. The verifier reads the rest.
  const std::string& text = c.Text("replay");
  const auto stream = engine::Base64UrlDecode(text);
  const auto raw = stream && !stream->empty() ? engine::Inflate(*stream, kMaxReplayBytes) : std::nullopt;
  if (!raw || raw->rfind("BRRP", 0) != 0) c.Bad("replay");
  if (auto refused = c.Admit(uid)) return *refused;
  const auto id = storage_.EnqueueReplay(static_cast<std::int32_t>(uid), text, c.now(), limits_.maxWaitingReplays);
  if (!id) return Refused(kReplayQueueFull, "the replay queue is full; send it again later");
  Answer a;
  a.val = *id;
  return a;
}

// Only looks: the gift goes on waiting until updategiftfin.php takes it. Having none is no error
// here but an empty code and 0 tickets.
Answer ApiService::GetGiftCode(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  if (auto refused = c.Admit(uid)) return *refused;
  auto gift = storage_.WaitingGift(static_cast<std::int32_t>(uid));
  Answer a;
  a.code = gift ? gift->code : "";
  a.val = gift ? gift->tickets : 0;
  return a;
}

// Being a write, it is protected by the rand: the same request sent twice cannot take a second
// gift. The answer describes the gift this very call took, and with none waiting it is errcd 5.
Answer ApiService::UpdateGiftFin(Call& c) {
  auto uid = c.Int("diu", 1, kMaxUserId);
  if (auto refused = c.Admit(uid)) return *refused;
  auto gift = storage_.TakeGift(static_cast<std::int32_t>(uid), c.now());
  if (!gift) return Refused(kNoGift, "no gift waiting");
  Answer a;
  a.code = gift->code;
  a.val = gift->tickets;
  return a;
}

}  // namespace server

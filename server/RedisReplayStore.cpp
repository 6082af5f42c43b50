/*
 * Finds out whether a rand was seen before by asking a Redis server, with one connection per
 * command. Remember and Check both go through Ask, which borrows a connection as a Lease, sends
 * the words and either returns the reply or ends in Down, which throws. One mutex guards the idle
 * list, the generation, the retry time and the down flag. No connect or command runs while it is
 * held, and since it is not recursive, it must be released before a method that locks it is
 * called.
 */
#include "server/RedisReplayStore.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "server/Fields.h"
#include "server/Metrics.h"

namespace server {
namespace {

struct FreeReply {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, FreeReply>;

// nullptr on an I/O failure (the reason in the context's errstr).
Reply Command(redisContext* context, const std::vector<std::string>& words) {
  // Explicit lengths send each word as it is, so a space or zero byte in a password or rand cannot
  // split or end it. The pointers lead into `words`, which must outlive the call.
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const auto& w : words) {
    argv.push_back(w.data());
    lengths.push_back(w.size());
  }
  return Reply(static_cast<redisReply*>(
      redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
}

// Replies without text, such as nil, have a null str and give an empty string.
std::string TextOf(const redisReply& r) {
  return r.str ? std::string(r.str, r.len) : std::string();
}

// Idle connections kept for reuse; more at once are closed after their command.
constexpr std::size_t kMaxIdle = 64;

}  // namespace

std::optional<RedisAddress> ParseRedisAddress(std::string_view text) {
  RedisAddress a;
  std::string_view port;
  if (text.starts_with('[')) {
    // "[::1]:6379" has "]:" at 4: the host is the 3 characters from 1, the port starts at 6.
    const auto close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else {
    // Split at the last colon, "::1:6379" leaves the host "::1", which the colon check below
    // refuses.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    if (a.host.find(':') != std::string::npos) return std::nullopt;  // an IPv6 address needs brackets
  }
  auto number = ParseDecimal(port, 1, 65535);
  if (a.host.empty() || !number) return std::nullopt;
  a.port = static_cast<int>(*number);
  return a;
}

// An unset variable leaves its option alone; an empty password makes Connect skip AUTH.
void ReadRedisCredentials(RedisOptions& options) {
  if (const char* user = std::getenv("BRONDEL_REDIS_USER")) options.user = user;
  if (const char* password = std::getenv("BRONDEL_REDIS_PASSWORD")) options.password = password;
}

// One connection for one command: from the idle ones or new, back to them afterwards unless it
// failed.
class RedisReplayStore::Lease {
 public:
  explicit Lease(RedisReplayStore& store) : store_(store) {
    {
      std::lock_guard lock(store_.mutex_);
      // Read before the command or connect starts, so that Release notices a ForgetIdle that ran
      // in between.
      generation_ = store_.generation_;
      if (!store_.idle_.empty()) {
        context_ = store_.idle_.back();
        store_.idle_.pop_back();
        reused_ = true;
        return;
      }
    }
    // If this throws, the destructor does not run, and there is no connection to give back.
    context_ = store_.Connect();
  }
  ~Lease() {
    if (context_) store_.Release(context_, generation_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  redisContext* get() const { return context_; }
  bool reused() const { return reused_; }
  // Closes a connection that failed; returns its reason.
  std::string Discard() {
    // The reason lives inside the context, so it is copied before the context is freed. The null
    // then keeps the destructor from releasing it again.
    std::string why = context_->errstr;
    redisFree(context_);
    context_ = nullptr;
    return why;
  }

 private:
  RedisReplayStore& store_;
  redisContext* context_ = nullptr;
  std::uint64_t generation_ = 0;
  bool reused_ = false;
};

// Nothing connects here; the first command does. Ignoring SIGPIPE holds for the whole process.
RedisReplayStore::RedisReplayStore(RedisOptions options, const Clock& clock, std::ostream& log)
    : options_(std::move(options)), clock_(clock), log_(log) {
  // A write to a connection Redis has closed must fail as an error, not end the server.
  std::signal(SIGPIPE, SIG_IGN);
}

// No command may still be running, as its Lease would return the connection to a destroyed store.
RedisReplayStore::~RedisReplayStore() {
  for (redisContext* c : idle_) redisFree(c);
}

std::string RedisReplayStore::Describe() const {
  const bool v6 = options_.address.host.find(':') != std::string::npos;
  return "Redis at " + (v6 ? "[" + options_.address.host + "]" : options_.address.host) + ":" +
         std::to_string(options_.address.port);
}

redisContext* RedisReplayStore::Connect() {
  {
    std::lock_guard lock(mutex_);
    // Thrown directly, not through Down: that would lock mutex_ a second time and move the retry
    // time on with every refused request.
    if (clock_.NowMs() < retryAtMs_) throw ReplayStoreDown(Describe() + ": not retried yet");
  }
  // Milliseconds split into seconds and microseconds: 1500 becomes 1 and 500000.
  const timeval timeout{options_.timeoutMs / 1000, (options_.timeoutMs % 1000) * 1000};
  redisContext* context =
      redisConnectWithTimeout(options_.address.host.c_str(), options_.address.port, timeout);
  // Stays empty only when every step succeeded; the first failure skips the rest.
  std::string why;
  if (!context || context->err) {
    why = context ? context->errstr : "out of memory";
  } else if (redisSetTimeout(context, timeout) != REDIS_OK || redisEnableKeepAlive(context) != REDIS_OK) {
    why = context->errstr;
  } else if (!options_.password.empty()) {
    std::vector<std::string> auth{"AUTH"};
    if (!options_.user.empty()) auth.push_back(options_.user);
    auth.push_back(options_.password);
    Reply r = Command(context, auth);
    if (!r)
      why = context->errstr;
    else if (r->type == REDIS_REPLY_ERROR)
      why = "Redis refused the login: " + TextOf(*r);
  }
  if (why.empty()) return context;
  redisFree(context);
  Down(why, true);
}

void RedisReplayStore::Release(redisContext* context, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // A lease begun in generation 3 that ends after ForgetIdle made it 4 has its connection closed,
  // even if its own command succeeded.
  if (generation == generation_ && idle_.size() < kMaxIdle) {
    idle_.push_back(context);
  } else {
    redisFree(context);
  }
}

void RedisReplayStore::ForgetIdle() {
  std::vector<redisContext*> stale;
  {
    // Both changes happen under one lock, so no old connection can slip back in between; the
    // closing needs no lock.
    std::lock_guard lock(mutex_);
    ++generation_;
    stale.swap(idle_);
  }
  for (redisContext* c : stale) redisFree(c);
}

void RedisReplayStore::Down(const std::string& why, bool waitBeforeRetry) {
  {
    std::lock_guard lock(mutex_);
    // With the default of 1000, a failure at 5000 makes Connect refuse until 6000. Idle
    // connections do not pass that check.
    if (waitBeforeRetry) retryAtMs_ = clock_.NowMs() + options_.retryAfterMs;
    if (!down_) {
      down_ = true;
      log_ << "brondel-server: the replay store (" << Describe() << ") cannot be used: " << why
           << "; requests that change something are refused meanwhile" << std::endl;
    }
  }
  throw ReplayStoreDown(Describe() + ": " + why);
}

void RedisReplayStore::Up() {
  std::lock_guard lock(mutex_);
  if (!down_) return;
  down_ = false;
  log_ << "brondel-server: the replay store (" << Describe() << ") is back" << std::endl;
}

RedisReplayStore::Said RedisReplayStore::Ask(const std::vector<std::string>& words) {
  for (int attempt = 0;; ++attempt) {
    // Lives for one attempt: `continue` ends this lease before the next one begins.
    Lease lease(*this);
    Reply r = Command(lease.get(), words);
    if (!r) {
      const std::string why = lease.Discard();
      ForgetIdle();
      // A connection left idle from before Redis restarted fails at its first use: one more
      // try on a new one. (Had the command got through, the retry finds its own key and the
      // request is refused, never taken twice.)
      if (lease.reused() && attempt == 0) continue;
      Down(why, true);
    }
    // An error answer leaves the connection usable, so the lease returns it to the idle ones as
    // the exception passes. Redis was reached, so connects need not wait.
    if (r->type == REDIS_REPLY_ERROR) Down("Redis answered " + TextOf(*r), false);
    Up();
    return {r->type, TextOf(*r)};
  }
}

bool RedisReplayStore::Remember(const std::string& rand, std::int64_t, std::int64_t windowMs) {
  // EX takes whole seconds of at least 1, so the window is rounded up: 1500 ms gives 2, and 0
  // gives 1.
  const std::string seconds = std::to_string(std::max<std::int64_t>(1, (windowMs + 999) / 1000));
  // NX makes the test and the write one step in Redis, so of two servers sending the same rand at
  // once only one gets OK.
  Said said = Ask({"SET", options_.keyPrefix + rand, "1", "NX", "EX", seconds});
  if (said.type == REDIS_REPLY_NIL) return false;  // taken before: a replay
  if (said.type == REDIS_REPLY_STATUS && said.text == "OK") return true;
  Down("unexpected answer to SET", false);
}

void RedisReplayStore::WriteMetrics(MetricsText& out) const {
  bool up = false;
  std::size_t idle = 0;
  {
    std::lock_guard lock(mutex_);
    up = !down_;
    idle = idle_.size();
  }
  WriteReplayStoreUp(out, "redis", up);
  out.Family("brondel_replay_store_idle_connections", "gauge",
             "Connections to Redis kept open for the next requests.");
  out.Sample("brondel_replay_store_idle_connections", "", static_cast<double>(idle));
}

bool RedisReplayStore::Check() {
  try {
    return Ask({"PING"}).text == "PONG";
  } catch (const ReplayStoreDown&) {
    return false;
  }
}

}  // namespace server

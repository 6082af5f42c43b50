#pragma once

#include <cstdint>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Clock.h"
#include "server/ReplayStore.h"

struct redisContext;

namespace server {

struct RedisAddress {
  std::string host;
  int port = 0;
};

// "HOST:PORT" or "[IPV6]:PORT"; nullopt unless both parts are there and the port is 1-65535.
std::optional<RedisAddress> ParseRedisAddress(std::string_view text);

struct RedisOptions {
  RedisAddress address;
  // AUTH at every connect when a password is set (with the user when one is set too). They come
  // from the environment, never from the command line, and are never logged.
  std::string user;
  std::string password;
  std::string keyPrefix = "brondel:rand:";
  int timeoutMs = 500;  // to connect, and for each command
  // After a failed connect, requests are refused at once for this long before the next try, so
  // an outage costs no connect per request.
  std::int64_t retryAfterMs = 1000;
};

// The user and password of BRONDEL_REDIS_USER and BRONDEL_REDIS_PASSWORD, where set.
void ReadRedisCredentials(RedisOptions& options);

// Rands shared by every server that names the same Redis: `SET prefix+rand 1 NX EX window`
// takes a rand once; Redis expires it after the window by itself. When Redis cannot be reached
// or answers an error, Remember throws ReplayStoreDown (a request is never taken as fresh when
// the store could not say so) and the outage is logged once, as is its end; connections are
// made again as needed once Redis is back.
class RedisReplayStore final : public ReplayStore {
 public:
  RedisReplayStore(RedisOptions options, const Clock& clock, std::ostream& log = std::cerr);
  ~RedisReplayStore() override;
  RedisReplayStore(const RedisReplayStore&) = delete;
  RedisReplayStore& operator=(const RedisReplayStore&) = delete;

  bool Remember(const std::string& rand, std::int64_t nowMs, std::int64_t windowMs) override;
  void Prune(std::int64_t, std::int64_t) override {}  // Redis expires its keys itself
  // Up until a command fails, down from then until one succeeds again; its idle connections.
  void WriteMetrics(MetricsText& out) const override;
  // Connects and asks PING; false (and the outage logged) when Redis does not answer.
  bool Check();
  std::string Describe() const;  // "Redis at HOST:PORT", for logs

 private:
  class Lease;
  struct Said {
    int type = 0;  // hiredis's REDIS_REPLY_*
    std::string text;
  };
  // Redis's answer to one command; throws ReplayStoreDown on any failure or error answer.
  Said Ask(const std::vector<std::string>& words);
  redisContext* Connect();
  void Release(redisContext* context, std::uint64_t generation);
  void ForgetIdle();
  // Marks the store down (logged on the first failure only) and throws. After a failure to
  // reach Redis, connects wait until retryAfterMs has passed.
  [[noreturn]] void Down(const std::string& why, bool waitBeforeRetry);
  void Up();

  RedisOptions options_;
  const Clock& clock_;
  std::ostream& log_;
  mutable std::mutex mutex_;  // guards everything below and the log
  std::vector<redisContext*> idle_;
  std::uint64_t generation_ = 0;  // idle connections from before an I/O failure are not reused
  std::int64_t retryAtMs_ = 0;
  bool down_ = false;
};

}  // namespace server

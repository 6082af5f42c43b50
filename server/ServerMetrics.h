#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Metrics.h"

namespace server {

// What the server counts for its operator's scrapes (--metrics-bind): requests by script and
// status with their latencies, refusals by reason, and storage failures; the gauges of the
// parts that keep them (connections, queues, the write-ahead log, the replay store) are read
// from those parts at each scrape through the sources added before serving. Counting is
// lock-free: a few atomic additions per request.
class ServerMetrics {
 public:
  enum class Refusal {
    LimitAddress,    // the address's API bucket, at the door
    LimitDownloads,  // the address's bucket of configuration and media downloads
    LimitPlayer,     // the player's own bucket
    LimitNewIds,     // the address's bucket of new player ids
    LimitAdoptions,  // the address's bucket of players from before secrets taking one
    CheckValue,      // "ck" did not match, or a player's secret was missing
    Replay,          // a "rand" seen before
    BadField,        // a field missing, misplaced or out of range
    UnknownUser,
    HeldElsewhere,    // a player whose secret the request does not carry
    LegacyClosed,     // a player from before secrets, after their adoption closed
    ReplayQueueFull,  // a replay upload while the verifiers' queue is full
  };
  static constexpr std::size_t kRefusals = static_cast<std::size_t>(Refusal::ReplayQueueFull) + 1;

  // Requests are counted under these names (the scripts, replay uploads, "config", "media") and
  // "other".
  explicit ServerMetrics(std::vector<std::string> scripts);
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  // A request answered: its script ("" or an unknown name counts as "other"), status and the
  // seconds from its first byte to its answer.
  void Answered(std::string_view script, int status, double seconds);
  void Refused(Refusal why);
  // A request that failed in the database or the replay store (answered 500).
  void StorageFailed();

  // Writes the gauges of a part at each scrape. Add them all before serving; each must stay
  // valid while scrapes are answered.
  using Source = std::function<void(MetricsText&)>;
  void AddSource(Source source);

  // The whole page, in Prometheus's text format.
  std::string Render() const;

 private:
  static constexpr std::array<int, 16> kStatuses = {200, 206, 400, 403, 404, 405, 408, 413,
                                                    415, 416, 429, 431, 500, 501, 503, 505};
  static constexpr std::size_t kStatusSlots = kStatuses.size() + 1;  // the last: any other
  struct Script {
    std::string name;
    std::array<std::atomic<std::uint64_t>, kStatusSlots> answers{};
    Histogram seconds{Histogram::Latencies()};
  };

  std::vector<std::unique_ptr<Script>> scripts_;  // the last is "other"
  std::unordered_map<std::string_view, std::size_t> byName_;
  std::array<std::atomic<std::uint64_t>, kRefusals> refusals_{};
  std::atomic<std::uint64_t> storageFailures_{0};
  std::vector<Source> sources_;
};

}  // namespace server

/*
 * Counts answers, refusals and storage failures in atomics and renders them as one metrics page.
 * The constructor fixes the script slots, after which counting and scraping may run at the same
 * time without a lock. A page is no snapshot: counters may move while Render reads them. The
 * sources run last, on the scraping thread, and append to the same text.
 */
#include "server/ServerMetrics.h"

#include <algorithm>

namespace server {
namespace {

// Indexed by the value of Refusal, so the order must follow the enum: Replay has the value 6 and
// finds "replay" here. A name too few would still compile and leave a null pointer at the end.
constexpr const char* kRefusalNames[ServerMetrics::kRefusals] = {
    "limit_address",  "limit_downloads", "limit_player",  "limit_newuid",
    "limit_adoption", "check_value",     "replay",        "bad_field",
    "unknown_user",   "held_elsewhere",  "legacy_closed", "replay_queue_full"};

}  // namespace

ServerMetrics::ServerMetrics(std::vector<std::string> scripts) {
  // Goes last so that its index is size() - 1, the slot Answered falls back to.
  scripts.push_back("other");
  for (auto& name : scripts) {
    // Held by pointer because the atomics in a Script cannot be moved when the vector grows.
    auto script = std::make_unique<Script>();
    script->name = std::move(name);
    scripts_.push_back(std::move(script));
  }
  // The names live in scripts_, which never changes from here on.
  for (std::size_t i = 0; i + 1 < scripts_.size(); ++i) byName_.emplace(scripts_[i]->name, i);
}

void ServerMetrics::Answered(std::string_view script, int status, double seconds) {
  const auto found = byName_.find(script);
  Script& s = *scripts_[found == byName_.end() ? scripts_.size() - 1 : found->second];
  // An unlisted status gives end(), which is index 16, the extra slot: 200 counts in slot 0, 404
  // in slot 4, 418 in slot 16.
  const auto known = std::find(kStatuses.begin(), kStatuses.end(), status);
  s.answers[static_cast<std::size_t>(known - kStatuses.begin())].fetch_add(1, std::memory_order_relaxed);
  s.seconds.Observe(seconds);
}

void ServerMetrics::Refused(Refusal why) {
  refusals_[static_cast<std::size_t>(why)].fetch_add(1, std::memory_order_relaxed);
}

void ServerMetrics::StorageFailed() {
  storageFailures_.fetch_add(1, std::memory_order_relaxed);
}

void ServerMetrics::AddSource(Source source) {
  sources_.push_back(std::move(source));
}

std::string ServerMetrics::Render() const {
  MetricsText out;
  out.Family("brondel_http_requests_total", "counter", "Requests answered, by script and status.");
  for (const auto& s : scripts_) {
    for (std::size_t i = 0; i < kStatusSlots; ++i) {
      const std::uint64_t n = s->answers[i].load(std::memory_order_relaxed);
      // A status a script has not answered yet gets no line, which keeps the page short.
      if (n == 0) continue;
      const std::string status = i < kStatuses.size() ? std::to_string(kStatuses[i]) : "other";
      out.Sample("brondel_http_requests_total",
                 MetricsText::Label("script", s->name) + "," + MetricsText::Label("status", status),
                 static_cast<double>(n));
    }
  }
  out.Family("brondel_http_request_duration_seconds", "histogram",
             "Seconds from a request's first byte to its answer, by script.");
  for (const auto& s : scripts_)
    s->seconds.Write(out, "brondel_http_request_duration_seconds", MetricsText::Label("script", s->name));
  out.Family("brondel_refusals_total", "counter", "Requests refused, by reason.");
  for (std::size_t i = 0; i < kRefusals; ++i)
    out.Sample("brondel_refusals_total", MetricsText::Label("reason", kRefusalNames[i]),
               static_cast<double>(refusals_[i].load(std::memory_order_relaxed)));
  out.Family("brondel_storage_errors_total", "counter",
             "Requests that failed in the database or the replay store (answered 500).");
  out.Sample("brondel_storage_errors_total", "", static_cast<double>(storageFailures_.load()));
  for (const auto& source : sources_) source(out);
  return out.text();
}

}  // namespace server

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Prometheus's text format (version 0.0.4), written one family at a time: a family's HELP and
// TYPE lines, then its samples. Label values come from the server's own fixed names, never from
// what a request sent, so nothing needs escaping beyond what the format asks of a value.
class MetricsText {
 public:
  // `type`: "counter", "gauge" or "histogram".
  void Family(std::string_view name, std::string_view type, std::string_view help);
  // `labels` as written between the braces: `script="getrank.php",status="200"`, or "".
  void Sample(std::string_view name, std::string_view labels, double value);
  const std::string& text() const { return text_; }

  // `key="value"`, the value escaped as the format asks (\\, \", \n).
  static std::string Label(std::string_view key, std::string_view value);

 private:
  std::string text_;
};

// Counts of observations at or below each of a fixed set of bounds, their sum and their number;
// lock-free, so the request path pays a few atomic additions.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void Observe(double value);
  // The _bucket (cumulative, "+Inf" last), _sum and _count samples of `name` under `labels`
  // (the family line is the caller's).
  void Write(MetricsText& out, std::string_view name, std::string_view labels) const;

  // Seconds from half a millisecond to ten seconds: a request, a batch of writes.
  static std::vector<double> Latencies();

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;  // one more than bounds: above them all
  std::atomic<double> sum_{0};
};

}  // namespace server

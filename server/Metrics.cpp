/*
 * Builds a metrics page as text and keeps the histograms that feed it. Observe adds to one bucket
 * and the sum with relaxed atomics, and Write later turns the buckets into running totals and
 * hands them to MetricsText as samples. Callers write a Family line before its samples, as text is
 * only ever appended.
 */
#include "server/Metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace server {
namespace {

std::string Number(double value) {
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (std::isnan(value)) return "NaN";
  // Counts and sizes as plain integers; fractions as the shortest text that reads back the same.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, value);  // the shortest that reads back
  return std::string(text, written.ptr);
}

}  // namespace

void MetricsText::Family(std::string_view name, std::string_view type, std::string_view help) {
  text_ += "# HELP ";
  text_ += name;
  text_ += ' ';
  text_ += help;
  text_ += "\n# TYPE ";
  text_ += name;
  text_ += ' ';
  text_ += type;
  text_ += '\n';
}

void MetricsText::Sample(std::string_view name, std::string_view labels, double value) {
  text_ += name;
  if (!labels.empty()) {
    text_ += '{';
    text_ += labels;
    text_ += '}';
  }
  text_ += ' ';
  text_ += Number(value);
  text_ += '\n';
}

std::string MetricsText::Label(std::string_view key, std::string_view value) {
  std::string label(key);
  label += "=\"";
  for (char c : value) {
    // A bare quote would end the value early and a bare newline would end the sample line.
    if (c == '\\' || c == '"') {
      label += '\\';
      label += c;
    } else if (c == '\n') {
      label += "\\n";
    } else {
      label += c;
    }
  }
  label += '"';
  return label;
}

Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), buckets_(new std::atomic<std::uint64_t>[bounds_.size() + 1]) {
  // Observe's binary search needs ascending bounds, and Write's running totals rely on the same
  // order.
  std::sort(bounds_.begin(), bounds_.end());
  for (std::size_t i = 0; i <= bounds_.size(); ++i) buckets_[i].store(0, std::memory_order_relaxed);
}

void Histogram::Observe(double value) {
  // Finds the first bound not below the value, so a value equal to a bound counts under it. With
  // the Latencies bounds, 0.001 and 0.0007 both land in bucket 1, and 11 is past all 14 bounds and
  // lands in bucket 14, the extra one.
  const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin();
  buckets_[static_cast<std::size_t>(at)].fetch_add(1, std::memory_order_relaxed);
  sum_.fetch_add(value, std::memory_order_relaxed);
}

void Histogram::Write(MetricsText& out, std::string_view name, std::string_view labels) const {
  // The bucket's own label follows the caller's: status="200" becomes status="200",le="0.5".
  const std::string prefix = labels.empty() ? std::string() : std::string(labels) + ",";
  std::uint64_t below = 0;
  for (std::size_t i = 0; i <= bounds_.size(); ++i) {
    // Each bucket stores only its own share, so the total is carried along: stored counts 2, 1, 4
    // are written as 2, 3, 7.
    below += buckets_[i].load(std::memory_order_relaxed);
    const double bound = i < bounds_.size() ? bounds_[i] : INFINITY;
    out.Sample(std::string(name) + "_bucket", prefix + MetricsText::Label("le", Number(bound)),
               static_cast<double>(below));
  }
  // Read after the buckets, so the sum may already include an observation that the count below
  // lacks.
  out.Sample(std::string(name) + "_sum", labels, sum_.load(std::memory_order_relaxed));
  // The count is the buckets' total, so that a scrape in the middle of an Observe still reads
  // a count equal to its +Inf bucket.
  out.Sample(std::string(name) + "_count", labels, static_cast<double>(below));
}

std::vector<double> Histogram::Latencies() {
  return {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

}  // namespace server

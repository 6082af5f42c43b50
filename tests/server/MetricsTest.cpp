// The operator's view of a running server: Prometheus metrics on an address of their own, read
// by a real scrape of the real binary and parsed as a scraper parses them, and the access log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/platform/Crypto.h"
#include "server/Answer.h"
#include "server/Metrics.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// A page read as the text format has it: HELP and TYPE before a family's samples, each family
// in one group, names and labels well formed, every value a number, no sample twice, and every
// histogram's buckets rising to a +Inf bucket equal to its count. What breaks a rule is listed.
struct Scrape {
  std::map<std::string, double> samples;  // `name{labels}` as written
  std::vector<std::string> faults;

  double Value(const std::string& key) const {
    auto it = samples.find(key);
    return it == samples.end() ? NAN : it->second;
  }
};

Scrape Parse(const std::string& text) {
  Scrape scrape;
  static const std::regex kName("[a-zA-Z_:][a-zA-Z0-9_:]*");
  static const std::regex kLabels(
      R"(([a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\[\\"n])*")(,[a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\[\\"n])*")*)");
  static const std::regex kHelp(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) \S.*)");
  static const std::regex kType(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram))");
  std::map<std::string, std::string> types;
  std::set<std::string> finished;  // families whose group has ended
  std::string current, helped;
  // Histogram series: labels without "le" -> the bucket counts in order, and the count.
  std::map<std::string, std::vector<std::pair<std::string, double>>> buckets;
  std::istringstream in(text);
  if (text.empty() || text.back() != '\n') scrape.faults.push_back("the page does not end with a line feed");
  auto fault = [&](const std::string& line, const std::string& why) {
    scrape.faults.push_back(why + ": " + line);
  };
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.starts_with("#")) {
      if (std::regex_match(line, m, kHelp)) {
        helped = m[1];
      } else if (std::regex_match(line, m, kType)) {
        const std::string name = m[1];
        if (types.count(name)) fault(line, "a second TYPE");
        if (helped != name) fault(line, "TYPE without its HELP");
        if (!current.empty()) finished.insert(current);
        types[name] = m[2];
        current = name;
      } else {
        fault(line, "a comment that is neither HELP nor TYPE");
      }
      continue;
    }
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos) {
      fault(line, "no value");
      continue;
    }
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    const std::size_t brace = key.find('{');
    const std::string name = key.substr(0, brace);
    std::string labels;
    if (brace != std::string::npos) {
      if (key.back() != '}') {
        fault(line, "labels not closed");
        continue;
      }
      labels = key.substr(brace + 1, key.size() - brace - 2);
      if (!std::regex_match(labels, kLabels)) fault(line, "bad labels");
    }
    if (!std::regex_match(name, kName)) fault(line, "bad name");
    char* end = nullptr;
    double number = value == "+Inf"   ? INFINITY
                    : value == "-Inf" ? -INFINITY
                                      : std::strtod(value.c_str(), &end);
    if (value != "+Inf" && value != "-Inf" && (value.empty() || *end != '\0')) fault(line, "bad value");
    std::string family = name;
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
      const std::string base = name.size() > std::strlen(suffix) && name.ends_with(suffix)
                                   ? name.substr(0, name.size() - std::strlen(suffix))
                                   : "";
      if (!base.empty() && types.count(base) && types[base] == "histogram") family = base;
    }
    if (!types.count(family)) fault(line, "a sample of no declared family");
    if (family != current || finished.count(family)) fault(line, "a sample outside its family's group");
    if (!scrape.samples.emplace(key, number).second) fault(line, "the same sample twice");
    if (family != name && types[family] == "histogram") {
      // The series is the labels without le.
      std::string series = std::regex_replace(labels, std::regex(R"(,?le="[^"]*")"), "");
      if (name.ends_with("_bucket")) {
        std::smatch le;
        std::regex_search(labels, le, std::regex(R"(le="([^"]*)\")"));
        buckets[family + "{" + series + "}"].emplace_back(le[1], number);
      } else if (name.ends_with("_count")) {
        const auto& b = buckets[family + "{" + series + "}"];
        if (b.empty() || b.back().first != "+Inf" || b.back().second != number)
          fault(line, "a count other than its +Inf bucket");
      }
    }
  }
  for (const auto& [series, counts] : buckets) {
    for (std::size_t i = 1; i < counts.size(); ++i) {
      if (counts[i].second < counts[i - 1].second) scrape.faults.push_back("buckets that fall: " + series);
      if (counts[i - 1].first != "+Inf" && counts[i].first != "+Inf" &&
          std::stod(counts[i].first) <= std::stod(counts[i - 1].first))
        scrape.faults.push_back("bounds out of order: " + series);
    }
  }
  return scrape;
}

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// The line of the access log for `path` answered `status` (the last one), "" when none.
std::string LineFor(const std::vector<std::string>& lines, const std::string& path, int status) {
  std::string found;
  for (const auto& line : lines)
    if (line.find(" " + path + " " + std::to_string(status) + " ") != std::string::npos) found = line;
  return found;
}

}  // namespace

// The real binary with its metrics on a loopback port of their own: a player's requests, the
// refusals an attacker meets, downloads; then a scrape says each of them, and the access log
// names the player where its secret was checked and never the secret.
TEST(MetricsTest, AScrapeCountsRequestsRefusalsAndTheServersStateAndTheLogNamesCheckedPlayers) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  const std::string database = db->target() + ".bin", log = db->target() + ".access";
  ServerProcess server({"--db", database, "--metrics-bind", "127.0.0.1:0", "--access-log", log});
  ASSERT_GT(server.port(), 0) << server.ErrorOutput();
  const std::string said = server.NextLine();  // "brondel-server: metrics on http://127.0.0.1:PORT/metrics"
  std::smatch m;
  ASSERT_TRUE(std::regex_search(said, m, std::regex(R"(metrics on http://127\.0\.0\.1:(\d+)/metrics$)")))
      << said;
  const int metricsPort = std::stoi(m[1]);
  ASSERT_NE(metricsPort, server.port());

  GameClient client(server.port(), LoadClientSettings());
  const std::int32_t me = client.NewUser();
  ASSERT_GT(me, 0);
  const std::string uid = std::to_string(me);
  ASSERT_EQ(client.Call("loginlog.php", {{"diu", uid}, {"play_cnt", "3"}, {"tickets", "1"}}).errcd, kOk);
  const Fields rename = {{"diu", uid}, {"lbname", "Ace"}};
  const std::string rand = engine::RandomUuid();
  ASSERT_EQ(client.CallWithRand("updatelbname.php", rename, rand).errcd, kOk);
  EXPECT_EQ(client.CallWithRand("updatelbname.php", rename, rand).errcd, kReplayedRand);
  const Fields rank = {{"diu", uid}, {"course", "0"}, {"stage", "0"}};
  EXPECT_EQ(client
                .PostBody("getrank.php", GameClient::Encode({{"diu", uid},
                                                             {"course", "0"},
                                                             {"stage", "0"},
                                                             {"rand", engine::RandomUuid()},
                                                             {"ck", "0"}}))
                .errcd,
            kBadCheckValue);
  EXPECT_EQ(client.CallAuthorized("getrank.php", rank, "Bearer " + std::string(64, 'a')).errcd,
            kPlayerHeldElsewhere);
  EXPECT_EQ(client.http().Get("/ap/adorder/1301A.txt")->status, 200);
  ASSERT_TRUE(
      client.http().Post("/ap/brondel/v2/replay", "not a record", "application/x-www-form-urlencoded"));
  // The public port has no metrics page.
  EXPECT_EQ(client.http().Get("/metrics")->status, 404);

  httplib::Client scraper("127.0.0.1", metricsPort);
  EXPECT_EQ(scraper.Post("/metrics", "x", "text/plain")->status, 404);
  EXPECT_EQ(scraper.Get("/")->status, 404);
  auto page = scraper.Get("/metrics");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  const Scrape scrape = Parse(page->body);
  for (const auto& fault : scrape.faults) ADD_FAILURE() << fault;

  const struct {
    const char* sample;
    double value;
  } expected[] = {
      {R"(brondel_http_requests_total{script="newuid.php",status="200"})", 1},
      {R"(brondel_http_requests_total{script="loginlog.php",status="200"})", 1},
      {R"(brondel_http_requests_total{script="updatelbname.php",status="200"})", 2},
      {R"(brondel_http_requests_total{script="getrank.php",status="200"})", 2},
      {R"(brondel_http_requests_total{script="config",status="200"})", 1},
      {R"(brondel_http_requests_total{script="other",status="404"})", 1},
      {R"(brondel_http_request_duration_seconds_count{script="updatelbname.php"})", 2},
      {R"(brondel_http_request_duration_seconds_count{script="getgiftcode.php"})", 0},
      {R"(brondel_http_request_duration_seconds_count{script="v2/replay"})", 1},
      {R"(brondel_refusals_total{reason="replay_queue_full"})", 0},
      {R"(brondel_replays_waiting)", 0},
      {R"(brondel_refusals_total{reason="replay"})", 1},
      {R"(brondel_refusals_total{reason="check_value"})", 1},
      {R"(brondel_refusals_total{reason="held_elsewhere"})", 1},
      {R"(brondel_refusals_total{reason="limit_address"})", 0},
      {R"(brondel_refusals_total{reason="limit_player"})", 0},
      {R"(brondel_storage_errors_total)", 0},
      {R"(brondel_connections_refused_total{reason="address_full"})", 0},
      {R"(brondel_replay_store_up{store="database"})", 1},
      {R"(brondel_requests_waiting)", 0},
  };
  for (const auto& e : expected) EXPECT_EQ(scrape.Value(e.sample), e.value) << e.sample;
  // Every write went through the writer: a sign-up, a login, two renames (the replay's failed).
  EXPECT_GE(scrape.Value("brondel_writer_batch_seconds_count"), 4);
  EXPECT_GE(scrape.Value("brondel_writer_queue"), 0);
  EXPECT_GT(scrape.Value("brondel_wal_pages_written_total"), 0);
  EXPECT_GT(scrape.Value("brondel_wal_bytes"), 0);
  EXPECT_GE(scrape.Value("brondel_connections_open"), 0);
  // Sizes of the latencies: a loopback request takes far less than ten seconds.
  EXPECT_EQ(scrape.Value(R"(brondel_http_request_duration_seconds_bucket{script="newuid.php",le="10"})"), 1);

  // The access log: the player where its secret was checked, "-" for the rest, no secret.
  const auto lines = Lines(log);
  const std::string api = LoadClientSettings().apiPath;
  EXPECT_TRUE(LineFor(lines, api + "loginlog.php", 200).ends_with(" " + uid))
      << LineFor(lines, api + "loginlog.php", 200);
  EXPECT_TRUE(LineFor(lines, "/ap/adorder/1301A.txt", 200).ends_with(" -"));
  EXPECT_TRUE(LineFor(lines, "/metrics", 404).ends_with(" -"));
  std::size_t checked = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(client.SecretOf(me)), std::string::npos) << line;
    EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos) << line;
    checked += line.ends_with(" " + uid);
  }
  // The login and the two renames; not the sign-up (no player yet), the bad check value, or the
  // request with another device's secret.
  EXPECT_EQ(checked, 3u) << testing::PrintToString(lines);

  // A second server whose metrics address is taken stops before it makes a database.
  const std::string second = db->target() + ".second";
  ServerProcess clash({"--db", second, "--metrics-bind", "127.0.0.1:" + std::to_string(metricsPort)});
  EXPECT_EQ(clash.port(), 0);
  EXPECT_EQ(clash.Stop(), 1) << clash.ErrorOutput();
  EXPECT_NE(clash.ErrorOutput().find("cannot listen for metrics"), std::string::npos) << clash.ErrorOutput();
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput();
}

// A value on a bound counts in that bucket ("le": less than or equal), and every bucket counts
// all below it.
TEST(MetricsTest, HistogramBucketsCountWhatIsAtOrBelowTheirBound) {
  Histogram h({0.1, 1, 10});
  for (double v : {0.05, 0.1, 0.5, 1.0, 11.0}) h.Observe(v);
  MetricsText out;
  out.Family("t_seconds", "histogram", "A test.");
  h.Write(out, "t_seconds", R"(kind="a")");
  const Scrape scrape = Parse(out.text());
  EXPECT_TRUE(scrape.faults.empty()) << testing::PrintToString(scrape.faults);
  EXPECT_EQ(scrape.Value(R"(t_seconds_bucket{kind="a",le="0.1"})"), 2) << out.text();
  EXPECT_EQ(scrape.Value(R"(t_seconds_bucket{kind="a",le="1"})"), 4) << out.text();
  EXPECT_EQ(scrape.Value(R"(t_seconds_bucket{kind="a",le="10"})"), 4);
  EXPECT_EQ(scrape.Value(R"(t_seconds_bucket{kind="a",le="+Inf"})"), 5);
  EXPECT_EQ(scrape.Value(R"(t_seconds_count{kind="a"})"), 5);
  EXPECT_DOUBLE_EQ(scrape.Value(R"(t_seconds_sum{kind="a"})"), 12.65);
}

}  // namespace server::test

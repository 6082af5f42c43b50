// The configuration files and promotion media the server hosts, and the binary as an operator
// runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "server/Options.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

using HostingTest = HostedServerTest;

// Everything is fetched over HTTP from the fixture's server: the file first, then the videos and
// sign boards named in it, so a listed address that is not served fails here.
TEST_F(HostingTest, ConfigurationFilesCarryEveryKeyAndPointAtServedMedia) {
  // Both files are held to this whole list; a missing key ends the test with the key's name.
  const std::vector<std::string> keys = {"shareFormat",
                                         "shareURL",
                                         "myadVideoURLJP",
                                         "myadVideoURLEN",
                                         "myadJumpURLJP",
                                         "myadJumpURLEN",
                                         "adOrderBanner",
                                         "adOrderRect",
                                         "adOrderInste",
                                         "intervalMinInste",
                                         "rewardAdOrder",
                                         "rewardGiftTimeMin",
                                         "myadURLJP",
                                         "myadURLEN",
                                         "attDialog",
                                         "intervalSecInste",
                                         "launchAdSleepJudgeMin",
                                         "launchAdIntervalMin",
                                         "adOrderBannerV41",
                                         "adOrderRectV41",
                                         "adOrderInsteV41",
                                         "adOrderRewardV41",
                                         "adBannerReloadSec",
                                         "adRectReloadSec",
                                         "myadSignBoardJP",
                                         "myadSignBoardEN"};
  for (const char* file : {"1301.txt", "1301A.txt"}) {
    SCOPED_TRACE(file);
    auto res = client_->http().Get((server_->settings().configPath + file).c_str());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    auto json = nlohmann::json::parse(res->body);
    for (const auto& key : keys) {
      ASSERT_TRUE(json.contains(key)) << key;
      const auto& v = json[key];
      // The promotion videos are listed only when the build made them (below).
      const bool media = key.starts_with("myadVideoURL") || key.starts_with("myadJumpURL");
      // A value is a whole number or a list. Only the video and jump lists may be empty; an empty
      // list under another key fails.
      EXPECT_TRUE(v.is_number_integer() || (v.is_array() && (media || !v.empty()))) << key;
    }
    // Every listed video is served, each with its jump address.
    for (const char* language : {"JP", "EN"}) {
      // A video and its jump address share an index, so lists of different lengths would pair them
      // wrongly.
      const auto& videos = json[std::string("myadVideoURL") + language];
      EXPECT_EQ(videos.size(), json[std::string("myadJumpURL") + language].size()) << language;
      for (const auto& video : videos) {
        std::string address = video.get<std::string>();
        auto served = client_->http().Get(address.substr(address.find('/', address.find("://") + 3)).c_str());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200) << address;
      }
    }
    for (const char* list : {"adOrderBannerV41", "adOrderRectV41", "adOrderInsteV41", "adOrderRewardV41"}) {
      // Only the first entry of each list is checked, and it must be a string of digits and
      // commas.
      EXPECT_EQ(json[list][0].get<std::string>().find_first_not_of("0123456789,"), std::string::npos) << list;
    }
    // Every sign board is "image|jump", and this server serves the image as a PNG.
    for (const char* boards : {"myadSignBoardJP", "myadSignBoardEN"}) {
      for (const auto& entry : json[boards]) {
        std::string text = entry.get<std::string>();
        auto bar = text.find('|');
        ASSERT_NE(bar, std::string::npos);
        // A second bar would make the split into image and jump address ambiguous.
        ASSERT_EQ(text.find('|', bar + 1), std::string::npos);
        std::string image = text.substr(0, bar);
        auto path = image.substr(image.find('/', image.find("://") + 3));
        auto png = client_->http().Get(path.c_str());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->status, 200) << path;
        // These eight bytes are the PNG signature, so an error page sent with status 200 would
        // still fail.
        EXPECT_EQ(png->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(text.substr(bar + 1, 4), "http");
      }
    }
  }
}

TEST_F(HostingTest, MediaAddressesFollowThePublicAddressAndNameOnlyMediaThatExist) {
  namespace fs = std::filesystem;
  // The folders sit beside the scratch database. Only here.mp4 and board.png are created; gone.mp4
  // and none.png are named by the configuration but do not exist.
  const fs::path folder = fs::path(db_->target()).parent_path();
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "media" / "video");
  std::ofstream(folder / "media" / "video" / "here.mp4") << "mp4";
  std::ofstream(folder / "media" / "board.png") << "png";
  // Media are named in three forms: a bare path, a full loopback address and a foreign host. The
  // first two are looked up in the media folder and rewritten to the public address, while the
  // foreign one is kept as it stands, since the server cannot check it there.
  std::ofstream(folder / "config" / "1301.txt") << R"({
    "myadVideoURLEN": ["/ap/media/video/gone.mp4", "http://127.0.0.1:8765/ap/media/video/here.mp4",
                       "https://cdn.example/promo.mp4"],
    "myadJumpURLEN": ["https://jump/gone", "https://jump/here", "https://jump/cdn"],
    "myadSignBoardEN": ["/ap/media/board.png|https://jump/board", "/ap/media/none.png|https://jump/none"],
    "shareURL": ["https://brondel.invalid/en/"]
  })";
  HttpOptions http;
  http.configDir = (folder / "config").string();
  http.staticDir = (folder / "media").string();
  // The closing slash must not double: the addresses expected below have a single slash between
  // host and path.
  http.publicUrl = "https://play.brondel.example/";
  RunningServer server(db_->storage(), RunningServer::Generous(), http);
  auto res = server.Client().http().Get("/ap/adorder/1301.txt");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  auto json = nlohmann::json::parse(res->body);
  EXPECT_EQ(json["myadVideoURLEN"], nlohmann::json({"https://play.brondel.example/ap/media/video/here.mp4",
                                                    "https://cdn.example/promo.mp4"}));
  // Entry 0 leaves this list because gone.mp4 left the video list. Three pairs become two, and
  // each remaining video keeps its own jump address.
  EXPECT_EQ(json["myadJumpURLEN"], nlohmann::json({"https://jump/here", "https://jump/cdn"}));
  EXPECT_EQ(json["myadSignBoardEN"],
            nlohmann::json({"https://play.brondel.example/ap/media/board.png|https://jump/board"}));
  // The share address names no media, so it comes through unchanged.
  EXPECT_EQ(json["shareURL"], nlohmann::json({"https://brondel.invalid/en/"}));

  // Without --public-url the address is the one the server listens on.
  http.publicUrl.clear();
  // A second server on the same storage and folders; its options differ only in the empty public
  // address.
  RunningServer local(db_->storage(), RunningServer::Generous(), http);
  auto plain = nlohmann::json::parse(local.Client().http().Get("/ap/adorder/1301.txt")->body);
  // The port comes from the running server, because the bare path in the file carries none.
  EXPECT_EQ(plain["myadSignBoardEN"][0],
            "http://127.0.0.1:" + std::to_string(local.port()) + "/ap/media/board.png|https://jump/board");
}

TEST_F(HostingTest, StaticFilesNeverLeaveTheirFolder) {
  // A file that is served comes first, so the refusals below cannot be explained by a media folder
  // that is not reachable at all.
  ASSERT_EQ(client_->http().Get("/ap/media/signboard/brondel_signboard.png")->status, 200);
  // Climbing is tried plain, percent-encoded (%2e is a dot) and from a subfolder, under both the
  // media path and the configuration path. The missing file stays inside the folder and must fail
  // too.
  for (const char* path : {"/ap/media/../adorder/1301.txt", "/ap/media/%2e%2e/%2e%2e/CMakeLists.txt",
                           "/ap/media/signboard/../../../../etc/passwd", "/ap/media/signboard/missing.png",
                           "/ap/adorder/../../etc/passwd"}) {
    auto res = client_->http().Get(path);
    ASSERT_TRUE(res) << path;
    // The exact refusal is left open. What counts is that there is no 200 and no "root:", the text
    // an /etc/passwd file would show.
    EXPECT_NE(res->status, 200) << path;
    EXPECT_EQ(res->body.find("root:"), std::string::npos) << path;
  }
}

// Pages of the browser build on a configured origin may call the API and read what it hosts;
// any other origin gets no CORS header, so its page is refused by the browser.
TEST(WebHostingTest, ConfiguredOriginsAloneGetCorsAnswers) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  ASSERT_TRUE(db) << why;
  HttpOptions http = ShippedFolders();
  http.webOrigins = {"https://play.example", "http://127.0.0.1:8080"};
  RunningServer server(db->storage(), RunningServer::Generous(), http);
  GameClient game = server.Client();
  httplib::Client& client = game.http();
  // An origin is matched whole, scheme included: the third row begins with a configured origin but
  // goes on, and the fourth differs only in its scheme. "null" is what browsers send for a page
  // without an origin of its own.
  const struct {
    const char* origin;
    bool allowed;
  } cases[] = {{"https://play.example", true},
               {"http://127.0.0.1:8080", true},
               {"https://play.example.evil", false},
               {"http://play.example", false},
               {"null", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // Access-Control-Request-Method is what marks an OPTIONS request as a CORS preflight. The GET
    // and the POST below simply reuse the same headers.
    const httplib::Headers origin = {{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"}};
    auto preflight = client.Options("/ap/brondel/api/getrank.php", origin);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    // A refused origin gets the same 204; the refusal lies in the missing header, which
    // get_header_value reads as an empty string.
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    EXPECT_EQ(preflight->has_header("Access-Control-Allow-Headers"), c.allowed);
    auto config = client.Get("/ap/adorder/1301.txt", origin);
    ASSERT_TRUE(config);
    // The file is sent to a refused origin as well, because it is the browser that withholds the
    // answer from the page.
    EXPECT_EQ(config->status, 200);
    EXPECT_EQ(config->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    // Vary goes to refused origins too, so that a shared cache keeps the answers apart and does
    // not hand one origin's header to another.
    EXPECT_EQ(config->get_header_value("Vary"), "Origin");
    auto form = client.Post("/ap/brondel/api/getrank.php", origin, "uid=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
  }
  // Without configured origins the server answers no preflight at all.
  RunningServer plain(db->storage(), RunningServer::Generous(), ShippedFolders());
  GameClient plainGame = plain.Client();
  auto preflight = plainGame.http().Options("/ap/brondel/api/getrank.php", {{"Origin", "https://play.example"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 404);
  EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
}

// --web: the browser build's site from the root, its paths for a page on this origin, and
// nothing from outside the site's folder.
TEST(WebHostingTest, TheSiteIsServedFromTheRootAndStaysInItsFolder) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  ASSERT_TRUE(db) << why;
  // The process id keeps test runs side by side out of each other's folder.
  const std::filesystem::path site = std::filesystem::temp_directory_path() / ("brondel_site_" + std::to_string(::getpid()));
  std::filesystem::create_directories(site / "assets");
  std::ofstream(site / "index.html") << "<!doctype html><title>Brondel</title>";
  // The length is given because the literal starts with a null byte; without it the string would
  // be empty.
  std::ofstream(site / "index.wasm") << std::string("\0asm", 4);
  HttpOptions http = ShippedFolders();
  http.webDir = site.string();
  RunningServer server(db->storage(), RunningServer::Generous(), http);
  GameClient game = server.Client();
  httplib::Client& client = game.http();
  // A null type means that the Content-Type is not checked. "/" answers as index.html does, while
  // "/assets/" is a real folder without an index and gives 404 like the missing index.js.
  const struct {
    const char* path;
    int status;
    const char* type;
  } cases[] = {{"/", 200, "text/html; charset=utf-8"},
               {"/index.html", 200, "text/html; charset=utf-8"},
               {"/index.wasm", 200, "application/wasm"},
               {"/index.js", 404, nullptr},
               {"/../index.html", 404, nullptr},
               {"/assets/../../etc/passwd", 404, nullptr},
               {"/assets/", 404, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = client.Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.type) EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->body.find("root:"), std::string::npos);
  }
  // No such file was written to the site folder, so the server makes this answer itself. Its
  // values must equal the API and configuration paths in the client's settings.
  auto paths = client.Get("/web-settings.json");
  ASSERT_TRUE(paths);
  ASSERT_EQ(paths->status, 200);
  const auto json = nlohmann::json::parse(paths->body);
  EXPECT_EQ(json["DefaultAppSVURL"], server.settings().apiPath);
  EXPECT_EQ(json["URLBase"], server.settings().configPath);
  // The API and the configuration keep their own paths under a site at the root.
  EXPECT_EQ(client.Get("/ap/adorder/1301.txt")->status, 200);
  // The site was made directly in the system's temporary folder, so the test removes it itself.
  std::filesystem::remove_all(site);
}

TEST(ServerOptionsTest, WebOriginsAreOriginsAndNothingElse) {
  std::string error;
  // Scheme and host are stored in lower case, the form in which browsers send them, so that a
  // whole comparison can succeed. Anything beyond scheme, host and port is refused, down to a
  // single closing slash, and so are an empty port and one above 65535.
  const struct {
    const char* text;
    const char* origin;  // null: refused
  } cases[] = {{"https://play.example", "https://play.example"},
               {"HTTPS://Play.Example:8443", "https://play.example:8443"},
               {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
               {"http://[::1]:8080", "http://[::1]:8080"},
               {"https://play.example/", nullptr},
               {"https://play.example/game", nullptr},
               {"https://user@play.example", nullptr},
               {"ftp://play.example", nullptr},
               {"https://", nullptr},
               {"https://play.example:", nullptr},
               {"https://play.example:99999", nullptr},
               {"*", nullptr},
               {"null", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto o = ParseServerOptions({"--web-origin", c.text}, error);
    // A refused text must yield no options at all, so there is no list to compare.
    if (!c.origin) {
      EXPECT_FALSE(o);
      continue;
    }
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->webOrigins, std::vector<std::string>{c.origin});
  }
  // The option may be repeated, and each use adds an origin to the list instead of replacing the
  // one before.
  auto two = ParseServerOptions({"--web-origin", "https://a.example", "--web-origin", "https://b.example", "--web", "site"},
                                error);
  ASSERT_TRUE(two) << error;
  EXPECT_EQ(two->webOrigins.size(), 2u);
  EXPECT_EQ(two->webDir, "site");
}

// The real binary: starts on a free port, serves, and stops cleanly on SIGTERM.
TEST(ServerBinaryTest, RunsAndStopsOnSigterm) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  // The binary gets a database file of its own, named after the scratch one.
  ServerProcess server({"--db", db->target() + ".bin"});
  ASSERT_GT(server.port(), 0) << server.firstLine() << server.ErrorOutput();
  GameClient client(server.port(), LoadClientSettings());
  EXPECT_GT(client.NewUser(), 0);
  auto config = client.http().Get("/ap/adorder/1301A.txt");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

// The access log: a line per request; SIGHUP after a rotation opens the file again and the
// server goes on.
TEST(ServerBinaryTest, TheAccessLogHasALinePerRequestAndIsReopenedOnSighup) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  const std::string log = db->target() + ".access", rotated = log + ".1";
  ServerProcess server({"--db", db->target() + ".bin", "--access-log", log});
  ASSERT_GT(server.port(), 0) << server.ErrorOutput();
  GameClient client(server.port(), LoadClientSettings());
  EXPECT_EQ(client.http().Get("/ap/adorder/1301A.txt")->status, 200);
  EXPECT_EQ(client.http().Get("/no/such/file")->status, 404);
  // A file that does not exist yields an empty list, which the wait below relies on while the
  // server has not yet reopened its log.
  auto lines = [](const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const auto first = lines(log);
  // Two requests must give exactly two lines, in the order they were made, so starting the server
  // may not leave a line of its own.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].find(" 127.0.0.1 GET /ap/adorder/1301A.txt 200 "), std::string::npos) << first[0];
  EXPECT_NE(first[1].find(" 127.0.0.1 GET /no/such/file 404 "), std::string::npos) << first[1];
  // Renaming does not disturb a file that is already open: until the server opens the path again,
  // its lines go into the renamed file.
  std::filesystem::rename(log, rotated);
  ASSERT_EQ(kill(server.pid(), SIGHUP), 0);
  // The signal is handled at some later moment, so requests go on, up to 1000 of them, until one
  // leaves a line in the new file.
  for (int i = 0; i < 1000 && lines(log).empty(); ++i) ASSERT_EQ(client.http().Get("/no/such/file")->status, 404);
  EXPECT_FALSE(lines(log).empty()) << "no line in the reopened file";
  // SIGHUP ends a process that does not handle it, so an exit status of 0 here also shows that the
  // signal was caught.
  EXPECT_EQ(server.Stop(), 0) << "SIGHUP stopped the server: " << server.ErrorOutput();
}

TEST(ServerOptionsTest, CommandLine) {
  std::string error;
  // The database text contains a space and still counts as one value, because the parser receives
  // arguments that are already split.
  auto o = ParseServerOptions({"--port", "9000", "--bind", "0.0.0.0", "--db", "host=/tmp dbname=x"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->port, 9000);
  EXPECT_EQ(o->bind, "0.0.0.0");
  EXPECT_EQ(o->db, "host=/tmp dbname=x");
  // With no arguments the server listens on loopback only, at port 8765, and allows 4096
  // connections per address.
  EXPECT_EQ(ParseServerOptions({}, error)->port, 8765);
  EXPECT_EQ(ParseServerOptions({}, error)->bind, "127.0.0.1");
  EXPECT_EQ(ParseServerOptions({}, error)->connectionsPerAddress, 4096);
  EXPECT_EQ(ParseServerOptions({"--connections-per-address", "4000"}, error)->connectionsPerAddress, 4000);
  // The first element spells out its type so that the compiler can deduce the type of the list;
  // bare braces have none. A limit is written rate/burst with both parts required: a rate of zero
  // or below is refused, and so is a burst of 0.5. --metrics-bind needs a numeric address and a
  // port up to 65535, with brackets around IPv6 and none around IPv4.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port", "70000"},
                                              {"--port"},
                                              {"--port", "80x"},
                                              {"--verbose"},
                                              {"--connections-per-address", "0"},
                                              {"--limit-address", "500"},
                                              {"--limit-address", "0/10"},
                                              {"--limit-player", "10/0.5"},
                                              {"--limit-newuid", "-1/5"},
                                              {"--limit-newuid", "1..5/5"},
                                              {"--limit-newuid", "1/5/7"},
                                              {"--metrics-bind", "127.0.0.1"},
                                              {"--metrics-bind", "localhost:9187"},
                                              {"--metrics-bind", "::1:9187"},
                                              {"--metrics-bind", "[127.0.0.1]:9187"},
                                              {"--metrics-bind", "127.0.0.1:70000"}}) {
    // The second argument is printed only where there is one, as "--port" and "--verbose" also
    // stand alone in the list.
    EXPECT_FALSE(ParseServerOptions(bad, error)) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
  }
  // Each option fills its own rate and burst, and four different pairs reveal a mix-up between
  // them. A rate may be a fraction: 0.5 is one request every two seconds.
  auto limits = ParseServerOptions(
      {"--limit-address", "2000/9000", "--limit-player", "0.5/20", "--limit-newuid", "3/400", "--limit-downloads",
       "50/60"},
      error);
  ASSERT_TRUE(limits) << error;
  EXPECT_EQ(limits->limits.perAddress.perSecond, 2000);
  EXPECT_EQ(limits->limits.perAddress.burst, 9000);
  EXPECT_EQ(limits->limits.perUser.perSecond, 0.5);
  EXPECT_EQ(limits->limits.perUser.burst, 20);
  EXPECT_EQ(limits->limits.perAddressNewIds.perSecond, 3);
  EXPECT_EQ(limits->limits.perAddressNewIds.burst, 400);
  EXPECT_EQ(limits->limits.perAddressDownloads.perSecond, 50);
  EXPECT_EQ(limits->limits.perAddressDownloads.burst, 60);
  EXPECT_EQ(ParseServerOptions({}, error)->metricsBind, "");  // no metrics unless asked for
  // An accepted address is kept as it was written, brackets included, and port 0 is allowed.
  for (const char* good : {"127.0.0.1:9187", "[::1]:9187", "10.1.2.3:0"})
    EXPECT_EQ(ParseServerOptions({"--metrics-bind", good}, error)->metricsBind, good) << error;
}

// Whole carriers reach the server through one address: with the shipped limits, a crowd of
// players signing up there leaves the boards open to everyone behind it.
TEST(ServerBinaryTest, PlayersBehindOneAddressSignUpAndOpenTheBoardUnderTheDefaultLimits) {
  std::string why;
  auto db = ScratchDatabase::Create(Backend::Sqlite, why);
  // No limit option is given, so the binary's own defaults are what the test measures.
  ServerProcess server({"--db", db->target() + ".bin"});
  ASSERT_GT(server.port(), 0) << server.ErrorOutput();
  GameClient client(server.port(), LoadClientSettings());
  // All 130 sign-ups come from one address and each must succeed, so the default limit on new ids
  // has to let this many through as fast as the loop sends them.
  for (int i = 0; i < 130; ++i) {
    Reply made = client.Call("newuid.php", {{"os", "Android"}, {"dvname", "phone"}, {"lang_jp", "0"}});
    ASSERT_EQ(made.status, 200) << i << ": " << made.body;
  }
  // The board is asked for last, from the same address, so it would be refused if the sign-ups had
  // used up what that address may spend.
  Reply board = client.Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  EXPECT_EQ(board.status, 200) << board.body;
  // The reply carries an error code of its own besides the HTTP status, and both must report
  // success.
  EXPECT_EQ(board.errcd, 0);
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace server::test

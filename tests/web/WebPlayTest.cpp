// The browser build in headless Chromium: its page served on a loopback port, the real game
// server on another that lets that origin in, a bot playing course 1 to its result, the score on
// the server's board, and after a reload of the page the player's records still there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/common/SqliteQuery.h"
#include "tests/server/ServerHarness.h"

namespace fs = std::filesystem;

namespace {

// The page's host: the site as a static folder, the run's files under /run/, and what the page
// sends back (?dump) kept by file name.
class PageHost {
 public:
  PageHost(const fs::path& site, const fs::path& runFiles) {
    server_.set_mount_point("/", site.string());
    server_.set_mount_point("/run", runFiles.string());
    server_.Post("/run/out", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        received_[request.get_param_value("file")] = request.body;
      }
      arrived_.notify_all();
      response.status = 204;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PageHost() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // What the page sent as `file`, once it is there; "" when it did not come in time.
  std::string WaitFor(const std::string& file, std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, patience, [&] { return received_.count(file) > 0; });
    const auto it = received_.find(file);
    return it == received_.end() ? std::string() : it->second;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> received_;
};

// Headless Chromium on one address, with a profile of the test's own (kept between two pages of
// one test, as a player's browser keeps its storage); ended with its whole process group.
class HeadlessChromium {
 public:
  HeadlessChromium(const fs::path& profile, const std::string& address, const fs::path& log) {
    std::vector<std::string> args = {BRONDEL_CHROMIUM, "--headless=new", "--use-gl=angle", "--use-angle=swiftshader",
                                     "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--disable-default-apps",
                                     "--autoplay-policy=no-user-gesture-required", "--window-size=540,960",
                                     "--user-data-dir=" + profile.string(), "--enable-logging=stderr", "--v=0"};
    // Chromium refuses to start as root inside its sandbox; a player's browser is never root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(address);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      std::vector<char*> words;
      for (auto& a : args) words.push_back(a.data());
      words.push_back(nullptr);
      ::execv(words[0], words.data());
      ::_exit(127);
    }
  }
  ~HeadlessChromium() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

class WebPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fs::path(BRONDEL_WEB_SITE) / "index.wasm"))
        << "the browser build is missing: scripts/build.sh --web " << BRONDEL_WEB_SITE;
    dir = fs::temp_directory_path() / ("brondel_web_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    host = std::make_unique<PageHost>(BRONDEL_WEB_SITE, dir / "run");
    server = std::make_unique<server::test::ServerProcess>(std::vector<std::string>{
        "--db", (dir / "server.db").string(), "--web-origin", host->origin()});
    ASSERT_GT(server->port(), 0) << server->ErrorOutput();
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(BRONDEL_SETTINGS));
    const std::string api = "http://127.0.0.1:" + std::to_string(server->port());
    settings["DefaultAppSVURL"] = api + "/ap/brondel/api/";
    settings["URLBase"] = api + "/ap/adorder/";
    std::ofstream(dir / "run" / "settings.json") << settings.dump(2);
  }
  void TearDown() override {
    server.reset();
    // The page's screenshots stay in the build folder for people to look at.
    fs::create_directories(BRONDEL_WEB_SHOTS);
    for (const char* shot : {"title.png", "stage.png", "result.png"}) {
      const std::string png = host->WaitFor(shot, std::chrono::seconds(0));
      if (!png.empty()) std::ofstream(fs::path(BRONDEL_WEB_SHOTS) / shot, std::ios::binary) << png;
    }
    host.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Opens the page with this script and query, and returns the JSON the script's dump sent as
  // `file`; null (with the browser's log in the failure) when it did not come in time.
  nlohmann::json Play(const std::string& script, const std::string& query, const std::string& file,
                      std::chrono::seconds patience) {
    std::ofstream(dir / "run" / "script.txt") << script;
    const std::string address = host->origin() + "/index.html?settings=run/settings.json&script=run/script.txt" +
                                "&dump=run/out&" + query;
    HeadlessChromium browser(dir / "profile", address, dir / "chromium.log");
    // The page's own failures end the wait at once.
    std::string sent;
    for (auto waited = std::chrono::seconds(0); sent.empty() && waited < patience; waited += std::chrono::seconds(1)) {
      sent = host->WaitFor(file, std::chrono::seconds(1));
      const std::string said = Tail(dir / "chromium.log");
      if (sent.empty() && (said.find("Uncaught") != std::string::npos || said.find("Aborted(") != std::string::npos))
        break;
    }
    if (sent.empty()) {
      ADD_FAILURE() << file << " never came from the page; the browser said:\n" << Tail(dir / "chromium.log");
      return nullptr;
    }
    return nlohmann::json::parse(sent, nullptr, false);
  }

  fs::path dir;
  std::unique_ptr<PageHost> host;
  std::unique_ptr<server::test::ServerProcess> server;
};

}  // namespace

TEST_F(WebPlay, ABotPlaysCourseOneInTheBrowserTheServerRanksItAndAReloadKeepsTheRecords) {
  // The title first, then the bot's course to its final result on the frame clock.
  const nlohmann::json title =
      Play("2 screenshot /tmp/title.png\n2 dump /tmp/title.json\n", "virtual-clock", "title.json",
           std::chrono::seconds(60));
  ASSERT_TRUE(title.is_object());
  EXPECT_EQ(title["activeScene"], "Title");
  const std::string uid = title["game"]["userId"];
  ASSERT_FALSE(uid.empty()) << "the page got no player id from the server";

  const nlohmann::json course = Play("20 screenshot /tmp/stage.png\n190 screenshot /tmp/result.png\n190 dump /tmp/course.json\n",
                                     "virtual-clock&bot&start=course:1", "course.json", std::chrono::seconds(400));
  ASSERT_TRUE(course.is_object());
  const nlohmann::json& run = course["game"]["run"];
  EXPECT_EQ(course["game"]["phase"], "GameResult");
  EXPECT_TRUE(run["isEndCourse"].get<bool>());
  const int total = run["totalScore"];
  EXPECT_GT(total, 0);
  EXPECT_EQ(course["game"]["userId"], uid);
  EXPECT_EQ(QueryInt(dir / "server.db", "SELECT score FROM scores WHERE board = 1"), total);

  // The page again, in the same browser profile: the same player, the same best.
  const nlohmann::json again = Play("2 dump /tmp/again.json\n", "virtual-clock", "again.json", std::chrono::seconds(60));
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again["game"]["userId"], uid);
  EXPECT_EQ(again["game"]["prefs"]["CourseBest_1"], total);
}

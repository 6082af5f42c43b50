// Every screen and dialog, opened through the game's own automation in English and Japanese at
// three screen shapes, and judged from the state dump's list of what is drawn: nothing a tap
// reaches overlaps another such control, no text is cut or too small to read, nothing sits
// under the notch or the home bar, no glyph is missing and Japanese reads as Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/Board.h"
#include "tests/common/GameRun.h"
#include "tests/server/ServerHarness.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

struct Shape {
  const char* name;
  int width, height;
  const char* safeArea;  // "" = the whole screen
};
void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }
constexpr Shape kShapes[] = {
    {"540x960", 540, 960, ""},
    {"1080x2340", 1080, 2340, "0,100,1080,2150"},
    {"1440x1920", 1440, 1920, ""},
};

// Players on the boards: names that are hard to draw or to fit, and scores of every width.
const std::vector<std::string> kNames = {
    "\xF0\x9F\x8F\x80" "Baller" "\xF0\x9F\x8F\x80",                       // 🏀Baller🏀
    "\xEF\xBC\xAD\xEF\xBC\xA1\xEF\xBC\xB8\xEF\xBC\xA9\xEF\xBC\xAD\xEF\xBC\xB5"  // ＭＡＸＩＭＵ
    "\xEF\xBC\xAD\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96",  // Ｍ１２３４５６
    "WWWWWWWWWWWW", "Player One", "\xE3\x81\x9F\xE3\x81\xAA\xE3\x81\x8B",  // たなか
    "mm", "Ax",
};

// Screens still to be finished: what is wrong with them, and where ("" everywhere, "ja", or
// a list of "LANG WxH"). Each line goes as soon as its screen is clean.
struct Mark {
  const char* screen;
  const char* where;
  const char* reason;
};
const Mark kUnfinished[] = {
    {"cannot-play dialog", "", "texts do not fit"},
    {"consent form", "", "texts do not fit, English words in Japanese (the form is being reworked)"},
    {"consent options", "", "outside the safe area, texts too small (the form is being reworked)"},
};

bool Applies(const Mark& m, const std::string& config) {
  const std::string where = m.where;
  if (where.empty()) return true;
  if (where == "ja" || where == "en") return config.rfind(where, 0) == 0;
  std::stringstream list(where);
  for (std::string item; std::getline(list, item, ',');)
    if (item == config) return true;
  return false;
}

struct Finding {
  std::string screen, what;
};

// A Latin word in a Japanese screen that is no name: the game's own names, a player's, the
// letters of grades and stage types, and "OK" stay as they are.
bool LatinAllowed(const std::string& word, const std::set<std::string>& names) {
  static const std::set<std::string> kWords = {"SWISH", "OK", "SS", "SSS"};
  static const std::set<std::string> kNamesOfTheGame = {"HOOP", "BRONDEL", "TOVRIN"};
  std::string upper = word;  // the game's names however they are written ("Brondel")
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return word.size() == 1 || kWords.count(word) || kNamesOfTheGame.count(upper) || names.count(word);
}

class Checker {
 public:
  Checker(const json& dump, std::set<std::string> names) : d_(dump), names_(std::move(names)) {
    w_ = d_["screen"]["width"];
    h_ = d_["screen"]["height"];
    const auto& s = d_["screen"]["safeArea"];
    safe_ = {s[0].get<float>(), h_ - s[1].get<float>() - s[3].get<float>(), s[2].get<float>(), s[3].get<float>()};
    // Text must be 11 px tall on a 540-wide phone, and as much larger as the layout is drawn
    // larger. The layout is a 9:16 column: a screen wider than that (a 3:4 tablet) shows the
    // column at its full height with the scene around it, so its short side is the column's
    // width, not the screen's.
    minPx_ = 11.0f * std::min(w_, h_ * 9.0f / 16.0f) / 540.0f;
  }

  std::vector<std::string> Run(bool japanese) {
    std::vector<std::string> out;
    const auto& ui = d_["ui"];
    std::vector<const json*> controls, words;  // words: the texts and buttons drawn so far
    for (const json& e : ui) {
      const std::string who = Describe(e);
      const float scale = e.value("scale", 1.0f);
      if (e["interactable"].get<bool>()) controls.push_back(&e);
      // A banner or rectangle ad has a place of its own: inside the safe area, over no word or
      // button of the game (a full-screen ad covers everything by design).
      if (e["name"] == "AdBanner" || e["name"] == "AdRect") {
        if (!Inside(e)) out.push_back(who + " lies outside the safe area");
        for (const json* w : words)
          if (Overlap(e, *w)) out.push_back(Describe(*w) + " lies under the ad " + who);
      }
      if (e["kind"] == "text" || e["kind"] == "button") words.push_back(&e);
      // Mid-animation (a pop, a zoom) it is judged once it has landed, in a later look.
      if (std::abs(scale - 1.0f) >= 0.01f) continue;
      if (e["kind"] != "text") {
        if (e["interactable"].get<bool>() && !Inside(e)) out.push_back(who + " lies outside the safe area");
        continue;
      }
      const std::string text = e["text"];
      if (e["clipped"].get<bool>()) out.push_back(who + " does not fit its box");
      if (e["px"].get<float>() + 0.5f < minPx_)
        out.push_back(who + " is " + std::to_string(e["px"].get<int>()) + " px tall (at least " +
                      std::to_string(static_cast<int>(std::ceil(minPx_))) + ")");
      if (e.contains("missingGlyphs")) out.push_back(who + " draws missing-glyph boxes");
      if (!Inside(e)) out.push_back(who + " lies outside the safe area");
      // A player without a name shows as "User-" and six letters or digits: a name too.
      static const std::regex defaultName("User-[0-9A-Z]{6}");
      if (japanese && !names_.count(text) && !std::regex_match(text, defaultName)) {
        static const std::regex latin("[A-Za-z]+");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), latin); it != std::sregex_iterator(); ++it)
          if (!LatinAllowed(it->str(), names_)) {
            out.push_back(who + " shows the Latin word \"" + it->str() + "\" in Japanese");
            break;
          }
      }
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
      for (std::size_t j = i + 1; j < controls.size(); ++j)
        if (Overlap(*controls[i], *controls[j]))
          out.push_back(Describe(*controls[i]) + " and " + Describe(*controls[j]) + " overlap");
    return out;
  }

 private:
  static std::string Describe(const json& e) {
    std::string s = e["kind"].get<std::string>() + " " + e["name"].get<std::string>();
    if (e.contains("text")) s += " \"" + e["text"].get<std::string>() + "\"";
    const auto& r = e["rect"];
    return s + " [" + std::to_string(r[0].get<int>()) + "," + std::to_string(r[1].get<int>()) + " " +
           std::to_string(r[2].get<int>()) + "x" + std::to_string(r[3].get<int>()) + "]";
  }
  bool Inside(const json& e) const {
    const auto& r = e["rect"];
    const float x = r[0], y = r[1], w = r[2], h = r[3];
    if (w <= 0 || h <= 0) return true;
    return x >= safe_[0] - 1 && y >= safe_[1] - 1 && x + w <= safe_[0] + safe_[2] + 1 &&
           y + h <= safe_[1] + safe_[3] + 1;
  }
  static bool Overlap(const json& a, const json& b) {
    const auto &p = a["rect"], &q = b["rect"];
    const float x0 = std::max(p[0].get<float>(), q[0].get<float>());
    const float y0 = std::max(p[1].get<float>(), q[1].get<float>());
    const float x1 = std::min(p[0].get<float>() + p[2].get<float>(), q[0].get<float>() + q[2].get<float>());
    const float y1 = std::min(p[1].get<float>() + p[3].get<float>(), q[1].get<float>() + q[3].get<float>());
    return x1 - x0 >= 2.0f && y1 - y0 >= 2.0f;
  }

  const json& d_;
  std::set<std::string> names_;
  float w_ = 0, h_ = 0, minPx_ = 0;
  std::array<float, 4> safe_{};
};

// What a dump shows, named for the findings: the dialog or stage up and what it is doing.
std::string ScreenOf(const json& d, const std::string& given) {
  if (!given.empty()) return given;
  std::string scene = d["scenes"].back();
  const json& g = d["game"];
  std::string state;
  if (g.contains("stage") && g["stage"].is_object()) state = g["stage"].value("state", "");
  if (g.contains("hoops") && g["hoops"].is_object()) state = g["hoops"].value("state", "");
  if (d["timeScale"].get<double>() == 0.0 && state == "PLAYING") state = "paused";
  std::string label = scene + (state.empty() ? "" : " " + state);
  if (g.contains("ads") && g["ads"]["showing"].is_object()) label += " + " + g["ads"]["showing"]["slot"].get<std::string>() + " ad";
  return label;
}

class LayoutCheck : public ::testing::TestWithParam<std::tuple<const char*, Shape>> {
 protected:
  void SetUp() override {
    std::string why;
    db_ = server::test::ScratchDatabase::Create(server::test::Backend::Sqlite, why);
    ASSERT_TRUE(db_) << why;
    Seed();
    dir_ = fs::temp_directory_path() / ("brondel_layout_" + std::to_string(::getpid()) + "_" + Lang() + "_" +
                                        std::get<1>(GetParam()).name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dumps");
    // The shipped configuration, but a launch ad after one minute away instead of ten, so the
    // walk can wait for it.
    server::HttpOptions http = server::test::ShippedFolders();
    const fs::path config = dir_ / "config";
    fs::create_directories(config);
    for (const auto& entry : fs::directory_iterator(http.configDir)) {
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::ofstream(config / entry.path().filename())
          << std::regex_replace(text, std::regex("\"launchAdSleepJudgeMin\": *[0-9]+"), "\"launchAdSleepJudgeMin\": 1");
    }
    http.configDir = config.string();
    server_ = std::make_unique<server::test::RunningServer>(db_->storage(), server::test::RunningServer::Generous(),
                                                            http);
    const char* assets = std::getenv("BRONDEL_ASSET_DIR");
    std::ifstream in(std::string(assets ? assets : "assets") + "/settings.json");
    json settings = json::parse(in);
    const std::string host = "http://127.0.0.1:" + std::to_string(server_->port());
    settings["DefaultAppSVURL"] = host + "/ap/brondel/api/";
    settings["URLBase"] = host + "/ap/adorder/";
    std::ofstream(dir_ / "settings.json") << settings.dump(2);
  }
  void TearDown() override {
    if (!std::getenv("BRONDEL_KEEP_LAYOUT_DUMPS")) fs::remove_all(dir_);
  }

  static std::string Lang() { return std::get<0>(GetParam()); }

  // 130 players on every board with the hard names among them.
  void Seed() {
    std::vector<server::ImportRow> rows;
    for (int board : {server::kTotalBoard, server::CourseBoard(1), server::CourseBoard(2), server::CourseBoard(3),
                      server::CourseBoard(4), server::kHoop9Board})
      for (int i = 0; i < 130; ++i) rows.push_back({board, 1000 + i, 1234567 - i * 9137, 1000 + i});
    db_->storage().Import(rows, 6000);
    for (int i = 0; i < 130; ++i)
      db_->storage().SetName(1000 + i, i < static_cast<int>(kNames.size()) ? kNames[i] : "Player " + std::to_string(i));
  }

  // One run of the game with a script; `data` is kept between runs, as a player's phone keeps it.
  void RunGame(const std::string& run, const std::string& data, const std::string& args, const std::string& script,
               double seconds, const std::string& clock = "2026-12-18T09:00:00") {
    const Shape& shape = std::get<1>(GetParam());
    const fs::path scriptFile = dir_ / (run + ".script");
    std::ofstream(scriptFile) << script;
    std::string command = "--headless --lang " + Lang() + " --screen " + std::to_string(shape.width) + "x" +
                          std::to_string(shape.height) + " --data-dir " + (dir_ / data).string() +
                          " --settings " + (dir_ / "settings.json").string() + " --clock-start " + clock +
                          " --seconds " + std::to_string(seconds) + " --script " + scriptFile.string() + " " + args;
    if (*shape.safeArea) command += std::string(" --safe-area ") + shape.safeArea;
    const GameRun result = RunGameBinary(command, dir_ / (run + ".log"));
    ASSERT_EQ(result.exitCode, 0) << run << ":\n" << result.output;
  }

  // Screen names go into the dump's file name, spaces as underscores.
  std::string Dump(double t, std::string screen) {
    std::replace(screen.begin(), screen.end(), ' ', '_');
    std::ostringstream line;
    line << t << " dump " << (dir_ / "dumps" / (std::to_string(dumps_++) + "=" + screen + ".json")).string() << "\n";
    return line.str();
  }

  // A course and HOOP-9 played by the bot, looked at every half second from `from`, and paused
  // once each, at `pause`.
  std::string PlayScript(double from, double seconds, double pause) {
    std::ostringstream s;
    s << pause << " key escape\n" << Dump(pause + 0.6, "") << pause + 1.0 << " key escape\n";
    for (double t = from; t < seconds; t += 0.5) s << Dump(t, "");
    return s.str();
  }

  // The course, and on the way out of its final result the interstitial that is due by then.
  std::string CourseScript() {
    std::string s = PlayScript(1.0, 144.0, 5.0) + "144.0 tap PushedExitButton\n";
    s += Dump(145.5, "interstitial");
    expected_["interstitial"] = "OnClickAdClose";
    return s + "145.7 tap OnClickAdClose\n";
  }

  // HOOP-9 started from the title: its course-select panel, then the game played by the bot.
  std::string HoopsScript() {
    std::string s = "3.0 tap OnClickPlay1\n" + Dump(4.5, "course select HOOP-9 start");
    expected_["course select HOOP-9 start"] = "OnClickHoop9";
    return s + "4.7 tap OnClickHoop9\n" + PlayScript(6.0, 66.0, 10.0);
  }

  // The player waits for a gift code the server holds for them.
  void SeedGiftCode() {
    for (std::int32_t id = 1; id < 5000; ++id)
      if ((id < 1000 || id >= 1130) && db_->storage().UserExists(id)) {
        db_->storage().AddGift(id, "2027-0104", 5, 0);
        return;
      }
    ADD_FAILURE() << "the game made no player on the server";
  }

  // Every menu screen and dialog, one after the other.
  std::string MenuScript() {
    std::string s;
    double t = 3.0;
    auto at = [&](double dt, const std::string& command) {
      t += dt;
      std::ostringstream line;
      line << t << " " << command << "\n";
      s += line.str();
    };
    // A look at a screen, which must show a control of that name (else the walk went astray).
    auto look = [&](const std::string& screen, const std::string& control) {
      t += 1.5;
      s += Dump(t, screen);
      expected_[screen] = control;
    };
    look("title", "OnClickPlay0");
    at(0.2, "tap OnClickGiftButton");
    look("gift panel", "OnClickButtonClaim");
    at(0.2, "tap OnClickButtonClaim");
    look("rewarded ad", "OnClickAdSkip");
    t += 4.5;
    look("rewarded ad watched", "OnClickAdClose");
    at(0.2, "tap OnClickAdClose");
    at(1.0, "tap OnClickPlay0");
    look("course select", "CourseButton0");
    at(0.2, "tap OnClickHoop9");
    look("course select HOOP-9 panel", "OnClickClose");
    at(0.2, "tap OnClickClose");
    at(1.0, "tap OnClickTraining");
    look("training single stage", "OnClickStartStage");
    at(0.2, "tap OnTabSelected1");
    look("training custom course", "OnClickStartCourse");
    at(0.2, "tap OnClickClose");
    for (const char* board : {"OnClickRanking", "OnClickRankingHoops"}) {
      at(1.0, std::string("tap ") + board);
      look(std::string(board) + " top 100", "OnTop100OrMyRankSelected1");
      at(0.2, "wheel 270 500 -40");
      look(std::string(board) + " top 100 scrolled", "OnTop100OrMyRankSelected1");
      if (std::string(board) == "OnClickRanking") {
        at(0.2, "tap OnTabSelected1");
        look(std::string(board) + " course 1 tab", "OnTabSelected0");
        at(0.2, "tap OnTabSelected3");
        look(std::string(board) + " course 3 tab", "OnTabSelected0");
        at(0.2, "tap OnTabSelected0");
      }
      at(0.2, "tap OnTop100OrMyRankSelected1");
      look(std::string(board) + " around me", "OnTop100OrMyRankSelected0");
      at(0.2, "tap OnTop100OrMyRankSelected0");
      at(0.5, "tap OnClickClose");
    }
    at(1.0, "tap OnClickSettings");
    look("settings", "OnClickCodeEntryForEdit");
    at(0.2, "tap OnClickYourNameForEdit");
    look("settings name entry", "OnClickDataInitialize");
    at(0.2, "enter");
    // A wrong gift code, then the right one.
    at(1.0, "tap OnClickCodeEntryForEdit");
    look("settings code entry", "OnClickDataInitialize");
    at(0.2, "text 12345");
    at(0.1, "enter");
    look("message dialog", "OnClickButton1");
    at(0.2, "tap OnClickButton1");
    at(1.0, "tap OnClickCodeEntryForEdit");
    at(0.2, "text 2027-0104");
    at(0.1, "enter");
    look("gift code taken", "OnClickButton1");
    at(0.2, "tap OnClickButton1");
    at(1.0, "tap OnClickHelp");
    look("help page 1", "OnClickHelpClose");
    for (int page = 2; page <= 6; ++page) {
      at(0.2, "tap OnClickHelpNext");
      look("help page " + std::to_string(page), "OnClickHelpClose");
    }
    at(0.2, "tap OnClickHelpClose");
    at(1.0, "tap OnClickDataInitialize");
    look("data-initialise confirmation", "OnClickButton2");
    at(0.2, "tap OnClickButton1");
    at(1.0, "tap OnClickClose");
    at(1.0, "tap OnClickTovrin");
    look("maker dialog", "OnClickTovrinWebSite");
    at(0.2, "tap OnClickClose");
    // A minute away from the game: the launch ad greets the player back.
    at(1.0, "background");
    at(61.0, "foreground");
    look("launch ad", "OnClickAdClose");
    at(0.2, "tap OnClickAdClose");
    menuSeconds_ = t + 1.0;
    return s;
  }

  // The consent form of a first start in the EEA, its options page, a refusal and what the
  // title then says when the player wants to play.
  std::string ConsentScript() {
    std::string s = Dump(3.0, "consent form");
    s += "3.2 tap OnClickConsentManage\n" + Dump(4.5, "consent options") + "4.7 tap OnClickConsentBack\n";
    s += "5.5 tap OnClickConsentRejectAll\n6.5 tap OnClickPlay0\n" + Dump(8.0, "cannot-play dialog");
    expected_["cannot-play consent form"] = "OnClickConsentAcceptAll";
    return s + "8.2 tap OnClickAdsConsent\n" + Dump(9.5, "cannot-play consent form");
  }

  std::vector<Finding> Check() {
    std::set<std::string> names(kNames.begin(), kNames.end());
    for (int i = 0; i < 130; ++i) names.insert("Player " + std::to_string(i));
    names.insert("Player");
    // In the order they were taken; a finding is told once, on the first screen showing it
    // (a dialog's backdrop lets the screen under it show through).
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / "dumps")) files.push_back(entry.path());
    auto number = [](const fs::path& p) { return std::stoi(p.stem().string()); };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) { return number(a) < number(b); });
    std::vector<Finding> findings;
    std::set<std::string> seen;
    for (const fs::path& file : files) {
      std::ifstream in(file);
      const json dump = json::parse(in, nullptr, false);
      if (dump.is_discarded()) continue;
      const std::string stem = file.stem().string();
      std::string given = stem.substr(stem.find('=') + 1);
      std::replace(given.begin(), given.end(), '_', ' ');
      const std::string screen = ScreenOf(dump, given);
      screens_.insert(screen);
      if (auto it = expected_.find(screen); it != expected_.end()) {
        const json& buttons = dump["buttons"];
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), it->second), buttons.end())
            << screen << " shows no " << it->second << "; the walk went astray";
      }
      for (const std::string& what : Checker(dump, names).Run(Lang() == "ja"))
        if (seen.insert(what).second) findings.push_back({screen, what});
    }
    return findings;
  }

  std::unique_ptr<server::test::ScratchDatabase> db_;
  std::unique_ptr<server::test::RunningServer> server_;
  fs::path dir_;
  int dumps_ = 0;
  double menuSeconds_ = 0;
  std::set<std::string> screens_;
  std::map<std::string, std::string> expected_;  // screen of the menu walk → a control it shows
};

TEST_P(LayoutCheck, EveryScreenIsClean) {
  const auto start = std::chrono::steady_clock::now();
  RunGame("course", "phone", "--start course:1 --bot", CourseScript(), 146);
  SeedGiftCode();
  // Half an hour later: the time gift is ready.
  const std::string menus = MenuScript();
  RunGame("menus", "phone", "", menus, menuSeconds_, "2026-12-18T09:30:00");
  RunGame("hoops", "phone", "--bot", HoopsScript(), 66);
  RunGame("consent", "eea", "--region eea", ConsentScript(), 10);
  const std::vector<Finding> findings = Check();

  const std::string where = Lang() + " " + std::get<1>(GetParam()).name;
  std::map<std::string, const Mark*> marked;
  for (const Mark& m : kUnfinished)
    if (Applies(m, where)) marked[m.screen] = &m;
  std::set<std::string> unclean;
  for (const Finding& f : findings) {
    unclean.insert(f.screen);
    if (!marked.count(f.screen))
      ADD_FAILURE() << where << ", " << f.screen << ": " << f.what;
    else
      std::cout << "(listed) " << where << ", " << f.screen << ": " << f.what << "\n";
  }
  // A listed screen found clean is told, not failed: it may have been finished by a change
  // elsewhere, and its line is then taken off the list.
  for (const auto& [screen, mark] : marked)
    if (!unclean.count(screen)) std::cout << where << ", " << screen << " is clean now: take it off the list\n";
  // The walk reached what it set out to open.
  for (const char* screen : {"title", "course select", "settings", "data-initialise confirmation", "Stage1 RESULT",
                             "Stage3 RESULT", "Stage1 paused", "Hoops9-1 RESULT", "Hoops9-1 paused + rect ad", "consent form",
                             "interstitial", "launch ad", "settings code entry", "course select HOOP-9 start"})
    EXPECT_TRUE(screens_.count(screen)) << where << ": never saw " << screen;
  std::cout << where << ": " << screens_.size() << " screens in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheck,
                         ::testing::Combine(::testing::Values("en", "ja"), ::testing::ValuesIn(kShapes)),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                           std::replace(name.begin(), name.end(), 'x', '_');
                           return name;
                         });

}  // namespace

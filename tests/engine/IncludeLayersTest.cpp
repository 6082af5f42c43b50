// Reads every #include of engine/, My/, app/ and server/ and fails on one that crosses the layers
// the README's layout section names. The game's layers are read from the README's table, so the
// page and the check cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Taken from a macro, so the files are found whatever folder the test is started in.
const fs::path Root = BRONDEL_SOURCE_DIR;

// One row of the README's table: the layer's number and its folders under My/ ("" for the files
// at My/ itself).
struct GameLayer {
  // A higher number may include a lower one, never the reverse.
  int number = 0;
  std::vector<std::string> folders;
};

// Reads the table rows between the "## Layout" heading and the next "## " heading. The result is
// empty if there are none, which SetUp treats as a failure.
std::vector<GameLayer> ReadGameLayers(std::istream& readme) {
  std::vector<GameLayer> layers;
  // The first group is the layer number, the second the next cell. Heading and separator rows have
  // no number in the first cell, so they don't match.
  const std::regex row(R"(^\|\s*(\d+)\s*\|([^|]*)\|)");
  const std::regex folder("`([^`]*)`");
  bool inLayout = false;
  for (std::string line; std::getline(readme, line);) {
    // Only second-level headings switch the section; a "### " line does not match the prefix, so a
    // table under a subheading of the layout still counts.
    if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
    std::smatch m;
    if (!inLayout || !std::regex_search(line, m, row)) continue;
    GameLayer layer;
    layer.number = std::stoi(m[1]);
    // Copied into a named string because the regex iterator keeps pointing into the text it walks,
    // which must outlive the loop.
    const std::string cell = m[2];
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), folder); it != std::sregex_iterator();
         ++it) {
      std::string name = (*it)[1];
      layer.folders.push_back(name == "My/" ? "" : name);
    }
    layers.push_back(std::move(layer));
  }
  return layers;
}

// "My/Script/Objects/Launcher.h" → the folder of the layers it sits in ("Script/Objects"), or
// "" for a file at My/ itself; the longest folder of the table that holds it wins.
std::optional<std::pair<int, std::string>> LayerOf(const std::vector<GameLayer>& layers,
                                                   const std::string& path) {
  if (path.rfind("My/", 0) != 0) return std::nullopt;
  const std::string inside = path.substr(3);
  std::optional<std::pair<int, std::string>> best;
  for (const GameLayer& layer : layers)
    for (const std::string& f : layer.folders) {
      // The empty folder holds only files directly under My/, that is, paths with no further
      // slash. For the others the added slash makes the match end at a folder boundary, so
      // "Script/Obj" would not claim "Script/Objects/Launcher.h".
      const bool holds = f.empty() ? inside.find('/') == std::string::npos : inside.rfind(f + "/", 0) == 0;
      // Only a strictly longer folder replaces the best so far, so the order of the rows does not
      // matter for nested folders.
      if (holds && (!best || f.size() > best->second.size())) best = std::make_pair(layer.number, f);
    }
  return best;
}

bool Under(const std::string& path, const std::string& prefix) {
  return path.rfind(prefix, 0) == 0;
}

// What is wrong with `from` including `to` (both from the source root), or "" when it may.
std::string CheckInclude(const std::vector<GameLayer>& layers, const std::string& from,
                         const std::string& to) {
  const auto says = [&](const std::string& rule) { return from + " includes " + to + ": " + rule; };
  // The including file's area picks the rule, and each area returns before the next is tried. A
  // file outside the four areas falls through and is allowed everything.
  if (Under(from, "engine/")) return Under(to, "engine/") ? "" : says("engine/ includes only engine/");
  if (Under(from, "server/")) {
    const bool ok = Under(to, "server/") || Under(to, "engine/core/") || Under(to, "engine/platform/");
    return ok ? "" : says("server/ includes only server/, engine/core and engine/platform");
  }
  if (Under(from, "app/")) {
    if (Under(to, "app/") || Under(to, "engine/")) return "";
    // Compared as whole paths, so the exception covers these two files and not others beside them.
    if ((from == "app/main.cpp" || from == "app/verify_main.cpp") && Under(to, "My/")) return "";
    return says("app/ includes only app/ and engine/ (app/main.cpp and app/verify_main.cpp alone bring the game in)");
  }
  if (!Under(from, "My/")) return "";
  // This returns before any layer is looked up, so a file of the game that includes only engine
  // headers never has its own folder checked here. EveryFolderOfTheGameHasALayer covers that case.
  if (Under(to, "engine/")) return "";
  if (!Under(to, "My/")) return says("My/ includes only My/ and engine/");
  const auto a = LayerOf(layers, from), b = LayerOf(layers, to);
  if (!a) return from + ": its folder is in no layer of the README's table";
  if (!b) return says("the included folder is in no layer of the README's table");
  // Files of one folder may include each other; otherwise the number must be strictly lower. Two
  // different folders in the same layer may therefore not include each other.
  if (a->second == b->second || b->first < a->first) return "";
  const std::string place = [&](const std::pair<int, std::string>& l) {
    return "My/" + l.second + " (layer " + std::to_string(l.first) + ")";
  }(*b);
  return says("My/" + a->second + " (layer " + std::to_string(a->first) +
              ") may include only lower layers, not " + place);
}

// The name of a `#include "..."` line, or "".
std::string QuotedInclude(const std::string& line) {
  // Walks the line by hand: blanks, '#', blanks, "include", then the quote. `# include "a/b.h"`
  // gives a/b.h, while `#include <vector>` and a line commented out with // give "".
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  const std::size_t open = line.find('"', i + 7);
  // A missing opening quote is passed on as the result for the closing one, so a single check
  // below covers both.
  const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  // The opening quote must be the first thing after "include", which rules out lines where a quote
  // appears only later.
  if (close == std::string::npos || line.find_first_not_of(" \t", i + 7) != open) return "";
  return line.substr(open + 1, close - open - 1);
}

struct Include {
  std::string from, to;
};

std::vector<Include> ReadIncludes() {
  std::vector<Include> found;
  for (const char* area : {"engine", "My", "app", "server"}) {
    for (const auto& entry : fs::recursive_directory_iterator(Root / area)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      // Forward slashes on every platform, since the rules compare plain text prefixes.
      const std::string from = fs::relative(entry.path(), Root).generic_string();
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        std::string to = QuotedInclude(line);
        if (to.empty()) continue;
        // A name beside the file reads as the file beside it, as the compiler finds it first.
        const fs::path beside = entry.path().parent_path() / to;
        // Resolves ".." as well: "../Util/Blinking.h" in a file of My/Script/Objects becomes
        // "My/Script/Util/Blinking.h" if it exists. A name with no such file is taken as already
        // relative to the source root.
        if (fs::exists(beside)) to = fs::relative(fs::weakly_canonical(beside), Root).generic_string();
        found.push_back({from, to});
      }
    }
  }
  return found;
}

class IncludeLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream readme(Root / "README.md");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // table and blames every file.
    ASSERT_TRUE(readme) << "no README.md under " << Root;
    layers = ReadGameLayers(readme);
    ASSERT_FALSE(layers.empty()) << "the README's layout section has no table of the game's layers";
  }
  std::vector<GameLayer> layers;
};

TEST_F(IncludeLayers, NoIncludeOfTheTreeCrossesALayer) {
  const std::vector<Include> includes = ReadIncludes();
  // Guards against an empty pass: if the scan found next to nothing, no include could be wrong.
  ASSERT_GT(includes.size(), 100u);
  std::vector<std::string> wrong;
  for (const Include& i : includes)
    if (std::string why = CheckInclude(layers, i.from, i.to); !why.empty()) wrong.push_back(why);
  // Directory iteration has no set order, so sorting keeps the report stable. The violations are
  // gathered first so that one run lists them all.
  std::sort(wrong.begin(), wrong.end());
  std::ostringstream all;
  for (const std::string& w : wrong) all << "\n  " << w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " include(s) cross the layers of the README:" << all.str();
}

TEST_F(IncludeLayers, EveryFolderOfTheGameHasALayer) {
  for (const auto& entry : fs::recursive_directory_iterator(Root / "My")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string path = fs::relative(entry.path(), Root).generic_string();
    EXPECT_TRUE(LayerOf(layers, path).has_value()) << path << " is in no layer of the README's table";
  }
}

// Tests the checker itself on made-up pairs. CheckInclude works on the path text alone, so the
// files need not exist, but the layers come from the real README: moving My/Scenes from layer 8
// changes an expected message.
TEST_F(IncludeLayers, TheRulesRefuseWhatTheyShould) {
  const struct {
    const char* from;
    const char* to;
    const char* rule;  // a piece of the message, or "" for an include that may stand
  } cases[] = {
      {"My/Script/Objects/Launcher.cpp", "My/Script/Controller/GameController.h",
       "may include only lower layers"},
      {"My/Script/UIParts/TicketButtonArea.cpp", "My/Scenes/CourseTable.h", "not My/Scenes (layer 8)"},
      {"My/Script/Manager/AppManager.cpp", "My/Script/AdsMng/AdsManager.h", "may include only lower layers"},
      {"My/Script/Util/Blinking.cpp", "My/Script/DataClass/WebConfigData.h", "may include only lower layers"},
      {"My/Script/Controller/GameController.cpp", "My/Script/Objects/Launcher.h", ""},
      {"My/Scenes/StageScene.cpp", "My/Scenes/CourtParts.h", ""},
      {"My/Brondel.cpp", "My/Scenes/Scenes.h", ""},
      {"engine/ui/Text.cpp", "engine/render/Texture.h", ""},
      {"engine/ui/Text.cpp", "My/Script/Manager/AppManager.h", "engine/ includes only engine/"},
      {"server/Storage.cpp", "engine/platform/Md5.h", ""},
      {"server/Storage.cpp", "engine/render/Camera.h", "server/ includes only"},
      {"app/AppOptions.h", "My/Automation/AutomationStart.h", "app/ includes only app/ and engine/"},
      {"app/main.cpp", "My/Automation/Automation.h", ""},
      {"My/Script/Manager/DataManager.cpp", "server/Storage.h", "My/ includes only My/ and engine/"},
  };
  for (const auto& c : cases) {
    const std::string why = CheckInclude(layers, c.from, c.to);
    // An empty rule means the include must be accepted without a message. Otherwise the message
    // must contain the fragment and both paths, so that a reader can find the offending line.
    if (std::string(c.rule).empty()) {
      EXPECT_EQ(why, "") << c.from << " → " << c.to;
    } else {
      EXPECT_NE(why.find(c.rule), std::string::npos) << c.from << " → " << c.to << " said: " << why;
      EXPECT_NE(why.find(c.from), std::string::npos) << why;
      EXPECT_NE(why.find(c.to), std::string::npos) << why;
    }
  }
}

}  // namespace

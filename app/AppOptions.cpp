/*
 * Turns the command line into an AppOptions value and builds the help text. One static table holds
 * each option's name, argument placeholder, help line and a function that checks and stores the
 * value. ParseAppOptions walks the arguments from left to right, finds each name in the table and
 * stops at the first error. AppUsage walks the same table, so a new row is both parsed and
 * documented. Rows apply in argument order: a repeated option overwrites its earlier value, except
 * --screenshot, which collects. The check that involves two options runs after the walk.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cstdio>
#include <functional>

#include "engine/core/NumberText.h"

namespace app {
namespace {

// True only when the whole text is one number: from_chars stops at the first character it cannot
// use, so "30fps" reads 30 but leaves p short of the end and fails. An empty text, a leading blank
// or plus sign and a value too large for int fail as well. `out` may have been written even then,
// so callers must go by the result.
bool ToInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ToDouble(const std::string& s, double& out) {
  return engine::ParseDecimalText(s, out);
}

// `argument` does two jobs: the parser fetches a value only when it is not null, and the help
// prints it as the placeholder.
struct Option {
  const char* name;
  const char* argument;  // null for a switch
  const char* help;
  // Returns an error text, empty when the value was taken.
  std::function<std::string(AppOptions&, const std::string&)> apply;
};

// Built on the first call and not changed afterwards, so the row pointer ParseAppOptions holds
// stays valid.
const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
      {"--headless", nullptr, "no window, no sound: null renderer and audio, manual clock as fast as it goes",
       [](AppOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--virtual-clock", nullptr, "a window, but on the manual clock with fixed frame steps, unpaced",
       [](AppOptions& o, const std::string&) {
         o.virtualClock = true;
         return std::string();
       }},
      {"--fullscreen", nullptr, "start in a fullscreen window (F11 switches it at any time)",
       [](AppOptions& o, const std::string&) {
         o.fullscreen = true;
         return std::string();
       }},
      {"--fps", "N", "frame rate of the loop and the manual clock (default: the game's target, 30)",
       [](AppOptions& o, const std::string& v) {
         // Zero is refused because 0 in AppOptions already stands for the game's own rate.
         return ToInt(v, o.fps) && o.fps > 0 && o.fps <= 1000 ? std::string()
                                                              : "--fps needs a frame rate from 1 to 1000";
       }},
      {"--seconds", "N", "stop after N seconds on the frame clock (the time scale does not slow it)",
       [](AppOptions& o, const std::string& v) {
         // Zero is refused here too: as a stored value it means no time limit.
         return ToDouble(v, o.seconds) && o.seconds > 0 ? std::string() : "--seconds needs a positive number";
       }},
      {"--data-dir", "DIR", "folder for stored settings and the play log (default: XDG data home)",
       [](AppOptions& o, const std::string& v) {
         o.dataDir = v;
         return std::string();
       }},
      {"--settings", "FILE", "build settings file to use instead of assets/settings.json",
       [](AppOptions& o, const std::string& v) {
         o.settingsFile = v;
         return std::string();
       }},
      {"--lang", "en|ja", "system language the game sees",
       [](AppOptions& o, const std::string& v) {
         if (v != "en" && v != "ja") return std::string("--lang takes en or ja");
         o.lang = v;
         return std::string();
       }},
      {"--screen", "WxH", "screen size in pixels (default 540x960)",
       [](AppOptions& o, const std::string& v) {
         const auto x = v.find('x');
         // The npos test must come first, since the substr calls rely on a real position.
         // "540x960" splits at 3 into 540 and 960; "540x960x2" fails because ToInt rejects
         // "960x2". Both sides may run from 16 to 8192.
         if (x == std::string::npos || !ToInt(v.substr(0, x), o.screenWidth) ||
             !ToInt(v.substr(x + 1), o.screenHeight) || o.screenWidth < 16 || o.screenHeight < 16 ||
             o.screenWidth > 8192 || o.screenHeight > 8192)
           return std::string("--screen needs WIDTHxHEIGHT, e.g. 540x960");
         return std::string();
       }},
      {"--safe-area", "X,Y,W,H", "safe area rectangle in pixels (default: the whole screen)",
       [](AppOptions& o, const std::string& v) {
         // Parsed into a local, so options hold either a complete rectangle or none.
         SafeArea a;
         int* parts[] = {&a.x, &a.y, &a.width, &a.height};
         std::size_t start = 0;
         for (int i = 0; i < 4; ++i) {
           const auto comma = v.find(',', start);
           const bool last = i == 3;
           // The first three numbers must be followed by a comma and the fourth must not.
           // "0,40,540" fails at its third number, where no comma is left, and a fifth number
           // fails at the fourth, where one still follows.
           if ((comma == std::string::npos) != last) return std::string("--safe-area needs X,Y,W,H");
           if (!ToInt(v.substr(start, last ? std::string::npos : comma - start), *parts[i]))
             return std::string("--safe-area needs four whole numbers X,Y,W,H");
           // After the last number comma is npos and this wraps to 0, which is harmless because
           // the loop ends there.
           start = comma + 1;
         }
         if (a.width <= 0 || a.height <= 0 || a.x < 0 || a.y < 0)
           return std::string("--safe-area needs a non-empty rectangle");
         o.safeArea = a;
         return std::string();
       }},
      {"--clock-start", "YYYY-MM-DDTHH:MM:SS", "the device's local date-time at start",
       [](AppOptions& o, const std::string& v) {
         // Parse gives an empty optional for text it cannot read, and that emptiness is the error
         // test below.
         o.clockStart = engine::DateTime::Parse(v);
         return o.clockStart ? std::string() : "--clock-start needs YYYY-MM-DDTHH:MM:SS";
       }},
      {"--script", "FILE", "input script: timed pointer events, taps on UI objects, dumps, screenshots",
       [](AppOptions& o, const std::string& v) {
         o.scriptFile = v;
         return std::string();
       }},
      {"--dump-state", "FILE", "write the state as JSON to FILE at exit",
       [](AppOptions& o, const std::string& v) {
         o.dumpStateFile = v;
         return std::string();
       }},
      {"--screenshot", "T:FILE", "save a screenshot at T seconds (repeatable; needs a renderer)",
       [](AppOptions& o, const std::string& v) {
         // Split at the first colon, so a file name may contain more of them: "1.5:a:b.png" is
         // time 1.5 and file "a:b.png". A missing file name is refused. Requests may come in any
         // time order, as Host sorts them.
         const auto colon = v.find(':');
         ScreenshotRequest r;
         if (colon == std::string::npos || !ToDouble(v.substr(0, colon), r.time) || r.time < 0 ||
             colon + 1 >= v.size())
           return std::string("--screenshot needs T:FILE, e.g. 1.5:shot.png");
         r.file = v.substr(colon + 1);
         o.screenshots.push_back(r);
         return std::string();
       }},
      {"--frame-stats", "FILE", "write what every frame cost as CSV to FILE and a summary at exit",
       [](AppOptions& o, const std::string& v) {
         o.frameStatsFile = v;
         // An empty name must be an error, because Host takes an empty frameStatsFile to mean that
         // no statistics were asked for.
         return v.empty() ? std::string("--frame-stats needs a file name") : std::string();
       }},
      {"--replay-dir", "DIR",
       "keep the replay record of every scored play in DIR (replay-1.brrp, replay-2.brrp, ...)",
       [](AppOptions& o, const std::string& v) {
         o.replayDir = v;
         return v.empty() ? std::string("--replay-dir needs a folder") : std::string();
       }},
      {"--msaa", "N", "multisampling: 0 (off), 2, 4 or 8 samples (default: the renderer picks)",
       [](AppOptions& o, const std::string& v) {
         int n = -1;
         if (!ToInt(v, n) || (n != 0 && n != 2 && n != 4 && n != 8))
           return std::string("--msaa takes 0, 2, 4 or 8");
         // A stored 0 turns multisampling off, while an unset optional lets Host look in the
         // settings file and then leave the choice to the renderer.
         o.msaa = n;
         return std::string();
       }},
      {"--start", "GAME",
       "once the title is up start course:N | training:TYPE,LIMIT,BASE | custom:T1,T2,T3 | hoops",
       [](AppOptions& o, const std::string& v) {
         o.start = v;
         return std::string();
       }},
      {"--bot", nullptr, "a bot plays the stages through the pointer (grab, flick, release)",
       [](AppOptions& o, const std::string&) {
         o.bot = true;
         return std::string();
       }},
      {"--ads", "FILE", "ad and consent SDK behaviour (fill, latency, region) instead of the shipped file",
       [](AppOptions& o, const std::string& v) {
         o.adsFile = v;
         return std::string();
       }},
      {"--region", "eea|other", "where the player is, for the consent form, in this run",
       [](AppOptions& o, const std::string& v) {
         if (v != "eea" && v != "other") return std::string("--region takes eea or other");
         o.region = v;
         return std::string();
       }},
      {"--log-level", "error|warning|info|debug",
       "what the log file keeps (default info); stderr shows warnings and errors",
       [](AppOptions& o, const std::string& v) {
         if (v != "error" && v != "warning" && v != "info" && v != "debug")
           return std::string("--log-level takes error, warning, info or debug");
         o.logLevel = v;
         return std::string();
       }},
      {"--version", nullptr, "show the version and exit",
       [](AppOptions& o, const std::string&) {
         o.version = true;
         return std::string();
       }},
      {"--help", nullptr, "show this help",
       [](AppOptions& o, const std::string&) {
         o.help = true;
         return std::string();
       }},
  };
  return options;
}

}  // namespace

ParseResult ParseAppOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // Splits "--fps=60" into "--fps" and "60". Only the first '=' counts, so a value such as a
    // path may contain others.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      // Kept apart from the value itself, so that "--data-dir=" counts as an empty value given and
      // does not swallow the next argument.
      inlineValue = true;
    }
    const Option* option = nullptr;
    for (const auto& o : Options())
      if (name == o.name) option = &o;
    if (!option) {
      // Quotes the argument as typed, since `name` may have lost its "=value" part by now.
      result.error = "unknown option '" + args[i] + "' (see --help)";
      return result;
    }
    if (option->argument && !inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = std::string(option->name) + " needs " + option->argument;
        return result;
      }
      // Moving i on here keeps the loop from reading the value as an option name.
      value = args[++i];
    }
    if (std::string error = option->apply(result.options, value); !error.empty()) {
      result.error = error;
      return result;
    }
  }
  // Tested after the loop so that the order of the two switches does not matter.
  if (result.options.headless && result.options.virtualClock)
    result.error = "--headless and --virtual-clock exclude each other";
  return result;
}

std::string AppUsage() {
  std::string text =
      "brondel - a 3-D basketball shooting game\n\n"
      "usage: brondel [options]\n\n";
  for (const auto& o : Options()) {
    std::string left = std::string("  ") + o.name + (o.argument ? std::string(" ") + o.argument : "");
    // Only short entries are padded: resize would cut longer ones. "  --fps N" grows from 9 to 34
    // characters, while "  --clock-start YYYY-MM-DDTHH:MM:SS" has 35 and keeps them, its help
    // starting one column further right.
    if (left.size() < 34) left.resize(34, ' ');
    text += left + " " + o.help + "\n";
  }
  text +=
      "\nInput script lines: \"T command args\", T in seconds since start on the frame clock:\n"
      "  down X Y | move X Y | up X Y   pointer, pixels with the origin at the top left\n"
      "  tap NAME                       press and release on the active UI object NAME\n"
      "  text STRING | enter            typing\n"
      "  background | foreground        the app leaves or returns to the front\n"
      "  dump FILE | screenshot FILE    state dump or screenshot at that moment\n"
      "  # starts a comment\n";
  return text;
}

}  // namespace app

/*
 * Turns a text of timed commands into a list sorted by time and plays it through the hooks in
 * ScriptActions. ParseInputScript does the checking of numbers, names and argument counts, so Run
 * works on filled-in commands. Apply takes the commands that are due and hands them to Run, which
 * pushes events into Input or calls a hook; dumps and screenshots are queued there and carried out
 * by AfterFrame. What Run pushes shows only after the next Input::BeginFrame.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace engine {
namespace {

bool ParseNumber(const std::string& token, double& out) {
  if (token.empty()) return false;
  // "inf" and "nan" are numbers too, but no time or place a script can mean.
  return ParseDecimalText(token, out) && std::isfinite(out);
}

// Pixels and wheel notches are floats: a number beyond their range is no place on a screen either.
bool ParseFloat(const std::string& token, float& out) {
  double value = 0.0;
  // The limit is checked on the double, before the cast: 1e39 is a fine double but lies above a
  // float's maximum of about 3.4e38, so it is refused.
  if (!ParseNumber(token, value) || std::abs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

// Splits at whitespace. Only a '#' that starts a token opens a comment: "shop#2" is one token,
// while "shop #2" gives just "shop".
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token[0] == '#') break;  // the rest of the line is a comment
    out.push_back(token);
  }
  return out;
}

// One row for each command word; args picks the case in ParseInputScript that checks the rest of
// the line and fills the command.
struct Syntax {
  const char* name;
  ScriptCommand::Kind kind;
  enum class Args { None, Point, PointAndCount, Name, Rest, File, Key, Size } args;
};

constexpr Syntax Commands[] = {
    {"down", ScriptCommand::Kind::Down, Syntax::Args::Point},
    {"move", ScriptCommand::Kind::Move, Syntax::Args::Point},
    {"up", ScriptCommand::Kind::Up, Syntax::Args::Point},
    {"wheel", ScriptCommand::Kind::Wheel, Syntax::Args::PointAndCount},
    {"tap", ScriptCommand::Kind::Tap, Syntax::Args::Name},
    {"text", ScriptCommand::Kind::Text, Syntax::Args::Rest},
    {"enter", ScriptCommand::Kind::Enter, Syntax::Args::None},
    {"background", ScriptCommand::Kind::Background, Syntax::Args::None},
    {"foreground", ScriptCommand::Kind::Foreground, Syntax::Args::None},
    {"close", ScriptCommand::Kind::Close, Syntax::Args::None},
    {"key", ScriptCommand::Kind::Key, Syntax::Args::Key},
    {"resize", ScriptCommand::Kind::Resize, Syntax::Args::Size},
    {"dump", ScriptCommand::Kind::Dump, Syntax::Args::File},
    {"screenshot", ScriptCommand::Kind::Screenshot, Syntax::Args::File},
};

// The words the key command accepts. The error text in ParseInputScript repeats this list, so a
// new name belongs in both places.
struct KeyName {
  const char* name;
  Key key;
};
constexpr KeyName KeyNames[] = {{"escape", Key::Escape},
                                {"enter", Key::Return},
                                {"space", Key::Space},
                                {"f3", Key::F3},
                                {"f11", Key::F11}};

}  // namespace

// Stops at the first bad line and then returns its error with an empty command list, so no part of
// a faulty script is played.
ParsedScript ParseInputScript(const std::string& text) {
  ParsedScript result;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    result.error = "line " + std::to_string(number) + ": " + what;
    result.commands.clear();
    return result;
  };
  while (std::getline(lines, line)) {
    ++number;
    // getline removes only the '\n', so a CRLF file would otherwise leave a '\r' at the end of a
    // typed text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;

    // "T command" first; "text" keeps the rest of the line as it stands.
    std::istringstream head(line);
    std::string timeToken, name;
    head >> timeToken >> name;
    ScriptCommand cmd;
    cmd.line = number;
    if (!ParseNumber(timeToken, cmd.time) || cmd.time < 0.0)
      return fail("'" + timeToken + "' is not a time in seconds");
    if (name.empty()) return fail("a command must follow the time");
    const Syntax* syntax = nullptr;
    for (const auto& s : Commands)
      if (name == s.name) syntax = &s;
    if (!syntax) return fail("unknown command '" + name + "'");
    cmd.kind = syntax->kind;

    std::string rest;
    // Goes on where the name ended, so rest begins with the blanks that are trimmed next; when
    // nothing follows the name, it stays empty.
    std::getline(head, rest);
    const auto restStart = rest.find_first_not_of(" \t");
    rest = restStart == std::string::npos ? "" : rest.substr(restStart);
    // Comments are dropped from args but not from rest: "1.5 enter # go" has no arguments, while
    // "1.5 text a # b" types "a # b".
    const auto args = Tokens(rest);
    switch (syntax->args) {
      case Syntax::Args::None:
        if (!args.empty()) return fail("'" + name + "' takes no arguments");
        break;
      case Syntax::Args::Point:
        if (args.size() != 2 || !ParseFloat(args[0], cmd.point.x) || !ParseFloat(args[1], cmd.point.y))
          return fail("'" + name + "' needs two numbers X Y");
        break;
      case Syntax::Args::PointAndCount:
        if (args.size() != 3 || !ParseFloat(args[0], cmd.point.x) || !ParseFloat(args[1], cmd.point.y) ||
            !ParseFloat(args[2], cmd.notches))
          return fail("'" + name + "' needs three numbers X Y NOTCHES");
        break;
      case Syntax::Args::Name:
      case Syntax::Args::File:
        if (args.size() != 1)
          return fail("'" + name + "' needs exactly one " +
                      (syntax->args == Syntax::Args::Name ? "object name" : "file name"));
        cmd.argument = args[0];
        break;
      case Syntax::Args::Key: {
        const KeyName* found = nullptr;
        if (args.size() == 1)
          for (const auto& k : KeyNames)
            if (args[0] == k.name) found = &k;
        if (!found) return fail("'key' needs one of escape, enter, space, f3, f11");
        cmd.key = found->key;
        break;
      }
      case Syntax::Args::Size: {
        // Read only once both have parsed, as the || chain stops at the first failure. A fraction
        // is caught by the cast: 540.5 becomes 540, which differs, so it is refused.
        double w, h;
        // The range first: casting a number beyond int's range is undefined.
        if (args.size() != 2 || !ParseNumber(args[0], w) || !ParseNumber(args[1], h) || w < 16 || h < 16 ||
            w > 8192 || h > 8192 || w != static_cast<int>(w) || h != static_cast<int>(h))
          return fail("'resize' needs a width and a height in whole pixels, 16 to 8192");
        // The size travels in point and Run casts it back to int; a float holds whole numbers up
        // to 8192 exactly.
        cmd.point = {static_cast<float>(w), static_cast<float>(h)};
        break;
      }
      case Syntax::Args::Rest:
        if (rest.empty()) return fail("'text' needs the text to type");
        cmd.argument = rest;
        break;
    }
    result.commands.push_back(std::move(cmd));
  }
  // Lines may stand in any time order. The sort is stable so that commands with equal times keep
  // their order in the text: a down and an up both at 2.0 must not swap.
  std::stable_sort(result.commands.begin(), result.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  return result;
}

ScriptRunner::ScriptRunner(ParsedScript script, ScriptActions actions)
    : script_(std::move(script)), actions_(std::move(actions)) {}

// Plays what is due at `now`, in seconds. next_ only moves forward, so a command runs once, and
// after a long frame the overdue ones run together in order.
void ScriptRunner::Apply(double now) {
  if (pendingTapUp_ && actions_.input) {
    actions_.input->Push({PointerAction::Up, *pendingTapUp_, -1});
    pendingTapUp_.reset();
    return;  // the rest waits a frame, so a press and its release never share a frame
  }
  // The small tolerance keeps a rounding error in `now` from delaying a command by a frame: one
  // set for 0.1 still runs at 0.09999999999.
  while (next_ < script_.commands.size() && script_.commands[next_].time <= now + 1e-9) {
    const ScriptCommand& cmd = script_.commands[next_++];
    Run(cmd);
    // A tap ends this call even if more is due. Two taps at 1.0 take three calls: press the first,
    // release it, press the second.
    if (pendingTapUp_) return;
  }
}

void ScriptRunner::Run(const ScriptCommand& cmd) {
  Input* input = actions_.input;
  const std::string where = "script line " + std::to_string(cmd.line) + ": ";
  switch (cmd.kind) {
    case ScriptCommand::Kind::Down:
    case ScriptCommand::Kind::Move:
    case ScriptCommand::Kind::Up: {
      if (!input) return;
      const PointerAction action = cmd.kind == ScriptCommand::Kind::Down ? PointerAction::Down
                                   : cmd.kind == ScriptCommand::Kind::Up ? PointerAction::Up
                                                                         : PointerAction::Move;
      input->Push({action, FromTopLeft(cmd.point), -1});
      return;
    }
    case ScriptCommand::Kind::Wheel:
      if (!input) return;
      // The move goes along with the scroll so that in the frame reporting the notches the pointer
      // is already at the given point.
      input->Push({PointerAction::Move, FromTopLeft(cmd.point), -1});
      input->PushScroll({0.0f, cmd.notches});
      return;
    case ScriptCommand::Kind::Tap: {
      std::optional<glm::vec2> at;
      if (actions_.locateUi) at = actions_.locateUi(cmd.argument);
      // Leaving here keeps pendingTapUp_ empty, so no stray release follows and Apply goes on to
      // the next due command.
      if (!at || !input) {
        Log::Warning(where + "no active UI object named '" + cmd.argument + "'");
        return;
      }
      // Pushed without FromTopLeft, unlike the script's own points: locateUi must answer in
      // Input's pixels, with the origin at the bottom left.
      input->Push({PointerAction::Down, *at, -1});
      pendingTapUp_ = *at;
      return;
    }
    case ScriptCommand::Kind::Text:
      if (input) input->PushText(cmd.argument);
      return;
    case ScriptCommand::Kind::Enter:
      // As the Return key does: it ends an edit, and presses a dialog's emphasised button.
      if (input) {
        input->PushEnter();
        input->PushKey(Key::Return);
      }
      return;
    case ScriptCommand::Kind::Key:
      if (input) {
        // Makes "key enter" the same as "enter": both the edit key and the key press are reported.
        if (cmd.key == Key::Return) input->PushEnter();
        input->PushKey(cmd.key);
      }
      return;
    case ScriptCommand::Kind::Resize:
      if (actions_.resize)
        actions_.resize(static_cast<int>(cmd.point.x), static_cast<int>(cmd.point.y));
      else
        Log::Warning(where + "nothing here can change the screen size");
      return;
    case ScriptCommand::Kind::Background:
    case ScriptCommand::Kind::Foreground:
      if (actions_.applicationPause) actions_.applicationPause(cmd.kind == ScriptCommand::Kind::Background);
      return;
    case ScriptCommand::Kind::Close:
      if (actions_.close) actions_.close();
      return;
    case ScriptCommand::Kind::Dump:
    case ScriptCommand::Kind::Screenshot:
      // Waits for AfterFrame, so a dump also comes after the commands that follow it in the same
      // Apply call.
      afterFrame_.push_back(cmd);
      return;
  }
}

void ScriptRunner::AfterFrame() {
  // The list is taken out first, so anything queued while the hooks run would wait for the next
  // AfterFrame instead of changing the vector under the loop.
  auto due = std::move(afterFrame_);
  afterFrame_.clear();
  for (const ScriptCommand& cmd : due) {
    if (cmd.kind == ScriptCommand::Kind::Dump) {
      if (actions_.dump) actions_.dump(cmd.argument);
    } else if (actions_.screenshot) {
      actions_.screenshot(cmd.argument);
    } else {
      Log::Warning("script line " + std::to_string(cmd.line) + ": screenshots need a renderer");
    }
  }
}

}  // namespace engine

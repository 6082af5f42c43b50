/*
 * Checks the input script parser on plain text, then plays a parsed script through a running
 * engine. The parser tests look at the two things a parse returns, its error text and its command
 * list. The playback test hands the parse result to a ScriptRunner, which gets the new clock value
 * before each frame and feeds the engine's input, and the button edges are then recorded by frame
 * number.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/input/InputScript.h"

TEST(InputScript, MalformedLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The 1e39 and -1e40 rows are finite as doubles but lie beyond the largest float, about 3.4e38.
  // A check for nan and inf alone on a double would let them through.
  const Case cases[] = {
      {"0.5 down 10", "line 1: 'down' needs two numbers X Y"},
      {"# comment\n1 jump 3 4", "line 2: unknown command 'jump'"},
      {"x down 1 2", "line 1: 'x' is not a time in seconds"},
      {"-1 enter", "line 1: '-1' is not a time in seconds"},
      {"1 tap", "line 1: 'tap' needs exactly one object name"},
      {"1 enter now", "line 1: 'enter' takes no arguments"},
      {"\n\n2", "line 3: a command must follow the time"},
      {"1 text", "line 1: 'text' needs the text to type"},
      {"1 move 3 y", "line 1: 'move' needs two numbers X Y"},
      {"1 wheel 3 4", "line 1: 'wheel' needs three numbers X Y NOTCHES"},
      {"nan enter", "line 1: 'nan' is not a time in seconds"},
      {"inf close", "line 1: 'inf' is not a time in seconds"},
      {"1 down 3 -inf", "line 1: 'down' needs two numbers X Y"},
      {"1 up 1e39 2", "line 1: 'up' needs two numbers X Y"},
      {"1 wheel 1e39 2 1", "line 1: 'wheel' needs three numbers X Y NOTCHES"},
      {"1 wheel 1 2 -1e40", "line 1: 'wheel' needs three numbers X Y NOTCHES"},
  };
  for (const Case& c : cases) {
    auto parsed = engine::ParseInputScript(c.text);
    EXPECT_EQ(parsed.error, c.error) << c.text;
    EXPECT_TRUE(parsed.commands.empty());
  }
}

TEST(InputScript, ParsesCommandsInTimeOrder) {
  auto parsed = engine::ParseInputScript(
      "# flick\n"
      "1.5 up 100 200   # release\n"
      "1.0 down 100 300\n"
      "1.2 text Hello world # not a comment in text\n"
      "2 tap OnClickPlay\n"
      "3 wheel 10 20 -2.5\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.commands.size(), 5u);
  // The commands come back sorted by time, not in the order written: the release at 1.5 is the
  // first command in the text but lands at index 2, after the press at 1.0 and the text at 1.2.
  EXPECT_EQ(parsed.commands[4].kind, engine::ScriptCommand::Kind::Wheel);
  EXPECT_EQ(parsed.commands[4].point, glm::vec2(10, 20));
  EXPECT_FLOAT_EQ(parsed.commands[4].notches, -2.5f);
  EXPECT_EQ(parsed.commands[0].kind, engine::ScriptCommand::Kind::Down);
  EXPECT_EQ(parsed.commands[1].argument, "Hello world # not a comment in text");
  EXPECT_EQ(parsed.commands[2].point, glm::vec2(100, 200));
  EXPECT_EQ(parsed.commands[3].argument, "OnClickPlay");
}

TEST_F(EngineTest, ScriptedPointerUsesBottomLeftPixelsAndTapsSpanTwoFrames) {
  auto parsed = engine::ParseInputScript("0.1 down 10 60\n0.1 up 10 60\n0.2 tap Button\n");
  engine::ScriptActions actions;
  actions.input = &engine.input();
  actions.screenHeight = [] { return 960; };
  actions.locateUi = [](const std::string& name) -> std::optional<glm::vec2> {
    if (name == "Button") return glm::vec2(270, 480);
    return std::nullopt;
  };
  engine::ScriptRunner runner(std::move(parsed), actions);
  std::vector<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    // The clock moves first and the due commands go in before the frame runs, so that same frame
    // sees them. At 30 frames per second 0.1 s falls on frame 3 and 0.2 s on frame 6.
    runner.Apply(engine.AdvanceManualClock());
    engine.RunFrame();
    const auto& in = engine.input();
    if (in.GetMouseButtonDown()) seen.push_back("down@" + std::to_string(engine::Time::frameCount()));
    if (in.GetMouseButtonUp()) seen.push_back("up@" + std::to_string(engine::Time::frameCount()));
    if (engine::Time::frameCount() == 3) {
      // Script y counts up from the bottom, while the engine's mouse position counts down from the
      // top: 960 - 60 = 900.
      EXPECT_EQ(in.mousePosition(), glm::vec2(10, 900));
    }
  }
  // A press and release in one frame are both seen; a tap releases one frame after its press.
  EXPECT_EQ(seen, (std::vector<std::string>{"down@3", "up@3", "down@6", "up@7"}));
  EXPECT_TRUE(runner.finished());
}

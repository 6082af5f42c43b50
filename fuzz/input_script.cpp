// The input-script parser: scripts come from the command line and from bug reports.
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::ParsedScript parsed = engine::ParseInputScript(std::string(AsText(data, size)));
  if (!parsed.ok()) {
    // A refused script names the line and runs nothing.
    FUZZ_CHECK(parsed.error.starts_with("line "));
    FUZZ_CHECK(parsed.commands.empty());
    return 0;
  }
  double last = 0.0;
  for (const engine::ScriptCommand& c : parsed.commands) {
    FUZZ_CHECK(std::isfinite(c.time) && c.time >= last);
    FUZZ_CHECK(std::isfinite(c.point.x) && std::isfinite(c.point.y));
    FUZZ_CHECK(c.line >= 1);
    last = c.time;
  }
  // Carried out with nowhere to go: every command is due at once.
  engine::Input input;
  engine::ScriptActions actions;
  actions.input = &input;
  actions.screenHeight = [] { return 960; };
  engine::ScriptRunner runner(parsed, actions);
  for (int frame = 0; frame < 3; ++frame) {
    runner.Apply(1e9);
    runner.AfterFrame();
  }
  return 0;
}

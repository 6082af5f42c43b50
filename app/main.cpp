#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "My/Automation/Automation.h"
#include "My/Brondel.h"
#include "My/Scenes/Scenes.h"
#include "app/AppOptions.h"
#include "app/Host.h"
#include "engine/core/GameObject.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseAppOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "brondel: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::AppUsage().c_str(), stdout);
    return 0;
  }
  AutomationStart start;
  if (!parsed.options.start.empty()) {
    if (const std::string bad = ParseAutomationStart(parsed.options.start, start); !bad.empty()) {
      std::fprintf(stderr, "brondel: %s\n", bad.c_str());
      return 2;
    }
  }
  app::Host host(std::move(parsed.options));
  if (!host.options().headless) PaintTitlePicturesAhead();
  std::string error;
  if (!host.Prepare(error)) {
    std::fprintf(stderr, "brondel: %s\n", error.c_str());
    return 2;
  }
  host.AddDumpSection("game", DumpGameState);
  host.statsMarkedScene = "Title";
  host.statsBallsInFlight = [] {
    return static_cast<int>(engine::GameObject::FindGameObjectsWithTag("activeball").size());
  };
  std::unique_ptr<Automation> automation;
  if (start.kind != AutomationStart::Kind::None || host.options().bot)
    automation = std::make_unique<Automation>(host.engine(), start, host.options().bot);
  StartBrondel(host.engine(), host.options().settingsFile);
  if (!ConfigureAdSdks(host.options().adsFile, host.options().region, error)) {
    std::fprintf(stderr, "brondel: %s\n", error.c_str());
    return 2;
  }
  return host.Run();
}

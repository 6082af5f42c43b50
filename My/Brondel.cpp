/*
 * Brings the game up inside an engine that is already running and offers two optional calls to
 * adjust it afterwards. StartBrondel settles which settings file to use, loads it and keeps its
 * path in a function-local static. ConfigureAdSdks reads both the loaded settings and that path to
 * find an ad file named there, so it belongs after StartBrondel. KeepReplayRecords hooks into the
 * current recorder and does nothing when there is none, so it too must wait until the recorder
 * exists.
 */
#include "My/Brondel.h"

#include <memory>

#include "My/Scenes/Scenes.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/ReplayRecorder.h"
#include "My/Script/StartupInitializer/StartupInitializer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/SdkRuntime.h"

namespace {
std::string SettingsFolder(const std::string& settingsFile) {
  return settingsFile.empty() ? std::string() : engine::Files::ParentOf(settingsFile);
}
// A file the settings name: relative to the settings file's folder, or absolute as written.
std::string BesideSettings(const std::string& settingsFile, const std::string& named) {
  // The test for an empty name comes first because front() on an empty string is undefined. With
  // settings in assets/settings.json, "ads.json" resolves into assets, while "/etc/ads.json" stays
  // as written.
  return !named.empty() && named.front() == '/' ? named : engine::Files::Join(SettingsFolder(settingsFile), named);
}
std::string& LoadedSettingsFile() {
  static std::string file;
  return file;
}
}  // namespace

void StartBrondel(engine::Engine& engine, const std::string& settingsFile) {
  engine::Layers::Define(8, "Ball");
  engine::Layers::Define(9, "NewBall");
  std::string file = settingsFile;
  if (file.empty()) {
    const engine::PlatformServices* platform = engine::PlatformServices::Current();
    file = (platform ? platform->folders.assets() : std::string("assets")) + "/settings.json";
  }
  // Must come before the certificate lookup below, which reads BuildSettings::Current().
  BuildSettings::Load(file);
  LoadedSettingsFile() = file;
  if (engine::PlatformServices* platform = engine::PlatformServices::Current();
      platform && !BuildSettings::Current().ExtraCAFile.empty())
    platform->http.SetExtraCaFile(BesideSettings(file, BuildSettings::Current().ExtraCAFile));
  RegisterGameScenes(engine.scenes());
  // Every scored play is recorded for the leaderboards' replay check.
  engine.AddSystem(engine.Adopt(std::make_unique<ReplayRecorder>(engine)));
  StartupInitializer::Initialize();  // the packaged play log is copied before anything logs
  engine.scenes().LoadScene("Base");
}

bool ConfigureAdSdks(const std::string& adsFile, const std::string& region, std::string& error) {
  engine::sdk::SdkRuntime* sdks = engine::sdk::SdkRuntime::Current();
  // Without an SDK runtime there is nothing to configure, so the call succeeds and neither
  // argument is looked at.
  if (!sdks) return true;
  std::string file = adsFile;
  if (file.empty() && !BuildSettings::Current().AdsSimulationFile.empty())
    file = BesideSettings(LoadedSettingsFile(), BuildSettings::Current().AdsSimulationFile);
  if (!file.empty()) {
    std::string why;
    if (auto settings = engine::sdk::SdkSettings::Load(file, why)) {
      sdks->Configure(std::move(*settings));
    } else if (!adsFile.empty()) {
      error = why;
      return false;
    } else {
      engine::Log::Error("ad SDK settings " + why + "; the SDKs run on their defaults");
    }
  }
  // Applied after the file, so the region given for this run is set on top of whatever Configure
  // took in. An unknown region fails the call, but settings configured above stay in force.
  if (!region.empty()) {
    auto parsed = engine::sdk::SdkSettings::ParseRegion(region);
    if (!parsed) {
      error = "--region takes eea or other";
      return false;
    }
    sdks->SetRegion(*parsed);
  }
  return true;
}

void KeepReplayRecords(const std::string& folder) {
  ReplayRecorder* recorder = ReplayRecorder::Current();
  if (!recorder) return;
  // The counter lives inside the callback, hence `mutable`, and is raised before use, so the first
  // file is number 1. Calling KeepReplayRecords again installs a new callback that counts from 1
  // again.
  recorder->onFinished = [folder, count = 0](const ReplayRecord& record) mutable {
    const std::string file = engine::Files::Join(folder, "replay-" + std::to_string(++count) + ".brrp");
    if (!engine::Files::WriteText(file, EncodeReplay(record)))
      engine::Log::Error("cannot write the replay record " + file);
  };
}

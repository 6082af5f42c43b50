#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Engine;
}

// Starts the game in a running engine: layers, build settings, scenes, then the base scene.
// `settingsFile` empty means the shipped settings next to the assets.
void StartBrondel(engine::Engine& engine, const std::string& settingsFile);

// Tells the ad and consent SDKs how to behave: `adsFile` (empty: the file the build settings
// name, next to them) and, when not empty, `region` ("eea" or "other") for this run. False with a
// message when a file given on the command line cannot be used; a broken shipped file only
// leaves the SDKs at their defaults.
bool ConfigureAdSdks(const std::string& adsFile, const std::string& region, std::string& error);

// Writes the replay record of every scored play into `folder` as it is finished: replay-1.brrp,
// replay-2.brrp, ... in the order of the plays (the raw record, as brondel-verify reads it).
void KeepReplayRecords(const std::string& folder);

// The game's part of the state dump.
void DumpGameState(nlohmann::json& game);
// The menus' part of it: the title and the dialog open over it (MenuStateDump.cpp).
void DumpMenuState(nlohmann::json& game);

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

// The game's part of the state dump.
void DumpGameState(nlohmann::json& game);
// The menus' part of it: the title and the dialog open over it (MenuStateDump.cpp).
void DumpMenuState(nlohmann::json& game);

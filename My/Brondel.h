#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Engine;
}

// Starts the game in a running engine: layers, build settings, scenes, then the base scene.
// `settingsFile` empty means the shipped settings next to the assets.
void StartBrondel(engine::Engine& engine, const std::string& settingsFile);

// The game's part of the state dump.
void DumpGameState(nlohmann::json& game);
// The menus' part of it: the title and the dialog open over it (MenuStateDump.cpp).
void DumpMenuState(nlohmann::json& game);

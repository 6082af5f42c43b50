#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

// What the server takes from the game's build settings file: the two check-value keys and the
// paths of the API and of the configuration folder (from the addresses the game uses).
struct GameSettings {
  std::string hashHead;
  std::string hashTail;
  std::string apiPath;     // e.g. "/ap/brondel/api/"
  std::string configPath;  // e.g. "/ap/adorder/"
};

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

GameSettings LoadGameSettings(const std::string& file);
// Parses the JSON text (ServerJson.cpp); throws SettingsError.
GameSettings ParseGameSettings(std::string_view json);
// "/ap/brondel/api/" of "https://host:8765/ap/brondel/api/"; throws SettingsError unless the
// path starts and ends with "/".
std::string PathOfUrl(std::string_view url);

}  // namespace server

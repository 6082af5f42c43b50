/*
 * Reads a settings file whole for ParseGameSettings and cuts addresses down to their folder paths;
 * an unreadable file or unusable address throws SettingsError.
 */
#include "server/Settings.h"

#include <fstream>
#include <sstream>

namespace server {

GameSettings LoadGameSettings(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError("cannot read settings file " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseGameSettings(text.str());
}

std::string PathOfUrl(std::string_view url) {
  std::string_view rest = url;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest = rest.substr(scheme + 3);
    auto slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // Cut before the check below, so "/api/?v=1" passes as "/api/".
  if (auto query = rest.find_first_of("?#"); query != std::string_view::npos) rest = rest.substr(0, query);
  // The size test goes first: front() and back() are undefined on an empty view, which a host
  // without a path leaves here.
  if (rest.size() < 1 || rest.front() != '/' || rest.back() != '/') {
    throw SettingsError("address must end in a folder path: " + std::string(url));
  }
  return std::string(rest);
}

}  // namespace server

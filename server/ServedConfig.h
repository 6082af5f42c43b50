#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// Where this server's own media are: the address players reach it at, the path the media are
// served under and the folder they come from.
struct MediaSite {
  std::string publicBase;  // e.g. "https://brondel.example" (no trailing slash)
  std::string staticPath;  // e.g. "/ap/media/"
  std::string staticDir;   // "" when no media are served
};

// The configuration file as players get it (ServerJson.cpp). The file names this server's
// media by their path ("/ap/media/video/promo.mp4"; an old loopback address such as
// "http://127.0.0.1:8765/ap/media/..." counts as a path too); each becomes an address under
// the public base. Media that are not in the folder are left out: a promotion video together
// with its jump address, a sign board entry whole. Addresses on other hosts stay as written.
// nullopt when the file is not a JSON object (it is then served as it is).
std::optional<std::string> ServedConfiguration(std::string_view fileText, const MediaSite& site);

// The path of a media address of this server, or nullopt for an address elsewhere.
std::optional<std::string> OwnMediaPath(std::string_view address, std::string_view staticPath);

}  // namespace server

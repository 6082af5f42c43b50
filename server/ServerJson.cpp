// Everything that touches nlohmann-json lives here: it is slow to compile.
#include <nlohmann/json.hpp>

#include <filesystem>

#include "server/Answer.h"
#include "server/ServedConfig.h"
#include "server/Settings.h"

namespace server {

GameSettings ParseGameSettings(std::string_view text) {
  // The last argument turns exceptions off, so broken text gives a discarded value and is reported
  // as a SettingsError like any other unusable file.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw SettingsError("settings file is not a JSON object");
  auto text_of = [&](const char* key) {
    auto it = json.find(key);
    // An absent key, a value that is no string and an empty string are refused alike, and the
    // error names the key.
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty()) {
      throw SettingsError(std::string("settings file lacks ") + key);
    }
    return it->get<std::string>();
  };
  GameSettings settings;
  settings.hashHead = text_of("KeyForHashHead");
  settings.hashTail = text_of("KeyForHashTail");
  settings.apiPath = PathOfUrl(text_of("DefaultAppSVURL"));
  settings.configPath = PathOfUrl(text_of("URLBase"));
  return settings;
}

std::string AnswerJson(const Answer& a) {
  nlohmann::json json;
  // The error code is sent in every answer, while the fields below appear only when set. The test
  // is for presence, so a rank or score of 0 is still sent.
  json["errcd"] = a.errcd;
  if (!a.msg.empty()) json["msg"] = a.msg;
  if (!a.runtime.empty()) json["runtime"] = a.runtime;
  if (a.userid) json["userid"] = *a.userid;
  if (a.secret) json["secret"] = *a.secret;
  if (a.userrank) json["userrank"] = *a.userrank;
  if (a.score) json["score"] = *a.score;
  if (a.retcode) json["retcode"] = *a.retcode;
  if (a.lbname) json["lbname"] = *a.lbname;
  if (a.code) json["code"] = *a.code;
  if (a.val) json["val"] = *a.val;
  // The three lists go out together, even without entries, so a reader can rely on finding all of
  // them or none.
  if (a.hasLists) {
    json["list_userid"] = a.listUserId;
    json["list_score"] = a.listScore;
    json["list_username"] = a.listUserName;
  }
  // Names are checked UTF-8 on the way in; replace rather than throw should anything slip by.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// A media file of this server that is really there (the path already below staticPath).
bool MediaExists(const MediaSite& site, std::string_view path) {
  if (site.staticDir.empty()) return false;
  // The path must begin with staticPath, as OwnMediaPath makes sure. With "/ap/media/", the path
  // "/ap/media/video/promo.mp4" leaves "video/promo.mp4".
  std::string_view relative = path.substr(site.staticPath.size());
  // Two dots anywhere are refused, which keeps the path from climbing out of the folder but also
  // excludes a name such as "a..b.mp4".
  if (relative.empty() || relative.find("..") != std::string_view::npos) return false;
  std::error_code ec;
  // The error code overload does not throw for file system errors, so a file that cannot be
  // examined counts as missing.
  return std::filesystem::is_regular_file(std::filesystem::path(site.staticDir) / std::string(relative), ec);
}

// The address players get for one media entry; nullopt to leave the entry out.
std::optional<std::string> Resolve(const MediaSite& site, const std::string& address) {
  auto path = OwnMediaPath(address, site.staticPath);
  if (!path) return address;
  if (!MediaExists(site, *path)) return std::nullopt;
  return site.publicBase + *path;
}

}  // namespace

std::optional<std::string> OwnMediaPath(std::string_view address, std::string_view staticPath) {
  std::string_view path = address;
  if (auto scheme = address.find("://"); scheme != std::string_view::npos) {
    std::string_view rest = address.substr(scheme + 3);
    auto slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    // The port is cut at the last colon only when there is no bracket, since the colons in "[::1]"
    // belong to the address. "[::1]:8765" is cut after its bracket instead.
    if (auto colon = host.rfind(':');
        colon != std::string_view::npos && host.find(']') == std::string_view::npos) {
      host = host.substr(0, colon);
    } else if (host.starts_with("[")) {
      host = host.substr(0, host.find(']') + 1);
    }
    // The old files named the media by the development server's fixed address.
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return std::nullopt;
    // A host with no slash after it has an empty path, which no non-empty staticPath can match.
    path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!path.starts_with(staticPath)) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> ServedConfiguration(std::string_view fileText, const MediaSite& site) {
  nlohmann::json json = nlohmann::json::parse(fileText, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  // The pointers lead into the parsed document, so assigning through them edits it in place. A key
  // that is absent or not an array gives null and is left as it was.
  auto texts = [&](const char* key) -> nlohmann::json* {
    auto it = json.find(key);
    return it != json.end() && it->is_array() ? &*it : nullptr;
  };
  for (const char* language : {"JP", "EN"}) {
    // Videos and their jump addresses go by index: a video left out takes its jump along.
    nlohmann::json* videos = texts((std::string("myadVideoURL") + language).c_str());
    nlohmann::json* jumps = texts((std::string("myadJumpURL") + language).c_str());
    if (videos) {
      nlohmann::json keptVideos = nlohmann::json::array(), keptJumps = nlohmann::json::array();
      for (std::size_t i = 0; i < videos->size(); ++i) {
        const auto& v = (*videos)[i];
        // An entry that is not a string is dropped like a missing file, along with its jump
        // address.
        std::optional<std::string> address =
            v.is_string() ? Resolve(site, v.get<std::string>()) : std::nullopt;
        if (!address) continue;
        keptVideos.push_back(*address);
        // With videos A, B, C, jumps 1, 2, 3 and no file for B, what remains is A, C and 1, 3.
        // Jumps beyond the last video are dropped, and a shorter jump list stays shorter.
        if (jumps && i < jumps->size()) keptJumps.push_back((*jumps)[i]);
      }
      *videos = keptVideos;
      if (jumps) *jumps = keptJumps;
    }
    if (nlohmann::json* boards = texts((std::string("myadSignBoard") + language).c_str())) {
      nlohmann::json kept = nlohmann::json::array();
      for (const auto& entry : *boards) {
        if (!entry.is_string()) continue;
        std::string text = entry.get<std::string>();
        // The image address stands before the first bar. The rest, bar included, is carried over
        // unchanged, so "/ap/media/b.png|x" only gains the public base in front.
        auto bar = text.find('|');
        if (bar == std::string::npos) {
          kept.push_back(text);  // not ours to judge: the game skips malformed entries itself
          continue;
        }
        auto image = Resolve(site, text.substr(0, bar));
        if (image) kept.push_back(*image + text.substr(bar));
      }
      *boards = kept;
    }
  }
  // Invalid UTF-8 is replaced, so writing the edited document does not throw over it.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace server

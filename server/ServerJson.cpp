// Everything that touches nlohmann-json lives here: it is slow to compile.
#include <nlohmann/json.hpp>

#include "server/Answer.h"
#include "server/Settings.h"

namespace server {

GameSettings ParseGameSettings(std::string_view text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw SettingsError("settings file is not a JSON object");
  auto text_of = [&](const char* key) {
    auto it = json.find(key);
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
  if (a.hasLists) {
    json["list_userid"] = a.listUserId;
    json["list_score"] = a.listScore;
    json["list_username"] = a.listUserName;
  }
  // Names are checked UTF-8 on the way in; replace rather than throw should anything slip by.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace server

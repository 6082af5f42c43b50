#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The answer of every server script. A field the answer does not carry keeps its default.
struct WebRequestData {
  int errcd = 0;
  std::string userid;
  std::string secret;  // newuid.php: the new player's secret, kept in the encrypted store
  int kind = 0;
  std::string tick;
  std::string runtime;
  int score = 0;
  int userrank = 0;
  std::vector<int> list_userid;
  std::vector<int> list_score;
  std::vector<std::string> list_username;
  int statuscd = 0;
  int retcode = 0;
  std::string lbname;
  std::string msg;
  int val = 0;
  std::string code;

  // nullopt when the body is not a JSON object: the caller treats that as a failed transfer.
  static std::optional<WebRequestData> FromJson(std::string_view body);
};

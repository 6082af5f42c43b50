#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Non-zero errcd values; the game only tells 0 from the rest, they are for operators and tests.
enum ErrorCode : int {
  kOk = 0,
  kBadCheckValue = 1,
  kReplayedRand = 2,
  kBadField = 3,
  kUnknownUser = 4,
  kNoGift = 5,
  kServerFailure = 6,
  kTooManyRequests = 7,
  // The player id holds another device's secret (its game was given back, or taken over): the
  // game says so instead of failing without a word.
  kPlayerHeldElsewhere = 8,
  // A player from before secrets, after the operator closed their adoption.
  kLegacyPlayerClosed = 9,
  // The replay queue holds as many records as it may: the game sends the record again later.
  kReplayQueueFull = 10,
};

// The JSON answer of every script (the game's WebRequestData); absent fields are left out and
// the game reads them as 0 or empty.
struct Answer {
  int errcd = kOk;
  std::string msg;
  std::string runtime;
  std::optional<std::string> userid;
  std::optional<std::string> secret;  // newuid.php: the new player's secret, shown only this once
  std::optional<std::int64_t> userrank;
  std::optional<std::int64_t> score;
  std::optional<int> retcode;
  std::optional<std::string> lbname;
  std::optional<std::string> code;
  std::optional<std::int64_t> val;
  bool hasLists = false;
  std::vector<std::int64_t> listUserId;
  std::vector<std::int64_t> listScore;
  std::vector<std::string> listUserName;
};

std::string AnswerJson(const Answer& answer);  // ServerJson.cpp

}  // namespace server

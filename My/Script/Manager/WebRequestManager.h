#pragma once

#include <functional>
#include <string>
#include <vector>

#include "My/Script/DataClass/WebRequestData.h"
#include "engine/core/Component.h"
#include "engine/platform/FormEncoding.h"

// One request parameter: the form field name and its text value.
using ParamsKeyAndValue = engine::FormField;
// An answer handler; a null record means the transfer failed.
using WebRequestCallback = std::function<void(const WebRequestData* data)>;

// The game's one way to the server: each endpoint builds its parameter list, appends "rand",
// and the request goes out as a form whose last field "ck" is the check value of the list.
class WebRequestManager : public engine::Component {
 public:
  static constexpr double WWWRequestTimeOut = 6.0;
  static constexpr const char* URLRequestNewUID = "newuid.php";
  static constexpr const char* URLRequestLoginLog = "loginlog.php";
  static constexpr const char* URLRequestEntryRank = "entryrank.php";
  static constexpr const char* URLRequestGetRank = "getrank.php";
  static constexpr const char* URLRequestGetRankList = "getranklist.php";
  static constexpr const char* URLRequestEntryLBName = "updatelbname.php";
  static constexpr const char* URLRequestDelRank = "delrank.php";
  static constexpr const char* URLRequestEntryRankHoop9 = "entryrankhoop9.php";
  static constexpr const char* URLRequestGetRankHoop9 = "getrankhoop9.php";
  static constexpr const char* URLRequestGetRankListHoop9 = "getranklisthoop9.php";
  static constexpr const char* URLRequestGetGiftCode = "getgiftcode.php";
  static constexpr const char* URLRequestUpdateGiftFin = "updategiftfin.php";
  // The one refusal the game tells apart: the player id is held by another device (its secret
  // is not the one stored here), so nothing this game sends acts for it.
  static constexpr int ErrcdPlayerHeldElsewhere = 8;

  // Told (on the frame the answer arrives) whenever an answer says ErrcdPlayerHeldElsewhere,
  // whichever request it answered; set by the app manager.
  std::function<void()> onPlayerHeldElsewhere;

  static ParamsKeyAndValue GetRandomParam();
  static std::string HashStringForRequestParam(const std::vector<ParamsKeyAndValue>& params);
  // The form exactly as sent: the parameters in order, then "ck".
  static std::vector<engine::FormField> BuildForm(const std::vector<ParamsKeyAndValue>& params);

  // Sends the form and hands the parsed answer (or null) to the callback on a later frame.
  void RequestToWebServer(const std::string& url, const std::vector<ParamsKeyAndValue>& params,
                          WebRequestCallback callback);

  void GetNewUserID(WebRequestCallback callback);
  void SendLoginLog(const std::string& uid, int playCnt, int tickets);
  void SendScore(const std::string& uid, int scoreS1, int scoreS2, int scoreS3, int scoreC, int scoreT,
                 int course, WebRequestCallback callback);
  void GetRank(const std::string& uid, int course, int stage, WebRequestCallback callback);
  void GetRankList(const std::string& uid, int limit, bool isTop100, int course, int stage,
                   WebRequestCallback callback);
  void EntryLBName(const std::string& uid, const std::string& lbname, WebRequestCallback callback);
  void DeleteRank(const std::string& uid);
  void SendScoreHoop9(const std::string& uid, int score, WebRequestCallback callback);
  void GetRankHoop9(const std::string& uid, WebRequestCallback callback);
  void GetRankListHoop9(const std::string& uid, int limit, bool isTop100, WebRequestCallback callback);
  void GetGiftCode(const std::string& uid, WebRequestCallback callback);
  void UpdateGiftFin(const std::string& uid, WebRequestCallback callback);
  // Our own path beside the scripts' folder ("…/api/" → "…/v2/replay"): the replay record of a
  // scored play, as ReplayUploader encodes it.
  void SendReplay(const std::string& uid, const std::string& replay, WebRequestCallback callback);
  static std::string ReplayAddress(const std::string& apiBase);

  // Requests sent so far in this run (tests and the state dump).
  int requestCount() const { return requestCount_; }

 private:
  void Send(const char* script, std::vector<ParamsKeyAndValue> params, WebRequestCallback callback);
  static std::string BaseAddress();

  int requestCount_ = 0;
};

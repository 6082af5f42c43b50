/*
 * Turns each server call into a hashed form post and hands the parsed answer to a callback. Most
 * calls list their own parameters and go through Send, which adds a fresh "rand" and the script's
 * address; RequestToWebServer then adds the "ck" hash and the player's secret and posts the form.
 * SendReplay skips Send because its address is built differently. A callback gets null when no
 * usable answer came, and otherwise a pointer that is good only during the call.
 */
#include "My/Script/Manager/WebRequestManager.h"

#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/PlatformServices.h"

namespace {
std::string Num(int value) {
  return std::to_string(value);
}
}  // namespace

// A new value for each request, so two otherwise equal forms differ in "ck" too. A retry has to
// draw again, since the server turns down a rand it has already seen.
ParamsKeyAndValue WebRequestManager::GetRandomParam() {
  return {"rand", engine::RandomUuid()};
}

// Only the values go in, not the names, in the order of params and between the two key texts. A
// form with diu 7, score 120 and rand r hashes head + "7120r" + tail, so reordering a call's
// parameters changes its "ck".
std::string WebRequestManager::HashStringForRequestParam(const std::vector<ParamsKeyAndValue>& params) {
  const BuildSettings& settings = BuildSettings::Current();
  std::string text = settings.KeyForHashHead;
  for (const auto& p : params) text += p.value;
  text += settings.KeyForHashTail;
  return engine::Md5Hex(text);
}

std::vector<engine::FormField> WebRequestManager::BuildForm(const std::vector<ParamsKeyAndValue>& params) {
  std::vector<engine::FormField> form(params.begin(), params.end());
  // Hashed from params rather than form: "ck" covers every field before it and not itself.
  form.push_back({"ck", HashStringForRequestParam(params)});
  return form;
}

// Read anew for each request, so a changed AppSVURL takes effect with the next one; while it is
// empty the build's default serves.
std::string WebRequestManager::BaseAddress() {
  if (DataManager* data = DataManager::Instance(); data && !data->AppSVURL.empty()) return data->AppSVURL;
  return BuildSettings::Current().DefaultAppSVURL;
}

// Expects params to hold "rand" already and adds only "ck". The callback may be empty, which is
// why each use of it is tested.
void WebRequestManager::RequestToWebServer(const std::string& url,
                                           const std::vector<ParamsKeyAndValue>& params,
                                           WebRequestCallback callback) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    // No transport: a failed transfer, answered on a later frame like every other answer.
    if (callback)
      engine::Engine::Current().jobs().AddCall([callback = std::move(callback)] { callback(nullptr); });
    return;
  }
  // Counts requests handed to the transport; the path without platform services returns before it.
  ++requestCount_;
  // The player's secret proves the "diu" of the form; the server keeps only its hash.
  std::vector<std::string> headers;
  if (DataManager* data = DataManager::Instance(); data && !data->UserSecret.empty())
    headers.push_back("Authorization: Bearer " + data->UserSecret);
  // The answer comes later, so the lambda holds a Ref to this component and tests it before using
  // the hook. The callback does not depend on that test and runs either way.
  platform->http.PostForm(
      url, BuildForm(params), WWWRequestTimeOut,
      [callback = std::move(callback),
       self = engine::Ref<WebRequestManager>(this)](const engine::HttpResponse& response) {
        if (!response.ok()) {
          if (callback) callback(nullptr);
          return;
        }
        // A body that is not JSON is as good as no answer.
        std::optional<WebRequestData> data = WebRequestData::FromJson(response.body);
        // The hook runs before the callback, which still receives the same answer with its errcd.
        if (data && data->errcd == ErrcdPlayerHeldElsewhere && self && self->onPlayerHeldElsewhere)
          self->onPlayerHeldElsewhere();
        // Points into the local optional, which ends with this lambda: a callback must copy
        // whatever it wants to keep.
        if (callback) callback(data ? &*data : nullptr);
      },
      headers);
}

// Appends "rand" last, so it is also the last value in the hash. Base address and script are
// joined as they are, with no slash put between them.
void WebRequestManager::Send(const char* script, std::vector<ParamsKeyAndValue> params,
                             WebRequestCallback callback) {
  params.push_back(GetRandomParam());
  RequestToWebServer(BaseAddress() + script, params, std::move(callback));
}

void WebRequestManager::GetNewUserID(WebRequestCallback callback) {
  // Without platform services the fields are empty or "0", and the request itself then ends in a
  // null answer.
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  const std::string os = platform ? platform->device.operatingSystem() : "";
  const std::string model = platform ? platform->device.deviceModel() : "";
  const bool jp = platform && platform->device.IsJapanese();
  Send(URLRequestNewUID, {{"os", os}, {"dvname", model}, {"lang_jp", jp ? "1" : "0"}}, std::move(callback));
}

void WebRequestManager::SendLoginLog(const std::string& uid, int playCnt, int tickets) {
  // No callback: nothing waits for the log, and a failed one is not sent again.
  Send(URLRequestLoginLog, {{"diu", uid}, {"play_cnt", Num(playCnt)}, {"tickets", Num(tickets)}}, nullptr);
}

void WebRequestManager::SendScore(const std::string& uid, int scoreS1, int scoreS2, int scoreS3, int scoreC,
                                  int scoreT, int course, WebRequestCallback callback) {
  // This order is also the order in which the values enter "ck", with "rand" after course.
  Send(URLRequestEntryRank,
       {{"diu", uid},
        {"scores1", Num(scoreS1)},
        {"scores2", Num(scoreS2)},
        {"scores3", Num(scoreS3)},
        {"scorec", Num(scoreC)},
        {"scoret", Num(scoreT)},
        {"course", Num(course)}},
       std::move(callback));
}

void WebRequestManager::GetRank(const std::string& uid, int course, int stage, WebRequestCallback callback) {
  Send(URLRequestGetRank, {{"diu", uid}, {"course", Num(course)}, {"stage", Num(stage)}},
       std::move(callback));
}

// With isTop100 set, uid and limit are both ignored: a limit of 20 still goes out as "100".
void WebRequestManager::GetRankList(const std::string& uid, int limit, bool isTop100, int course, int stage,
                                    WebRequestCallback callback) {
  // The top 100 never carries the player's id.
  Send(URLRequestGetRankList,
       {{"diu", isTop100 ? "0" : uid},
        {"limit", isTop100 ? "100" : Num(limit)},
        {"course", Num(course)},
        {"stage", Num(stage)}},
       std::move(callback));
}

void WebRequestManager::EntryLBName(const std::string& uid, const std::string& lbname,
                                    WebRequestCallback callback) {
  Send(URLRequestEntryLBName, {{"diu", uid}, {"lbname", lbname}}, std::move(callback));
}

void WebRequestManager::DeleteRank(const std::string& uid) {
  // The answer is only logged; when none comes, nothing is reported to the caller.
  Send(URLRequestDelRank, {{"diu", uid}}, [](const WebRequestData* data) {
    if (data) engine::Log::Info("delrank: errcd " + Num(data->errcd) + " runtime " + data->runtime);
  });
}

void WebRequestManager::SendScoreHoop9(const std::string& uid, int score, WebRequestCallback callback) {
  Send(URLRequestEntryRankHoop9, {{"diu", uid}, {"score", Num(score)}}, std::move(callback));
}

void WebRequestManager::GetRankHoop9(const std::string& uid, WebRequestCallback callback) {
  Send(URLRequestGetRankHoop9, {{"diu", uid}}, std::move(callback));
}

void WebRequestManager::GetRankListHoop9(const std::string& uid, int limit, bool isTop100,
                                         WebRequestCallback callback) {
  // Same rule as GetRankList: the top 100 is asked for with id "0" and a fixed limit.
  Send(URLRequestGetRankListHoop9, {{"diu", isTop100 ? "0" : uid}, {"limit", isTop100 ? "100" : Num(limit)}},
       std::move(callback));
}

void WebRequestManager::GetGiftCode(const std::string& uid, WebRequestCallback callback) {
  Send(URLRequestGetGiftCode, {{"diu", uid}}, std::move(callback));
}

void WebRequestManager::UpdateGiftFin(const std::string& uid, WebRequestCallback callback) {
  Send(URLRequestUpdateGiftFin, {{"diu", uid}}, std::move(callback));
}

// Swaps the last path segment of the scripts' address for the replay path. One trailing slash is
// dropped first, or the cut would remove only that: "a/b/" and "a/b" both give "a/v2/replay". A
// base with no slash is kept whole, so "a" gives "a/v2/replay" too.
std::string WebRequestManager::ReplayAddress(const std::string& apiBase) {
  std::string base = apiBase;
  if (!base.empty() && base.back() == '/') base.pop_back();
  const auto slash = base.rfind('/');
  return (slash == std::string::npos ? base : base.substr(0, slash)) + "/v2/replay";
}

void WebRequestManager::SendReplay(const std::string& uid, const std::string& replay, WebRequestCallback callback) {
  std::vector<ParamsKeyAndValue> params{{"diu", uid}, {"replay", replay}};
  // Added by hand because Send is not used here, and before the form is built so that "ck" covers
  // it.
  params.push_back(GetRandomParam());
  RequestToWebServer(ReplayAddress(BaseAddress()), params, std::move(callback));
}

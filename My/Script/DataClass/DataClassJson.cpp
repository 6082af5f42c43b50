// Reading the server's JSON answers into the plain records. The one place the records meet JSON.
#include "My/Script/DataClass/WebConfigData.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "engine/platform/JsonReader.h"

// Turns a JSON body into a plain record: a local reader parses the body first, then one Read call
// per key fills the member passed with it. The two functions here share this shape but no state.
// The key strings must match what the sender writes, so a new field needs a member with a default
// and its own Read line.
std::optional<WebRequestData> WebRequestData::FromJson(std::string_view body) {
  engine::JsonReader json;
  if (!json.ParseObject(body)) return std::nullopt;
  WebRequestData d;
  // An answer without this key leaves errcd at 0, which AppManager::CallbackCreateUserID takes as
  // success.
  json.Read("errcd", d.errcd);
  json.Read("userid", d.userid);
  json.Read("secret", d.secret);
  json.Read("kind", d.kind);
  json.Read("tick", d.tick);
  json.Read("runtime", d.runtime);
  json.Read("score", d.score);
  json.Read("userrank", d.userrank);
  json.Read("list_userid", d.list_userid);
  json.Read("list_score", d.list_score);
  json.Read("list_username", d.list_username);
  json.Read("statuscd", d.statuscd);
  json.Read("retcode", d.retcode);
  json.Read("lbname", d.lbname);
  json.Read("msg", d.msg);
  json.Read("val", d.val);
  json.Read("code", d.code);
  return d;
}

std::optional<WebConfigData> WebConfigData::FromJson(std::string_view body) {
  engine::JsonReader json;
  // Leaving before the record exists keeps a failed parse distinct from a parsed object without
  // known keys, which gives a record of zeros and empty lists.
  if (!json.ParseObject(body)) return std::nullopt;
  WebConfigData d;
  json.Read("shareFormat", d.shareFormat);
  json.Read("shareURL", d.shareURL);
  json.Read("myadVideoURLJP", d.myadVideoURLJP);
  json.Read("myadVideoURLEN", d.myadVideoURLEN);
  json.Read("myadJumpURLJP", d.myadJumpURLJP);
  json.Read("myadJumpURLEN", d.myadJumpURLEN);
  json.Read("adOrderBanner", d.adOrderBanner);
  json.Read("adOrderRect", d.adOrderRect);
  json.Read("adOrderInste", d.adOrderInste);
  json.Read("intervalMinInste", d.intervalMinInste);
  json.Read("rewardAdOrder", d.rewardAdOrder);
  json.Read("rewardGiftTimeMin", d.rewardGiftTimeMin);
  json.Read("myadURLJP", d.myadURLJP);
  json.Read("myadURLEN", d.myadURLEN);
  json.Read("attDialog", d.attDialog);
  json.Read("intervalSecInste", d.intervalSecInste);
  json.Read("launchAdSleepJudgeMin", d.launchAdSleepJudgeMin);
  json.Read("launchAdIntervalMin", d.launchAdIntervalMin);
  // The V41 lists are filled independently of the unsuffixed ones; if one is missing it stays
  // empty, with no fallback here.
  json.Read("adOrderBannerV41", d.adOrderBannerV41);
  json.Read("adOrderRectV41", d.adOrderRectV41);
  json.Read("adOrderInsteV41", d.adOrderInsteV41);
  json.Read("adOrderRewardV41", d.adOrderRewardV41);
  json.Read("adBannerReloadSec", d.adBannerReloadSec);
  json.Read("adRectReloadSec", d.adRectReloadSec);
  json.Read("myadSignBoardJP", d.myadSignBoardJP);
  json.Read("myadSignBoardEN", d.myadSignBoardEN);
  return d;
}

/*
 * Downloads the remote configuration and answers questions about it. Awake builds the address, so
 * it must run before ConnectConfigFile; the response goes through ApplyConfigText, which stores
 * the parsed data and derives the network orders, reload times and sign board lists. Finish then
 * ends the attempt and runs the callback, on success and on failure alike. The getters read the
 * stored data at each call and pick the Japanese or the other variant by the device language.
 */
#include "My/Script/Manager/WebConfig.h"

#include <cctype>
#include <charconv>
#include <random>

#include "My/Script/Manager/BuildSettings.h"
#include "engine/core/Ref.h"
#include "engine/platform/PlatformServices.h"

namespace {
// Returns at least one piece and keeps empty ones: "a||b" split at '|' gives "a", "" and "b", and
// an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return pieces;
    start = at + 1;
  }
}

// A decimal integer with an optional sign and blanks around it.
std::optional<int> ParseInteger(std::string piece) {
  // Taking an unsigned char matters because std::isspace is undefined for negative values, which
  // bytes of non-ASCII text can be.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!piece.empty() && blank(piece.front())) piece.erase(piece.begin());
  while (!piece.empty() && blank(piece.back())) piece.pop_back();
  // std::from_chars accepts a minus sign but not a plus sign.
  if (!piece.empty() && piece.front() == '+') piece.erase(piece.begin());
  int value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Requiring the end of the text rejects "6x", which from_chars alone would read as 6. A number
  // too large for int is reported through ec.
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// count must be at least 1, since 0 - 1 would wrap to the largest index; both callers check for an
// empty list first.
std::size_t RandomIndex(std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(Random());
}
}  // namespace

bool WebConfig::IsJP() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  return platform && platform->device.IsJapanese();
}

void WebConfig::Awake() {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  const bool android = platform && platform->device.platform() == engine::RuntimePlatform::Android;
  const BuildSettings& settings = BuildSettings::Current();
  configURL_ = settings.URLBase + settings.SKU + (android ? "A" : "") + ".txt";
}

void WebConfig::ParseNetworkOrder(const std::vector<std::string>& pair, bool isJapanese,
                                  std::vector<int>& list) {
  const auto text = LanguagePairElement(pair, isJapanese);
  if (!text) return;
  // Cleared only once there is a text to replace it with. Pieces that are not integers are
  // skipped, so "6, x,7" gives 6 and 7, and a text without any number leaves the list empty.
  list.clear();
  for (const std::string& piece : Split(*text, ','))
    if (auto id = ParseInteger(piece)) list.push_back(*id);
}

bool WebConfig::ApplyConfigText(const std::string& body) {
  auto data = WebConfigData::FromJson(body);
  // Returning before anything is assigned leaves an earlier configuration in force when the body
  // cannot be parsed.
  if (!data) return false;
  webConfigData = std::move(*data);
  const bool jp = IsJP();
  const WebConfigData& d = *webConfigData;
  ParseNetworkOrder(d.adOrderBannerV41, jp, AdBannerNetworkIDs);
  ParseNetworkOrder(d.adOrderRectV41, jp, AdRectNetworkIDs);
  ParseNetworkOrder(d.adOrderInsteV41, jp, AdInsteNetworkIDs);
  ParseNetworkOrder(d.adOrderRewardV41, jp, AdRewardNetworkIDs);
  BannerReloadSec = d.adBannerReloadSec;
  RectReloadSec = d.adRectReloadSec;
  // Without clearing, a second download would append its entries to those of the first.
  listMyAdSignBoardURL.clear();
  listMyAdSignBoardJump.clear();
  for (const std::string& entry : jp ? d.myadSignBoardJP : d.myadSignBoardEN) {
    auto pieces = Split(entry, '|');
    // Only entries with exactly one '|' are taken, and both halves are added together, so equal
    // indexes in the two lists belong to the same sign board.
    if (pieces.size() != 2) continue;
    listMyAdSignBoardURL.push_back(pieces[0]);
    listMyAdSignBoardJump.push_back(pieces[1]);
  }
  return true;
}

void WebConfig::ConnectConfigFile(std::function<void()> callback) {
  callbackConfigLoaded = std::move(callback);
  if (Loading) return;  // the running download calls the new callback
  Loading = true;
  Loaded = false;
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  // On this path the callback runs before ConnectConfigFile returns, so callers must be ready for
  // it by then.
  if (!platform) {
    Error = true;
    Finish();
    return;
  }
  platform->http.Get(
      configURL_, WWWRequestTimeOut,
      engine::BindToLife<const engine::HttpResponse&>(*this, [this](const engine::HttpResponse& r) {
        // A body that is not JSON counts as a failed download.
        if (r.ok() && ApplyConfigText(r.body)) {
          Loaded = true;
          Error = false;
        } else {
          Error = true;
        }
        Finish();
      }));
}

void WebConfig::Finish() {
  // Reset before the callback, so that the callback can start another download itself.
  Loading = false;
  if (callbackConfigLoaded) {
    // The copy keeps the running function alive if the callback calls ConnectConfigFile, which
    // assigns a new one to the member.
    auto callback = callbackConfigLoaded;
    callback();
  }
}

std::string WebConfig::GetShareText() const {
  if (!webConfigData) return "";
  return LanguagePairElement(webConfigData->shareFormat, IsJP()).value_or("");
}

std::string WebConfig::GetShareURL() const {
  if (!webConfigData) return "";
  return LanguagePairElement(webConfigData->shareURL, IsJP()).value_or("");
}

int WebConfig::GetRewardGiftTimeMin() const {
  if (!webConfigData) return 0;
  return LanguagePairElement(webConfigData->rewardGiftTimeMin, IsJP()).value_or(0);
}

int WebConfig::GetIntervalSecInste() const {
  if (!webConfigData) return 0;
  return LanguagePairElement(webConfigData->intervalSecInste, IsJP()).value_or(0);
}

int WebConfig::GetLaunchAdSleepJudgeMin() const {
  return webConfigData ? webConfigData->launchAdSleepJudgeMin : 0;
}
int WebConfig::GetLaunchAdIntervalMin() const {
  return webConfigData ? webConfigData->launchAdIntervalMin : 0;
}

std::string WebConfig::GetMyAdVideoURL(int idx, std::string& jumpURL) const {
  // Emptied first, so that a failed lookup does not leave the caller with the jump target of
  // another video.
  jumpURL.clear();
  if (!webConfigData) return "";
  const bool jp = IsJP();
  const auto& videos = jp ? webConfigData->myadVideoURLJP : webConfigData->myadVideoURLEN;
  const auto& jumps = jp ? webConfigData->myadJumpURLJP : webConfigData->myadJumpURLEN;
  // Video and jump target are paired by index, so lists of different lengths are refused as a
  // whole.
  if (videos.empty() || jumps.empty() || videos.size() != jumps.size()) return "";
  if (idx >= static_cast<int>(videos.size())) return "";
  // With three videos, index 2 gives the last one, 3 has already returned "", and -1 draws from 0
  // to 2. The same position then serves both lists.
  const std::size_t at = idx < 0 ? RandomIndex(videos.size()) : static_cast<std::size_t>(idx);
  jumpURL = jumps[at];
  return videos[at];
}

std::pair<std::string, std::string> WebConfig::GetMyadSignBoardAtRandom() const {
  if (listMyAdSignBoardURL.empty()) return {"", ""};
  const std::size_t at = RandomIndex(listMyAdSignBoardURL.size());
  return {listMyAdSignBoardURL[at], listMyAdSignBoardJump[at]};
}

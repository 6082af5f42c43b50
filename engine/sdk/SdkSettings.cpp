/*
 * Turns a JSON text into an SdkSettings value, or into one message that names the first fault
 * found. Load reads the file and hands its text to Parse, which starts from the defaults and
 * passes each section down to the Read helpers. These share one contract: an absent key leaves the
 * default and succeeds, while a bad value fills the error and returns false, which ends the parse.
 * Keys that are not looked up are ignored, except the names under networks, which must be A, B or
 * C.
 */
#include "engine/sdk/SdkSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace engine::sdk {
namespace {
using nlohmann::json;

// ReadNetwork looks up just the formats listed here. An AdFormat value left out of this list would
// have its section in the file ignored without an error.
constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::Rect, AdFormat::Interstitial, AdFormat::Rewarded,
                                 AdFormat::LaunchAd};

std::string Lower(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, so the result does not depend on the locale.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view text) {
  // Only spaces and tabs count as blank; a line break stays in the text and makes a fill piece
  // invalid.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Reads an optional field of the expected kind; a field of another kind is an error.
bool ReadNumber(const json& object, const char* key, double& out, const std::string& where,
                std::string& error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  // Whole numbers pass as well as fractions, since is_number covers both. The kind is checked
  // first because get<double> throws on a string or an object.
  if (!it->is_number() || it->get<double>() < 0.0) {
    error = where + "." + key + " must be a number of seconds, 0 or more";
    return false;
  }
  out = it->get<double>();
  return true;
}

bool ReadBool(const json& object, const char* key, bool& out, const std::string& where, std::string& error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  // Numbers are not taken as flags, so 0 and 1 are errors here.
  if (!it->is_boolean()) {
    error = where + "." + key + " must be true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

bool ReadInt(const json& object, const char* key, int& out, int max, const std::string& where,
             std::string& error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  // The range is checked in long long before the value is narrowed, so the later get<int> cannot
  // overflow. A number written as 2.0 is refused too, because the JSON library stores it as
  // floating point.
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > max) {
    error = where + "." + key + " must be a whole number from 0 to " + std::to_string(max);
    return false;
  }
  out = it->get<int>();
  return true;
}

bool ReadFormat(const json& object, const std::string& where, FormatBehaviour& out, std::string& error) {
  if (!object.is_object()) {
    error = where + " must be an object";
    return false;
  }
  // A plain true or false becomes a pattern of one entry that repeats for each load; a string goes
  // through ParseFill. Other kinds leave the optional empty and end in the error below.
  if (auto it = object.find("fill"); it != object.end()) {
    std::optional<std::vector<bool>> fill;
    if (it->is_boolean()) fill = std::vector<bool>{it->get<bool>()};
    if (it->is_string()) fill = SdkSettings::ParseFill(it->get<std::string>());
    if (!fill) {
      error = where + ".fill must be \"yes\", \"no\" or a pattern such as \"yes,no\"";
      return false;
    }
    out.fill = *fill;
  }
  // The chain stops at the first field that fails, so its message is not overwritten by a later
  // one.
  return ReadNumber(object, "latency", out.latencySec, where, error) &&
         ReadBool(object, "completes", out.completes, where, error) &&
         ReadBool(object, "duplicateCallbacks", out.duplicateCallbacks, where, error) &&
         ReadNumber(object, "lateRewardSeconds", out.lateRewardSeconds, where, error) &&
         ReadBool(object, "rewardAfterClose", out.rewardAfterClose, where, error) &&
         ReadBool(object, "loadNeverAnswers", out.loadNeverAnswers, where, error) &&
         ReadBool(object, "countsInBackground", out.countsInBackground, where, error);
}

bool ReadNetwork(const json& object, const std::string& where, NetworkBehaviour& out, std::string& error) {
  if (!object.is_object()) {
    error = where + " must be an object";
    return false;
  }
  if (!ReadNumber(object, "initLatency", out.initLatencySec, where, error) ||
      !ReadBool(object, "initFails", out.initFails, where, error))
    return false;
  for (AdFormat f : kFormats) {
    auto it = object.find(AdFormatName(f));
    if (it == object.end()) continue;
    // Each named format starts from the defaults, so {"latency": 1} changes the latency and still
    // fills each load. It is stored only once all its fields were read.
    FormatBehaviour behaviour;
    if (!ReadFormat(*it, where + "." + AdFormatName(f), behaviour, error)) return false;
    out.formats[f] = behaviour;
  }
  return true;
}
}  // namespace

// These names are also the JSON keys ReadNetwork searches for, so changing one changes the
// settings format.
const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Rect:
      return "rect";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::LaunchAd:
      return "launch";
  }
  return "?";
}

const FormatBehaviour& NetworkBehaviour::Format(AdFormat format) const {
  // Static, so that the returned reference stays valid after the call. A reference to a map entry
  // lasts only as long as that entry, so callers should not keep it across a change of settings.
  static const FormatBehaviour fallback;
  auto it = formats.find(format);
  return it == formats.end() ? fallback : it->second;
}

const NetworkBehaviour& SdkSettings::Network(std::string_view name) const {
  static const NetworkBehaviour fallback;
  auto it = networks.find(name);
  return it == networks.end() ? fallback : it->second;
}

std::optional<ConsentRegion> SdkSettings::ParseRegion(std::string_view text) {
  // Case is ignored but blanks are not trimmed, so " eea" is refused.
  const std::string t = Lower(text);
  if (t == "eea") return ConsentRegion::EEA;
  if (t == "other") return ConsentRegion::Other;
  return std::nullopt;
}

// Splits at commas and needs a valid word in each piece, so a result has at least one entry. For
// "yes, No" the first comma is at 3, giving "yes" and true; the next piece starts at 4, is trimmed
// and lowered to "no", and gives false. A trailing comma leaves an empty last piece and fails.
std::optional<std::vector<bool>> SdkSettings::ParseFill(std::string_view text) {
  std::vector<bool> out;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string piece =
        Lower(Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
    if (piece == "yes") {
      out.push_back(true);
    } else if (piece == "no") {
      out.push_back(false);
    } else {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::optional<SdkSettings> SdkSettings::Parse(std::string_view text, std::string& error) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // check catches.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  SdkSettings s;
  if (auto it = root.find("region"); it != root.end()) {
    std::optional<ConsentRegion> region;
    // A region that is not a string leaves the optional empty, so it shares the error of an
    // unknown name.
    if (it->is_string()) region = ParseRegion(it->get<std::string>());
    if (!region) {
      error = "region must be \"EEA\" or \"other\"";
      return std::nullopt;
    }
    s.region = *region;
  }
  if (auto it = root.find("deviceId"); it != root.end()) {
    if (!it->is_string()) {
      error = "deviceId must be a string";
      return std::nullopt;
    }
    s.deviceId = it->get<std::string>();
  }
  if (!ReadNumber(root, "rewardedWatchSeconds", s.rewardedWatchSeconds, "settings", error) ||
      !ReadNumber(root, "interstitialCloseDelaySeconds", s.interstitialCloseDelaySeconds, "settings", error))
    return std::nullopt;
  if (auto it = root.find("consent"); it != root.end()) {
    const json& c = *it;
    if (!c.is_object()) {
      error = "consent must be an object";
      return std::nullopt;
    }
    ConsentBehaviour& b = s.consent;
    if (!ReadNumber(c, "updateLatency", b.updateLatencySec, "consent", error) ||
        !ReadBool(c, "updateFails", b.updateFails, "consent", error) ||
        !ReadNumber(c, "formLatency", b.formLoadLatencySec, "consent", error) ||
        !ReadBool(c, "formFails", b.formLoadFails, "consent", error) ||
        !ReadBool(c, "showFails", b.showFails, "consent", error) ||
        !ReadInt(c, "cmpId", b.cmp.id, 4095, "consent", error) ||
        !ReadInt(c, "cmpVersion", b.cmp.version, 4095, "consent", error) ||
        !ReadInt(c, "vendorListVersion", b.cmp.vendorListVersion, 4095, "consent", error))
      return std::nullopt;
    if (auto cc = c.find("publisherCountry"); cc != c.end()) {
      const bool letters = cc->is_string() && cc->get<std::string>().size() == 2 &&
                           std::all_of(cc->get<std::string>().begin(), cc->get<std::string>().end(),
                                       [](char ch) { return ch >= 'A' && ch <= 'Z'; });
      if (!letters) {
        error = "consent.publisherCountry must be two capital letters";
        return std::nullopt;
      }
      b.cmp.publisherCountry = cc->get<std::string>();
    }
  }
  if (auto it = root.find("networks"); it != root.end()) {
    if (!it->is_object()) {
      error = "networks must be an object";
      return std::nullopt;
    }
    for (const auto& [name, value] : it->items()) {
      if (name != "A" && name != "B" && name != "C") {
        error = "networks." + name + " is not a network (A, B or C)";
        return std::nullopt;
      }
      NetworkBehaviour n;
      // One bad network rejects the whole file; no partly read settings are returned.
      if (!ReadNetwork(value, "networks." + name, n, error)) return std::nullopt;
      s.networks[name] = n;
    }
  }
  return s;
}

std::optional<SdkSettings> SdkSettings::Load(const std::string& file, std::string& error) {
  auto text = Files::ReadText(file);
  if (!text) {
    error = "cannot read '" + file + "'";
    return std::nullopt;
  }
  auto s = Parse(*text, error);
  // Puts the file name before Parse's message, which knows only the field.
  if (!s) error = file + ": " + error;
  return s;
}

}  // namespace engine::sdk

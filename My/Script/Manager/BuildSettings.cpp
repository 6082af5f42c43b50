#include "My/Script/Manager/BuildSettings.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"

namespace {
BuildSettings& Storage() {
  static BuildSettings settings;
  return settings;
}
}  // namespace

const BuildSettings& BuildSettings::Current() {
  return Storage();
}

void BuildSettings::Set(BuildSettings settings) {
  Storage() = std::move(settings);
}

bool BuildSettings::Load(const std::string& file) {
  auto text = engine::Files::ReadText(file);
  engine::JsonReader json;
  if (!text || !json.ParseObject(*text)) {
    engine::Log::Error("build settings '" + file +
                       "' missing or not a JSON object; the server and pages are off");
    return false;
  }
  BuildSettings s;
  json.Read("DefaultAppSVURL", s.DefaultAppSVURL);
  json.Read("URLBase", s.URLBase);
  json.Read("KeyForHashHead", s.KeyForHashHead);
  json.Read("KeyForHashTail", s.KeyForHashTail);
  json.Read("URLTovrinHPWorkJP", s.URLTovrinHPWorkJP);
  json.Read("URLTovrinHPWorkEN", s.URLTovrinHPWorkEN);
  json.Read("URLNonPersonalizedAds", s.URLNonPersonalizedAds);
  json.Read("URLStoreAndroid", s.URLStoreAndroid);
  json.Read("URLStoreIOS", s.URLStoreIOS);
  json.Read("SKU", s.SKU);
  Set(std::move(s));
  return true;
}

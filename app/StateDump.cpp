// The JSON state dump: what tests, benchmarks and bug reports read of a run.
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Host.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiInventory.h"

namespace app {
namespace {
// What the screen is and how the cameras and canvases were fitted to it.
nlohmann::json ScreenSection(engine::Engine& e, const engine::PlatformServices& platform) {
  const engine::ScreenRect safe = platform.device.safeArea();
  // Both start as explicit arrays, so a run with no camera or canvas dumps [] and not null.
  nlohmann::json cameras = nlohmann::json::array(), canvases = nlohmann::json::array();
  for (engine::Scene* scene : e.scenes().RunningScenes())
    for (engine::GameObject* root : scene->GetRootGameObjects()) {
      for (engine::Camera* c : root->GetComponentsInChildren<engine::Camera>())
        cameras.push_back({{"name", c->gameObject().name()},
                           {"fov", c->fieldOfView},
                           {"viewport", {c->rect.x, c->rect.y, c->rect.z, c->rect.w}}});
      for (engine::CanvasScaler* s : root->GetComponentsInChildren<engine::CanvasScaler>())
        canvases.push_back({{"name", s->gameObject().name()}, {"match", s->matchWidthOrHeight}});
    }
  return {{"width", engine::Screen::width()},
          {"height", engine::Screen::height()},
          {"safeArea", {safe.x, safe.y, safe.width, safe.height}},
          {"cameras", cameras},
          {"canvases", canvases}};
}

// Every visible UI element in drawing order, as the layout checks read it.
nlohmann::json UiSection(engine::EventSystem& events) {
  nlohmann::json list = nlohmann::json::array();
  for (const engine::UiItem& item : engine::UiInventory(events)) {
    // The four rect values are rounded separately to whole numbers, halves away from zero: 10.5
    // becomes 11 and -10.5 becomes -11.
    nlohmann::json e = {{"name", item.name},
                        {"kind", item.kind},
                        {"rect", {std::lround(item.rect.x), std::lround(item.rect.y), std::lround(item.rect.z),
                                  std::lround(item.rect.w)}},
                        {"interactable", item.interactable}};
    // Written only when it differs from 1 by more than 0.01: 0.98 appears, 1.005 does not. A
    // reader has to take a missing "scale" as about 1.
    if (std::abs(item.scale - 1.0f) > 0.01f) e["scale"] = item.scale;
    // Only text items carry these keys, and "missingGlyphs" is there only when at least one glyph
    // is missing.
    if (item.kind == "text") {
      e["text"] = item.text;
      e["px"] = item.px;
      e["clipped"] = item.clipped;
      if (!item.missingGlyphs.empty()) {
        nlohmann::json missing = nlohmann::json::array();
        // Characters go out as code point numbers, so a missing "é" reads 233.
        for (char32_t c : item.missingGlyphs) missing.push_back(static_cast<std::uint32_t>(c));
        e["missingGlyphs"] = missing;
      }
    }
    list.push_back(std::move(e));
  }
  return list;
}
}  // namespace

// Sections are kept in the order added and may run at every dump, so whatever a fill captures must
// live as long as dumps can happen. A key added twice is not refused: the second fill gets the
// value the first one left.
void Host::AddDumpSection(std::string key, std::function<void(nlohmann::json&)> fill) {
  dumpSections_.emplace_back(std::move(key), std::move(fill));
}

// Gathers everything in memory first and opens the file last. The engine, platform_ and ui_ must
// be set by then; only audio_ may be null.
bool Host::WriteStateDump(const std::string& file) {
  engine::Engine& e = *engine_;
  const engine::TimeState& t = e.timeState();
  nlohmann::json dump;
  dump["frame"] = t.frameCount;
  dump["time"] = engine::Time::Seconds(t.gameNanos);
  dump["realTime"] = engine::Time::Seconds(t.realNanos);
  dump["timeScale"] = t.timeScale;
  nlohmann::json scenes = nlohmann::json::array();
  for (int i = 0; i < e.scenes().sceneCount(); ++i) scenes.push_back(e.scenes().GetSceneAt(i).name());
  dump["scenes"] = scenes;
  engine::Scene* active = e.scenes().GetActiveScene();
  // The key is there even with no active scene; its value is then null.
  dump["activeScene"] = active ? nlohmann::json(active->name()) : nlohmann::json(nullptr);
  nlohmann::json sounds = nlohmann::json::array();
  if (audio_) {
    for (const engine::PlayedEffect& p : audio_->audio().PlayedEffects())
      sounds.push_back({{"frame", p.frame}, {"name", p.name}, {"volume", p.volume}, {"time", p.time}});
  }
  dump["sounds"] = sounds;
  dump["buttons"] = ui_->ActiveButtonNames();
  dump["screen"] = ScreenSection(e, *platform_);
  dump["ui"] = UiSection(*ui_);
  // Made before the sections run, so "game" is an object even if no section uses that key. A
  // section named "game" fills this same object.
  dump["game"] = nlohmann::json::object();
  for (auto& [key, fill] : dumpSections_) {
    // One section that throws is logged and the rest still run; whatever it had already written
    // stays in the dump.
    try {
      // For a new key, dump[key] inserts null and hands fill a reference to it, so fill writes
      // straight into the dump.
      fill(dump[key]);
    } catch (const std::exception& ex) {
      engine::Log::Error("state dump section '" + key + "' failed: " + ex.what());
    }
  }
  // Replaces an earlier dump of the same name.
  std::ofstream out(file, std::ios::trunc);
  if (!out) {
    engine::Log::Error("cannot write the state dump to '" + file + "'");
    return false;
  }
  out << dump.dump(2) << "\n";
  return static_cast<bool>(out);
}

}  // namespace app

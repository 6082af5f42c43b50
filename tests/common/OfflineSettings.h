#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/RefusedPort.h"

// The shipped build settings with the server and configuration addresses on a refused port of
// the test's own, so a run never talks to a server that happens to listen on the default port.
class OfflineSettings {
 public:
  explicit OfflineSettings(const std::filesystem::path& dir) : file_(dir / "offline-settings.json") {
    const char* assets = std::getenv("BRONDEL_ASSET_DIR");
    std::ifstream in(std::string(assets ? assets : "assets") + "/settings.json");
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (!settings.is_object()) settings = nlohmann::json::object();
    settings["DefaultAppSVURL"] = refused_.Url("/ap/brondel/api/");
    settings["URLBase"] = refused_.Url("/ap/adorder/");
    std::ofstream(file_) << settings.dump(2);
  }
  const std::filesystem::path& file() const { return file_; }
  // " --settings FILE", to append to a command line.
  std::string option() const { return " --settings " + file_.string(); }

 private:
  RefusedPort refused_;
  std::filesystem::path file_;
};

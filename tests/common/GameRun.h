#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/common/RefusedPort.h"

// Runs of the real game binary (BRONDEL_BINARY) from tests.

struct GameRun {
  int exitCode;  // -1 when the game did not exit normally
  std::string output;
};

// Runs the game with `args` (a shell command line), output and errors into `outputFile`.
inline GameRun RunGameBinary(const std::string& args, const std::filesystem::path& outputFile) {
  const std::string command =
      std::string(BRONDEL_BINARY) + " " + args + " > " + outputFile.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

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

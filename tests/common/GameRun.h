#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/common/OfflineSettings.h"

// Runs of the real game binary (BRONDEL_BINARY) from tests.

struct GameRun {
  int exitCode;  // -1 when the game did not exit normally
  std::string output;
};

// Runs the game with `args` (a shell command line), output and errors into `outputFile`.
// `env`: "NAME=value ..." words for the game's environment.
inline GameRun RunGameBinary(const std::string& args, const std::filesystem::path& outputFile,
                             const std::string& env = "") {
  const std::string command =
      (env.empty() ? "" : "env " + env + " ") + std::string(BRONDEL_BINARY) + " " + args + " > " + outputFile.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}


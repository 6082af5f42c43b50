#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// A fresh, empty folder under the temporary folder, unique within this test process.
inline std::string MakeTestDir(const std::string& prefix) {
  static int counter = 0;
  auto d = std::filesystem::temp_directory_path() /
           (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

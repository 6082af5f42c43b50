/*
 * Makes a unique folder when an object is built and deletes it when that object dies.
 */
#include "tests/platform/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace engine::test {

TempDir::TempDir() {
  std::string base = (std::filesystem::temp_directory_path() / "brondel-platform-XXXXXX").string();
  // mkdtemp rewrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  // With an error_code a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace engine::test

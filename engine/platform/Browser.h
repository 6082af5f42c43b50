#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens web pages in the system's browser. Only http and https addresses are opened; the
// address goes to xdg-open as one argument of a directly started process, never through a
// shell, so nothing in it can become a command.
class Browser {
 public:
  // Starts argv[0] with the rest as its arguments; true when it started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  Browser();                            // the real launcher (posix_spawnp, no shell)
  explicit Browser(Launcher launcher);  // tests: record instead of opening a browser

  bool Open(std::string_view url) const;

  // "http://host…" or "https://host…" (scheme in any case), with a host, and no spaces or
  // control characters anywhere.
  static bool IsOpenableUrl(std::string_view url);
  static bool SpawnDetached(const std::vector<std::string>& argv);

 private:
  Launcher launcher_;
};

}  // namespace engine

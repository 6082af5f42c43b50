#include "engine/platform/Browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

// Folds only `a`, and only ASCII letters, so `b` must already be lowercase.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// In the browser a page opens beside the game's, with no way back to the game's page.
EM_JS(int, brondel_open_page, (const char* url), {
  const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  return opened === null ? 0 : 1;
});

namespace {
bool OpenInNewPage(const std::vector<std::string>& argv) {
  if (argv.size() < 2) return false;
  brondel_open_page(argv.back().c_str());
  return true;  // with noopener the browser tells nothing of a blocked window
}
}  // namespace

Browser::Browser() : launcher_(&OpenInNewPage) {}
#else
Browser::Browser() : launcher_(&Browser::SpawnDetached) {}
#endif
Browser::Browser(Launcher launcher) : launcher_(std::move(launcher)) {}

bool Browser::IsOpenableUrl(std::string_view url) {
  for (char c : url) {
    // The unsigned cast matters where char is signed: bytes from 0x80 up would be negative and
    // fall under the 0x20 test.
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7f) return false;
  }
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) return false;
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  // The test for "//" ensures that position 2 exists. With no '/', '?' or '#' the length is npos -
  // 2, which substr cuts to the end.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // The host part after any user info must not be empty ("https:///x", "http://user@").
  auto at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host.front() != ':';
}

bool Browser::Open(std::string_view url) const {
  if (!IsOpenableUrl(url)) {
    Log::Warning("browser: refused to open a non-web address");
    return false;
  }
  // Calling an empty std::function would throw.
  if (!launcher_) return false;
  return launcher_({"xdg-open", std::string(url)});
}

bool Browser::SpawnDetached(const std::vector<std::string>& argv) {
#ifdef __EMSCRIPTEN__
  return OpenInNewPage(argv);
#endif
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser helper must not read the game's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error(std::string("browser: cannot start ") + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  // Reap it off the main thread so no zombie is left and no frame waits for the browser.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace engine

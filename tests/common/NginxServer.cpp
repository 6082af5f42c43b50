/*
 * Runs a private nginx on free loopback ports and owns its process and folder until the object
 * goes. Start makes the folder, then up to five times picks ports, fills the placeholders and
 * calls Launch, which writes the configuration, forks and polls until the ports accept. In the
 * test's process pid_ is above zero only while there is a child to reap, so Stop may be called
 * repeatedly and the destructor can always call it.
 */
#include "tests/common/NginxServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/RefusedPort.h"

namespace fs = std::filesystem;

namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes past the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

}  // namespace

std::unique_ptr<NginxServer> NginxServer::Start(const std::string& httpBlock, int ports, std::string& why,
                                                int workers) {
  if (!fs::exists("/usr/sbin/nginx")) {
    why = "nginx is not installed (scripts/setup-deps.sh installs it)";
    return nullptr;
  }
  auto nginx = std::make_unique<NginxServer>();
  std::string pattern = (fs::temp_directory_path() / "brondel-nginx-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    why = "cannot make a temp folder";
    return nullptr;
  }
  nginx->dir_ = pattern;
  // Another process may take a port between the pick and the start: pick again then.
  for (int attempt = 0; attempt < 5; ++attempt) {
    nginx->ports_.clear();
    {
      // Holding all the ports at once keeps them distinct; the scope ends before Launch because
      // nginx has to bind them itself.
      std::vector<std::unique_ptr<RefusedPort>> held;  // distinct ports, free once let go
      for (int i = 0; i < ports; ++i) {
        held.push_back(std::make_unique<RefusedPort>());
        nginx->ports_.push_back(held.back()->port());
      }
    }
    // Each attempt starts from the untouched httpBlock, which still has the placeholders for the
    // new ports. The closing "@" keeps "@PORT1@" from matching inside "@PORT10@".
    std::string block = Replace(httpBlock, "@DIR@", nginx->dir_);
    for (int i = 0; i < ports; ++i)
      block = Replace(block, "@PORT" + std::to_string(i) + "@", std::to_string(nginx->ports_[i]));
    if (nginx->Launch(block, workers, why)) return nginx;
  }
  return nullptr;
}

bool NginxServer::Launch(const std::string& httpBlock, int workers, std::string& why) {
  const std::string& d = dir_;
  std::ostringstream conf;
  // Run as root (CI), the workers would switch to "nobody" and lose the test's private folder.
  if (::geteuid() == 0) conf << "user root;\n";
  conf << "worker_processes " << workers << ";\npid " << d << "/nginx.pid;\nerror_log " << d << "/error.log info;\n"
       << "events { worker_connections 1024; }\n"
       << "http {\n  access_log " << d << "/access.log;\n"
       << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
       << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
       << "  scgi_temp_path " << d << "/scgi;\n"
       << httpBlock << "\n}\n";
  std::ofstream(d + "/nginx.conf") << conf.str();
  std::error_code ec;
  // Attempts share the folder, so without this ErrorLog would quote an earlier failure too.
  fs::remove(d + "/error.log", ec);
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    const std::string conf = d + "/nginx.conf", log = d + "/error.log";
    // "daemon off" keeps the master in the forked child itself, so pid_ is the process to wait for
    // and signal.
    execl("/usr/sbin/nginx", "nginx", "-p", d.c_str(), "-e", log.c_str(), "-c", conf.c_str(), "-g",
          "daemon off;", static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the test.
    _exit(127);
  }
  // Waiting for a process to come up, not for time to pass: poll until it answers or exits.
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    // This wait reaps the child, so pid_ is cleared to keep Stop from signalling a number the
    // system may reuse.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why = "nginx exited: " + ErrorLog();
      return false;
    }
    bool all = true;
    for (int p : ports_) all = all && Accepts(p);
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  why = "nginx did not listen: " + ErrorLog();
  Stop();
  return false;
}

std::string NginxServer::ErrorLog() const {
  std::ifstream in(dir_ + "/error.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);  // fast shutdown: the master ends its workers and exits
  // A wait interrupted by a signal returns -1 and is tried again.
  while (waitpid(pid_, nullptr, 0) < 0) {
  }
  pid_ = -1;
}

NginxServer::~NginxServer() {
  // nginx has to be gone before its folder is, since it keeps its logs and temp files there.
  Stop();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

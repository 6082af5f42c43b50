/*
 * Builds a throwaway PostgreSQL data folder, starts a server on it and tears both down again.
 * Start fills the object step by step, and an early return destroys the half-built object, whose
 * destructor cleans up as much as its fields say exists. So dir_ is set as soon as the folder is
 * made, and running_ only once pg_ctl has succeeded. Restart and the destructor reuse the paths
 * and the asNobody_ choice that Start stored, and run their programs through the same helper.
 */
#include "tests/server/PgCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace server::test {
namespace fs = std::filesystem;
namespace {

// Returns the bin folder with the highest major version, or an empty string. A missing parent
// folder only sets ec, and the loop then has nothing to visit.
std::string FindBinDir() {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) found.push_back(bin.string());
  }
  if (found.empty()) return {};
  // Versions compare as numbers: as text "9.6" would sort after "16", while atoi gives 9 and 16.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::atoi(fs::path(a).parent_path().filename().c_str()) <
           std::atoi(fs::path(b).parent_path().filename().c_str());
  });
  return found.back();
}

// Runs a program without a shell, its output into `log`; true when it exits with 0.
bool Run(std::vector<std::string> argv, const std::string& log) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, and the parent sees 127 as a failure.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated until the child's status is in.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::unique_ptr<PgCluster> PgCluster::Start(std::string& why) {
  auto cluster = std::make_unique<PgCluster>(Token{});
  cluster->binDir_ = FindBinDir();
  if (cluster->binDir_.empty()) {
    why = "no PostgreSQL server binaries under /usr/lib/postgresql/*/bin";
    return nullptr;
  }
  std::string pattern = (fs::temp_directory_path() / "brondel-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    why = "cannot make a temp folder";
    return nullptr;
  }
  cluster->dir_ = pattern;
  cluster->asNobody_ = geteuid() == 0;
  if (cluster->asNobody_) {
    passwd* nobody = getpwnam("nobody");
    // mkdtemp makes the folder accessible to its owner alone, so "nobody" could not enter it
    // without the chown.
    if (!nobody || chown(cluster->dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
        !fs::exists("/usr/sbin/runuser")) {
      why = "running as root and cannot hand the cluster to user nobody";
      return nullptr;
    }
  }
  auto command = [&](std::vector<std::string> argv) {
    if (cluster->asNobody_) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "nobody", "--"});
    return Run(argv, cluster->dir_ + "/setup.log");
  };
  const std::string data = cluster->dir_ + "/data";
  const std::vector<std::string> initdb = {
      cluster->binDir_ + "/initdb", "-A", "trust", "-U", "brondel", "-E", "UTF8", "--locale=C", "--no-sync",
      "--no-instructions",          "-D"};
  auto initdbInto = [&](const std::string& target) {
    std::vector<std::string> argv = initdb;
    argv.push_back(target);
    return command(argv);
  };
  // Every test process needs a cluster, and initdb is most of the start-up time: keep one
  // initialised copy next to the test binaries and copy it. Only inside a build tree (ctest runs
  // from its top): a benchmark started from the source folder must not leave a cluster there.
  bool copied = false;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  // The version is part of the name: /usr/lib/postgresql/16/bin gives tests/pg-template-16, so
  // another version never gets this copy.
  fs::path cache =
      here / "tests" / ("pg-template-" + fs::path(cluster->binDir_).parent_path().filename().string());
  if (!ec && fs::exists(here / "CMakeCache.txt") && fs::is_directory(cache.parent_path())) {
    if (!fs::exists(cache / "PG_VERSION")) {
      // The pid keeps parallel test processes apart, and a folder beside the cache lets the rename
      // publish a finished template in one step.
      fs::path staging = cache.string() + ".tmp-" + std::to_string(getpid());
      fs::create_directory(staging, ec);
      passwd* nobody = cluster->asNobody_ ? getpwnam("nobody") : nullptr;
      if (!ec && (!nobody || chown(staging.c_str(), nobody->pw_uid, nobody->pw_gid) == 0) &&
          initdbInto(staging.string())) {
        fs::rename(staging, cache, ec);  // another test process may have won the race: fine
      }
      fs::remove_all(staging, ec);
    }
    // Checked again because the template may come from another process. cp -a keeps owner and
    // modes, which the server checks on its data folder.
    copied = fs::exists(cache / "PG_VERSION") && command({"/bin/cp", "-a", cache.string(), data});
  }
  if (!copied && !initdbInto(data)) {
    why = "initdb failed (see " + cluster->dir_ + "/setup.log)";
    return nullptr;
  }
  // Socket only, no TCP: nothing outside this folder can reach the cluster, and no port can clash.
  std::string serverOptions = "-k " + cluster->dir_ +
                              " -c listen_addresses= -c fsync=off -c synchronous_commit=off"
                              " -c full_page_writes=off -c shared_buffers=128MB";
  // Restart passes the same options, so the socket stays where conninfo_ points.
  cluster->serverOptions_ = serverOptions;
  if (!command({cluster->binDir_ + "/pg_ctl", "-D", data, "-o", serverOptions, "-l",
                cluster->dir_ + "/server.log", "-w", "-t", "30", "start"})) {
    why = "pg_ctl start failed (see " + cluster->dir_ + "/server.log)";
    return nullptr;
  }
  cluster->running_ = true;
  // libpq takes a host that starts with a slash as a socket folder. The port only names the socket
  // file there, so several clusters can all use 5432.
  cluster->conninfo_ = "host=" + cluster->dir_ + " port=5432 user=brondel dbname=postgres";
  return cluster;
}

// The first call's outcome is final: a failed start is not tried again, and later callers get the
// same null and the same reason.
PgCluster* PgCluster::Shared(std::string& why) {
  static std::string reason;
  static std::unique_ptr<PgCluster> shared = Start(reason);
  why = reason;
  return shared.get();
}

// The first line of postmaster.pid is the process id; a missing or unreadable file gives -1.
int PgCluster::postmasterPid() const {
  std::ifstream file(dir_ + "/data/postmaster.pid");
  int pid = -1;
  return file >> pid ? pid : -1;
}

// Immediate mode skips the shutdown checkpoint, so the server goes through crash recovery as it
// comes back.
bool PgCluster::Restart() {
  std::vector<std::string> argv{binDir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-o", serverOptions_,
                                "-l", dir_ + "/server.log", "-w", "-t", "30", "restart"};
  if (asNobody_) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "nobody", "--"});
  running_ = Run(argv, dir_ + "/setup.log");
  return running_;
}

PgCluster::~PgCluster() {
  if (running_) {
    std::vector<std::string> argv{binDir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"};
    if (asNobody_) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "nobody", "--"});
    Run(argv, dir_ + "/setup.log");
  }
  // The server is stopped before its files go, and the error code keeps remove_all from throwing
  // out of a destructor.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace server::test

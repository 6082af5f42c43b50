#pragma once

#include <memory>
#include <string>

namespace server::test {

// A throwaway PostgreSQL cluster in a temp folder, reachable only through a Unix socket in
// that folder, removed when this object dies. initdb refuses to run as root, so under root the
// cluster runs as "nobody" in a folder that user owns.
class PgCluster {
 public:
  // nullptr with `why` set when no PostgreSQL server binaries are installed or it cannot start.
  static std::unique_ptr<PgCluster> Start(std::string& why);
  // The one cluster of this process, started on first use and stopped at exit.
  static PgCluster* Shared(std::string& why);
  struct Token {
   private:
    Token() = default;
    friend class PgCluster;
  };
  explicit PgCluster(Token) {}
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // libpq connection words for the "postgres" database of the cluster.
  const std::string& conninfo() const { return conninfo_; }
  // The server's main process (its sessions are its children); -1 when it is not running.
  int postmasterPid() const;
  // Stops the cluster at once (as a crash would) and starts it again on the same socket; false
  // when it does not come back.
  bool Restart();

 private:
  std::string binDir_;
  std::string dir_;
  std::string conninfo_;
  std::string serverOptions_;
  bool asNobody_ = false;
  bool running_ = false;
};

}  // namespace server::test

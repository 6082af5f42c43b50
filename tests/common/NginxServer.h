#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// A throwaway nginx from the system's package, run as the test's own user in a temp folder and
// stopped when this object dies. The test writes the `http { }` block's inside; "@PORTn@" in it
// becomes the n-th free loopback port (n from 0), "@DIR@" the folder.
class NginxServer {
 public:
  // nullptr with `why` when nginx is not installed, the configuration is refused, or it does
  // not come up (its error log is quoted). `workers` is its worker processes.
  static std::unique_ptr<NginxServer> Start(const std::string& httpBlock, int ports, std::string& why,
                                            int workers = 2);
  NginxServer() = default;
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port(int n = 0) const { return ports_.at(n); }
  const std::string& dir() const { return dir_; }
  pid_t pid() const { return pid_; }  // the master; the workers are its children
  // Everything nginx wrote to its error log so far.
  std::string ErrorLog() const;
  void Stop();

 private:
  bool Launch(const std::string& config, int workers, std::string& why);

  std::string dir_;
  std::vector<int> ports_;
  pid_t pid_ = -1;
};

/*
 * Runs a real redis-server as a child process and talks to it through hiredis. Start finds the
 * binary, makes a temp folder and tries up to five ports, while Launch forks the server and polls
 * it with Ask until it answers PING. pid_ is the shared state: it is positive only while there is
 * a child to signal and reap. Restart reuses the port, folder and options that Start stored.
 */
#include "tests/server/RedisServer.h"

#include <hiredis/hiredis.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/common/RefusedPort.h"

namespace server::test {
namespace fs = std::filesystem;

std::unique_ptr<RedisServer> RedisServer::Start(std::string& why, std::vector<std::string> extra) {
  auto redis = std::make_unique<RedisServer>();
  // The loop does not stop at the first hit, so a binary in a later folder wins over one in an
  // earlier folder.
  for (const char* dir : {"/usr/bin", "/usr/sbin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(dir) / "redis-server"))
      redis->binary_ = (fs::path(dir) / "redis-server").string();
  }
  if (redis->binary_.empty()) {
    why = "redis-server is not installed";
    return nullptr;
  }
  std::string pattern = (fs::temp_directory_path() / "brondel-redis-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    why = "cannot make a temp folder";
    return nullptr;
  }
  redis->dir_ = pattern;
  // Ask needs the password to log in, so it is picked out before the options are moved away. The
  // bound i + 1 skips a last word that has no value after it.
  for (std::size_t i = 0; i + 1 < extra.size(); ++i) {
    if (extra[i] == "--requirepass") redis->password_ = extra[i + 1];
  }
  redis->extra_ = std::move(extra);
  // Another process may take the port between the pick and the start: pick again then.
  for (int attempt = 0; attempt < 5; ++attempt) {
    redis->port_ = RefusedPort().port();  // free once that holder lets go
    if (redis->port_ > 0 && redis->Launch()) return redis;
  }
  why = "redis-server did not start (see " + redis->dir_ + "/redis.log)";
  return nullptr;
}

bool RedisServer::Launch() {
  std::vector<std::string> argv = {binary_,  "--port",    std::to_string(port_), "--bind",      "127.0.0.1",
                                   "--save", "",          "--appendonly",        "no",          "--dir",
                                   dir_,     "--logfile", dir_ + "/redis.log",   "--daemonize", "no"};
  argv.insert(argv.end(), extra_.begin(), extra_.end());
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Waiting for a process to come up, not for time to pass: poll until it answers or exits.
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    // A child that ended early, for example because the port was taken, is reaped here. pid_ is
    // reset so that Stop does not signal a process that is gone.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    // With 500 rounds of 10 ms the server gets at least 5 seconds. Ask logs in first, so this
    // works with a password too.
    if (Ask({"PING"}) == "PONG") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Stop();
  return false;
}

void RedisServer::Stop() {
  // Makes a second Stop harmless, and keeps kill away from -1, which would signal every process
  // this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0) {
  }
  pid_ = -1;
}

bool RedisServer::Restart() {
  Stop();
  return Launch();
}

RedisServer::~RedisServer() {
  Stop();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string RedisServer::Ask(const std::vector<std::string>& words) const {
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, timeval{1, 0});
  if (!c || c->err) {
    redisFree(c);
    return "(no connection)";
  }
  auto command = [&](const std::vector<std::string>& w) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& word : w) {
      argv.push_back(word.data());
      lengths.push_back(word.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    // An error reply also carries its message in str, so callers see the error text as the answer.
    std::string text = !reply                               ? "(failed)"
                       : reply->type == REDIS_REPLY_INTEGER ? std::to_string(reply->integer)
                       : reply->type == REDIS_REPLY_NIL     ? "(nil)"
                       : reply->str                         ? std::string(reply->str, reply->len)
                                                            : "";
    freeReplyObject(reply);
    return text;
  };
  if (!password_.empty()) command({"AUTH", password_});
  std::string answer = command(words);
  redisFree(c);
  return answer;
}

}  // namespace server::test

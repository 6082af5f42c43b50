/*
 * Starts the server process and ties its parts together: the command line becomes options, the
 * options become listeners, a log, storage and services, and the main thread then serves until it
 * is told to stop. What can fail cheaply comes first, so a bad option or a taken port ends the
 * process before the storage is opened. The long-lived objects are locals of one try block that
 * hold pointers and references to each other, so the order they are declared in is also the order
 * they may depend on each other. A second thread waits for signals and is joined before those
 * locals go.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>

#include "server/AccessLog.h"
#include "server/AdminCommand.h"
#include "server/ApiService.h"
#include "server/Clock.h"
#include "server/GameServer.h"
#include "server/Metrics.h"
#include "server/MetricsServer.h"
#include "server/Options.h"
#include "server/RedisReplayStore.h"
#include "server/ServerMetrics.h"
#include "server/Settings.h"
#include "server/ReplayVerifiers.h"
#include "server/StorageFactory.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << "brondel-server " BRONDEL_VERSION "\n";
    return 0;
  }
  // Taken before the options are parsed: the words after "admin" go to the command unparsed, and
  // the database it is given is the default one.
  if (!args.empty() && args[0] == "admin") {
    return server::RunAdminCommand({args.begin() + 1, args.end()}, server::DefaultServerOptions().db,
                                   std::cout, std::cerr);
  }
  std::string error;
  auto options = server::ParseServerOptions(args, error);
  // Exit status 2 means the command line was not understood; a failure while starting gives 1.
  if (!options) {
    std::cerr << "brondel-server: " << error << "\n(see --help)\n";
    return 2;
  }
  if (options->help) {
    std::cout << server::ServerHelpText();
    return 0;
  }

  // Every connection is a descriptor, and the usual soft limit of 1,024 is a few hundred phones:
  // take all the system allows this process (the unit sets it; the server cannot raise the hard one).
  rlimit files{};
  // Neither call has to succeed: when one fails, the server goes on with the limit it was started
  // with.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by one waiting thread, not by a handler, so stopping can use the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // A new thread inherits the mask of the thread that creates it, so this has to come before the
  // objects below, which may start threads. A thread with these signals unblocked could be handed
  // a SIGTERM, whose default action ends the process without game.Stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    server::GameSettings settings = server::LoadGameSettings(options->settingsFile);
    // The port first: a server that cannot listen makes no database file.
    std::string bindError;
    const int listener = server::HttpServer::Listen(options->bind, options->port, bindError);
    if (listener < 0) {
      std::cerr << "brondel-server: cannot listen on " << options->bind << ":" << options->port << ": "
                << bindError << "\n";
      return 1;
    }
    // The operator's scrape address, bound before anything is made too.
    int metricsListener = -1;
    // Without a metrics address metricsListener stays -1, and the tests for >= 0 further down then
    // leave out both the metrics and their server.
    if (!options->metricsBind.empty()) {
      const server::BindAddress at = *server::ParseBindAddress(options->metricsBind);
      metricsListener = server::HttpServer::Listen(at.address, at.port, bindError);
      if (metricsListener < 0) {
        std::cerr << "brondel-server: cannot listen for metrics on " << options->metricsBind << ": "
                  << bindError << "\n";
        return 1;
      }
    }
    // Declared before the game server, which gets a pointer to it, and so destroyed after it. The
    // waiter thread uses it too, and is joined before this scope ends.
    server::AccessLog accessLog;
    if (!options->accessLog.empty()) {
      std::string logError;
      if (!accessLog.Open(options->accessLog, logError)) {
        std::cerr << "brondel-server: " << logError << "\n";
        return 1;
      }
    }
    auto storage = server::OpenStorage(options->db);
    std::cerr << "brondel-server: database " << server::DescribeStorage(options->db) << "\n";
    server::SystemClock clock;
    // Stays null when no Redis address is given, and the service below is then passed a null
    // replay store.
    std::unique_ptr<server::RedisReplayStore> redis;
    if (!options->redis.empty()) {
      server::RedisOptions redisOptions;
      redisOptions.address = *server::ParseRedisAddress(options->redis);
      server::ReadRedisCredentials(redisOptions);
      redis = std::make_unique<server::RedisReplayStore>(redisOptions, clock);
      // Serves even when Redis is not up yet: the store says so and tries again as requests come.
      if (redis->Check()) std::cerr << "brondel-server: rands are kept in " << redis->Describe() << "\n";
    }
    server::ApiService api(settings, *storage, clock, options->limits, redis.get());
    server::HttpOptions http;
    http.bind = options->bind;
    http.port = options->port;
    http.configDir = options->configDir;
    http.staticDir = options->staticDir;
    http.publicUrl = options->publicUrl;
    http.maxConnectionsPerAddress = options->connectionsPerAddress;
    http.trustedProxies = options->trustedProxies;
    http.webOrigins = options->webOrigins;
    http.webDir = options->webDir;
    // The socket opened at the top is handed on here, so the port is not opened a second time.
    http.listener = listener;
    if (!options->accessLog.empty()) http.accessLog = &accessLog;
    // http carries a pointer to this object into the game server, so it must be declared before
    // the game server and outlive it.
    server::ServerMetrics metrics(server::GameServer::ScriptsCounted());
    if (metricsListener >= 0) http.metrics = &metrics;
    server::GameServer game(api, http);
    // The replays of the players' plays, verified beside the serving (child processes of their own).
    std::unique_ptr<server::ReplayVerifiers> verifiers;
    // The verifiers are declared after the storage and the clock they are given, so they are
    // destroyed before either of them. With a count of 0 the pointer stays null.
    if (options->verifiers > 0) {
      const std::string program = options->verifier.empty() ? server::DefaultVerifierPath() : options->verifier;
      verifiers = std::make_unique<server::ReplayVerifiers>(*storage, clock, options->verifiers, program,
                                                            options->settingsFile);
      std::cerr << "brondel-server: " << options->verifiers << " replay verifiers (" << program << ")\n";
    }
    if (options->limits.verifiedBoards) std::cerr << "brondel-server: the boards show verified scores only\n";
    // The port announced is the one Bind returns, not the one in the options. std::endl flushes
    // the line, so whoever reads the output through a pipe sees it at once.
    const int port = game.Bind();
    std::cout << "brondel-server: listening on http://" << options->bind << ":" << port << settings.apiPath
              << std::endl;
    std::unique_ptr<server::MetricsServer> metricsServer;
    if (metricsListener >= 0) {
      // The sources refer to locals of this block and run when a scrape renders the metrics. That
      // holds because metricsServer is declared after all of them and is destroyed first, and
      // because it starts only once every source has been added.
      metrics.AddSource([&game](server::MetricsText& out) { game.WriteMetrics(out); });
      metrics.AddSource([&storage](server::MetricsText& out) { storage->WriteMetrics(out); });
      metrics.AddSource([&api](server::MetricsText& out) { api.replayStore().WriteMetrics(out); });
      // The database option is captured by copy. When no log size can be given, the family is left
      // out of the scrape instead of being shown as 0.
      metrics.AddSource([db = options->db](server::MetricsText& out) {
        if (auto bytes = server::WriteAheadLogBytes(db)) {
          out.Family("brondel_wal_bytes", "gauge", "Bytes of the SQLite write-ahead log file now.");
          out.Sample("brondel_wal_bytes", "", static_cast<double>(*bytes));
        }
      });
      metricsServer =
          std::make_unique<server::MetricsServer>(metricsListener, [&metrics] { return metrics.Render(); });
      // The parsed address comes without its brackets, so they are put back for IPv6: in a URL the
      // colons of the address would otherwise run into the one before the port.
      const bool v6 = options->metricsBind.front() == '[';
      const server::BindAddress at = *server::ParseBindAddress(options->metricsBind);
      std::cout << "brondel-server: metrics on http://" << (v6 ? "[" + at.address + "]" : at.address) << ":"
                << metricsServer->port() << "/metrics" << std::endl;
      metricsServer->Start();
    }

    // Written by the main thread and read by the waiter, hence atomic. It tells a stop asked for
    // by a signal from Serve returning by itself.
    std::atomic<bool> served{false};
    std::thread waiter([&] {
      int signal = 0;
      // SIGHUP: the log files were rotated; anything else stops the server.
      while (sigwait(&stopSignals, &signal) == 0 && signal == SIGHUP && !served) accessLog.Reopen();
      if (!served) std::cout << "brondel-server: stopping" << std::endl;
      // Runs on both ways out: after a signal it is what makes Serve return, and when Serve has
      // ended by itself it is called after the fact.
      game.Stop();
    });
    game.Serve();
    // Set before the signal is sent, so the waiter it wakes sees true and does not print
    // "stopping".
    served = true;
    // Must come before the join, after which the handle is no longer valid. SIGTERM is blocked in
    // the waiter as well, so it only ends sigwait and does not kill the process.
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter when Serve ended by itself
    waiter.join();
  } catch (const std::exception& e) {
    // An exception during the setup arrives here after the objects built so far have been
    // destroyed, in reverse order.
    std::cerr << "brondel-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

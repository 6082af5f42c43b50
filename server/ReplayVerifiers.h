#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/Storage.h"

namespace server {

// How one run of the verifier program went.
struct VerifierRun {
  bool ran = false;    // it ran to its end and printed a verdict
  std::string error;   // why not
  std::string output;  // its verdict line (JSON)
};

struct VerifierLimits {
  int seconds = 120;                     // wall time one record may take
  std::int64_t memoryBytes = 1LL << 30;  // address space of the process (the game maps a lot it never touches)
  std::size_t maxOutputBytes = 64 * 1024;
};

// Runs `program` (brondel-verify) on one record: the record's bytes (base64 of the game's zlib
// stream, decoded here) on its standard input, its verdict line from its standard output. The
// process has limits of its own: it is playing a record from the internet.
VerifierRun RunVerifier(const std::string& program, const std::string& settingsFile, const std::string& record,
                        const VerifierLimits& limits = {});

// The verdict line as the storage keeps it. A record the program verified still fails when it
// is another player's than the one who sent it.
ReplayResult JudgeVerdict(const std::string& output, std::int32_t sender);

// The path of brondel-verify beside this program.
std::string DefaultVerifierPath();

// Verifies one record now: runs the program, judges and stores the verdict (rejections are
// logged). Nullopt when the program could not run and the record should wait again.
std::optional<ReplayResult> VerifyJob(Storage& storage, const Clock& clock, const ReplayJob& job,
                                      const std::string& program, const std::string& settingsFile,
                                      const VerifierLimits& limits = {});

// A pool of workers, each taking records from the database's queue (shared by every server on
// it) and running one verifier process at a time.
class ReplayVerifiers {
 public:
  // A record taken longer ago than this by a worker that never answered waits again.
  static constexpr std::int64_t kStaleMs = 10 * 60 * 1000;
  // A record that made the program fail this often is rejected.
  static constexpr int kMaxAttempts = 3;

  ReplayVerifiers(Storage& storage, const Clock& clock, int workers, std::string program, std::string settingsFile);
  ~ReplayVerifiers();
  ReplayVerifiers(const ReplayVerifiers&) = delete;
  ReplayVerifiers& operator=(const ReplayVerifiers&) = delete;

  std::int64_t verified() const { return verified_; }
  std::int64_t rejected() const { return rejected_; }

 private:
  void Work();

  Storage& storage_;
  const Clock& clock_;
  std::string program_, settingsFile_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> verified_{0}, rejected_{0};
  std::vector<std::thread> threads_;
};

}  // namespace server

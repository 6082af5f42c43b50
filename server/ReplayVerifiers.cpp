/*
 * Checks stored game records by running a separate verifier program on each and storing what it
 * says. Worker threads in Work take jobs from the storage; VerifyJob passes the record to
 * RunVerifier, which returns the program's first output line, and JudgeVerdict turns that line
 * into a result. A verifier that could not run is kept apart from one that rejected the record:
 * only the former makes VerifyJob return nullopt, upon which Work gives the job back for another
 * attempt. Each run has its own child process and pipes, so workers share only the storage, the
 * settings, the counters and the stop flag.
 */
#include "server/ReplayVerifiers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/platform/Deflate.h"
#include "engine/platform/Files.h"
#include "engine/platform/Folders.h"
#include "server/ErrorLog.h"

namespace server {
namespace {

// Ends still at -1 were never opened, so this also works after only one of two pipes was made.
void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) ::close(fds[i]);
}

}  // namespace

// The bare name is taken relative to the current directory, since execv does not search PATH.
std::string DefaultVerifierPath() {
  const std::string dir = engine::Folders::ExecutableDir();
  return dir.empty() ? "brondel-verify" : engine::Files::Join(dir, "brondel-verify");
}

VerifierRun RunVerifier(const std::string& program, const std::string& settingsFile, const std::string& record,
                        const VerifierLimits& limits) {
  VerifierRun run;
  const auto stream = engine::Base64UrlDecode(record);
  if (!stream) {
    // The upload checked it; a row changed in the database since is refused by the program
    // as well, so give it the bytes as they are.
    run.error = "the stored record is not base64";
  }
  const std::string input = stream ? *stream : record;

  int in[2] = {-1, -1}, out[2] = {-1, -1};
  // Close-on-exec matters because several workers fork at once: another child holding a copy of
  // in[1] would keep this one from ever seeing the end of its input. The copies dup2 makes lose
  // the flag, so the child keeps its own two.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    CloseBoth(in);
    CloseBoth(out);
    run.error = std::string("cannot make pipes: ") + std::strerror(errno);
    return run;
  }
  // Arguments and limits are prepared before the fork, because allocating in the child could wait
  // forever for a lock another thread held.
  std::vector<std::string> args = {program};
  if (!settingsFile.empty()) {
    args.push_back("--settings");
    args.push_back(settingsFile);
  }
  args.push_back("-");
  // These point into `args`, which must not change from here on; execv needs the closing null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  // The soft limit sends SIGXCPU, the hard one a second later kills. Both count processor time
  // only, so a child that merely waits is left to the deadline below.
  const rlimit cpu{static_cast<rlim_t>(limits.seconds), static_cast<rlim_t>(limits.seconds + 1)};
  const rlimit noCore{0, 0};

  const pid_t pid = ::fork();
  if (pid < 0) {
    CloseBoth(in);
    CloseBoth(out);
    run.error = std::string("cannot start the verifier: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    // The child of a threaded process: only calls that are safe after fork, then exec.
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
#ifndef __SANITIZE_ADDRESS__
    // (A sanitized build's program maps terabytes of shadow memory it never touches.)
    ::setrlimit(RLIMIT_AS, &memory);
#else
    (void)memory;
#endif
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);

  // A steady clock, so setting the system time neither shortens nor stretches the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  std::size_t written = 0;
  int inFd = in[1], outFd = out[0];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  bool tooMuch = false, late = false;
  // Writing and reading share one loop: with all the input written first, each side could wait on
  // a full pipe for the other. The normal way out is the child closing its output.
  while (outFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    // The output is always entry 0; entry 1 is filled only while input remains, hence the inFd
    // test before its revents are read.
    fds[n++] = {outFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    // Waits at most a second at a time, which also keeps the value within an int; the deadline is
    // checked again on each round.
    if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A non-blocking write takes only what fits: if 65536 of 100000 bytes go, the next round
      // continues with the other 34464.
      const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      // Counting the rest as written closes the pipe below, while a verdict already given can
      // still be read.
      if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();  // it stopped reading
      if (written >= input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      char chunk[4096];
      const ssize_t r = ::read(outFd, chunk, sizeof chunk);
      if (r > 0) {
        run.output.append(chunk, static_cast<std::size_t>(r));
        // Checked after appending, so the output can pass the limit by at most one chunk.
        if (run.output.size() > limits.maxOutputBytes) {
          tooMuch = true;
          break;
        }
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(outFd);
        outFd = -1;
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  if (late || tooMuch) ::kill(pid, SIGKILL);
  int status = 0;
  // Waits for the child in every case, so that it does not stay behind as a zombie; a signal to
  // this thread only repeats the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the signal, as the kill above would otherwise be reported as the verifier ending
  // on signal 9.
  if (late) {
    run.error = "the verifier took longer than " + std::to_string(limits.seconds) + " s";
  } else if (tooMuch) {
    run.error = "the verifier said too much";
  } else if (WIFSIGNALED(status)) {
    run.error = "the verifier ended on signal " + std::to_string(WTERMSIG(status));
  } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    // Exit codes 0 and 1 both go on to the verdict; a failed execv ends here with 127.
    run.error = "the verifier could not run (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  } else if (run.output.find('\n') == std::string::npos) {
    run.error = "the verifier gave no verdict";
  } else {
    // Only the first line counts, and it needs its newline, so a line cut off midway is no
    // verdict. The clear drops the base64 error set earlier, since the program has judged the
    // record itself.
    run.output.resize(run.output.find('\n'));
    run.ran = true;
    run.error.clear();
  }
  return run;
}

ReplayResult JudgeVerdict(const std::string& output, std::int32_t sender) {
  ReplayResult result;
  // With exceptions off, bad JSON gives a discarded value, which is no object either, so both
  // cases end here.
  const nlohmann::json v = nlohmann::json::parse(output, nullptr, false);
  if (!v.is_object()) {
    result.reason = "the verifier's verdict is not JSON";
    return result;
  }
  // A missing key or one of the wrong type reads as empty, 0 or false, never as an exception.
  auto text = [&](const char* key) { return v.contains(key) && v[key].is_string() ? v[key].get<std::string>() : ""; };
  auto number = [&](const char* key) {
    return v.contains(key) && v[key].is_number_integer() ? v[key].get<std::int64_t>() : std::int64_t{0};
  };
  auto flag = [&](const char* key) { return v.contains(key) && v[key].is_boolean() && v[key].get<bool>(); };
  // Filled in before the verdict is looked at, so that VerifyJob can name the kind and claimed
  // score of a rejected record.
  result.kind = text("kind");
  result.course = static_cast<int>(number("course"));
  result.stage = static_cast<int>(number("stage"));
  result.claimed = static_cast<std::int32_t>(number("claimed"));
  result.score = static_cast<std::int32_t>(number("score"));
  result.runId = text("run");
  // Course 4 counts, course 5 does not, and neither does any training or custom run.
  result.boardable = !flag("training") && !flag("custom") &&
                     (result.kind == "hoops" || (result.kind == "course" && result.course >= 1 && result.course <= 4));
  if (text("verdict") != "verified") {
    result.reason = text("reason").empty() ? "rejected by the verifier" : text("reason");
    return result;
  }
  // A sound record of somebody else's run is refused. The user must be a JSON string: "42" matches
  // sender 42, while a bare 42 reads as empty and is reported as (none).
  if (text("user") != std::to_string(sender)) {
    result.reason = "a record of player " + (text("user").empty() ? std::string("(none)") : text("user")) +
                    ", sent by player " + std::to_string(sender);
    return result;
  }
  result.verified = true;
  return result;
}

std::optional<ReplayResult> VerifyJob(Storage& storage, const Clock& clock, const ReplayJob& job,
                                      const std::string& program, const std::string& settingsFile,
                                      const VerifierLimits& limits) {
  const VerifierRun run = RunVerifier(program, settingsFile, job.record, limits);
  if (!run.ran) {
    ServerErrorLog().Report("replay verification failed", "record " + std::to_string(job.id) + ": " + run.error);
    // Nothing is stored yet, so the caller must give the job back. Once the attempts are used up,
    // the failure is stored as the final result and the record stops going round.
    if (job.attempts < ReplayVerifiers::kMaxAttempts) return std::nullopt;
    ReplayResult failed;
    failed.reason = "the verifier failed on it " + std::to_string(job.attempts) + " times: " + run.error;
    storage.FinishReplay(job.id, failed, clock.NowMs());
    return failed;
  }
  const ReplayResult result = JudgeVerdict(run.output, job.userId);
  storage.FinishReplay(job.id, result, clock.NowMs());
  if (!result.verified) {
    // A rejected score never shows on a verified board; the operator hears of each one.
    ServerErrorLog().Say("player " + std::to_string(job.userId) + ": replay " + std::to_string(job.id) + " (" +
                         (result.kind.empty() ? std::string("unreadable") : result.kind) + ", claimed " +
                         std::to_string(result.claimed) + ") rejected: " + result.reason);
  }
  return result;
}

ReplayVerifiers::ReplayVerifiers(Storage& storage, const Clock& clock, int workers, std::string program,
                                 std::string settingsFile)
    : storage_(storage), clock_(clock), program_(std::move(program)), settingsFile_(std::move(settingsFile)) {
  // Started in the body, after the members above are set, because Work uses them at once. With 0
  // workers no record is taken.
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

// Workers look at the flag only between records, so this waits for any verification under way.
ReplayVerifiers::~ReplayVerifiers() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
}

void ReplayVerifiers::Work() {
  // An idle worker looks at the queue every tenth of a second; a busy one takes the next record
  // as soon as it is done with one.
  constexpr auto kIdle = std::chrono::milliseconds(100);
  while (!stop_) {
    std::optional<ReplayJob> job;
    try {
      const std::int64_t now = clock_.NowMs();
      job = storage_.TakeReplay(now, now - kStaleMs);
    } catch (const std::exception& e) {
      ServerErrorLog().Report("taking a replay record failed", e.what());
    }
    // A failed take also ends up here, so a broken database is asked about ten times a second, not
    // without pause.
    if (!job) {
      std::this_thread::sleep_for(kIdle);
      continue;
    }
    // An exception leaving a thread's function would end the whole server, so it is caught and
    // reported here.
    try {
      if (const auto result = VerifyJob(storage_, clock_, *job, program_, settingsFile_)) {
        // A record given up after its last attempt counts as rejected too.
        ++(result->verified ? verified_ : rejected_);
      } else {
        // Given back before the pause, which keeps this worker from running through attempts at
        // full speed while the verifier cannot run.
        storage_.ReleaseReplay(job->id);
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    } catch (const std::exception& e) {
      ServerErrorLog().Report("storing a replay verdict failed", e.what());
    }
  }
}

}  // namespace server

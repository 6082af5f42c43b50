/*
 * Carries out the operator's admin commands on the server's database and answers with an exit
 * code: 0 when done, 1 when the work failed, 2 when the command line is wrong. RunAdminCommand
 * picks the command from the first words; import, check, secret reset and replays have a function
 * each, while gifts are handled in place. Each command reads its options as pairs of key and value
 * laid over defaults before it opens the database. An exception from the storage becomes a message
 * on `err` and exit code 1.
 */
#include "server/AdminCommand.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "server/Board.h"
#include "server/Clock.h"
#include "server/Fields.h"
#include "server/Options.h"
#include "server/ReplayVerifiers.h"
#include "server/StorageFactory.h"

namespace server {
namespace {

constexpr const char* kUsage =
    "usage: brondel-server admin gift add --user ID --code CODE --tickets N [--db DB]\n"
    "       brondel-server admin gift list [--user ID] [--db DB]\n"
    "       brondel-server admin import --board BOARD [--file ROWS] [--db DB]\n"
    "       brondel-server admin check [--db DB]\n"
    "       brondel-server admin player reset-secret --user ID [--db DB]\n"
    "       brondel-server admin replay show --user ID [--db DB]\n"
    "       brondel-server admin replay verify --user ID [--db DB] [--verifier PATH] [--settings FILE]\n"
    "         show: the player's replay records and what each board holds of theirs (verified,\n"
    "         rejected or unverified); verify: plays each of them again now and stores the verdicts\n"
    "         BOARD: total, course:C, stage:C:S or hoop9; ROWS (default: standard input):\n"
    "         one \"USER SCORE [REACHED_AT_MS]\" a line; missing users are made; USER is an id\n"
    "         this server handed out, or any up to 1073741823 when it has no players yet\n";

// Names the mistake, prints the whole usage text and returns 2, so that callers can write `return
// Usage(...)` and a script can tell a mistyped command from work that failed (1).
int Usage(std::ostream& err, const std::string& why) {
  err << "brondel-server admin: " << why << "\n" << kUsage;
  return 2;
}

// Turns the board names of the usage text into board numbers; BoardName goes the other way. For
// "stage:2:3" the prefix is cut off, the colon splits "2:3" into course 2 and stage 3, and both
// must lie within the game's courses and stages. Whatever fits none of the forms gives nullopt,
// the empty text of a missing --board included.
std::optional<int> ParseBoard(const std::string& text) {
  if (text == "total") return kTotalBoard;
  if (text == "hoop9") return kHoop9Board;
  auto number = [](std::string_view t) { return ParseDecimal(t, 0, 99); };
  if (text.starts_with("course:")) {
    auto c = number(std::string_view(text).substr(7));
    if (c && *c >= 1 && *c <= kCourseCount) return CourseBoard(static_cast<int>(*c));
  }
  if (text.starts_with("stage:")) {
    std::string_view rest = std::string_view(text).substr(6);
    auto colon = rest.find(':');
    if (colon != std::string_view::npos) {
      auto c = number(rest.substr(0, colon)), s = number(rest.substr(colon + 1));
      if (c && s && *c >= 1 && *c <= kCourseCount && *s >= 1 && *s <= kStagesPerCourse) {
        return StageBoard(static_cast<int>(*c), static_cast<int>(*s));
      }
    }
  }
  return std::nullopt;
}

// All rows or none: a bad line is named and nothing is imported.
int Import(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
           std::ostream& err) {
  // Options that are not given keep these defaults, and one given twice keeps its last value. "-"
  // stands for standard input.
  std::map<std::string, std::string> values{{"--db", defaultDb}, {"--file", "-"}};
  // args[0] is the command word, so the pairs start at 1; a key at the very end has no value and
  // is refused below.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& key = args[i];
    if (key != "--db" && key != "--board" && key != "--file") return Usage(err, "unknown option " + key);
    if (i + 1 >= args.size()) return Usage(err, key + " needs a value");
    values[key] = args[i + 1];
  }
  auto board = ParseBoard(values["--board"]);
  if (!board) return Usage(err, "--board needs total, course:C, stage:C:S or hoop9");
  std::ifstream file;
  if (values["--file"] != "-") {
    file.open(values["--file"]);
    if (!file) {
      err << "brondel-server admin: cannot read " << values["--file"] << "\n";
      return 1;
    }
  }
  std::istream& in = values["--file"] == "-" ? std::cin : file;
  std::vector<ImportRow> rows;
  std::string line;
  // Skipped lines are counted too, so the number in an error message is the line's place in the
  // input.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string user, score, reached, extra;
    // Fields that are not there stay empty. "12 3400" leaves `reached` empty, which becomes time 0
    // below, while a fourth word lands in `extra` and makes the line bad.
    fields >> user >> score >> reached >> extra;
    auto u = ParseDecimal(user, 1, INT32_MAX);
    auto s = ParseDecimal(score, 0, INT32_MAX);
    auto r = reached.empty() ? std::optional<std::int64_t>(0) : ParseDecimal(reached, 0, INT64_MAX / 2);
    if (!u || !s || !r || !extra.empty()) {
      err << "brondel-server admin: line " << number << ": want \"USER SCORE [REACHED_AT_MS]\"\n";
      return 1;
    }
    // The casts lose nothing, as both numbers were parsed with INT32_MAX as their upper bound.
    rows.push_back({*board, static_cast<std::int32_t>(*u), static_cast<std::int32_t>(*s), *r});
  }
  if (!IsPostgresTarget(values["--db"]) && !std::filesystem::is_regular_file(values["--db"])) {
    err << "brondel-server admin: no database at " << values["--db"] << "\n";
    return 1;
  }
  try {
    // The rows go over in a single call, made only after the whole input has been parsed, so an
    // error in the last line is found before the database is opened.
    OpenStorage(values["--db"], 1)->Import(rows, SystemClock().NowMs(), Storage::ImportIds::Known);
  } catch (const std::exception& e) {
    err << "brondel-server admin: " << e.what() << "\n";
    return 1;
  }
  out << rows.size() << " rows imported\n";
  return 0;
}

// The database's layout and every page of it; 0 when sound, 1 with each problem named.
int Check(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
          std::ostream& err) {
  std::string db = defaultDb;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (args[i] != "--db") return Usage(err, "unknown option " + args[i]);
    if (i + 1 >= args.size()) return Usage(err, "--db needs a value");
    db = args[i + 1];
  }
  if (!IsPostgresTarget(db) && !std::filesystem::is_regular_file(db)) {
    err << "brondel-server admin: no database at " << db << "\n";
    return 1;
  }
  try {
    // Problems found and a check that could not run both end in 1, and only their text tells them
    // apart. "ok" is printed on `out` just when the list came back empty.
    const auto problems = CheckStorage(db);
    for (const auto& problem : problems) err << "brondel-server admin: " << problem << "\n";
    if (!problems.empty()) return 1;
  } catch (const std::exception& e) {
    err << "brondel-server admin: " << e.what() << "\n";
    return 1;
  }
  out << "ok\n";
  return 0;
}

// Gives a player back to its owner: the next login log of the player's game brings its secret.
int ResetSecret(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
                std::ostream& err) {
  std::map<std::string, std::string> values{{"--db", defaultDb}};
  // The pairs start at 2 here, after the two words "player reset-secret".
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (args[i] != "--db" && args[i] != "--user") return Usage(err, "unknown option " + args[i]);
    if (i + 1 >= args.size()) return Usage(err, args[i] + " needs a value");
    values[args[i]] = args[i + 1];
  }
  auto user = ParseDecimal(values["--user"], 1, INT32_MAX);
  if (!user) return Usage(err, "--user needs a user id");
  if (!IsPostgresTarget(values["--db"]) && !std::filesystem::is_regular_file(values["--db"])) {
    err << "brondel-server admin: no database at " << values["--db"] << "\n";
    return 1;
  }
  try {
    // False is taken to mean that the database has no such user. It is reported as failed work,
    // not as a usage error, since the id itself was well formed.
    if (!OpenStorage(values["--db"], 1)->ResetSecret(static_cast<std::int32_t>(*user))) {
      err << "brondel-server admin: no user " << *user << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    err << "brondel-server admin: " << e.what() << "\n";
    return 1;
  }
  out << "player " << *user << " given back: its game's next start takes it over with its own secret\n";
  return 0;
}

}  // namespace

namespace {

// The words an operator sees for each state. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when a state is added; "?" covers a value that matches
// no case.
const char* StateName(ReplayState state) {
  switch (state) {
    case ReplayState::Queued:
      return "waiting";
    case ReplayState::Taken:
      return "verifying";
    case ReplayState::Verified:
      return "verified";
    case ReplayState::Rejected:
      return "rejected";
  }
  return "?";
}

// The order of the tests matters: the two special boards are compared first, then numbers up to
// kCourseCount are courses, and what is left is a stage with the course in the tens and the stage
// in the units. 23 becomes "stage:2:3". This holds as long as a stage number has one digit.
std::string BoardName(int board) {
  if (board == kTotalBoard) return "total";
  if (board == kHoop9Board) return "hoop9";
  if (board <= kCourseCount) return "course:" + std::to_string(board);
  return "stage:" + std::to_string(board / 10) + ":" + std::to_string(board % 10);
}

// Prints the player's replay records, then one line for each board that holds something of theirs.
// The records are read once and serve both parts, since the second looks through them for rejected
// claims.
void ShowReplays(Storage& storage, std::int32_t user, std::ostream& out) {
  const std::vector<ReplayRow> rows = storage.ReplaysOf(user);
  out << rows.size() << " replay records of player " << user << "\n";
  for (const ReplayRow& r : rows) {
    out << "#" << r.id << " " << StateName(r.state);
    // Only a judged record has a result to show; the line of a waiting or running one ends after
    // its state.
    if (r.state == ReplayState::Verified || r.state == ReplayState::Rejected) {
      out << " " << (r.result.kind.empty() ? "unreadable" : r.result.kind);
      if (r.result.kind == "course") out << " " << r.result.course << "-" << r.result.stage;
      out << " claimed " << r.result.claimed << " replayed " << r.result.score;
      if (!r.result.runId.empty()) out << " run " << r.result.runId;
      if (!r.result.boardable && r.state == ReplayState::Verified) out << " (no board)";
      if (!r.result.reason.empty()) out << ": " << r.result.reason;
    }
    out << "\n";
  }
  // Each board's entry of the player: verified when its verified twin holds the same score,
  // rejected when a rejected record claimed it, else unverified.
  std::vector<int> boards = {kTotalBoard, kHoop9Board};
  for (int c = 1; c <= kCourseCount; ++c) {
    boards.push_back(CourseBoard(c));
    for (int st = 1; st <= kStagesPerCourse; ++st) boards.push_back(StageBoard(c, st));
  }
  for (int board : boards) {
    const auto entry = storage.KeyOf(board, user);
    const auto verified = storage.KeyOf(VerifiedBoard(board), user);
    // Boards where the player has neither an entry nor a verified score are left out, so a new
    // player's list is short.
    if (!entry && !verified) continue;
    std::string status = "unverified";
    // A verified score above the entry counts as well: an entry of 900 is verified by a twin of
    // 950, but not by one of 700, which leads on to the search for a rejected claim of 900.
    if (entry && verified && verified->score >= entry->score) {
      status = "verified";
    } else if (entry) {
      for (const ReplayRow& r : rows)
        if (r.state == ReplayState::Rejected && r.result.claimed == entry->score) status = "rejected";
    }
    out << BoardName(board) << ": " << (entry ? std::to_string(entry->score) : std::string("-")) << " " << status
        << " (verified " << (verified ? std::to_string(verified->score) : std::string("-")) << ")\n";
  }
}

// Serves both "replay show" and "replay verify". Verify plays the records first and then falls
// through to the same listing, so what is printed last already has the new verdicts.
int Replay(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
           std::ostream& err) {
  std::map<std::string, std::string> values{{"--db", defaultDb}, {"--verifier", DefaultVerifierPath()},
                                            {"--settings", DefaultServerOptions().settingsFile}};
  for (std::size_t i = 2; i < args.size(); i += 2) {
    // The keys of the defaults double as the list of known options; --user has no default and is
    // named apart. Show accepts --verifier and --settings too, but does not use them.
    if (!values.count(args[i]) && args[i] != "--user") return Usage(err, "unknown option " + args[i]);
    if (i + 1 >= args.size()) return Usage(err, args[i] + " needs a value");
    values[args[i]] = args[i + 1];
  }
  const auto user = ParseDecimal(values["--user"], 1, INT32_MAX);
  if (!user) return Usage(err, "--user needs a player id");
  try {
    auto storage = OpenStorage(values["--db"], 1);
    if (args[1] == "verify") {
      SystemClock clock;
      int done = 0;
      for (const ReplayRow& r : storage->ReplaysOf(static_cast<std::int32_t>(*user))) {
        // The listing gives the ids, and each record is fetched again as the job VerifyJob works
        // on. One that is gone by then is skipped and not counted.
        auto job = storage->ReplayById(r.id);
        if (!job) continue;
        job->attempts = ReplayVerifiers::kMaxAttempts;  // a failure by hand is a verdict
        const auto result = VerifyJob(*storage, clock, *job, values["--verifier"], values["--settings"]);
        // The result may be absent: only one that is present and verified prints "verified", and
        // an absent one prints "rejected" without a reason.
        out << "#" << r.id << " " << (result && result->verified ? "verified" : "rejected")
            << (result && !result->reason.empty() ? ": " + result->reason : "") << "\n";
        ++done;
      }
      out << done << " records played again\n";
    }
    ShowReplays(*storage, static_cast<std::int32_t>(*user), out);
  } catch (const std::exception& e) {
    err << "brondel-server admin: " << e.what() << "\n";
    return 1;
  }
  // Rejected replays do not change the exit code; it is 1 only when an exception stopped the work.
  return 0;
}

}  // namespace

int RunAdminCommand(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
                    std::ostream& err) {
  if (args.size() >= 2 && args[0] == "replay" && (args[1] == "show" || args[1] == "verify"))
    return Replay(args, defaultDb, out, err);
  if (!args.empty() && (args[0] == "--help" || args[0] == "help")) {
    out << kUsage;
    return 0;
  }
  if (!args.empty() && args[0] == "import") return Import(args, defaultDb, out, err);
  if (!args.empty() && args[0] == "check") return Check(args, defaultDb, out, err);
  if (args.size() >= 2 && args[0] == "player" && args[1] == "reset-secret") return ResetSecret(args, defaultDb, out, err);
  // Only the gift commands are left at this point. The size is tested first, so args[1] is not
  // read from a shorter list.
  if (args.size() < 2 || args[0] != "gift" || (args[1] != "add" && args[1] != "list")) {
    return Usage(err, "unknown command");
  }
  const bool add = args[1] == "add";
  std::map<std::string, std::string> values{{"--db", defaultDb}};
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& key = args[i];
    // --code and --tickets belong to add alone, so "gift list --code X" is a usage error instead
    // of a filter that is silently ignored.
    bool known = key == "--db" || key == "--user" || (add && (key == "--code" || key == "--tickets"));
    if (!known) return Usage(err, "unknown option " + key);
    if (i + 1 >= args.size()) return Usage(err, key + " needs a value");
    values[key] = args[i + 1];
  }
  // Stays empty without --user: add refuses that further down, while list then asks for gifts
  // without naming a player.
  std::optional<std::int64_t> user;
  if (values.count("--user")) {
    user = ParseDecimal(values["--user"], 1, INT32_MAX);
    if (!user) return Usage(err, "--user needs a user id");
  }
  // An admin command works on the server's database; a mistyped path must not make a new one.
  if (!IsPostgresTarget(values["--db"]) && !std::filesystem::is_regular_file(values["--db"])) {
    err << "brondel-server admin: no database at " << values["--db"] << "\n";
    return 1;
  }
  try {
    auto storage = OpenStorage(values["--db"], 1);
    if (add) {
      if (!user) return Usage(err, "--user is required");
      const std::string& code = values["--code"];
      if (!IsGiftCode(code)) return Usage(err, "--code needs 1 to 16 letters, digits or '-'");
      auto tickets = ParseDecimal(values["--tickets"], 1, 1000);
      if (!tickets) return Usage(err, "--tickets needs a number from 1 to 1000");
      // Asked before the gift is stored, so a mistyped id is reported and no gift is left waiting
      // for a player who does not exist.
      if (!storage->UserExists(static_cast<std::int32_t>(*user))) {
        err << "brondel-server admin: no user " << *user << "\n";
        return 1;
      }
      storage->AddGift(static_cast<std::int32_t>(*user), code, static_cast<std::int32_t>(*tickets),
                       SystemClock().NowMs());
      out << "gift " << code << " (" << *tickets << " tickets) waits for user " << *user << "\n";
      return 0;
    }
    auto gifts = storage->ListWaitingGifts(
        user ? std::optional<std::int32_t>(static_cast<std::int32_t>(*user)) : std::nullopt);
    out << "id\tuser\tcode\ttickets\tadded (UTC)\n";
    for (const auto& g : gifts) {
      // Milliseconds to whole seconds, as time_t counts them: 5999 becomes 5.
      std::time_t seconds = g.createdAtMs / 1000;
      char when[32] = "";
      std::tm tm{};
      // gmtime_r returns null for a time whose year does not fit; `when` then stays empty and the
      // row is printed with a blank last column.
      if (gmtime_r(&seconds, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
      out << g.id << "\t" << g.userId << "\t" << g.code << "\t" << g.tickets << "\t" << when << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    err << "brondel-server admin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace server

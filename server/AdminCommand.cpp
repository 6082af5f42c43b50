#include "server/AdminCommand.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "server/Clock.h"
#include "server/Fields.h"
#include "server/StorageFactory.h"

namespace server {
namespace {

constexpr const char* kUsage =
    "usage: brondel-server admin gift add --user ID --code CODE --tickets N [--db DB]\n"
    "       brondel-server admin gift list [--user ID] [--db DB]\n";

int Usage(std::ostream& err, const std::string& why) {
  err << "brondel-server admin: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int RunAdminCommand(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
                    std::ostream& err) {
  if (args.size() < 2 || args[0] != "gift" || (args[1] != "add" && args[1] != "list")) {
    return Usage(err, "unknown command");
  }
  const bool add = args[1] == "add";
  std::map<std::string, std::string> values{{"--db", defaultDb}};
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& key = args[i];
    bool known = key == "--db" || key == "--user" || (add && (key == "--code" || key == "--tickets"));
    if (!known) return Usage(err, "unknown option " + key);
    if (i + 1 >= args.size()) return Usage(err, key + " needs a value");
    values[key] = args[i + 1];
  }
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
      std::time_t seconds = g.createdAtMs / 1000;
      char when[32] = "";
      std::tm tm{};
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

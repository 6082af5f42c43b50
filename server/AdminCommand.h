#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace server {

// "admin gift add --user ID --code CODE --tickets N [--db DB]",
// "admin gift list [--user ID] [--db DB]" and
// "admin import --board BOARD [--file ROWS] [--db DB]"; args start after "admin". Returns the
// exit code.
int RunAdminCommand(const std::vector<std::string>& args, const std::string& defaultDb, std::ostream& out,
                    std::ostream& err);

}  // namespace server

// Makes the packaged play-log database: an empty SQLite file holding the game's three log tables,
// created with the same statements the game runs, so a first start finds the tables in place.
#include "ToolOptions.h"
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "My/Script/Manager/LogManager.h"

int main(int argc, char** argv) {
  if (const int answered = AnswerToolOptions(argc, argv, "brondel-ldata", "OUTPUT_FILE"); answered >= 0) return answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  // Built beside the target and renamed over it, so a failed run never leaves a half-made file.
  const std::filesystem::path tmp = out.string() + ".tmp";
  std::filesystem::remove(tmp, ec);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "ldata: cannot create %s: %s\n", tmp.c_str(),
                 db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
  }
  for (const char* sql : {LogSql::CreateCourseRecord, LogSql::CreateStageRecord, LogSql::CreateTicketLog}) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "ldata: %s\n", error ? error : "statement failed");
      sqlite3_free(error);
      sqlite3_close(db);
      std::filesystem::remove(tmp, ec);
      return 1;
    }
  }
  if (sqlite3_close(db) != SQLITE_OK) {
    std::fprintf(stderr, "ldata: cannot close %s\n", tmp.c_str());
    return 1;
  }
  std::filesystem::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "ldata: cannot move the file to %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

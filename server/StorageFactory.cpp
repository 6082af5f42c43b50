#include "server/StorageFactory.h"

#include <sys/stat.h>

#include <sstream>

#include "server/SqlStorage.h"
#include "server/SqliteConnection.h"
#ifdef BRONDEL_SERVER_WITH_POSTGRES
#include "server/PgConnection.h"
#endif

namespace server {

bool IsPostgresTarget(const std::string& db) {
  return db.starts_with("postgresql://") || db.starts_with("postgres://") || db.starts_with("host=") ||
         db.starts_with("dbname=");
}

namespace {

std::unique_ptr<Storage> Open(const std::string& db, int sessions) {
  std::vector<std::unique_ptr<SqlConnection>> pool;
  if (IsPostgresTarget(db)) {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
    for (int i = 0; i < sessions; ++i) pool.push_back(std::make_unique<PgConnection>(db));
    return std::make_unique<SqlStorage>(SqlDialect::Postgres, std::move(pool));
#else
    throw StorageError("this build has no PostgreSQL support");
#endif
  }
  if (db.empty()) throw StorageError("no database file given");
  // The first session creates the file (the storage switches it to WAL once its check passed).
  // With readers beside it, the writer thread keeps one more for itself.
  pool.push_back(std::make_unique<SqliteConnection>(db));
  const int opened = sessions > 1 ? sessions + 1 : sessions;
  for (int i = 1; i < opened; ++i) pool.push_back(std::make_unique<SqliteConnection>(db));
  return std::make_unique<SqlStorage>(SqlDialect::Sqlite, std::move(pool));
}

}  // namespace

std::optional<std::uint64_t> WriteAheadLogBytes(const std::string& db) {
  if (IsPostgresTarget(db)) return std::nullopt;
  struct stat facts {};
  if (::stat((db + "-wal").c_str(), &facts) != 0) return 0;
  return static_cast<std::uint64_t>(facts.st_size);
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, int sessions) {
  try {
    return Open(db, sessions);
  } catch (const StorageError& e) {
    // Named, so the operator knows which file; a PostgreSQL address may hold a password.
    const std::string what = e.what();
    if (IsPostgresTarget(db) || what.find(db) != std::string::npos) throw;
    throw StorageError(db + ": " + what);
  }
}

std::string DescribeStorage(const std::string& db) {
  if (!IsPostgresTarget(db)) return "SQLite " + db;
  // postgresql://user:password@host/db: the part after the last '@'; key=value words: host and
  // dbname only.
  if (db.starts_with("postgres")) {
    const std::string address = db.substr(0, db.find('?'));
    const std::size_t at = address.rfind('@');
    return "PostgreSQL " + (at == std::string::npos ? address : address.substr(at + 1));
  }
  std::string shown;
  std::istringstream words(db);
  for (std::string word; words >> word;) {
    if (word.starts_with("host=") || word.starts_with("dbname=") || word.starts_with("port="))
      shown += (shown.empty() ? "" : " ") + word;
  }
  return "PostgreSQL " + shown;
}

std::vector<std::string> CheckStorage(const std::string& db) {
  if (IsPostgresTarget(db)) {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
    PgConnection session(db);
    return CheckDatabase(session, SqlDialect::Postgres);
#else
    throw StorageError("this build has no PostgreSQL support");
#endif
  }
  // A check changes nothing: a mistyped name makes no empty database that would pass.
  SqliteConnection session(db, SqliteConnection::Opening::Inspect);
  auto problems = CheckDatabase(session, SqlDialect::Sqlite);
  for (auto& p : problems) p = db + ": " + p;
  return problems;
}

}  // namespace server

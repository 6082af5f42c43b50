#include "server/StorageFactory.h"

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

std::unique_ptr<Storage> OpenStorage(const std::string& db, int sessions) {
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
  // The first session creates the file and switches it to WAL before the others open it. With
  // readers beside it, the writer thread keeps one more for itself.
  pool.push_back(std::make_unique<SqliteConnection>(db));
  const int opened = sessions > 1 ? sessions + 1 : sessions;
  for (int i = 1; i < opened; ++i) pool.push_back(std::make_unique<SqliteConnection>(db));
  return std::make_unique<SqlStorage>(SqlDialect::Sqlite, std::move(pool));
}

}  // namespace server

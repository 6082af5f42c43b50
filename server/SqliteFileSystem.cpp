#include "server/SqliteFileSystem.h"

#include <sqlite3.h>

#include <mutex>

#include "server/Storage.h"

namespace server {
namespace {

constexpr const char* kName = "brondel-unix";

sqlite3_vfs* gUnix = nullptr;
sqlite3_vfs gFileSystem;  // the unix one, but for xOpen
std::once_flag gMethodsTaken;
const sqlite3_io_methods* gUnixFile = nullptr;  // the methods of the first database file opened
sqlite3_io_methods gDatabaseFile;               // the same, but for xTruncate

int TruncateUnlessSame(sqlite3_file* file, sqlite3_int64 bytes) {
  sqlite3_int64 size = 0;
  const sqlite3_int64 step = kSqliteChunkBytes;
  if (gUnixFile->xFileSize(file, &size) == SQLITE_OK &&
      (size == bytes || (bytes > 0 && size == (bytes + step - 1) / step * step))) {
    return SQLITE_OK;
  }
  return gUnixFile->xTruncate(file, bytes);
}

// The file is the unix one in every other way: it is opened by it, and keeps its layout.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const int rc = gUnix->xOpen(gUnix, name, file, flags, outFlags);
  if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods) return rc;
  std::call_once(gMethodsTaken, [&] {
    gUnixFile = file->pMethods;
    gDatabaseFile = *gUnixFile;
    gDatabaseFile.xTruncate = TruncateUnlessSame;
  });
  if (file->pMethods == gUnixFile) file->pMethods = &gDatabaseFile;
  return rc;
}

}  // namespace

const char* SqliteFileSystem() {
  static const bool registered = [] {
    gUnix = sqlite3_vfs_find("unix");
    if (!gUnix) return false;
    gFileSystem = *gUnix;
    gFileSystem.zName = kName;
    gFileSystem.pNext = nullptr;
    gFileSystem.xOpen = Open;
    return sqlite3_vfs_register(&gFileSystem, 0) == SQLITE_OK;
  }();
  if (!registered) throw StorageError("cannot set up SQLite's file system");
  return kName;
}

}  // namespace server

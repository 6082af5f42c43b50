#pragma once

namespace server {

// The growth step of a database file; every session sets it (SQLITE_FCNTL_CHUNK_SIZE).
inline constexpr int kSqliteChunkBytes = 32 * 1024 * 1024;

// The name of SQLite's own file system for Linux, registered once, with one change for database
// files grown in kSqliteChunkBytes steps: truncating one to the size it already has does nothing.
//
// A checkpoint that folds in the whole write-ahead log "truncates" the file to its size, which
// rounded up to the step is mostly the size it has. ext4 still runs that as a journalled
// truncate, so the sync right after it waits for a journal commit, and in ordered mode a commit
// first writes out every file growing in it, the log among them. Under score posts one such
// sync took 55 ms, inside the pause a log restart makes the writer take.
const char* SqliteFileSystem();

}  // namespace server

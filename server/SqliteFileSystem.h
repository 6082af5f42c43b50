#pragma once

namespace server {

// The growth step of a database file; every session sets it (SQLITE_FCNTL_CHUNK_SIZE).
inline constexpr int kSqliteChunkBytes = 32 * 1024 * 1024;

// The name of SQLite's own file system for Linux, registered once, with one change for database
// files: truncating one to the size it already has does nothing.
//
// A checkpoint that folds in the whole write-ahead log "truncates" the file to its size (a size
// step, so mostly the one it has). On ext4 that still rewrites the inode's extents, so the sync
// right after it waits for a journal commit, which in ordered mode first writes out every file
// growing in that transaction, the log among them: 50-90 ms under score posts, in the pause a
// log restart makes the writer take.
const char* SqliteFileSystem();

}  // namespace server

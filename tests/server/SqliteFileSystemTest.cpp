#include "server/SqliteFileSystem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/Crypto.h"

namespace server::test {
namespace {

namespace fs = std::filesystem;

// A database file of 100 kB in growth steps, opened through `fileSystem`, and told of every
// change of its size or times.
class WatchedDatabase {
 public:
  WatchedDatabase(const fs::path& path, const char* fileSystem) : path_(path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileSystem),
              SQLITE_OK);
    int chunk = kSqliteChunkBytes;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_CHUNK_SIZE, &chunk);
    EXPECT_EQ(sqlite3_exec(db_, "CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(100000))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch_, path.c_str(), IN_MODIFY | IN_ATTRIB);
  }
  ~WatchedDatabase() {
    close(watch_);
    sqlite3_close(db_);
  }

  std::uintmax_t Size() const { return fs::file_size(path_); }
  // Truncates as a checkpoint does; true when the file changed in any way.
  bool TruncateTouches(sqlite3_int64 bytes) {
    EXPECT_EQ(file_->pMethods->xTruncate(file_, bytes), SQLITE_OK);
    char events[4096];
    return read(watch_, events, sizeof events) > 0;
  }

 private:
  fs::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_file* file_ = nullptr;
  int watch_ = -1;
};

TEST(SqliteFileSystem, TruncatingADatabaseToTheSizeItHasLeavesTheFileAlone) {
  const fs::path folder = fs::temp_directory_path() / ("brondel-fs-" + engine::RandomHex(6));
  fs::create_directories(folder);
  {
    // SQLite's own rewrites the file even then, which is what the change is for.
    WatchedDatabase plain(folder / "plain.db", "unix");
    ASSERT_EQ(plain.Size(), static_cast<std::uintmax_t>(kSqliteChunkBytes));
    EXPECT_TRUE(plain.TruncateTouches(100000));

    WatchedDatabase ours(folder / "ours.db", SqliteFileSystem());
    ASSERT_EQ(ours.Size(), static_cast<std::uintmax_t>(kSqliteChunkBytes));
    EXPECT_FALSE(ours.TruncateTouches(100000)) << "rounded up to the growth step: the size it has";
    EXPECT_FALSE(ours.TruncateTouches(kSqliteChunkBytes));
    EXPECT_EQ(ours.Size(), static_cast<std::uintmax_t>(kSqliteChunkBytes));
    // Any other size still truncates.
    EXPECT_TRUE(ours.TruncateTouches(0));
    EXPECT_EQ(ours.Size(), 0u);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace server::test

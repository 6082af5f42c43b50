/*
 * Exercises the file helpers and the folder detection on real temporary folders: contents, copies,
 * permission bits, names cut out of addresses, and folders chosen by an override or by the
 * environment. Failures are expected as false or nullopt, not as exceptions. The folder test
 * changes environment variables of the whole process and clears them at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Folders.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

TEST(FilesTest, WriteReadCopyAndNestedFolders) {
  test::TempDir dir;
  std::string nested = dir / "a/b/c";
  ASSERT_TRUE(Files::CreateDirectories(nested));
  ASSERT_TRUE(Files::CreateDirectories(nested));  // already there is fine
  std::string file = Files::Join(nested, "data.bin");
  // The zero bytes at the start and in the middle would cut the data short if it were handled as a
  // C string.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 7};
  ASSERT_TRUE(Files::WriteBytes(file, bytes));
  EXPECT_EQ(Files::ReadBytes(file), bytes);
  ASSERT_TRUE(Files::WriteText(file, "replaced"));
  EXPECT_EQ(Files::ReadText(file), "replaced");
  ASSERT_TRUE(Files::Copy(file, dir / "copy.txt"));
  EXPECT_EQ(Files::ReadText(dir / "copy.txt"), "replaced");
  // The atomic write leaves no temp file behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(nested)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(FilesTest, FailuresReturnFalseNotThrow) {
  test::TempDir dir;
  EXPECT_FALSE(Files::Exists(dir / "missing"));
  EXPECT_EQ(Files::ReadBytes(dir / "missing"), std::nullopt);
  EXPECT_FALSE(Files::Copy(dir / "missing", dir / "x"));
  // A write does not create missing parent folders; that takes CreateDirectories first.
  EXPECT_FALSE(Files::WriteText(dir / "no/such/folder/x", "y"));
  ASSERT_TRUE(Files::WriteText(dir / "plain", "file"));
  EXPECT_FALSE(Files::CreateDirectories(dir / "plain/sub"));  // a file is in the way
}

TEST(FilesTest, AtomicWriteKeepsTheGivenMode) {
  test::TempDir dir;
  // The 1 is the byte count of "k". The mask below strips the file type bits from st_mode, leaving
  // the permissions.
  ASSERT_TRUE(Files::WriteAtomic(dir / "secret", "k", 1, 0600));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FilesTest, FileNameOfAddressesStaysInsideTheFolder) {
  EXPECT_EQ(Files::FileNameOf("https://cdn.example/ads/v1/clip.mp4"), "clip.mp4");
  EXPECT_EQ(Files::FileNameOf("https://cdn.example/ads/clip.mp4?v=2#t"), "clip.mp4");
  EXPECT_EQ(Files::FileNameOf("/tmp/x/Brondel_SS.jpg"), "Brondel_SS.jpg");
  // Joined to a folder, ".." would step out to its parent, so the name comes back empty and a
  // caller must be ready for that.
  EXPECT_EQ(Files::FileNameOf("https://cdn.example/a/.."), "");
  EXPECT_EQ(Files::FileNameOf("https://cdn.example/a/"), "");
}

TEST(FoldersTest, OverrideAndEnvironment) {
  Folders over = Folders::Detect(std::string("/srv/brondel-data"));
  EXPECT_EQ(over.persistentData(), "/srv/brondel-data");
  EXPECT_EQ(over.temporaryCache(), "/srv/brondel-data/cache");

  // Set by the test registration; the asset folder follows it.
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  // Without the variable this check is skipped, not failed.
  if (assets && *assets) {
    EXPECT_EQ(over.assets(), assets);
  }

  test::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  // Detect reads the environment when it is called, so the variables have to be set before it.
  Folders xdg = Folders::Detect();
  EXPECT_EQ(xdg.persistentData(), dir / "data/brondel");
  EXPECT_EQ(xdg.temporaryCache(), dir / "cache/brondel");
  // Detect only names the folders; this call makes sure that both exist.
  EXPECT_TRUE(xdg.EnsureWritable());
  EXPECT_TRUE(Files::IsDirectory(xdg.persistentData()));
  EXPECT_TRUE(Files::IsDirectory(xdg.temporaryCache()));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);  // XDG: relative values are invalid
  EXPECT_NE(Folders::Detect().persistentData(), "relative/ignored/brondel");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace engine

/*
 * Checks which addresses a Browser hands to its launcher, how a command gets started, how the
 * pictures folder is read out of user-dirs text, and where shared files are copied. The first test
 * swaps the launcher for a lambda that records argument lists, so no browser opens. The last one
 * works in a temporary home folder and sets HOME before it shares anything, because the target
 * folder follows from the environment and the config file.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Browser.h"
#include "engine/platform/Files.h"
#include "engine/platform/Share.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

TEST(BrowserTest, OnlyWebAddressesReachTheLauncherAsOneArgument) {
  std::vector<std::vector<std::string>> launched;
  // The recorder reports success, so a false from Open below has to come from the address check.
  Browser browser([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  // The entries fail in different ways: another scheme, no host after the slashes, a space or line
  // break inside, or a leading dash that a program could take for an option.
  const char* refused[] = {"javascript:alert(1)",
                           "file:///etc/passwd",
                           "\"; rm -rf ~ #",
                           "; rm -rf /",
                           "",
                           "http:",
                           "https:/example.com",
                           "https://",
                           "https:///path",
                           "httpx://example.com",
                           "ftp://example.com/file",
                           "https://example.com/a b",
                           "https://example.com/\n--new-window",
                           "-https://example.com",
                           "market://details?id=x"};
  for (const char* url : refused) EXPECT_FALSE(browser.Open(url)) << url;
  EXPECT_TRUE(launched.empty());

  // To a shell, & and $(id) would have a meaning; here they must arrive unchanged inside a single
  // argument.
  const std::string page = "https://example.com/works?lang=ja&x=$(id)#top";
  EXPECT_TRUE(browser.Open(page));
  EXPECT_TRUE(browser.Open("HTTP://Example.com"));
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", page}));
}

TEST(BrowserTest, RealLauncherStartsWithoutAShell) {
  // A command that exists on every machine, run the same way xdg-open would be.
  EXPECT_TRUE(Browser::SpawnDetached({"true"}));
  // The failed start has to get back to the caller even though the child runs detached.
  EXPECT_FALSE(Browser::SpawnDetached({"brondel-no-such-program-xyz"}));
  EXPECT_FALSE(Browser::SpawnDetached({}));
}

TEST(ShareTest, PicturesFolderFromUserDirs) {
  const std::string home = "/home/ada";
  struct Case {
    const char* content;
    std::optional<std::string> expected;
  };
  // $HOME is replaced by the given home and a closing slash is dropped, so "/data/pics/" gives
  // "/data/pics".
  const Case cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/ada/Bilder"},
      {"XDG_PICTURES_DIR=\"/data/pics/\"\n", "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},  // means "no pictures folder"
      {"XDG_PICTURES_DIR=relative\n", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Share::ParseUserDirs(c.content, home), c.expected) << c.content;
}

TEST(ShareTest, CopiesIntoPicturesWithoutReplacingAnEarlierShare) {
  test::TempDir dir;
  std::string home = dir / "home";
  ASSERT_TRUE(Files::CreateDirectories(home + "/.config"));
  ASSERT_TRUE(Files::WriteText(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pics\"\n"));
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");

  std::string image = dir / "Brondel_SS.jpg";
  ASSERT_TRUE(Files::WriteText(image, "first"));
  Share share(Folders::Under(dir / "data", dir / "assets"));
  ShareOutcome one = share.ShareFile(image, "Swish! https://example.com");
  ASSERT_TRUE(Files::WriteText(image, "second"));
  ShareOutcome two = share.ShareFile(image, "Swish!");
  EXPECT_TRUE(one.saved);
  EXPECT_EQ(one.savedPath, home + "/Pics/Brondel/Brondel_SS.jpg");
  // The same file name shared again gets "-2" before its extension, and both contents survive.
  EXPECT_EQ(two.savedPath, home + "/Pics/Brondel/Brondel_SS-2.jpg");
  EXPECT_EQ(Files::ReadText(one.savedPath), "first");
  EXPECT_EQ(Files::ReadText(two.savedPath), "second");
  EXPECT_NE(one.message.find(one.savedPath), std::string::npos);
  EXPECT_FALSE(one.textOnClipboard);  // no window system in this test

  // Without any pictures folder the copy lands in the data folder.
  ASSERT_TRUE(Files::Remove(home + "/.config/user-dirs.dirs"));
  // The same Share object now picks another folder, so the pictures folder is looked up again for
  // a later share.
  ShareOutcome three = share.ShareFile(image, "");
  EXPECT_EQ(three.savedPath, dir / "data/shared/Brondel_SS.jpg");
  EXPECT_FALSE(share.ShareFile(dir / "missing.jpg", "").saved);
  ::setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace engine
